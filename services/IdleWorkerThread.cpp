#include "services/IdleWorkerThread.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "services/Event.h"
#include "services/Logger.h"

namespace {
constexpr auto kWakePeriod = std::chrono::milliseconds(200);
constexpr int kWakesPerCheck = 5;
}  // namespace

struct IdleWorkerThread::State {
    explicit State(std::uint32_t timeoutSeconds)
        : lastRun(std::chrono::steady_clock::now()), idleTimeoutSeconds(timeoutSeconds) {}

    std::mutex lock;
    std::vector<IdleTask*> tasks;
    std::chrono::steady_clock::time_point lastRun;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    // Set as the worker object goes: from then on a run calls no task and
    // logs nothing, because exit may already be destroying both.
    std::atomic<bool> abandoned{false};
    std::atomic<int> activeBodies{0};
    Event finished{false};
    const std::uint32_t idleTimeoutSeconds;
};

IdleWorkerThread::IdleWorkerThread(std::uint32_t idleTimeoutSeconds)
    : state_(std::make_shared<State>(idleTimeoutSeconds)) {}

IdleWorkerThread::~IdleWorkerThread() {
    State& state = *state_;
    state.abandoned = true;
    state.stopRequested = true;
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (state.activeBodies > 0 && std::chrono::steady_clock::now() < deadline)
        state.finished.Wait(kWakePeriod);
    if (!thread_.joinable())
        return;
    // A thread that has not entered its body yet sees the stop before any
    // run, so joining it is quick; one still inside a task owns its share
    // of the state and is let go.
    if (state.activeBodies == 0) {
        thread_.join();
    } else {
        thread_.detach();
    }
}

void IdleWorkerThread::Execute() {
    // A body on a caller's thread keeps the state too, should the worker be
    // destroyed under it.
    const std::shared_ptr<State> state = state_;
    Body(*state);
}

void IdleWorkerThread::Body(State& state) {
    ++state.activeBodies;
    for (;;) {
        for (int i = 0; i < kWakesPerCheck && !state.stopRequested; ++i) {
            std::this_thread::sleep_for(kWakePeriod);
        }
        if (state.stopRequested)
            break;
        const auto now = std::chrono::steady_clock::now();
        const double elapsed = std::chrono::duration<double>(now - state.lastRun).count();
        if (elapsed >= static_cast<double>(state.idleTimeoutSeconds)) {
            state.lastRun = now;
            RunTasks(state);
        }
    }
    state.running = false;
    state.finished.Set();
    --state.activeBodies;
}

void IdleWorkerThread::RunIdleTasks() {
    RunTasks(*state_);
}

void IdleWorkerThread::RunTasks(State& state) {
    std::lock_guard guard(state.lock);
    try {
        for (IdleTask* task : state.tasks) {
            if (state.abandoned)
                return;
            task->OnIdle();
        }
    } catch (...) {
        if (!state.abandoned)
            LogWarning(u"Unhandled exception occured on idle processing.");
    }
}

bool IdleWorkerThread::Start() {
    State& state = *state_;
    if (state.running)
        return false;
    if (thread_.joinable())
        thread_.join();  // a body that ended before
    state.stopRequested = false;
    state.finished.Reset();  // an end nobody waited for is not this run's end
    state.running = true;
    thread_ = std::thread([shared = state_] { Body(*shared); });
    return true;
}

void IdleWorkerThread::RequestStop() noexcept {
    state_->stopRequested = true;
}

bool IdleWorkerThread::WaitFinished(std::chrono::milliseconds timeout) {
    return state_->finished.Wait(timeout);
}

bool IdleWorkerThread::IsRunning() const noexcept {
    return state_->running;
}

void IdleWorkerThread::AddTask(IdleTask* task) {
    std::lock_guard guard(state_->lock);
    state_->tasks.push_back(task);
}

bool IdleWorkerThread::RemoveTask(IdleTask* task) {
    std::lock_guard guard(state_->lock);
    auto& tasks = state_->tasks;
    const auto found = std::find(tasks.begin(), tasks.end(), task);
    if (found == tasks.end())
        return false;
    tasks.erase(found);
    return true;
}
