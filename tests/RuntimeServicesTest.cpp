#include <gtest/gtest.h>

#include <sched.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "HiveEnvironment.h"
#include "RecordingListener.h"
#include "modules/system/RegKey.h"
#include "platform/ProcessorInfo.h"
#include "platform/RegistryHive.h"
#include "services/IdleWorkerThread.h"
#include "services/ProcessorCount.h"
#include "services/Settings.h"
#include "services/Time.h"

namespace {

using Clock = std::chrono::steady_clock;

class CountingTask : public IdleTask {
public:
    void OnIdle() override {
        std::lock_guard guard(mutex);
        runs.push_back(Clock::now());
    }
    std::mutex mutex;
    std::vector<Clock::time_point> runs;
};

class ThrowingTask : public IdleTask {
public:
    void OnIdle() override {
        ++calls;
        throw std::runtime_error("task failed");
    }
    std::atomic<int> calls{0};
};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

TEST(IdleWorker, RunsTasksOncePerPeriod) {
    CountingTask task;
    const auto made = Clock::now();
    IdleWorkerThread worker(1);
    worker.AddTask(&task);
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(3300));
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitFinished(std::chrono::seconds(2)));
    EXPECT_FALSE(worker.IsRunning());
    std::lock_guard guard(task.mutex);
    ASSERT_GE(task.runs.size(), 2u);
    EXPECT_LE(task.runs.size(), 3u);
    // The first run at the first check after one second, then one period
    // apart, to within a check.
    EXPECT_GE(Seconds(made, task.runs[0]), 0.95);
    EXPECT_LE(Seconds(made, task.runs[0]), 2.3);
    EXPECT_NEAR(Seconds(task.runs[0], task.runs[1]), 1.0, 0.6);
}

TEST(IdleWorker, AFailingTaskEndsTheRunWithOneWarning) {
    ScopedListener listener(new RecordingListener);
    ThrowingTask thrower;
    CountingTask after;
    IdleWorkerThread worker(0);
    worker.AddTask(&thrower);
    worker.AddTask(&after);
    worker.RunIdleTasks();
    worker.RunIdleTasks();
    EXPECT_EQ(thrower.calls, 2);
    EXPECT_TRUE(after.runs.empty());
    EXPECT_EQ(listener->messages, (std::vector<RecordingListener::Message>{
                                      {2, u"Unhandled exception occured on idle processing."},
                                      {2, u"Unhandled exception occured on idle processing."}}));
    EXPECT_TRUE(worker.RemoveTask(&thrower));
    EXPECT_FALSE(worker.RemoveTask(&thrower));
    worker.RunIdleTasks();
    EXPECT_EQ(after.runs.size(), 1u);
}

TEST(IdleWorker, StopEndsTheBodyWithinAWake) {
    IdleWorkerThread worker(10);
    ASSERT_TRUE(worker.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto asked = Clock::now();
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitFinished(std::chrono::seconds(2)));
    EXPECT_LT(Seconds(asked, Clock::now()), 0.5);
    // It can be started again after it finished.
    ASSERT_TRUE(worker.Start());
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitFinished(std::chrono::seconds(2)));
}

TEST(IdleWorker, DestroyingARunningWorkerStopsItFirst) {
    CountingTask task;
    {
        IdleWorkerThread worker(0);
        worker.AddTask(&task);
        worker.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }  // must not destroy the list under the thread (ASan would see it)
    std::lock_guard guard(task.mutex);
    EXPECT_GE(task.runs.size(), 1u);
}

