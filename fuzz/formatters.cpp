// The two message formatters: the printf-style UTF-16 formatter
// (PrintfFormatter) and the {n} placeholders of StringFormatStream.
//
// The first byte chooses. Printf: a buffer of a capacity from the input,
// arguments of every kind, the rest of the input as the format. What fits
// must be exactly the start of what a large buffer gets, terminated, and
// the buffer is never written past (it is a heap block of that size, so
// AddressSanitizer sees any write beyond it). {n}: the rest of the input
// as the format, with text and integer arguments; a format without '{'
// comes back unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "modules/system/Exception.h"
#include "modules/system/StringFormatStream.h"
#include "services/PrintfFormatter.h"

namespace {

constexpr std::size_t kLargeCapacity = 1 << 16;

void Printf(FuzzedDataProvider& input) {
    const std::size_t capacity = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    std::vector<std::u16string> texts;
    std::vector<std::string> narrows;
    texts.reserve(8);
    narrows.reserve(8);
    std::vector<FormatArgument> arguments;
    const int count = input.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
            case 0:
                arguments.push_back(MakeFormatArgument(input.ConsumeIntegral<std::int32_t>()));
                break;
            case 1:
                arguments.push_back(MakeFormatArgument(input.ConsumeIntegral<std::int64_t>()));
                break;
            case 2: {
                FormatArgument argument =
                    MakeFormatArgument(input.ConsumeIntegral<std::uint64_t>());
                argument.bits = input.PickValueInArray({8, 16, 32, 64});
                arguments.push_back(argument);
                break;
            }
            case 3:
                arguments.push_back(MakeFormatArgument(input.ConsumeFloatingPoint<double>()));
                break;
            case 4:
                texts.push_back(fuzz::TextOf(input.ConsumeRandomLengthString(40), false));
                arguments.push_back(FormatArgument::FromText(texts.back()));
                break;
            default:
                narrows.push_back(input.ConsumeRandomLengthString(40));
                arguments.push_back(MakeFormatArgument(narrows.back()));
                break;
        }
    }
    const std::u16string format = fuzz::TextOf(input.ConsumeRemainingBytesAsString(), false);

    const auto large = std::make_unique<char16_t[]>(kLargeCapacity);
    const auto full =
        PrintfFormatter::Format(large.get(), kLargeCapacity, format.c_str(), arguments);
    if (full.count >= kLargeCapacity || large[full.count] != 0)
        fuzz::Fail("the result is not terminated after its count", format);

    const auto out = std::make_unique<char16_t[]>(capacity);
    const auto cut = PrintfFormatter::Format(out.get(), capacity, format.c_str(), arguments);
    if (capacity == 0) {
        if (cut.count != 0)
            fuzz::Fail("a buffer of no units got some", format);
        return;
    }
    if (cut.count >= capacity || out[cut.count] != 0)
        fuzz::Fail("a cut result is not terminated within its buffer", format);
    const std::u16string_view whole(large.get(), full.count);
    const std::u16string_view part(out.get(), cut.count);
    if (full.cut)
        return;  // beyond the large buffer: nothing to compare with
    if (cut.cut ? (part.size() != capacity - 1 || !whole.starts_with(part)) : part != whole)
        fuzz::Fail("what fits is not the start of the whole result", whole, part);
    if (cut.cut != (whole.size() > capacity - 1))
        fuzz::Fail("the cut flag does not say whether the result fitted", whole, part);
}

void Placeholders(FuzzedDataProvider& input) {
    std::vector<std::u16string> texts;
    std::vector<std::int32_t> numbers;
    std::vector<bool> isText;
    const int count = input.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) {
        const bool text = input.ConsumeBool();
        isText.push_back(text);
        if (text)
            texts.push_back(fuzz::TextOf(input.ConsumeRandomLengthString(20), false));
        else
            numbers.push_back(input.ConsumeIntegral<std::int32_t>());
    }
    const std::u16string format = fuzz::TextOf(input.ConsumeRemainingBytesAsString(), false);
    System::String result;
    try {
        System::StringFormatStream stream(format.c_str());
        std::size_t nextText = 0;
        std::size_t nextNumber = 0;
        for (const bool text : isText) {
            if (text)
                stream << System::String(texts[nextText++]);
            else
                stream << numbers[nextNumber++];
        }
        result = stream.ToString();
    } catch (const System::Exception& error) {
        if (!error.GetMessageText().empty())
            throw;
        return;  // a placeholder whose number is not a number
    }
    const std::u16string_view upToNull(format.c_str());
    if (upToNull.find(u'{') == std::u16string_view::npos && result.View() != upToNull)
        fuzz::Fail("a format without placeholders changed", upToNull, result.View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool())
        Printf(input);
    else
        Placeholders(input);
    return 0;
}
