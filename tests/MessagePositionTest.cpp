// MessagePosition: listeners learn the position of a positioned warning or
// error while they receive it, and of nothing else.
#include "services/MessagePosition.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>

#include "RecordingListener.h"
#include "services/CoreError.h"
#include "services/Logger.h"

namespace {

// What the listener saw for one message; when MessagePosition::Of finds nothing, name stays
// nullopt and line, column and message keep their zero and empty values.
struct Seen {
    std::int32_t kind;
    std::u16string text;
    std::optional<std::u16string> name;
    std::int32_t line = 0;
    std::int32_t column = 0;
    std::u16string message;  // the text behind the prefix
    bool operator==(const Seen&) const = default;
};

class PositionListener : public System::MessageListener {
public:
    // The position is looked up while the text is being received, the only time
    // MessagePosition::Of is expected to find one.
    void ReceiveMessage(std::int32_t kind, System::String text) override {
        Seen seen{kind, std::u16string(text.View()), std::nullopt, 0, 0, u""};
        if (const auto at = MessagePosition::Of(text)) {
            seen.name = std::u16string(at->position.sourceName.View());
            seen.line = at->position.Line();
            seen.column = at->position.Column();
            seen.message = std::u16string(text.View().substr(at->prefixLength));
        }
        // kept and seen_ are updated before onReceive runs, so a hook sees the text that triggered
        // it and an outer message lands in seen_ ahead of any published from inside the hook.
        kept = text;
        seen_.push_back(seen);
        if (onReceive)
            onReceive();
    }
    bool WantsKind(std::int32_t) override { return true; }

    std::vector<Seen> seen_;
    System::String kept;
    std::function<void()> onReceive;
};

class MessagePositionTest : public testing::Test {
protected:
    // Added in SetUp and removed in TearDown, so the listener hears only what the test body
    // publishes.
    void SetUp() override { System::AddMessageListener(listener.Get()); }
    void TearDown() override { System::RemoveMessageListener(listener.Get()); }
    SmartPtr<PositionListener> listener{new PositionListener};
};

TEST_F(MessagePositionTest, PositionedWarningsAndErrorsCarryTheirPosition) {
    // Both the name and the message contain prefix-shaped text, yet the expected name and message
    // split at the real prefix, so the position is not recovered by parsing the text.
    LogWarningAt(SourcePosition(System::String(u"a (1,2):b.svg"), 3, 5), u"Value '%s' (4,4):x",
                 u"v");
    EXPECT_THROW(RaiseCoreErrorAt(SourcePosition(System::String(u"doc.svg"), 12, 1003), u"bad"),
                 ECoreException);
    // An empty name with a position still has one; no name and no position
    // means no prefix and no position.
    LogWarningAt(SourcePosition(System::String(), 3, 0), u"nameless");
    LogWarningAt(SourcePosition(), u"nowhere");
    LogWarning(u"plain %d", 1);
    EXPECT_THROW(RaiseCoreError(u"plain error"), ECoreException);
    const std::vector<Seen> expected = {
        {2, u"a (1,2):b.svg (3,5):Value 'v' (4,4):x", u"a (1,2):b.svg", 3, 5, u"Value 'v' (4,4):x"},
        {1, u"doc.svg (13,3):bad", u"doc.svg", 13, 3, u"bad"},
        {2, u" (3,0):nameless", u"", 3, 0, u"nameless"},
        {2, u"nowhere", std::nullopt, 0, 0, u""},
        {2, u"plain 1", std::nullopt, 0, 0, u""},
        {1, u"plain error", std::nullopt, 0, 0, u""},
    };
    EXPECT_EQ(listener->seen_, expected);
}

TEST_F(MessagePositionTest, ThePositionLastsOnlyWhileTheTextIsPublished) {
    LogWarningAt(SourcePosition(System::String(u"doc.svg"), 1, 2), u"once");
    // The listener's copy shares the text, but the publication is over.
    EXPECT_FALSE(MessagePosition::Of(listener->kept));
    // A changed copy is another text.
    listener->onReceive = [this] {
        // MakeUnique gives changed its own buffer, so Of no longer recognises it as the text being
        // published, while kept, the very text, still is.
        System::String changed = listener->kept;
        changed.MakeUnique();
        EXPECT_FALSE(MessagePosition::Of(changed));
        EXPECT_TRUE(MessagePosition::Of(listener->kept));
    };
    LogWarningAt(SourcePosition(System::String(u"doc.svg"), 1, 2), u"twice");
}

TEST_F(MessagePositionTest, APositionedMessagePublishedWhileAnotherIsReceivedHasItsOwn) {
    bool nested = false;
    listener->onReceive = [&] {
        // std::exchange returns the old flag and sets it, so only the outer call publishes the
        // inner warning and the inner call's hook returns at once.
        if (std::exchange(nested, true))
            return;
        const System::String outer = listener->kept;
        LogWarningAt(SourcePosition(System::String(u"inner.svg"), 7, 8), u"inner");
        // After the inner publication has ended, the outer text still gives back its own position,
        // outer.svg, not inner.svg.
        const auto again = MessagePosition::Of(outer);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->position.sourceName.View(), u"outer.svg");
    };
    LogWarningAt(SourcePosition(System::String(u"outer.svg"), 1, 2), u"outer");
    ASSERT_EQ(listener->seen_.size(), 2u);
    EXPECT_EQ(listener->seen_[0].name, u"outer.svg");
    EXPECT_EQ(listener->seen_[1].name, u"inner.svg");
    EXPECT_EQ(listener->seen_[1].line, 7);
}

}  // namespace
