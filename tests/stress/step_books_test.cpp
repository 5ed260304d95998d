// The stress run's books must catch each way a list can go wrong; otherwise
// the run proves nothing.

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "stress/step_books.h"

namespace {

using stress::Books;
using stress::Change;
using stress::Ids;

// Steps 1000 to 1002 are listed; 1003 is a press not yet seen; 1004 was
// handed out but never pressed (a loaded step).
constexpr std::int64_t P = 1003;
constexpr std::int64_t L = 1004;

// One row of the table: the list as it looks after `change`, always judged against a starting list
// of 1000, 1001, 1002.
struct Case {
  const char* name;
  Change change;
  Ids now;
  // Lets the look accept a list that was replaced as a whole: empty, or holding just the unseen
  // press, but not an old step such as 1001.
  bool may_be_replaced;
  bool explained;
};

// GoogleTest finds this by argument lookup and prints the row's name in its messages; without it
// the struct would show as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class BooksCase : public testing::TestWithParam<Case> {};

TEST_P(BooksCase, ExplainsOnlyWhatTheChangeAllows) {
  const Case& c = GetParam();
  Books books;
  // Mints and presses 1000 to 1003. The look below lists the first three, which leaves 1003 as the
  // press still to be seen.
  for (int i = 0; i < 4; ++i) books.pressing(books.mint());
  // The call matters as much as the check: it hands out 1004 without a press, which the load rows
  // and the row for a step without a press rely on.
  ASSERT_EQ(books.mint(), L);
  ASSERT_EQ(books.look({1000, 1001, 1002}, {}), "");
  // The books answer with a message, and an empty one means that the list is explained.
  const std::string fault = books.look(c.now, c.change, c.may_be_replaced);
  EXPECT_EQ(fault.empty(), c.explained) << fault;
  // A refused look leaves the books as they were.
  if (!c.explained) {
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(books.last(), (Ids{1000, 1001, 1002}));
  }
}

// Deletes and swaps name positions counted from 0, while `popped` names a step's id. So deleting 1
// takes out 1001 and leaves 1000, 1002, but popping 999, which is not listed, must leave all
// three.
const Case cases[] = {
    {"unchanged", {}, {1000, 1001, 1002}, false, true},
    {"a press appended", {}, {1000, 1001, 1002, P}, false, true},
    {"a step lost", {}, {1000, 1002}, false, false},
    {"a step doubled", {}, {1000, 1001, 1002, 1001}, false, false},
    {"a press appended twice", {}, {1000, 1001, 1002, P, P}, false, false},
    {"reordered without a drag", {}, {1001, 1000, 1002}, false, false},
    {"a step that no press made", {}, {1000, 1001, 1002, L}, false, false},
    {"the selected step deleted", Change::of(Change::deleted, 1), {1000, 1002}, false, true},
    {"another step deleted", Change::of(Change::deleted, 1), {1000, 1001}, false, false},
    {"a delete that deleted nothing",
     Change::of(Change::deleted, 1),
     {1000, 1001, 1002},
     false,
     false},
    {"a delete past the end", Change::of(Change::deleted, 7), {1000, 1001, 1002}, false, true},
    {"a delete and a press", Change::of(Change::deleted, 0), {1001, 1002, P}, false, true},
    {"a drag's swap", Change::of(Change::swapped, 0, 2), {1002, 1001, 1000}, false, true},
    {"a drag that copied", Change::of(Change::swapped, 0, 2), {1002, 1001, 1002}, false, false},
    {"a drag that did not swap",
     Change::of(Change::swapped, 0, 2),
     {1000, 1001, 1002},
     false,
     false},
    {"a load", Change::load_of({L}), {L}, false, true},
    {"a load and a press", Change::load_of({L}), {L, P}, false, true},
    {"a load that kept the old steps", Change::load_of({L}), {1000, 1001, 1002, L}, false, false},
    {"Stop drops the press on the button",
     Change::of(Change::popped, 1002),
     {1000, 1001},
     false,
     true},
    {"Stop dropped nothing", Change::of(Change::popped, 1002), {1000, 1001, 1002}, false, false},
    {"Stop dropped the wrong step", Change::of(Change::popped, 1002), {1000, 1002}, false, false},
    {"Stop keeps a last step made elsewhere",
     Change::of(Change::popped, 999),
     {1000, 1001, 1002},
     false,
     true},
    {"Stop dropped a step made elsewhere",
     Change::of(Change::popped, 999),
     {1000, 1001},
     false,
     false},
    {"Record empties the list", Change::of(Change::emptied), {}, false, true},
    {"Record kept a step", Change::of(Change::emptied), {1002}, false, false},
    {"F6 may empty the list", {}, {}, true, true},
    {"F6 and a press", {}, {P}, true, true},
    {"F6 cannot bring old steps back in a new list", {}, {1001}, true, false},
};

INSTANTIATE_TEST_SUITE_P(Changes, BooksCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // GoogleTest takes only letters, digits and underscores in a name, so
                           // "a drag's swap" becomes a_drag_s_swap. Rows must still differ after
                           // this, since duplicate names are refused.
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

TEST(Books, AStepThatWentCannotComeBackAsANewPress) {
  Books books;
  const auto id = books.mint();
  books.pressing(id);
  ASSERT_EQ(books.look({id}, {}), "");
  // Position 0 is the sole step, so the empty list is explained and the id counts as removed.
  ASSERT_EQ(books.look({}, Change::of(Change::deleted, 0)), "");
  EXPECT_TRUE(books.removed(id));
  // The same list passed right after the press; now that press is used up.
  EXPECT_NE(books.look({id}, {}), "");
}

}  // namespace
