#include "app/preview_layout.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace app {
namespace {

// The boxes placed so far, found by the cells of a coarse grid that they
// touch, so that a preview of thousands of steps checks each new box
// against its neighbours only.
class BoxIndex {
public:
  void add(const QRect& box) {
    const std::size_t id = boxes_.size();
    boxes_.push_back(box);
    for_cells(box, [&](long long key) { cells_[key].push_back(id); });
  }

  bool overlaps(const QRect& box) const {
    bool found = false;
    for_cells(box, [&](long long key) {
      if (found) return;
      const auto cell = cells_.find(key);
      if (cell == cells_.end()) return;
      for (std::size_t id : cell->second)
        if (boxes_[id].intersects(box)) {
          found = true;
          return;
        }
    });
    return found;
  }

private:
  static constexpr int CELL = 64;
  template <typename F>
  static void for_cells(const QRect& box, F&& f) {
    const auto cell_of = [](int v) { return v >= 0 ? v / CELL : (v + 1) / CELL - 1; };
    const int c0 = cell_of(box.left()), c1 = cell_of(box.right());
    const int r0 = cell_of(box.top()), r1 = cell_of(box.bottom());
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        f((static_cast<long long>(r) << 32) ^ static_cast<unsigned>(c));
  }
  std::vector<QRect> boxes_;
  std::unordered_map<long long, std::vector<std::size_t>> cells_;
};

// Where the banner may go on the home screen, the first choice first: the
// top's middle, then the corners and the bottom's middle.
std::vector<QRect> banner_places(QSize size, const QRect& home, int margin) {
  QRect box(QPoint(0, 0), size);
  std::vector<QRect> places;
  const int left = home.left() + margin, right = home.right() - margin - size.width() + 1;
  const int top = home.top() + margin, bottom = home.bottom() - margin - size.height() + 1;
  const int middle = home.center().x() - size.width() / 2;
  for (const QPoint at : {QPoint(middle, top), QPoint(right, top), QPoint(left, top),
                          QPoint(middle, bottom), QPoint(right, bottom), QPoint(left, bottom)}) {
    box.moveTopLeft(at);
    places.push_back(box);
  }
  return places;
}

// Where a label may go: beside its ring (right above, right below, left above,
// left below, above, below), or inside its area's corners.
std::vector<QRect> label_places(const PreviewLayoutMark& mark, int gap) {
  const QRect& m = mark.marker;
  QRect box(QPoint(0, 0), mark.label);
  const int w = box.width(), h = box.height();
  std::vector<QPoint> corners;
  if (mark.is_area) {
    corners = {m.topLeft() + QPoint(gap, gap), QPoint(m.right() - gap - w + 1, m.top() + gap),
               QPoint(m.left() + gap, m.bottom() - gap - h + 1),
               QPoint(m.right() - gap - w + 1, m.bottom() - gap - h + 1)};
  } else {
    const int right = m.right() + gap + 1, left = m.left() - gap - w;
    const int middle = m.center().y() - h / 2;
    corners = {QPoint(right, m.top() - h / 2),
               QPoint(right, m.bottom() - h / 2),
               QPoint(left, m.top() - h / 2),
               QPoint(left, m.bottom() - h / 2),
               QPoint(right, middle),
               QPoint(left, middle),
               QPoint(m.center().x() - w / 2, m.top() - gap - h),
               QPoint(m.center().x() - w / 2, m.bottom() + gap + 1)};
  }
  std::vector<QRect> places;
  for (const QPoint& at : corners) {
    box.moveTopLeft(at);
    places.push_back(box);
  }
  return places;
}

}  // namespace

PreviewLayout layout_preview(const std::vector<PreviewLayoutMark>& marks, QSize banner,
                             const QRect& home, bool centred, int gap) {
  PreviewLayout layout;
  BoxIndex rings;
  for (const auto& mark : marks)
    if (!mark.is_area) rings.add(mark.marker);

  // The banner takes the first place that covers no ring; where every place
  // covers some, the one that covers fewest.
  if (centred) {
    layout.banner = QRect(QPoint(0, 0), banner);
    layout.banner.moveCenter(home.center());
  } else {
    std::size_t fewest = static_cast<std::size_t>(-1);
    for (const QRect& place : banner_places(banner, home, gap * 2)) {
      std::size_t covered = 0;
      for (const auto& mark : marks) {
        // An area is covered where the banner hides its middle; a big area
        // under a banner still shows its edges.
        const QRect& m = mark.marker;
        if (mark.is_area ? place.contains(m.center()) : place.intersects(m)) ++covered;
        if (covered >= fewest) break;
      }
      if (covered < fewest) {
        fewest = covered;
        layout.banner = place;
      }
      if (covered == 0) break;
    }
  }

  BoxIndex taken;
  taken.add(layout.banner);
  layout.labels.reserve(marks.size());
  for (const auto& mark : marks) {
    std::optional<QRect> chosen;
    for (const QRect& place : label_places(mark, gap)) {
      if (taken.overlaps(place) || rings.overlaps(place)) continue;
      chosen = place;
      break;
    }
    if (chosen) taken.add(*chosen);
    layout.labels.push_back(chosen);
  }
  return layout;
}

}  // namespace app
