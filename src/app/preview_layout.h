#pragma once
// Where the preview puts its banner and its step numbers, worked out before
// anything is drawn: the banner covers no mark, and a label covers no other
// label, no ring and not the banner. A pure function of the marks and the
// screen, in the picture's pixels.

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace app {

struct PreviewLayoutMark {
  QRect marker;  // a ring's bounding box, or an area's rectangle
  bool is_area = false;
  QSize label;  // the label's box, padding included
};

struct PreviewLayout {
  QRect banner;
  // One a mark, in the marks' order; none where no place was free (with
  // thousands of steps only the ones with room get their numbers).
  std::vector<std::optional<QRect>> labels;
};

// `marks` in the order of their first step, which keeps its number where two
// compete for room; `home` is the primary screen, where the banner stays;
// `centred` puts the banner in the middle (nothing else to show); `gap` is
// the room kept between a ring and its label.
PreviewLayout layout_preview(const std::vector<PreviewLayoutMark>& marks, QSize banner,
                             const QRect& home, bool centred, int gap);

}  // namespace app
