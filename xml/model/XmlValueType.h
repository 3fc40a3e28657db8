// XmlValueType: what kind of value an element object holds under a name,
// as XmlObject::ValueType tells it from the class's type information: the
// class of the member that holds the value, or the fallback that keeps it.
//
//   switch (shape.ValueType(u"width")) {
//       case XmlValueType::kNumber: ... shape.GetNumber(u"width") ...
//       case XmlValueType::kOther:  ... shape.Value(u"width") (the member's text form) ...
//   }
//
// Every kind has a text form (Value, SetValue); kInteger, kNumber and
// kBoolean are read as such by GetInteger, GetNumber and GetBool.
#pragma once

#include <cstdint>

enum class XmlValueType : std::uint8_t {
    // The object has no member of that name and keeps no such attribute:
    // SetValue refuses the name.
    kNone,
    // A string member (TXmlAttribute<WideString>, ...): every text.
    kText,
    // A 32- or 64-bit integer member (decimal; 32-bit also "0x" and hex).
    kInteger,
    // A double or float member.
    kNumber,
    // A bool member: "true" or "false".
    kBoolean,
    // No member: the class's attribute fallback keeps the attribute as
    // written (a captured element keeps all of its attributes so).
    kKept,
    // A member class of a namespace module's own (an SVG length, a paint, a
    // class list): its text form is the class's; XmlObject::ValueMember
    // gives the member and so its type information.
    kOther,
};
