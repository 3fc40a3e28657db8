/*
 * Sends every log text through Logger::Write, which checks the kind and publishes it. LogFormatted
 * formats into a stack buffer of kBufferSize units. LogWarningAtFormatted puts a "<name>
 * (<line>,<column>):" prefix in front and publishes through MessagePosition, so that listeners can
 * ask for the position. Both catch whatever formatting or a listener throws and publish a fixed
 * text at kind 1 instead. QuotedForMessage shortens quoted text.
 */
#include "services/Logger.h"

#include "modules/system/Application.h"
#include "services/MessagePosition.h"
#include "services/PrintfFormatter.h"

void Logger::Write(std::int32_t kind, const char16_t* text, std::size_t count) {
    Write(kind, System::String(text, count));
}

void Logger::Write(std::int32_t kind, const System::String& text) {
    if (kind < 0 || kind > 3)
        COREKIT_RAISE(System::UnreacheableCodeException());
    System::PublishMessage(kind, text);
}

bool Logger::IsEnabled(std::int32_t kind) {
    return System::IsMessageWanted(kind);
}

namespace LoggerDetail {

namespace {

// Passes the fixed text straight to Logger::Write, with no formatting and no listener test.
void PublishFallback(const char16_t* text) {
    Logger::Write(1, text, std::char_traits<char16_t>::length(text));
}

}  // namespace

void LogFormatted(std::int32_t kind, const char16_t* format,
                  std::span<const FormatArgument> arguments) {
    try {
        char16_t buffer[Logger::kBufferSize];
        const auto result = PrintfFormatter::Format(buffer, Logger::kBufferSize, format, arguments);
        // An empty formatting result publishes nothing at all.
        if (result.count > 0)
            Logger::Write(kind, buffer, result.count);
    } catch (...) {
        PublishFallback(u"An exception occured during formatting log message.");
    }
}

PositionedText FormatPositioned(char16_t* buffer, bool withPrefix, const SourcePosition& position,
                                const char16_t* format, std::span<const FormatArgument> arguments) {
    PositionedText counts{0, 0};
    // Terminates the buffer first, so it holds an empty text when both formatting steps are
    // skipped.
    buffer[0] = 0;
    if (withPrefix) {
        counts.prefixCount =
            PrintfFormatter::FormatValues(buffer, Logger::kBufferSize, u"%s (%d,%d):",
                                          position.sourceName, position.Line(), position.Column())
                .count;
    }
    // The message right behind the prefix, in what is left of the 2047 units.
    const std::size_t left = Logger::kBufferSize - counts.prefixCount;
    // Needs room for at least one unit plus the terminator. For example, a 20-unit prefix leaves
    // 2028 units for the message.
    if (left > 1) {
        counts.messageCount =
            PrintfFormatter::Format(buffer + counts.prefixCount, left, format, arguments).count;
    }
    return counts;
}

void LogWarningAtFormatted(const SourcePosition& position, const char16_t* format,
                           std::span<const FormatArgument> arguments) {
    try {
        char16_t buffer[Logger::kBufferSize];
        // A source name or a nonzero position makes the prefix; a name-less position 0 gives plain
        // text.
        const bool withPrefix = position.sourceName.Length() > 0 || position.position != 0;
        const auto counts = FormatPositioned(buffer, withPrefix, position, format, arguments);
        const std::size_t total = counts.prefixCount + counts.messageCount;
        if (total > 0 && withPrefix) {
            // The prefix length goes along so that a listener can skip the prefix and reach the
            // message proper.
            MessagePosition::Publish(2, System::String(buffer, total), position,
                                     counts.prefixCount);
        } else if (total > 0) {
            Logger::Write(2, buffer, total);
        }
    } catch (...) {
        PublishFallback(u"An exception occured during formatting warning message.");
    }
}

}  // namespace LoggerDetail

std::u16string QuotedForMessage(std::u16string_view text, std::size_t maxUnits) {
    if (text.size() <= maxUnits)
        return std::u16string(text);
    // With maxUnits 80 and a text of 100 units, cut is 77. When unit 76 is a high surrogate, cut
    // becomes 76. The result then has 79 or 80 units, counting the "...".
    std::size_t cut = maxUnits - 3;
    if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF)
        --cut;  // not half a surrogate pair
    return std::u16string(text.substr(0, cut)) + u"...";
}
