// Work on a worker thread while the GUI thread's event loop goes on.
#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/Exceptions.h"
#include "ui/BackgroundWork.h"

namespace colvarin {
namespace {

TEST(BackgroundWorkTest, ReturnsTheValueWhileTheEventLoopRuns) {
  TBackgroundWork work;
  std::atomic<int> ticks{0};
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(5);
  std::vector<bool> busy;
  QObject::connect(&work, &TBackgroundWork::busyChanged, [&](bool Busy) { busy.push_back(Busy); });
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id worker;
  // The work lasts until the GUI thread's timer has fired a few times: it cannot end
  // unless the event loop runs meanwhile.
  const int value = work.Run<int>(QStringLiteral("attente"), [&](TWorkProgress&) {
    worker = std::this_thread::get_id();
    while (ticks < 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 42;
  });
  EXPECT_EQ(value, 42);
  EXPECT_NE(worker, gui);
  EXPECT_GE(ticks, 5);
  EXPECT_FALSE(work.Busy());
  EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

TEST(BackgroundWorkTest, AnErrorOfTheWorkIsRaisedAgainWithItsKind) {
  TBackgroundWork work;
  EXPECT_THROW(work.Run(QString(), [](TWorkProgress&) { throw EInvalidGraphic("bad"); }), EInvalidGraphic);
  EXPECT_FALSE(work.Busy()) << "an error ends the work too";
  try {
    work.Run<int>(QString(), [](TWorkProgress&) -> int { throw std::runtime_error("disk"); });
    ADD_FAILURE() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "disk");
  }
}

TEST(BackgroundWorkTest, PartialResultsAreAppliedInOrderBeforeRunReturns) {
  TBackgroundWork work;
  std::vector<int> applied;
  std::vector<std::thread::id> where;
  work.Run(QString(), [&](TWorkProgress&) {
    for (int i = 0; i < 20; ++i)
      work.Post([&, i] {
        applied.push_back(i);
        where.push_back(std::this_thread::get_id());
      });
  });
  ASSERT_EQ(applied.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(applied[static_cast<size_t>(i)], i);
  for (const std::thread::id& id : where) EXPECT_EQ(id, std::this_thread::get_id()) << "applied on the GUI thread";
}

TEST(BackgroundWorkTest, ASecondWorkIsRefusedAndCancelReachesTheFirst) {
  TBackgroundWork work;
  bool refused = false;
  bool cancelled = false;
  // From the GUI thread while the first work waits: a second one is refused, then
  // the first is asked to stop.
  QTimer::singleShot(0, [&] {
    try {
      work.Run(QString(), [](TWorkProgress&) {});
    } catch (const EAbort&) {
      refused = true;
    }
    work.Cancel();
  });
  work.Run(QString(), [&](TWorkProgress& Progress) {
    while (!Progress.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelled = true;
  });
  EXPECT_TRUE(refused);
  EXPECT_TRUE(cancelled);
}

TEST(BackgroundWorkTest, ProgressReachesTheWindow) {
  TBackgroundWork work;
  std::vector<std::pair<QString, int>> seen;
  std::atomic<int> last{-2};
  QObject::connect(&work, &TBackgroundWork::progressed, [&](const QString& Stage, int Percent, int) {
    seen.emplace_back(Stage, Percent);
    last = Percent;
  });
  work.Run(QStringLiteral("Lecture"), [&](TWorkProgress& Progress) {
    Progress.Report(QStringLiteral("Conversion"), 60);
    // Long enough for the window's few reports a second to see it.
    while (last != 60) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), std::make_pair(QStringLiteral("Lecture"), -1)) << "the stage is shown at once";
  EXPECT_EQ(seen.back(), std::make_pair(QStringLiteral("Conversion"), 60));
}

}  // namespace
}  // namespace colvarin
