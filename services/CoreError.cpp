/*
 * Formats core error texts, publishes them and throws them as ECoreException, and adds two helpers
 * that raise such errors: an input-file probe and a heap allocation. Raise formats through
 * PrintfFormatter and writes through Logger at kind 1; RaiseAt prepends a position prefix and
 * publishes through MessagePosition.
 */
#include "services/CoreError.h"

#include <cstdio>
#include <cstdlib>

#include "platform/CFile.h"
#include "services/Logger.h"
#include "services/MessagePosition.h"
#include "services/PrintfFormatter.h"

namespace CoreErrorDetail {

void Raise(const char16_t* format, std::span<const FormatArgument> arguments) {
    char16_t buffer[Logger::kBufferSize];
    const auto result = PrintfFormatter::Format(buffer, Logger::kBufferSize, format, arguments);
    if (result.count > 0)
        Logger::Write(1, buffer, result.count);
    throw ECoreException(std::u16string(buffer));
}

void RaiseAt(const SourcePosition& position, const char16_t* format,
             std::span<const FormatArgument> arguments) {
    char16_t buffer[Logger::kBufferSize];
    const auto counts = LoggerDetail::FormatPositioned(buffer, true, position, format, arguments);
    if (counts.messageCount > 0) {
        // The published text spans prefix and message, and the prefix length goes along so the
        // message part can be found in it.
        MessagePosition::Publish(1,
                                 System::String(buffer, counts.prefixCount + counts.messageCount),
                                 position, counts.prefixCount);
    }
    throw ECoreException(std::u16string(buffer));
}

}  // namespace CoreErrorDetail

void CheckInputFileReadable(const System::String& path) {
    std::FILE* file = platform::OpenCFile(path.View(), "rb");
    if (!file) {
        RaiseCoreError(u"Can't open input file '%s' because is being used by another process.",
                       path);
    }
    // The file is only probed for opening, so it is closed at once.
    std::fclose(file);
}

void* AllocateOrRaise(std::int32_t byteCount, const char16_t* typeName) {
    // A negative count never reaches malloc; it yields null and so the error, e.g. "failed to
    // allocate -4 bytes". With zero bytes, a null result from malloc raises nothing.
    void* block = byteCount >= 0 ? std::malloc(static_cast<std::size_t>(byteCount)) : nullptr;
    if (!block && byteCount != 0) {
        RaiseCoreError(static_cast<const void*>(nullptr),
                       u"Out of memory (failed to allocate %d bytes for %s)", byteCount, typeName);
    }
    return block;
}
