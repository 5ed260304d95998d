#include "app/step_list_view.h"

#include <QAbstractItemDelegate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "app/palette.h"
#include "steps/step_editing.h"

namespace app {

int StepRowModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant StepRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  if (role == Qt::DisplayRole) return rows_[static_cast<std::size_t>(index.row())];
  if (role == Qt::SizeHintRole) return QSize(1, row_height_);
  return {};
}

void StepRowModel::clear() {
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void StepRowModel::append(const std::vector<std::string>& rows) {
  if (rows.empty()) return;
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  rows_.reserve(rows_.size() + rows.size());
  for (const auto& row : rows) rows_.push_back(QString::fromStdString(row));
  endInsertRows();
}

namespace {

// A row: its text on the list's colours, the selected one in the accent
// colour, and no focus ring.
class StepRowDelegate final : public QAbstractItemDelegate {
public:
  using QAbstractItemDelegate::QAbstractItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect text_area = option.rect.adjusted(row_text_inset, 0, -row_text_inset, 0);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(text_area, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(text, Qt::ElideRight, text_area.width()));
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return index.data(Qt::SizeHintRole).toSize();
  }

private:
  static constexpr int row_text_inset = 3;
};

}  // namespace

StepListView::StepListView(QWidget* parent)
    : QListView(parent), model_(new StepRowModel(this)), row_height_(fontMetrics().height() + 2) {
  model_->set_row_height(row_height_);
  setModel(model_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Whole rows: the scroll bar's value is the top row, which makes the scroll
  // fraction exact.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  // Colours by palette and rows by a plain delegate: style-sheet rules on the
  // items cost more to paint than all the rest of a rebuild.
  QPalette colours = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Base, QColor(PANEL_COLOR));
    colours.setColor(group, QPalette::Text, QColor(TEXT_COLOR));
    colours.setColor(group, QPalette::Highlight, QColor(ACCENT_COLOR));
    colours.setColor(group, QPalette::HighlightedText, QColor(DARK_TEXT));
  }
  setPalette(colours);
  setItemDelegate(new StepRowDelegate(this));
  const int width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * 50 + 4;
  setFixedWidth(width);
  // Twelve rows where the screen has room; on a short screen the list gives
  // up rows first, down to three, so that every other control stays in view.
  setMinimumHeight(row_height_ * least_rows);
  setMaximumHeight(row_height_ * designed_rows);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize StepListView::sizeHint() const { return {width(), row_height_ * designed_rows}; }

QSize StepListView::minimumSizeHint() const { return {width(), row_height_ * least_rows}; }

int StepListView::top_row() const { return verticalScrollBar()->value(); }

int StepListView::visible_row_count() const {
  const int fit = std::max(1, viewport()->height() / row_height_);
  return std::max(0, std::min(fit, row_count() - top_row()));
}

void StepListView::remove_all_rows() {
  clearSelection();
  model_->clear();
}

void StepListView::append_rows(const std::vector<std::string>& rows) {
  model_->append(rows);
  // The view lays its rows out lazily; the scroll range is needed now, by a
  // scroll that follows at once.
  doItemsLayout();
}

double StepListView::scroll_fraction() const {
  const int count = row_count();
  return count == 0 ? 0.0 : static_cast<double>(top_row()) / count;
}

void StepListView::scroll_to_fraction(double fraction) {
  const int count = row_count();
  if (!std::isfinite(fraction)) fraction = 0.0;
  const double top = std::clamp(fraction, 0.0, 1.0) * count + 0.5;
  // The scroll bar clamps to its range: the last page stays full.
  verticalScrollBar()->setValue(static_cast<int>(top));
}

void StepListView::select_row(int row) {
  if (row < 0 || row >= row_count()) return;
  selectionModel()->select(model_->index(row), QItemSelectionModel::ClearAndSelect);
}

void StepListView::see_row(int row) {
  if (row < 0 || row >= row_count()) return;
  scrollTo(model_->index(row), QAbstractItemView::EnsureVisible);
}

std::vector<int> StepListView::selected_rows() const {
  std::vector<int> rows;
  for (const auto& index : selectionModel()->selectedIndexes()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::optional<int> StepListView::nearest_row(int y) const {
  const int visible = visible_row_count();
  if (visible == 0) return std::nullopt;
  const int band = y < 0 ? -1 : y / row_height_;
  return top_row() + std::clamp(band, 0, visible - 1);
}

// The drag handlers run first; then the view selects as usual, and where the
// pointer is past the rows it selects the nearest one, as it does over a row.
void StepListView::mousePressEvent(QMouseEvent* event) {
  const int y = static_cast<int>(event->position().y());
  if (event->button() == Qt::LeftButton) steps::on_drag_start(y);
  QListView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton) select_nearest(event->position().toPoint());
}

void StepListView::mouseMoveEvent(QMouseEvent* event) {
  const bool dragging = event->buttons() & Qt::LeftButton;
  if (dragging) steps::on_drag_motion(static_cast<int>(event->position().y()));
  QListView::mouseMoveEvent(event);
  if (dragging) select_nearest(event->position().toPoint());
}

// Qt clears the selection on a release past the rows; the row chosen at the
// press stays.
void StepListView::mouseReleaseEvent(QMouseEvent* event) {
  QListView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) select_nearest(event->position().toPoint());
}

void StepListView::select_nearest(QPoint position) {
  if (indexAt(position).isValid()) return;
  if (const auto row = nearest_row(position.y())) select_row(*row);
}

// Enter opens the selected step as a double click does, Delete deletes it as
// Delete Selected does; the arrows move the selection as usual.
void StepListView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: steps::edit_selected_click(); return;
    case Qt::Key_Delete: steps::delete_selected_click(); return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // From the selected row, which the program may have chosen: the view's
      // own current row follows only the pointer and the keys.
      const auto rows = selected_rows();
      const int step = event->key() == Qt::Key_Up ? -1 : 1;
      const int row = rows.empty() ? (step > 0 ? 0 : row_count() - 1) : rows.front() + step;
      if (row >= 0 && row < row_count()) {
        select_row(row);
        see_row(row);
      }
      return;
    }
    default: QListView::keyPressEvent(event);
  }
}

// The list draws no focus ring of the style's; with the focus it shows an
// outline in the accent colour instead, inside its own edge so that the
// layout does not move.
void StepListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(viewport());
  painter.setPen(QPen(QColor(ACCENT_COLOR), focus_outline_width));
  painter.setBrush(Qt::NoBrush);
  const int inset = focus_outline_width / 2;
  painter.drawRect(viewport()->rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

void StepListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  viewport()->update();
}

void StepListView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  viewport()->update();
}

void StepListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    steps::edit_selected_click();
    return;
  }
  QListView::mouseDoubleClickEvent(event);
}

}  // namespace app
