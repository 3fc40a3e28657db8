#include "modules/system/Application.h"

#include <algorithm>
#include <array>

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
    std::vector<SmartPtr<MessageListener>> released = std::move(listeners_);
    listeners_.clear();
    g_application_destroyed = true;
    released.clear();
}

void Application::AddListener(MessageListener* listener) {
    if (!listener)
        COREKIT_RAISE(NullPointerException());
    listeners_.emplace_back(listener);
}

bool Application::RemoveListener(MessageListener* listener) {
    const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
    if (found == listeners_.end())
        return false;
    // Keep the listener alive until it has left the list.
    SmartPtr<MessageListener> keep = *found;
    listeners_.erase(found);
    return true;
}

void Application::Publish(std::int32_t kind, const String& text) {
    if (listeners_.empty() || t_publish_depth >= kMaxPublishDepth)
        return;
    DepthGuard depth;
    // The message goes to the listeners in the list when publishing starts,
    // whatever they add or remove while they are called. The copy also
    // keeps each of them alive until it has been called. Small lists are
    // copied on the stack.
    constexpr std::size_t kInline = 8;
    const std::size_t count = listeners_.size();
    if (count <= kInline) {
        std::array<SmartPtr<MessageListener>, kInline> snapshot;
        std::copy(listeners_.begin(), listeners_.end(), snapshot.begin());
        for (std::size_t i = 0; i < count; ++i)
            snapshot[i]->ReceiveMessage(kind, text);
    } else {
        const std::vector<SmartPtr<MessageListener>> snapshot = listeners_;
        for (const SmartPtr<MessageListener>& listener : snapshot)
            listener->ReceiveMessage(kind, text);
    }
}

bool Application::IsWanted(std::int32_t kind) {
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        SmartPtr<MessageListener> listener = listeners_[i];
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
