/*
 * Holds the row texts in a model and shows them in a view that passes clicks, drags and keys to
 * the step editing code. To refill the list, call remove_all_rows first: append_rows adds to what
 * is there, then lays it out at once so that scroll_to_fraction finds the new range. Row numbers
 * count from the start of the list, not from the top visible row.
 */
#pragma once
// The list box of steps: one row of text per step, one row selectable, no
// scroll bars, rows of one fixed height so that thousands rebuild at once.

#include <QAbstractListModel>
#include <QListView>
#include <optional>
#include <string>
#include <vector>

namespace app {

class StepRowModel final : public QAbstractListModel {
  Q_OBJECT
public:
  explicit StepRowModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void clear();
  void append(const std::vector<std::string>& rows);
  void set_row_height(int height) { row_height_ = height; }

private:
  std::vector<QString> rows_;
  int row_height_ = 16;
};

class StepListView final : public QListView {
  Q_OBJECT
public:
  explicit StepListView(QWidget* parent = nullptr);

  static constexpr int designed_rows = 12;
  static constexpr int least_rows = 3;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  int row_height() const { return row_height_; }
  int row_count() const { return model_->rowCount(); }
  int top_row() const;
  int visible_row_count() const;

  void remove_all_rows();
  void append_rows(const std::vector<std::string>& rows);
  // The top row over the row count, 0 when empty: top row 5 of 20 gives 0.25, which
  // scroll_to_fraction turns back into 5.
  double scroll_fraction() const;
  void scroll_to_fraction(double fraction);
  void select_row(int row);
  void see_row(int row);
  std::vector<int> selected_rows() const;
  // Empty only without rows; a y outside them gives the first or last visible row.
  std::optional<int> nearest_row(int y) const;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void select_nearest(QPoint position);

  static constexpr int focus_outline_width = 2;
  StepRowModel* model_;
  // Fixed at construction and shared with the model, so that y / row_height_ matches the rows
  // drawn.
  int row_height_;
};

}  // namespace app
