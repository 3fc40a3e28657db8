/*
 * Checks the numbered message table and the exception classes built on it. The tests cover how
 * constructors fill their texts from message numbers, sizes and the per-thread last system error,
 * and how system error codes turn into text. They also check that COREKIT_RAISE publishes the
 * message at kind 1 before throwing the exception as its own class, recording the source name and
 * line. Finally, they check that compile-time source stems drop folders and only the last
 * extension.
 */
#include "modules/system/Exception.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "RecordingListener.h"
#include "modules/system/MessageTable.h"
#include "modules/system/String.h"
#include "modules/system/SystemErrorText.h"
#include "platform/SystemError.h"

namespace {

TEST(MessageTable, HoldsTheNumberedTexts) {
    const auto& rows = System::MessageTable::Rows();
    // Keys 1001 to 1040 are forty numbers; 1014 is absent, leaving 39.
    EXPECT_EQ(rows.size(), 39u);
    EXPECT_EQ(rows.begin()->first, 1001);
    EXPECT_EQ(rows.rbegin()->first, 1040);
    EXPECT_EQ(rows.count(1014), 0u);
    EXPECT_EQ(std::u16string(System::LookupMessage(1010)),
              u"An unreacheable code exception has occured.");
    EXPECT_EQ(std::u16string(System::LookupMessage(1016)),
              u"Can not read {1} bytes from file '{0}'; last system error is '{2}'");
}

TEST(Exception, ConstructorsFillTheirMessages) {
    EXPECT_EQ(System::Exception().GetMessageText(), u"");
    // A default exception has empty but non-null message text.
    EXPECT_FALSE(System::Exception().GetMessage().IsNull());
    // A bare message number keeps its placeholders unfilled.
    EXPECT_EQ(System::Exception(1002).GetMessageText(),
              u"Can not open file '{0}'; last system error is '{1}'");
    EXPECT_EQ(System::NullPointerException().GetMessageText(), u"Null pointer exception");
    EXPECT_EQ(System::IndexOutOfBoundsException().GetMessageText(), u"Index out of bounds");
    EXPECT_EQ(System::UnreacheableCodeException().GetMessageText(),
              u"An unreacheable code exception has occured.");
    EXPECT_EQ(System::OutOfMemoryException(4096).GetMessageText(),
              u"Failed to allocate 4096 bytes");
    // Sizes beyond the int32 range are printed in full.
    EXPECT_EQ(System::OutOfMemoryException(4000000000u).GetMessageText(),
              u"Failed to allocate 4000000000 bytes");
    // Source file and line stay empty until the exception goes through COREKIT_RAISE.
    const System::Exception unraised;
    EXPECT_EQ(unraised.GetSourceFile(), nullptr);
    EXPECT_EQ(unraised.GetSourceLine(), 0);
}

TEST(Exception, FileOpenExceptionQuotesTheSystemTextWithoutLineBreak) {
    // The constructor reads this value to fill the second placeholder of message 1002.
    platform::SetLastError(ENOENT);
    const System::IO::FileOpenException e(u"/no/such/file");
    EXPECT_EQ(e.GetMessageText(),
              u"Can not open file '/no/such/file'; last system error is 'No such file or "
              u"directory'");
}

TEST(Exception, SystemErrorTexts) {
    EXPECT_EQ(std::u16string(System::GetSystemErrorText(EACCES).View()), u"Permission denied");
    // Codes with no known text, large or negative, fall back to one fixed text.
    EXPECT_EQ(std::u16string(System::GetSystemErrorText(987654).View()), u"Unknown error.");
    EXPECT_EQ(std::u16string(System::GetSystemErrorText(-3).View()), u"Unknown error.");
    platform::SetLastError(ENOENT);
    EXPECT_EQ(std::u16string(System::GetLastErrorText().View()), u"No such file or directory");
}

TEST(Exception, LastErrorIsPerThread) {
    platform::SetLastError(ENOENT);
    int other = -1;
    // A fresh thread starts at 0, so a value set on one thread never shows on another.
    std::thread([&] { other = platform::GetLastError(); }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(platform::GetLastError(), ENOENT);
}

// Every class raised through COREKIT_RAISE: caught as itself and as the base,
// with its message published at kind 1 before the handler ran.
template <class E>
void ExpectRaised(E exception, const std::u16string& message) {
    ScopedListener listener(new RecordingListener);
    std::size_t publishedBeforeHandler = 0;
    try {
        COREKIT_RAISE(exception);
    } catch (const E& caught) {
        // Read inside the handler, so a count of 1 proves publication happened before the throw.
        publishedBeforeHandler = listener->messages.size();
        EXPECT_EQ(caught.GetMessageText(), message);
        // The file's stem, taken from the raising site rather than from where the class is
        // defined.
        EXPECT_STREQ(caught.GetSourceFile(), "ExceptionTest");
        EXPECT_GT(caught.GetSourceLine(), 0);
    }
    EXPECT_EQ(publishedBeforeHandler, 1u);
    ASSERT_EQ(listener->messages.size(), 1u);
    EXPECT_EQ(listener->messages[0], (RecordingListener::Message{1, message}));
    // The same value must also be catchable through the base class.
    EXPECT_THROW(COREKIT_RAISE(exception), System::Exception);
}

TEST(Exception, RaisingPublishesThenThrowsAsTheOwnClass) {
    ExpectRaised(System::Exception(1011), u"An unknown error has occured");
    ExpectRaised(System::NullPointerException(), u"Null pointer exception");
    ExpectRaised(System::IndexOutOfBoundsException(), u"Index out of bounds");
    ExpectRaised(System::UnreacheableCodeException(),
                 u"An unreacheable code exception has occured.");
    ExpectRaised(System::OutOfMemoryException(12), u"Failed to allocate 12 bytes");
    ExpectRaised(System::NetException(1030), u"Zero-length server response not expected.");
    // The argument fills message 1027's placeholder.
    ExpectRaised(System::NetException(1027, System::String(u"refused")),
                 u"Server connection could not be established: refused.");
    // 1032 has no placeholder: the argument is dropped.
    ExpectRaised(System::NetException(1032, System::String(u"x - y")), u"Network error");
    // Set before constructing, so the quoted text is the one for EACCES.
    platform::SetLastError(EACCES);
    ExpectRaised(System::IO::FileOpenException(u"x"),
                 u"Can not open file 'x'; last system error is 'Permission denied'");
}

TEST(Exception, SourceNamesDropFoldersAndExtension) {
    using namespace System::Detail;
    // The length is computed first as a template argument so the stem can be built in a fixed-size
    // constexpr buffer.
    constexpr auto a = MakeSourceStem<SourceStemLength("/a/b/String.cpp")>("/a/b/String.cpp");
    constexpr auto b = MakeSourceStem<SourceStemLength("File.h")>("File.h");
    // The dot in a folder name is not taken as an extension.
    constexpr auto c = MakeSourceStem<SourceStemLength("dir.d/NoExt")>("dir.d/NoExt");
    // Only the text after the last dot is removed.
    constexpr auto d = MakeSourceStem<SourceStemLength("x/a.b.cpp")>("x/a.b.cpp");
    EXPECT_STREQ(a.text, "String");
    EXPECT_STREQ(b.text, "File");
    EXPECT_STREQ(c.text, "NoExt");
    EXPECT_STREQ(d.text, "a.b");
}

}  // namespace
