// The step list's model: each kind of change tells the view the rows it
// changed and nothing more, pushes one undo command that holds the steps
// themselves, and undo puts the very same steps back.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/step_history.h"
#include "app/step_list_model.h"
#include "platform/fake/fake_window.h"
#include "qt_environment.h"
#include "steps/activity.h"
#include "steps/step_list.h"
#include "support/scoped_services.h"
#include "support/work_folder.h"

namespace {

steps::StepPtr lettered(char letter) {
  auto step = std::make_shared<steps::ClickStep>();
  step->set("x", static_cast<std::int64_t>(letter));
  step->set("y", 0);
  step->set("action_type", "Left Click");
  step->set("delay_before_this_click", 0.5);
  return step;
}

// The letters of the current list, by each step's x.
std::string letters() {
  std::string out;
  for (const auto& step : *steps::current_list())
    out += static_cast<char>(std::get<std::int64_t>(step->find("x")->data));
  return out;
}

// What a view hears from the model, one line per signal.
class SignalLog {
public:
  explicit SignalLog(QAbstractItemModel& model) {
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted, &context_,
        [this](const QModelIndex&, int first, int last) { add("insert " + span(first, last)); });
    QObject::connect(
        &model, &QAbstractItemModel::rowsRemoved, &context_,
        [this](const QModelIndex&, int first, int last) { add("remove " + span(first, last)); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &context_,
                     [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                       add("move " + span(first, last) + " before " + std::to_string(to));
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &context_,
                     [this](const QModelIndex& top, const QModelIndex& bottom) {
                       add("change " + span(top.row(), bottom.row()));
                     });
    QObject::connect(&model, &QAbstractItemModel::modelReset, &context_,
                     [this, &model] { add("reset " + std::to_string(model.rowCount())); });
  }
  std::vector<std::string> take() { return std::exchange(lines_, {}); }

private:
  static std::string span(int first, int last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
  }
  void add(std::string line) { lines_.push_back(std::move(line)); }

  QObject context_;
  std::vector<std::string> lines_;
};

class StepListModelTest : public testing::Test {
protected:
  void SetUp() override {
    auto list = std::make_shared<steps::StepList>();
    for (char c : std::string("ABCD")) list->push_back(lettered(c));
    steps::replace_list(list);
    before_ = *list;
    history = std::make_unique<app::StepHistory>();
    model = std::make_unique<app::StepListModel>();
    log = std::make_unique<SignalLog>(*model);
  }
  void TearDown() override {
    log.reset();
    model.reset();
    history.reset();
    steps::is_recording = false;
    steps::replace_list(std::make_shared<steps::StepList>());
  }

  // The rows as the view reads them.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (int row = 0; row < model->rowCount(); ++row)
      out.push_back(model->index(row).data().toString().toStdString());
    return out;
  }
  // Whether the list holds the very steps it held before the change.
  bool same_steps_as_before() { return *steps::current_list() == before_; }

