/*
 * Exercises the hand-over of work to the UI thread, which is the thread running the tests. Worker
 * threads use call and read, which wait for the result, and post, which does not. Queued work runs
 * only while the test pumps the event loop, so a test whose worker waits must pump first and join
 * afterwards.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "qt_environment.h"

namespace {

TEST(QtUi, CallsFromSeveralThreadsRunInPostingOrderPerThreadAndAllComplete) {
  auto& ui = app_test::qt_ui();
  constexpr int threads = 4;
  constexpr int calls = 200;
  std::vector<std::pair<int, int>> ran;  // touched on the UI thread only
  std::atomic<int> finished = 0;
  std::atomic<bool> off_thread = false;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // The thread number is copied, since the loop changes t while the workers run; the rest
    // outlives them and is shared by reference.
    workers.emplace_back([&, t] {
      for (int i = 0; i < calls; ++i) {
        ui.call([&, t, i] {
          if (!ui.on_ui_thread()) off_thread = true;
          ran.emplace_back(t, i);
        });
      }
      ++finished;
    });
  }
  // Joining before this would hang: the workers wait in call until this thread runs their
  // operations.
  ASSERT_TRUE(app_test::process_until([&] { return finished == threads; }));
  for (auto& worker : workers) worker.join();
  EXPECT_FALSE(off_thread);
  ASSERT_EQ(ran.size(), static_cast<std::size_t>(threads * calls));
  std::map<int, int> next;
  // A missing map entry starts at 0, so each thread's numbers must come as 0, 1, 2 and so on,
  // however the threads interleave.
  for (const auto& [t, i] : ran) EXPECT_EQ(i, next[t]++) << "thread " << t;
}

TEST(QtUi, ACallMadeOnTheUiThreadRunsAtOnce) {
  auto& ui = app_test::qt_ui();
  ASSERT_TRUE(ui.on_ui_thread());
  int depth = 0;
  ui.call([&] {
    ++depth;
    ui.call([&] { ++depth; });  // nested: would wait for itself if posted
  });
  EXPECT_EQ(depth, 2);
  EXPECT_EQ(ui.read([] { return 42; }), 42);
}

TEST(QtUi, AnExceptionInTheOperationReachesTheCaller) {
  auto& ui = app_test::qt_ui();
  std::atomic<bool> done = false;
  std::string caught;
  int after = 0;
  std::thread worker([&] {
    try {
      ui.call([] { throw std::runtime_error("widget gone"); });
    } catch (const std::runtime_error& failure) {
      caught = failure.what();
    }
    // Written before done is set, so the main thread may read caught and after once it has seen
    // done.
    after = ui.read([] { return 7; });  // the UI thread still serves calls
    done = true;
  });
  ASSERT_TRUE(app_test::process_until([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(caught, "widget gone");
  EXPECT_EQ(after, 7);
  EXPECT_THROW(ui.call([] { throw std::logic_error("on the UI thread"); }), std::logic_error);
}

TEST(QtUi, PostReturnsAtOnceAndRunsLaterInOrder) {
  auto& ui = app_test::qt_ui();
  std::vector<int> ran;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) ui.post([&ran, i] { ran.push_back(i); });
  });
  // The join succeeds without the event loop running, which shows that post does not wait; ran is
  // still empty for the same reason.
  worker.join();
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(app_test::process_until([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

}  // namespace
