#pragma once
// The step list as a Qt model: one row per step of the current list, its
// text made in data() when the view draws it. The list stays the one in
// steps/step_list.h; the model follows its edits (steps/list_edits.h) row by
// row, so a recorded click inserts one row and a load counts the rows
// without making their texts.

#include <QAbstractListModel>

#include "steps/shown_list.h"

namespace app {

class StepListModel final : public QAbstractListModel {
  Q_OBJECT
public:
  explicit StepListModel(QObject* parent = nullptr);
  ~StepListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
  // A drag of one row in the view: the steps change places through the list,
  // whose edit moves the rows.
  bool moveRows(const QModelIndex& source_parent, int source_row, int count,
                const QModelIndex& destination_parent, int destination_child) override;

  void set_row_height(int height) { row_height_ = height; }

  // Brings the rows level with an edit. The model's thread; edits from
  // other threads are posted here.
  void follow(const steps::ListEdit& edit);

private:
  void take(const steps::ListEdit& edit);

  int watch_id_ = 0;
  steps::ShownList shown_;
  int row_height_ = 16;
};

}  // namespace app
