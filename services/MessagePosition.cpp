#include "services/MessagePosition.h"

#include "services/Logger.h"

namespace {

// The positioned messages being published on this thread, innermost first:
// a listener may publish one while it receives another.
struct Publication {
    const char16_t* units;
    std::size_t length;
    const MessagePosition* where;
    const Publication* outer;
};
thread_local const Publication* t_publications = nullptr;

class PublicationScope {
public:
    PublicationScope(const System::String& text, const MessagePosition& where)
        : entry_{text.View().data(), text.Length(), &where, t_publications} {
        t_publications = &entry_;
    }
    ~PublicationScope() { t_publications = entry_.outer; }
    PublicationScope(const PublicationScope&) = delete;
    PublicationScope& operator=(const PublicationScope&) = delete;

private:
    Publication entry_;
};

}  // namespace

std::optional<MessagePosition> MessagePosition::Of(const System::String& text) {
    // Copies of the published text share its buffer: the same units at the
    // same address are the same message.
    const char16_t* units = text.View().data();
    if (!units)
        return std::nullopt;
    for (const Publication* p = t_publications; p; p = p->outer) {
        if (p->units == units && p->length == text.Length())
            return *p->where;
    }
    return std::nullopt;
}

void MessagePosition::Publish(std::int32_t kind, const System::String& text,
                              const SourcePosition& position, std::size_t prefixLength) {
    const MessagePosition where{position, prefixLength};
    const PublicationScope scope(text, where);
    Logger::Write(kind, text);
}
