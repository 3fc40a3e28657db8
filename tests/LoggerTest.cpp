/*
 * Tests the logging and core-error entry points through a RecordingListener that each test
 * installs with ScopedListener. The tests cover which kinds reach which listeners, formatting,
 * source-position prefixes and the cut to 2047 UTF-16 units. They also cover what happens when a
 * listener throws. RaiseCoreError is expected to publish its text as kind 1 and throw an
 * ECoreException carrying the same text. SourcePosition's packing, CheckInputFileReadable and
 * AllocateOrRaise are checked alongside.
 */
#include "services/Logger.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "RecordingListener.h"
#include "services/CoreError.h"

namespace {

using Message = RecordingListener::Message;

TEST(Logger, TracesReachOnlyListenersThatWantThem) {
    LogTrace(u"nobody listens %d", 0);  // no listener at all: no effect
    {
        // The lambda picks the kinds this listener wants: only kind 2, the kind LogWarning
        // publishes, so the trace on the next line is not delivered to it.
        ScopedListener warningsOnly(new RecordingListener([](std::int32_t k) { return k == 2; }));
        LogTrace(u"trace %d", 1);
        LogWarning(u"warning %s", u"two");
        EXPECT_EQ(warningsOnly->messages, (std::vector<Message>{{2, u"warning two"}}));
    }
    // Opened after warningsOnly's block has closed; it wants only kind 3, the kind LogTrace
    // publishes, and gets the text with both arguments substituted.
    ScopedListener traces(new RecordingListener([](std::int32_t k) { return k == 3; }));
    LogTrace(u"trace %d of %s", 3, u"x");
    EXPECT_EQ(traces->messages, (std::vector<Message>{{3, u"trace 3 of x"}}));
}

TEST(Logger, WriteChecksTheKind) {
    ScopedListener listener(new RecordingListener);
    // Only the first 3 of the 6 units are published, so the length argument, not the end of the
    // string, bounds the text.
    Logger::Write(0, u"abcdef", 3);
    EXPECT_EQ(listener->messages, (std::vector<Message>{{0, u"abc"}}));
    try {
        // Kind 4 here and -1 below both fall outside what Write accepts, so both ends of its range
        // are checked; the exception names Logger as its source file.
        Logger::Write(4, u"x", 1);
        FAIL();
    } catch (const System::UnreacheableCodeException& e) {
        EXPECT_STREQ(e.GetSourceFile(), "Logger");
    }
    EXPECT_THROW(Logger::Write(-1, u"x", 1), System::UnreacheableCodeException);
}

TEST(Logger, EmptyResultsPublishNothing) {
    ScopedListener listener(new RecordingListener);
    // Neither an empty format nor one that expands to nothing publishes anything, not even an
    // empty message.
    LogWarning(u"");
    LogWarning(u"%s", u"");
    EXPECT_TRUE(listener->messages.empty());
}

TEST(Logger, LongTextsAreCutTo2047Units) {
    ScopedListener listener(new RecordingListener);
    const std::u16string long3000(3000, u'x');
    // 3000 units go in and both texts stop at 2047; the error is published too, as kind 1, hence
    // two messages are expected.
    LogWarning(u"%s", long3000);
    try {
        RaiseCoreError(u"%s", long3000);
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(), std::u16string(2047, u'x'));
    }
    ASSERT_EQ(listener->messages.size(), 2u);
    EXPECT_EQ(listener->messages[0].text.size(), 2047u);
    EXPECT_EQ(listener->messages[1], (Message{1, std::u16string(2047, u'x')}));
}

TEST(Logger, AThrowingListenerIsReplacedByTheFallbackText) {
    auto* fragile = new RecordingListener;
    // The warning is still recorded before this hook throws, as the expected list shows; the
    // logger then publishes a fallback text as kind 1, which the hook lets through, and the
    // positioned form gets its own fallback wording.
    fragile->onReceive = [](std::int32_t kind) {
        if (kind == 2)
            throw std::runtime_error("no");
    };
    ScopedListener listener(fragile);
    LogWarning(u"first");
    LogWarningAt(SourcePosition(System::String(u"doc.xml"), 1, 2), u"second");
    EXPECT_EQ(
        fragile->messages,
        (std::vector<Message>{{2, u"first"},
                              {1, u"An exception occured during formatting log message."},
                              {2, u"doc.xml (1,2):second"},
                              {1, u"An exception occured during formatting warning message."}}));
}

TEST(Logger, AListenerFailingOnTheFallbackTooMakesTheCallThrow) {
    auto* broken = new RecordingListener;
    // Every kind throws, the fallback's kind 1 included, so the second failure escapes LogWarning
    // to the caller.
    broken->onReceive = [](std::int32_t) { throw std::runtime_error("always"); };
    ScopedListener listener(broken);
    EXPECT_THROW(LogWarning(u"x"), std::runtime_error);
}

TEST(Logger, WarningPrefixes) {
    ScopedListener listener(new RecordingListener);
    // A default SourcePosition adds no prefix; an empty name with a position still gets " (3,0):",
    // leading blank included.
    LogWarningAt(SourcePosition(), u"no prefix %d", 1);
    LogWarningAt(SourcePosition(System::String(u""), 3, 0), u"empty name");
    LogWarningAt(SourcePosition(System::String(u"a.xml"), 12, 5), u"at %s", u"x");
    EXPECT_EQ(listener->messages,
              (std::vector<Message>{
                  {2, u"no prefix 1"}, {2, u" (3,0):empty name"}, {2, u"a.xml (12,5):at x"}}));
}

