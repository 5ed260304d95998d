#include "app/step_list_model.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QThread>
#include <climits>

#include "steps/step_list.h"

namespace app {

namespace {

// The pointer is looked at on the model's thread only, where the model cannot
// go away meanwhile; from another thread the edit is posted there, and the
// edit's thread goes on at once.
std::pair<int, steps::ListState> watch(StepListModel* model) {
  QPointer<StepListModel> self(model);
  QThread* home = model->thread();
  return steps::watch_list_from([self, home](const steps::ListEdit& edit) {
    if (QThread::currentThread() == home) {
      if (self) self->follow(edit);
      return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, edit] {
          if (self) self->follow(edit);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

StepListModel::StepListModel(QObject* parent)
    : QAbstractListModel(parent), shown_([this] {
        auto [id, state] = watch(this);
        watch_id_ = id;
        return state;
      }()) {}

StepListModel::~StepListModel() { steps::unwatch_list(watch_id_); }

int StepListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A list too long for a view's int shows its first INT_MAX rows.
  return static_cast<int>(std::min<std::size_t>(shown_.count(), INT_MAX));
}

QVariant StepListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::SizeHintRole) return QSize(1, row_height_);
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
  const auto text = steps::row_text(shown_.list(), static_cast<std::size_t>(index.row()));
  return text ? QString::fromStdString(*text) : QString();
}

Qt::ItemFlags StepListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool StepListModel::moveRows(const QModelIndex& source_parent, int source_row, int count,
                             const QModelIndex& destination_parent, int destination_child) {
  if (source_parent.isValid() || destination_parent.isValid() || count != 1) return false;
  if (source_row < 0 || destination_child < 0) return false;
  // Dropped before the row below: that row's place, once this one is out.
  const int to = destination_child > source_row ? destination_child - 1 : destination_child;
  if (to == source_row) return false;
  return steps::move_step(static_cast<std::size_t>(source_row), static_cast<std::size_t>(to));
}

void StepListModel::follow(const steps::ListEdit& edit) {
  for (const steps::ListEdit& due : shown_.due(edit)) take(due);
}

void StepListModel::take(const steps::ListEdit& edit) {
  using Kind = steps::RowChange::Kind;
  const steps::StepListPtr list = shown_.list();
  for (const steps::RowChange& change : shown_.plan(edit)) {
    const int first = static_cast<int>(change.first);
    const int last = static_cast<int>(change.first + change.count) - 1;
    switch (change.kind) {
      case Kind::reset:
        beginResetModel();
        shown_.commit(change, edit.list);
        endResetModel();
        break;
      case Kind::insert:
        beginInsertRows({}, first, last);
        shown_.commit(change, list);
        endInsertRows();
        break;
      case Kind::remove:
        beginRemoveRows({}, first, last);
        shown_.commit(change, list);
        endRemoveRows();
        break;
      case Kind::move:
        beginMoveRows({}, first, first, {}, static_cast<int>(change.to));
        shown_.commit(change, list);
        endMoveRows();
        break;
      case Kind::changed:
        shown_.commit(change, list);
        emit dataChanged(index(first), index(last), {Qt::DisplayRole});
        break;
    }
  }
}

}  // namespace app
