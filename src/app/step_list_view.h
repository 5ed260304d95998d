#pragma once
// The list box of steps: one row of text per step, one row selectable, no
// scroll bars, rows of one fixed height so that a long list lays out at once.
// Every change of the rows leaves no row selected, and showing the list anew
// keeps the scroll fraction.

#include <QListView>
#include <atomic>
#include <optional>
#include <vector>

#include "app/step_list_model.h"

namespace app {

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

  StepListModel& step_model() { return *model_; }
  double scroll_fraction() const;
  void scroll_to_fraction(double fraction);
  void select_row(int row);
  void see_row(int row);
  std::vector<int> selected_rows() const;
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
  void follow_playback();
  void lay_out_now() const;

  static constexpr int focus_outline_width = 2;
  StepListModel* model_;
  int row_height_;
  double fraction_before_reset_ = 0.0;
  // The row the playback started last, and whether a frame is due to show it.
  std::atomic<int> playing_row_{-1};
  std::atomic<bool> highlight_due_{false};
};

}  // namespace app
