// Where the preview's banner and step numbers go, as a pure function of the
// marks and the screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/preview_layout.h"

namespace {

constexpr int LAYOUT_RING = 9;
const QRect LAYOUT_HOME(0, 0, 1280, 1024);
const QSize LAYOUT_BANNER(500, 120);
const QSize LAYOUT_LABEL(22, 17);

app::PreviewLayoutMark ring_at(int x, int y) {
  return {QRect(x - LAYOUT_RING, y - LAYOUT_RING, 2 * LAYOUT_RING + 1, 2 * LAYOUT_RING + 1), false,
          LAYOUT_LABEL};
}

std::string box_text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " +
         std::to_string(r.width()) + "x" + std::to_string(r.height());
}

// No label covers another label, any ring or the banner; the banner covers
// no ring.
void expect_apart(const std::vector<app::PreviewLayoutMark>& marks,
                  const app::PreviewLayout& layout) {
  ASSERT_EQ(layout.labels.size(), marks.size());
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (!marks[i].is_area)
      EXPECT_FALSE(layout.banner.intersects(marks[i].marker))
          << "the banner covers the mark at " << box_text(marks[i].marker);
    if (!layout.labels[i]) continue;
    const QRect& label = *layout.labels[i];
    EXPECT_FALSE(label.intersects(layout.banner)) << "label " << i << " is under the banner";
    for (std::size_t j = 0; j < marks.size(); ++j) {
      if (!marks[j].is_area)
        EXPECT_FALSE(label.intersects(marks[j].marker))
            << "label " << i << " at " << box_text(label) << " covers ring " << j;
      if (j != i && layout.labels[j])
        EXPECT_FALSE(label.intersects(*layout.labels[j])) << "labels " << i << " and " << j;
    }
  }
}

TEST(PreviewLayout, TheBannerMovesOffAMarkItWouldCover) {
  // With nothing under it the banner keeps its place at the top's middle.
  const auto alone = app::layout_preview({ring_at(100, 700)}, LAYOUT_BANNER, LAYOUT_HOME, false, 3);
  EXPECT_NEAR(alone.banner.center().x(), LAYOUT_HOME.center().x(), 1);
  EXPECT_LT(alone.banner.top(), 50);

  // A step at (700, 100) lies where that place is.
  const std::vector<app::PreviewLayoutMark> marks = {ring_at(700, 100), ring_at(100, 700)};
  const auto layout = app::layout_preview(marks, LAYOUT_BANNER, LAYOUT_HOME, false, 3);
  EXPECT_TRUE(LAYOUT_HOME.contains(layout.banner)) << box_text(layout.banner);
  expect_apart(marks, layout);
  EXPECT_TRUE(layout.labels[0] && layout.labels[1]);

  // Nothing to show but the banner: it stands in the middle.
  const auto empty = app::layout_preview({}, LAYOUT_BANNER, LAYOUT_HOME, true, 3);
  EXPECT_EQ(empty.banner.center(), LAYOUT_HOME.center());
}

TEST(PreviewLayout, NeighboursEachKeepTheirNumberOffTheOthersRings) {
  struct Case {
    const char* name;
    std::vector<QPoint> points;
  };
  const std::vector<Case> cases = {
      // Step 4 at the place where step 3's label would go.
      {"beside", {{300, 300}, {330, 300}}},
      // A later step's ring just below an earlier one's label.
      {"below", {{200, 200}, {228, 190}, {185, 215}}},
      {"a row", {{400, 500}, {425, 500}, {450, 500}, {475, 500}, {500, 500}}},
      {"a column", {{600, 600}, {600, 625}, {600, 650}, {600, 675}}},
      {"a square of four", {{800, 800}, {830, 800}, {800, 830}, {830, 830}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<app::PreviewLayoutMark> marks;
    for (const QPoint& p : c.points) marks.push_back(ring_at(p.x(), p.y()));
    const auto layout = app::layout_preview(marks, LAYOUT_BANNER, LAYOUT_HOME, false, 3);
    expect_apart(marks, layout);
    for (std::size_t i = 0; i < marks.size(); ++i)
      EXPECT_TRUE(layout.labels[i]) << "step " << i + 1 << " lost its number";
  }
}

TEST(PreviewLayout, ACrowdLabelsTheEarlierStepsAndNeverOverprints) {
  // A hundred steps on top of one another in a small patch: not all numbers
  // fit, but the first does and no two overlap.
  std::vector<app::PreviewLayoutMark> marks;
  for (int i = 0; i < 100; ++i) marks.push_back(ring_at(640 + (i % 10) * 2, 600 + (i / 10) * 2));
  const auto layout = app::layout_preview(marks, LAYOUT_BANNER, LAYOUT_HOME, false, 3);
  expect_apart(marks, layout);
  EXPECT_TRUE(layout.labels[0]);
  EXPECT_FALSE(layout.labels.back());
}

TEST(PreviewLayout, AnAreaLabelsItselfInsideAndTheBannerShowsItsMiddle) {
  // An area over the top of the screen: the banner goes where it does not
  // hide the area's middle, and a ring inside the area keeps its own room.
  const std::vector<app::PreviewLayoutMark> marks = {{QRect(300, 0, 700, 200), true, LAYOUT_LABEL},
                                                     ring_at(310, 12)};
  const auto layout = app::layout_preview(marks, LAYOUT_BANNER, LAYOUT_HOME, false, 3);
  EXPECT_FALSE(layout.banner.contains(marks[0].marker.center())) << box_text(layout.banner);
  expect_apart(marks, layout);
  ASSERT_TRUE(layout.labels[0]);
  EXPECT_TRUE(marks[0].marker.contains(*layout.labels[0])) << box_text(*layout.labels[0]);
}

}  // namespace
