// IdleWorkerThread: a background thread that runs registered tasks once per
// idle period ("Core" / "Idle timeout", seconds) and survives their failures.
//
// The worker wakes every 200 ms to look at the stop request and compares the
// clock about once a second; tasks run at the first check after the period
// has passed since the last run (a period of 0 runs them at every check).
// Nothing starts the thread by itself: an embedding program calls Start and
// adds its tasks.
//
// The lock, the task list and the flags live in a state that every running
// body shares with the worker object. Destroying the worker (the runtime
// registry's at exit) therefore never has to wait for a task without end:
// it waits a bounded time, and a body still inside a task after that keeps
// its state alive by itself and, once the task returns, ends without
// calling anything outside that state.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "modules/system/Export.h"
#include "services/IdleTask.h"
#include "services/Settings.h"
#include "services/ThreadExecute.h"

class COREKIT_API IdleWorkerThread final : public ThreadExecute {
public:
    // How long destruction waits for running bodies to end: a stop is seen
    // within a wake, so only a task that runs on holds it up that long.
    static constexpr std::chrono::seconds kStopWait{2};

    explicit IdleWorkerThread(
        std::uint32_t idleTimeoutSeconds = ServiceSettings::idleTimeoutSeconds);
    // Requests stop and waits up to kStopWait for running bodies to end. A
    // run in progress ends after its current task, without a warning should
    // that task raise: the tasks may be destroyed once the worker is. A
    // body still in a task after the wait is left to end on its own.
    ~IdleWorkerThread();
    IdleWorkerThread(const IdleWorkerThread&) = delete;
    IdleWorkerThread& operator=(const IdleWorkerThread&) = delete;

    // The worker loop; Start runs it on a thread of its own.
    void Execute() override;
    // One idle run: every task in list order, under the list lock. A task
    // that raises ends the run with the warning "Unhandled exception
    // occured on idle processing.".
    void RunIdleTasks();

    // Starts the thread; false when it is already running.
    bool Start();
    void RequestStop() noexcept;
    // Waits for the body to end (signalled once per end); true when it did.
    bool WaitFinished(std::chrono::milliseconds timeout);
    bool IsRunning() const noexcept;

    // The tasks are not owned; they must outlive their membership. Both
    // wait for a run in progress to end.
    void AddTask(IdleTask* task);
    bool RemoveTask(IdleTask* task);

private:
    struct State;

    static void Body(State& state);
    static void RunTasks(State& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};
