#include "modules/system/Application.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "modules/system/StringFormatStream.h"
#include "platform/ProcessInfo.h"

namespace System {

namespace {

// Listeners may publish while they receive a message (a log that logs its
// own trouble, say). A listener that raises while receiving its own
// message would recurse without end; past this depth nested messages of the
// thread are dropped instead.
constexpr int kMaxPublishDepth = 16;
thread_local int t_publish_depth = 0;

struct DepthGuard {
    DepthGuard() { ++t_publish_depth; }
    ~DepthGuard() { --t_publish_depth; }
};

// Set once the application object is gone at exit: statics destroyed after
// it may still publish or raise, and then nothing is delivered.
bool g_application_destroyed = false;

// Listener counts are not atomic: every reference the list or a publish
// takes or drops changes under this lock, so that threads publishing at
// once do not lose counts. Re-entrant, as a listener that a publish
// releases last may publish from its destructor. Never destroyed: statics
// may publish at exit after this file's objects are gone.
std::recursive_mutex& ListenerLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

// Constructed during start-up, so that it outlives every later static.
[[maybe_unused]] Application& g_application_at_startup = Application::Instance();

}  // namespace

Application& Application::Instance() {
    static Application application;
    return application;
}

Application::~Application() {
    try {
        const String path(platform::ExecutablePath());
        Publish(kMessageInformation,
                StringFormatStream::Format(u"Application '{0}' finished.", path));
    } catch (...) {
        // Nothing may leave a destructor at process exit.
    }
    // Listeners are released only after the list is gone, so a listener
    // whose destructor publishes or removes listeners finds nothing to walk.
    std::lock_guard guard(ListenerLock());
    std::vector<SmartPtr<MessageListener>> released = std::move(listeners_);
    listeners_.clear();
    g_application_destroyed = true;
    released.clear();
}

void Application::AddListener(MessageListener* listener) {
    if (!listener)
        COREKIT_RAISE(NullPointerException());
    std::lock_guard guard(ListenerLock());
    listeners_.emplace_back(listener);
}

std::size_t Application::ListenerCount() const noexcept {
    std::lock_guard guard(ListenerLock());
    return listeners_.size();
}

bool Application::RemoveListener(MessageListener* listener) {
    std::lock_guard guard(ListenerLock());
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end())
        return false;
    // Keep the listener alive until it has left the list.
    SmartPtr<MessageListener> keep = *found;
    listeners_.erase(found);
    return true;
}

namespace {

// Takes the lock again at the end of a scope, however the scope ends, so
// that the references dropped there change under it.
class Relock {
public:
    explicit Relock(std::unique_lock<std::recursive_mutex>& lock) : lock_(lock) {}
    ~Relock() {
        if (!lock_.owns_lock())
            lock_.lock();
    }
    Relock(const Relock&) = delete;
    Relock& operator=(const Relock&) = delete;

private:
    std::unique_lock<std::recursive_mutex>& lock_;
};

}  // namespace

void Application::Publish(std::int32_t kind, const String& text) {
    if (t_publish_depth >= kMaxPublishDepth)
        return;
    DepthGuard depth;
    // The message goes to the listeners in the list when publishing starts,
    // whatever they add or remove while they are called. The copy also
    // keeps each of them alive until it has been called; it is taken and
    // dropped under the lock, and the listeners are called outside it.
    // Small lists are copied on the stack.
    constexpr std::size_t kInline = 8;
    std::unique_lock lock(ListenerLock());
    const std::size_t count = listeners_.size();
    if (count == 0)
        return;
    if (count <= kInline) {
        std::array<SmartPtr<MessageListener>, kInline> snapshot;
        const Relock relock(lock);
        std::copy(listeners_.begin(), listeners_.end(), snapshot.begin());
        lock.unlock();
        for (std::size_t i = 0; i < count; ++i)
            snapshot[i]->ReceiveMessage(kind, text);
    } else {
        std::vector<SmartPtr<MessageListener>> snapshot;
        const Relock relock(lock);
        snapshot = listeners_;
        lock.unlock();
        for (const SmartPtr<MessageListener>& listener : snapshot)
            listener->ReceiveMessage(kind, text);
    }
}

bool Application::IsWanted(std::int32_t kind) {
    std::unique_lock lock(ListenerLock());
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        SmartPtr<MessageListener> listener;
        const Relock relock(lock);
        listener = listeners_[i];
        lock.unlock();
        if (listener->WantsKind(kind))
            return true;
    }
    return false;
}

void AddMessageListener(MessageListener* listener) {
    if (g_application_destroyed)
        return;
    Application::Instance().AddListener(listener);
}

bool RemoveMessageListener(MessageListener* listener) {
    if (g_application_destroyed)
        return false;
    return Application::Instance().RemoveListener(listener);
}

void PublishMessage(std::int32_t kind, const String& text) {
    if (g_application_destroyed)
        return;
    Application::Instance().Publish(kind, text);
}

bool IsMessageWanted(std::int32_t kind) {
    return !g_application_destroyed && Application::Instance().IsWanted(kind);
}

void PublishRaisedMessage(const Exception& exception) {
    if (g_application_destroyed)
        return;
    Application& application = Application::Instance();
    if (application.ListenerCount() == 0)
        return;
    application.Publish(kMessageError, String(exception.GetMessageText()));
}

}  // namespace System
