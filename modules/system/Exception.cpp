/*
 * Builds each exception's message from the numbered message table. The plain classes take a table
 * text as it stands, placeholders included. The out-of-memory, network and file-open exceptions
 * start with an empty message and then set a text that StringFormatStream has filled with their
 * arguments. An id without a table row ends the process inside LookupMessage instead of raising.
 */
#include "modules/system/Exception.h"

#include <string>

#include "modules/system/MessageTable.h"
#include "modules/system/String.h"
#include "modules/system/StringFormatStream.h"
#include "modules/system/SystemErrorText.h"

namespace System {

namespace {
enum : std::int32_t {
    kFailedToAllocate = 1001,
    kCannotOpenFile = 1002,
    kNullPointer = 1003,
    kIndexOutOfBounds = 1007,
    kUnreacheableCode = 1010,
};
}  // namespace

Exception::Exception(std::int32_t messageId) : message_(LookupMessage(messageId)) {}

String Exception::GetMessage() const {
    // A String built from a std::u16string is never null, so an empty message gives an empty,
    // non-null string.
    return String(message_);
}

NullPointerException::NullPointerException() : Exception(kNullPointer) {}

IndexOutOfBoundsException::IndexOutOfBoundsException() : Exception(kIndexOutOfBounds) {}

UnreacheableCodeException::UnreacheableCodeException() : Exception(kUnreacheableCode) {}

// The byte count becomes decimal text (4096 gives "4096"), which fills the placeholder of message
// 1001.
OutOfMemoryException::OutOfMemoryException(std::uint32_t byteCount) {
    const std::string count = std::to_string(byteCount);
    SetMessageText(std::u16string(
        StringFormatStream::Format(LookupMessage(kFailedToAllocate), String(count.c_str()))
            .View()));
}

NetException::NetException(std::int32_t messageId) : Exception(messageId) {}

NetException::NetException(std::int32_t messageId, const String& argument) {
    SetMessageText(
        std::u16string(StringFormatStream::Format(LookupMessage(messageId), argument).View()));
}

namespace IO {

FileOpenException::FileOpenException(const char16_t* path) {
    // The error text first, before any other call can change the code.
    const String systemText = GetLastErrorText();
    SetMessageText(std::u16string(
        StringFormatStream::Format(LookupMessage(kCannotOpenFile), String(path), systemText)
            .View()));
}

}  // namespace IO

}  // namespace System