TEST(IdleWorker, AnEndNobodyWaitedForDoesNotEndTheNextRun) {
    IdleWorkerThread worker(10);
    ASSERT_TRUE(worker.Start());
    worker.RequestStop();
    while (worker.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(worker.Start());
    EXPECT_FALSE(worker.WaitFinished(std::chrono::milliseconds(300)));
    worker.RequestStop();
    EXPECT_TRUE(worker.WaitFinished(std::chrono::seconds(2)));
}

TEST(IdleWorker, DestroyingAWorkerWaitsForABodyOnACallersThread) {
    auto worker = std::make_unique<IdleWorkerThread>(0);
    std::thread own([w = worker.get()] { w->Execute(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    worker.reset();  // must not free the worker under its body
    own.join();
}

// Tasks join and leave the list while the worker's thread runs it and other
// threads run it too: a task runs only while it is a member (RemoveTask
// waits for a run that has it), and every member is run.
TEST(IdleWorker, TasksAddedAndRemovedWhileItRunsRunOnlyAsMembers) {
    class MemberTask final : public IdleTask {
    public:
        void OnIdle() override {
            if (!member.load())
                ++strayRuns;
            ++runs;
        }
        std::atomic<bool> member{false};
        std::atomic<int> runs{0};
        std::atomic<int> strayRuns{0};
    };
    IdleWorkerThread worker(0);
    CountingTask resident;
    worker.AddTask(&resident);
    ASSERT_TRUE(worker.Start());
    constexpr int kThreads = 4;
    std::vector<MemberTask> tasks(kThreads);
    std::vector<std::thread> threads;
    const auto until = Clock::now() + std::chrono::milliseconds(2500);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            MemberTask& task = tasks[t];
            for (int round = 0; Clock::now() < until; ++round) {
                task.member = true;
                worker.AddTask(&task);
                if (round % 2 == 0)
                    worker.RunIdleTasks();
                EXPECT_TRUE(worker.RemoveTask(&task));
                task.member = false;
                EXPECT_FALSE(worker.RemoveTask(&task));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    worker.RequestStop();
    ASSERT_TRUE(worker.WaitFinished(std::chrono::seconds(2)));
    for (const MemberTask& task : tasks) {
        EXPECT_GT(task.runs.load(), 0);
        EXPECT_EQ(task.strayRuns.load(), 0);
    }
    std::lock_guard guard(resident.mutex);
    EXPECT_GE(resident.runs.size(), 2u) << "the worker's own runs went on";
}

// The registry's worker is destroyed at exit while its task is still
// running. idle_task_at_exit runs its task at the worker's first check
// (period 0 from the user hive) and ends itself by a signal when its exit
// hangs for 10 s.
class IdleWorkerAtExit : public testing::Test {
protected:
    void SetUp() override {
        RegKey core(RegKey::CurrentUser(), (std::u16string(kSettingsRootPath) + u"Core").c_str(),
                    true);
        ASSERT_TRUE(core.SetDword(u"Idle timeout", 0));
        platform::ResetRegistryConnections();
    }
    ChildResult Run(const std::string& mode) { return RunChild(program, {mode}, hives.env); }

    HiveEnvironment hives;
    const std::string program = std::string(COREKIT_TEST_PROGRAM_DIR) + "/idle_task_at_exit";
    const std::string closing = "0 Application '" + program + "' finished.\n";
};

TEST_F(IdleWorkerAtExit, ATaskThatNeverReturnsDoesNotHoldUpExit) {
    const ChildResult r = Run("never");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "task running\n" + closing);
}

// The task returns once exit has destroyed the worker; the worker's thread
// then ends its run without calling the next task, and touches nothing that
// exit freed (ASan and TSan watch the child).
TEST_F(IdleWorkerAtExit, ATaskThatReturnsAfterItsWorkerIsGoneTouchesNothingFreed) {
    const ChildResult r = Run("late");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "task running\n" + closing + "task returned\n");
    EXPECT_EQ(r.err, "");
}

TEST(RuntimeRegistry, KeptObjectsAreReleasedOnceAtExitInOrder) {
    const ChildResult r = RunChild(std::string(COREKIT_TEST_PROGRAM_DIR) + "/keep_alive", {});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "kept 2\nrelease a 0\nrelease b 0\n");
}

TEST(ProcessorCount, CountsPackagesOrFallsBackToProcessors) {
    const std::uint32_t count = GetProcessorCount();
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, platform::SystemProcessorCount());
    // A narrower affinity mask gives the system's processor count.
    if (platform::SystemProcessorCount() > 1) {
        cpu_set_t saved, one;
        ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
        CPU_ZERO(&one);
        CPU_SET(platform::AffinityProcessors().front(), &one);
        std::uint32_t narrowed = 0;
        std::thread([&] {
            sched_setaffinity(0, sizeof one, &one);
            narrowed = GetProcessorCount();
        }).join();
        EXPECT_EQ(narrowed, platform::SystemProcessorCount());
    }
}

TEST(Time, FromFieldsIsLocalTimeWithoutDaylightSaving) {
    std::tm midnight{};
    midnight.tm_year = 102;
    midnight.tm_mday = 1;
    midnight.tm_isdst = 0;
    EXPECT_EQ(Time::FromFields(2002, 1, 1, 0, 0, 0),
              static_cast<std::int64_t>(std::mktime(&midnight)));
    EXPECT_EQ(Time::FromFields(2002, 1, 1, 0, 0, 10) - Time::FromFields(2002, 1, 1, 0, 0, 0), 10);
    // Fields are not range-checked: the conversion normalises them.
    EXPECT_EQ(Time::FromFields(2002, 1, 32, 0, 0, 0), Time::FromFields(2002, 2, 1, 0, 0, 0));
}

// The conversion's failure result (-1) raises "The date is invalid". In
// UTC that is the result for the last second of 1969.
TEST(Time, AConversionFailureRaises) {
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(Time::FromFields(1970, 1, 1, 0, 0, 0), 0);
    EXPECT_EQ(Time::FromFields(1969, 12, 31, 23, 59, 58), -2);
    try {
        Time::FromFields(1969, 12, 31, 23, 59, 59);
        ADD_FAILURE() << "no exception";
    } catch (const System::Exception& e) {
        EXPECT_EQ(e.GetMessageText(), u"The date is invalid");
        EXPECT_STREQ(e.GetSourceFile(), "Time");
    }
    if (saved)
        setenv("TZ", savedZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