  test::WorkFolder scratch{"tumblewick-model"};
  platform::fake::FakeWindow window{app_test::qt_ui()};
  test::ScopedServices services{{&app_test::qt_ui(), &window}};
  std::unique_ptr<app::StepHistory> history;
  std::unique_ptr<app::StepListModel> model;
  std::unique_ptr<SignalLog> log;
  steps::StepList before_;
};

struct ModelCase {
  const char* name;
  std::function<void(app::StepListModel&)> change;
  const char* after;
  std::vector<std::string> heard;
  std::vector<std::string> heard_on_undo;
};

class EveryModelChange : public StepListModelTest, public testing::WithParamInterface<ModelCase> {};

TEST_P(EveryModelChange, TellsItsRowsAndUndoesWithTheSameSteps) {
  const auto& c = GetParam();
  c.change(*model);
  EXPECT_EQ(letters(), c.after);
  EXPECT_EQ(log->take(), c.heard);
  EXPECT_EQ(history->stack().count(), 1);
  EXPECT_EQ(rows().size(), std::string(c.after).size());
  if (!rows().empty()) {
    EXPECT_EQ(rows().back().substr(0, 3), std::to_string(rows().size()) + ". ");
  }

  history->undo();
  EXPECT_EQ(letters(), "ABCD");
  EXPECT_TRUE(same_steps_as_before());
  EXPECT_EQ(log->take(), c.heard_on_undo);
  EXPECT_EQ(rows().front(), "1. Left Click at (65, 0) - delay 0.5s");
  EXPECT_EQ(rows().size(), 4u);

  history->redo();
  EXPECT_EQ(letters(), c.after);
  EXPECT_EQ(history->stack().count(), 1);  // undo and redo push nothing
}

INSTANTIATE_TEST_SUITE_P(
    Table, EveryModelChange,
    testing::Values(
        ModelCase{"Append",
                  [](auto&) { steps::append_step(lettered('E')); },
                  "ABCDE",
                  {"insert 4"},
                  {"remove 4"}},
        ModelCase{
            "Delete", [](auto&) { steps::remove_step_at(1); }, "ACD", {"remove 1"}, {"insert 1"}},
        ModelCase{"SwapNeighbours",
                  [](auto&) { steps::swap_steps(1, 2); },
                  "ACBD",
                  {"move 1 before 3"},
                  {"move 1 before 3"}},
        ModelCase{"SwapApart",
                  [](auto&) { steps::swap_steps(0, 3); },
                  "DBCA",
                  {"move 0 before 4", "move 2 before 0"},
                  {"move 0 before 4", "move 2 before 0"}},
        // A drag of the view (InternalMove) moves the row through the list.
        ModelCase{"DragDown",
                  [](app::StepListModel& m) { ASSERT_TRUE(m.moveRow({}, 0, {}, 3)); },
                  "BCAD",
                  {"move 0 before 3"},
                  {"move 2 before 0"}},
        ModelCase{"Edit",
                  [](auto&) {
                    auto edited = *steps::current_list()->at(2);
                    edited.set("x", static_cast<std::int64_t>('Z'));
                    ASSERT_TRUE(steps::change_step(steps::current_list()->at(2), edited));
                  },
                  "ABZD",
                  {"change 2"},
                  {"change 2"}},
        ModelCase{"Load",
                  [](auto&) {
                    auto loaded = std::make_shared<steps::StepList>();
                    loaded->push_back(lettered('X'));
                    steps::replace_list(loaded);
                  },
                  "X",
                  {"reset 1"},
                  {"reset 4"}},
        // The list emptied at the start and the steps recorded meanwhile are
        // one command; the recorded steps come in as rows at the end.
        ModelCase{"Recording",
                  [](auto&) {
                    steps::is_recording = true;
                    steps::replace_list(std::make_shared<steps::StepList>());
                    steps::with_list([](steps::StepList& list) { list.push_back(lettered('R')); });
                    steps::note_list_job(steps::ListEdit::Kind::tail);
                    steps::append_step(lettered('S'));
                    steps::is_recording = false;
                  },
                  "RS",
                  {"reset 0", "insert 0", "insert 1"},
                  {"reset 4"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepListModelTest, AClickFromAnotherThreadInsertsOneRow) {
  // Posted by the recording's thread, which goes on at once; the list may
  // have grown again before the model hears of the first step.
  std::atomic<bool> appended = false;
  std::thread recorder([&] {
    steps::append_step(lettered('E'));
    steps::append_step(lettered('F'));
    appended = true;
  });
  // The fake window's rows wait for this thread's events: the model's do not.
  ASSERT_TRUE(app_test::process_until([&] { return appended.load(); }));
  recorder.join();
  ASSERT_TRUE(app_test::process_until([&] { return model->rowCount() == 6; }));
  EXPECT_EQ(log->take(), (std::vector<std::string>{"insert 4", "insert 5"}));
  EXPECT_EQ(rows().back(), "6. Left Click at (70, 0) - delay 0.5s");
}

TEST(StepListModelOrder, EditsAreTakenInTheOrderTheyWereMade) {
  // A model alone, with nothing else watching: the thread's append is made
  // first but heard after the UI thread's own delete, which the model holds
  // back until the append has come.
  auto list = std::make_shared<steps::StepList>();
  for (char c : std::string("ABCD")) list->push_back(lettered(c));
  steps::replace_list(list);
  app::StepListModel model;
  SignalLog log(model);
  std::thread recorder([] { steps::append_step(lettered('E')); });
  recorder.join();
  steps::remove_step_at(0);
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_TRUE(log.take().empty());
  std::vector<std::string> heard;
  ASSERT_TRUE(app_test::process_until([&] {
    for (auto& line : log.take()) heard.push_back(line);
    return heard.size() >= 2;
  }));
  EXPECT_EQ(heard, (std::vector<std::string>{"insert 4", "remove 0"}));
  EXPECT_EQ(letters(), "BCDE");
  EXPECT_EQ(model.rowCount(), 4);
  EXPECT_EQ(model.index(3).data().toString().toStdString(),
            "4. Left Click at (69, 0) - delay 0.5s");
  steps::replace_list(std::make_shared<steps::StepList>());
}

TEST_F(StepListModelTest, UndoAfterItsListIsGoneLeavesTheCurrentListAlone) {
  steps::remove_step_at(1);
  ASSERT_EQ(history->stack().count(), 1);
  // A list put in place that the history never heard of: the command's list
  // is gone from use, though the command still holds it and its steps.
  auto other = std::make_shared<steps::StepList>();
  other->push_back(lettered('Q'));
  steps::without_history([&] { steps::replace_list(other); });
  history->undo();
  EXPECT_EQ(letters(), "Q");
  EXPECT_EQ(history->stack().count(), 0);  // the command that could not act is dropped
  history->redo();
  EXPECT_EQ(letters(), "Q");
  EXPECT_EQ(rows(), (std::vector<std::string>{"1. Left Click at (81, 0) - delay 0.5s"}));
}

TEST_F(StepListModelTest, AnUndoOfADeleteOfEveryStepMakesNoCopy) {
  // The list replaced by an empty one and back: the command holds the old
  // list itself, so the steps that come back are the same objects.
  const steps::StepListPtr all = steps::current_list();
  steps::replace_list(std::make_shared<steps::StepList>());
  EXPECT_EQ(model->rowCount(), 0);
  history->undo();
  EXPECT_EQ(steps::current_list(), all);
  EXPECT_TRUE(same_steps_as_before());
  EXPECT_EQ(model->rowCount(), 4);
}

}  // namespace
