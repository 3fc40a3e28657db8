// TSvgLengthAttribute<Syntax>: the member of an SVG attribute that holds
// one length or number (SvgLength), or a keyword the attribute takes
// instead. Syntax names the units and keywords it accepts and the type a
// refused text is reported as:
//
//   SvgLengthAttribute     any unit; "inherit"             (x, cx, r, stroke-width)
//   SvgSizeAttribute       any unit; "inherit", "auto"     (width, height, rx, ry)
//   SvgFontSizeAttribute   any unit; "inherit" and the font-size keywords
//   SvgNumberAttribute     a number or a percentage; "inherit"   (opacity)
//
// A value is written back as it was read, except that the number takes its
// shortest form ("10.0" becomes "10", "1e2" becomes "100"; ".5" stays)
// and blanks around it go. A text that is not one value of the syntax leaves the
// member as it was and is refused (ValueText::refusedType).
//
// GetValue follows the framework's typed attributes: the explicit value,
// else style values (when declared Styled()), else the enclosing element's
// (when declared Inherited()), else the default. A member holding
// "inherit" reads as if it were unset and inherited, and is written back
// as "inherit".
//
// The member takes 34 bytes (bases, the number, the unit or keyword, the
// flags) and is byte-packed like the framework's typed attributes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "namespaces/drawing/SvgLength.h"
#include "namespaces/drawing/SvgPropertyLookup.h"
#include "namespaces/drawing/SvgValueText.h"
#include "xml/model/Attribute.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/ValueText.h"

template <class Syntax>
class TSvgLengthAttribute : public XmlAttribute {
public:
    using ValueType = SvgLength;
    // May be declared Inherited().
    static constexpr bool kInheritable = true;

    TSvgLengthAttribute() = default;
    // Holds `value` and is set (a default).
    explicit TSvgLengthAttribute(SvgLength value) { Hold(value, 0); }
    explicit TSvgLengthAttribute(double number) : TSvgLengthAttribute(SvgLength(number)) {}

    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<TSvgLengthAttribute>();
    }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    // From a member of the same class: its explicit value as written, or
    // with `effective` the value it reads.
    void CopyFrom(const XmlAttribute& source, bool effective) override {
        if (&source == this)
            return;
        const auto* from = dynamic_cast<const TSvgLengthAttribute*>(&source);
        if (!from)
            AttributeLayout::RaiseCopyTypeMismatch();
        if (from->IsSet() && !(effective && from->IsInherit()))
            fields_ = from->fields_;
        else if (effective && SvgPropertyLookup::HasInheritedValue(*from))
            Hold(from->GetValue(), 0);
        else
            fields_.flags = 0;
    }
    bool IsSet() const override { return (fields_.flags & kSet) != 0; }
    void Reset() override { fields_.flags = 0; }

    // The value as read: the explicit one, else a style value, else the
    // enclosing element's or the default; a zero length when none applies.
    // Never "inherit".
    SvgLength GetValue() const {
        if (IsSet() && !IsInherit())
            return GetOwnValue();
        return SvgPropertyLookup::Resolve(*this);
    }
    // Written back in lower case.
    void SetValue(SvgLength value) { Hold(value, 0); }
    // GetValue's text (the own value as it was written); false when nothing
    // gives the member a value.
    bool GetEffectiveText(std::u16string& text) const override {
        if (IsSet() && !IsInherit()) {
            text.clear();
            SvgValueText::AppendLength(
                GetOwnValue(), static_cast<SvgValueText::LengthForm>(fields_.flags >> kFormShift),
                text);
            return true;
        }
        const std::optional<SvgLength> resolved = SvgPropertyLookup::TryResolve(*this);
        if (!resolved)
            return false;
        text.clear();
        SvgValueText::AppendLength(*resolved, 0, text);
        return true;
    }

    // The explicit value, "inherit" included; meaningless when unset.
    SvgLength GetOwnValue() const {
        if (fields_.kind >= kKeywordBase)
            return SvgLength::Keyword(static_cast<SvgKeyword>(fields_.kind - kKeywordBase));
        return SvgLength(fields_.number, static_cast<SvgUnit>(fields_.kind));
    }
    bool IsInherit() const {
        return IsSet() &&
               fields_.kind == kKeywordBase + static_cast<std::uint8_t>(SvgKeyword::kInherit);
    }

    void SetFromText(ValueText& record) {
        SvgLength value;
        SvgValueText::LengthForm form = 0;
        if (SvgValueText::ParseLength(record.text, {Syntax::kUnits, Syntax::kKeywords}, value,
                                      form))
            Hold(value, form);
        else
            record.refusedType = Syntax::kTypeName;
    }
    void ToText(ValueText& record) const {
        record.text.clear();
        if (IsSet())
            SvgValueText::AppendLength(
                GetOwnValue(), static_cast<SvgValueText::LengthForm>(fields_.flags >> kFormShift),
                record.text);
        else
            SvgValueText::AppendLength(GetValue(), 0, record.text);
    }

private:
    static constexpr std::uint8_t kSet = 1;
    static constexpr std::uint8_t kFormShift = 1;  // then how it was written (LengthForm)
    static constexpr std::uint8_t kKeywordBase = 16;

    void Hold(SvgLength value, SvgValueText::LengthForm form) {
        fields_.number = value.IsKeyword() ? 0 : value.number;
        fields_.kind =
            value.IsKeyword()
                ? static_cast<std::uint8_t>(kKeywordBase + static_cast<std::uint8_t>(value.keyword))
                : static_cast<std::uint8_t>(value.unit);
        fields_.flags = static_cast<std::uint8_t>(kSet | (form << kFormShift));
    }

    struct __attribute__((packed)) Fields {
        double number = 0;
        std::uint8_t kind = 0;  // an SvgUnit, or kKeywordBase + an SvgKeyword
        std::uint8_t flags = 0;
    };
    Fields fields_;
};

struct SvgLengthSyntax {
    static constexpr std::uint16_t kUnits = kSvgAllUnits;
    static constexpr std::uint16_t kKeywords = SvgKeywordBit(SvgKeyword::kInherit);
    static constexpr const char16_t* kTypeName = u"length";
};
struct SvgSizeSyntax {
    static constexpr std::uint16_t kUnits = kSvgAllUnits;
    static constexpr std::uint16_t kKeywords =
        SvgKeywordBit(SvgKeyword::kInherit) | SvgKeywordBit(SvgKeyword::kAuto);
    static constexpr const char16_t* kTypeName = u"length or 'auto'";
};
struct SvgFontSizeSyntax {
    static constexpr std::uint16_t kUnits = kSvgAllUnits;
    static constexpr std::uint16_t kKeywords =
        SvgKeywordBit(SvgKeyword::kInherit) | kSvgFontSizeKeywords;
    static constexpr const char16_t* kTypeName = u"font size";
};
struct SvgNumberSyntax {
    static constexpr std::uint16_t kUnits =
        SvgUnitBit(SvgUnit::kNone) | SvgUnitBit(SvgUnit::kPercent);
    static constexpr std::uint16_t kKeywords = SvgKeywordBit(SvgKeyword::kInherit);
    static constexpr const char16_t* kTypeName = u"number";
};

using SvgLengthAttribute = TSvgLengthAttribute<SvgLengthSyntax>;
using SvgSizeAttribute = TSvgLengthAttribute<SvgSizeSyntax>;
using SvgFontSizeAttribute = TSvgLengthAttribute<SvgFontSizeSyntax>;
using SvgNumberAttribute = TSvgLengthAttribute<SvgNumberSyntax>;