TEST(Logger, WarningsAtPositionsAreAlwaysFormatted) {
    // No listener wants warnings; the text is formatted and published anyway
    // (and so still reaches a listener that takes whatever it is given).
    ScopedListener listener(new RecordingListener([](std::int32_t) { return false; }));
    LogWarningAt(SourcePosition(System::String(u"f"), 1, 1), u"w");
    LogWarning(u"dropped");
    EXPECT_EQ(listener->messages, (std::vector<Message>{{2, u"f (1,1):w"}}));
}

TEST(SourcePosition, PacksLineAndColumn) {
    const SourcePosition p(System::String(u"x"), 12, 1003);
    EXPECT_EQ(p.Line(), 13);
    EXPECT_EQ(p.Column(), 3);
    const SourcePosition q(System::String(u"x"), 7, 42);
    EXPECT_EQ(q.position, 7042);
}

TEST(CoreError, RaiseCoreErrorPublishesAndThrowsTheSameText) {
    ScopedListener listener(new RecordingListener);
    try {
        RaiseCoreError(u"Bad value %d in '%s' (%0.3f)", 7, System::String(u"attr"), 0.5);
        FAIL();
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(), u"Bad value 7 in 'attr' (0.500)");
        EXPECT_EQ(e.GetSourceFile(), nullptr);
        EXPECT_EQ(e.GetSourceLine(), 0);
    }
    EXPECT_EQ(listener->messages, (std::vector<Message>{{1, u"Bad value 7 in 'attr' (0.500)"}}));
}

TEST(CoreError, WithoutListenersStillThrows) {
    EXPECT_THROW(RaiseCoreError(u"x %d", 1), ECoreException);
    // The context form takes a pointer first; with a null one it still throws.
    EXPECT_THROW(RaiseCoreError(static_cast<const void*>(nullptr), u"context form"),
                 ECoreException);
}

TEST(CoreError, ContextEntryPointIgnoresItsFirstArgument) {
    int object = 0;
    try {
        // The pointer adds nothing to the text: only the format and its argument make up the
        // message.
        RaiseCoreError(&object, u"in %s", u"context");
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(), u"in context");
    }
}

TEST(CoreError, RaiseCoreErrorIf) {
    ScopedListener listener(new RecordingListener);
    // A false condition neither publishes nor throws; a true one does both, with exactly one
    // message.
    RaiseCoreErrorIf(false, u"never");
    EXPECT_TRUE(listener->messages.empty());
    EXPECT_THROW(RaiseCoreErrorIf(true, u"now"), ECoreException);
    EXPECT_EQ(listener->messages.size(), 1u);
}

TEST(CoreError, RaiseCoreErrorAtAlwaysHasThePrefix) {
    ScopedListener listener(new RecordingListener);
    try {
        RaiseCoreErrorAt(SourcePosition(System::String(u"in.xml"), 4, 9), u"Unknown element '%s'",
                         u"x:y");
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(), u"in.xml (4,9):Unknown element 'x:y'");
    }
    try {
        // Unlike LogWarningAt, a default position still yields the " (0,0):" prefix here, yet the
        // empty message part keeps it from being published, so only the first error appears in the
        // list below.
        RaiseCoreErrorAt(SourcePosition(), u"");
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(), u" (0,0):");  // the prefix alone
    }
    EXPECT_EQ(listener->messages,
              (std::vector<Message>{{1, u"in.xml (4,9):Unknown element 'x:y'"}}));
}

TEST(CoreError, PositionedTextsStayWithin2047Units) {
    ScopedListener listener(new RecordingListener);
    const std::u16string longName(3000, u'n');
    try {
        // The thrown text is capped at 2047 units even when the name alone is longer than that.
        RaiseCoreErrorAt(SourcePosition(System::String(longName), 1, 1), u"message");
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText().size(), 2047u);
    }
    // The prefix took all the room: the message part is empty, nothing is
    // published.
    EXPECT_TRUE(listener->messages.empty());
    try {
        // Here the prefix fits and the argument is cut instead: the text keeps its "f (1,1):"
        // start, ends at 2047 units and is published.
        RaiseCoreErrorAt(SourcePosition(System::String(u"f"), 1, 1), u"%s", longName);
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText().size(), 2047u);
        EXPECT_EQ(e.GetMessageText().substr(0, 8), u"f (1,1):");
    }
    ASSERT_EQ(listener->messages.size(), 1u);
    EXPECT_EQ(listener->messages[0].text.size(), 2047u);
}

TEST(CoreError, CheckInputFileReadable) {
    const System::String missing(u"/nonexistent/dir/file.xml");
    try {
        // For a path whose folder does not exist the test expects exactly this wording, with the
        // path in quotes.
        CheckInputFileReadable(missing);
        FAIL();
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(),
                  u"Can't open input file '/nonexistent/dir/file.xml' because is being used by "
                  u"another process.");
    }
    // On Linux /proc/self/exe is the running test binary, a file that exists and can be read.
    EXPECT_NO_THROW(CheckInputFileReadable(System::String(u"/proc/self/exe")));
    // A folder cannot be read as a file.
    EXPECT_THROW(CheckInputFileReadable(System::String(u"/tmp")), ECoreException);
}

TEST(CoreError, AllocateOrRaise) {
    void* block = AllocateOrRaise(64, u"Block");
    ASSERT_NE(block, nullptr);
    std::free(block);
    try {
        // The message shows the size as the signed value -1 and names the label the caller passed.
        AllocateOrRaise(-1, u"Base64Encode");
        FAIL();
    } catch (const ECoreException& e) {
        EXPECT_EQ(e.GetMessageText(),
                  u"Out of memory (failed to allocate -1 bytes for Base64Encode)");
    }
}

}  // namespace
