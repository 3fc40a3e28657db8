// Starts the runtime registry's idle worker with a task that is still
// running when main returns, and prints the messages it is sent (the
// closing message included) and what the task did.
//
// `never`: the task never returns; exit must not wait for it.
// `late`: the task returns only once exit has destroyed the registry and
// its worker; the closing message, published after them, lets it go and
// keeps the process alive while the worker's thread ends its run (the sanitizers see
// any touch of freed memory). The task listed after it must not run then.
//
// The test sets "Core" / "Idle timeout" to 0, so the task runs at the
// worker's first check, about a second after the start. An exit that hangs
// ends by SIGALRM after 10 s, which the test sees as death by a signal.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "PrintingListener.h"
#include "services/RuntimeRegistry.h"

namespace {

std::atomic<bool> g_late{false};
std::atomic<bool> g_started{false};
std::atomic<bool> g_released{false};
std::atomic<bool> g_returned{false};

bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!flag && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return flag;
}

class Never : public IdleTask {
public:
    void OnIdle() override {
        g_started = true;
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(1));
    }
};

class Late : public IdleTask {
public:
    void OnIdle() override {
        g_started = true;
        while (!g_released)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_returned = true;
    }
};

class Next : public IdleTask {
public:
    void OnIdle() override {
        std::printf("next task ran\n");
        std::fflush(stdout);
    }
};

// Lets the task go when the closing message arrives. The application object
// publishes it as it is destroyed, and it is the library's first static
// (made at start-up, destroyed after every later one), so by then the
// registry and its worker are gone; added after the printing listener, it
// prints after the closing line.
class ReleaseOnClosing : public System::MessageListener {
public:
    void ReceiveMessage(std::int32_t, System::String text) override {
        if (!g_late || !g_started || !text.View().starts_with(u"Application '"))
            return;
        g_released = true;
        if (!WaitFor(g_returned, std::chrono::seconds(5))) {
            std::printf("task still running\n");
            std::fflush(stdout);
            return;
        }
        std::printf("task returned\n");
        std::fflush(stdout);
        // Time for the worker's thread to end its run and its body.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    bool WantsKind(std::int32_t kind) override { return kind == System::kMessageInformation; }
};

Never never;
Late late;
Next next;

}  // namespace

int main(int argc, char** argv) {
    alarm(10);
    IdleTask* task = nullptr;
    if (argc == 2 && std::strcmp(argv[1], "never") == 0) {
        task = &never;
    } else if (argc == 2 && std::strcmp(argv[1], "late") == 0) {
        task = &late;
        g_late = true;
    } else {
        std::fprintf(stderr, "usage: idle_task_at_exit never|late\n");
        return 2;
    }
    System::AddMessageListener(new PrintingListener);
    System::AddMessageListener(new ReleaseOnClosing);
    IdleWorkerThread& worker = RuntimeRegistry::Instance().GetIdleWorker();
    worker.AddTask(task);
    worker.AddTask(&next);
    worker.Start();
    if (!WaitFor(g_started, std::chrono::seconds(5))) {
        std::printf("task did not start\n");
        return 1;
    }
    std::printf("task running\n");
    std::fflush(stdout);
    return 0;
}
