// AttributeValue: the text forms of the value types of typed attributes.
//
// A text is taken only when all of it is one value of the type: a parse
// never keeps the part of a text it understood and drops the rest, and never
// turns a text into a value it does not mean. XML white space (space, tab,
// line feed, carriage return) around the value is allowed, as XML Schema
// allows it around its numbers and booleans; inside it is not. A refused
// text leaves the value as it was. What is taken:
//
//   integers  an optional sign and decimal digits, within the type's range;
//             int32 also "0x"/"0X" and hexadecimal digits up to 32 bits (the
//             bit pattern: 0xFFFFFFFF is -1). 64-bit integers are decimal.
//   bool      "true" or "false", in lower case.
//   double,   an optional sign, decimal digits with an optional point (at
//   float     least one digit), an optional exponent. Read with the "C"
//             locale and rounded to the nearest value of the type, which for
//             a tiny value may be 0; a value beyond the type's largest is
//             refused. "inf", "nan" and hexadecimal floating point are
//             refused: no finite decimal means them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "modules/system/Export.h"

using WideString = std::u16string;

namespace AttributeValue {

// Each returns whether the text was taken; `value` changes only then.
// Integers: decimal, or hexadecimal after 0x/0X for 32 bits; decimal only
// for 64 bits.
COREKIT_API bool Parse(std::u16string_view text, std::int32_t& value);
COREKIT_API bool Parse(std::u16string_view text, std::int64_t& value);
COREKIT_API bool Parse(std::u16string_view text, bool& value);
COREKIT_API bool Parse(std::u16string_view text, double& value);
COREKIT_API bool Parse(std::u16string_view text, float& value);

// Floating-point values are written in the shortest form that reads back
// as the same value.
COREKIT_API void Format(std::int32_t value, WideString& text);
COREKIT_API void Format(std::int64_t value, WideString& text);
COREKIT_API void Format(bool value, WideString& text);
COREKIT_API void Format(double value, WideString& text);
COREKIT_API void Format(float value, WideString& text);

// What a refused text was expected to be, for messages
// (ValueText::refusedType): "integer", "number" or "boolean".
template <class T>
constexpr const char16_t* TypeName() {
    if constexpr (std::is_same_v<T, bool>)
        return u"boolean";
    else if constexpr (std::is_integral_v<T>)
        return u"integer";
    else
        return u"number";
}

}  // namespace AttributeValue
