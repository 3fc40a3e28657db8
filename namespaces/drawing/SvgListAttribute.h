// TSvgListAttribute<Syntax>: the member of an attribute that holds a list
// of lengths or numbers, separated by blanks or commas ("10 20 30",
// "1mm,2mm"): the coordinates "x", "y", "dx", "dy" of text and its
// "rotate".
//
// The text is kept as read, and written back unchanged until SetValues
// replaces it (then the values are written separated by single spaces).
// It is checked when it arrives: a text of which any item is not a value
// of the syntax leaves the member as it was and is refused
// (ValueText::refusedType). GetValues reads the items; lists are short and
// few, so they are read when asked rather than held twice.
//
//   SvgLengthListAttribute   lengths with any unit          (x, y, dx, dy)
//   SvgNumberListAttribute   plain numbers                  (rotate)
//
// Header only (see SvgLength.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "namespaces/drawing/SvgLength.h"
#include "namespaces/drawing/SvgValueText.h"
#include "xml/model/Attribute.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/ValueText.h"
#include "xml/model/XmlAttributeTypeInfo.h"

template <class Syntax>
class TSvgListAttribute : public XmlAttribute {
public:
    TSvgListAttribute() = default;
    // Holds `text`, which must be a list of the syntax, and is set (a
    // default).
    explicit TSvgListAttribute(std::u16string_view text) {
        if (IsList(text))
            Hold(std::u16string(text));
    }

    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<TSvgListAttribute>();
    }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    // From a member of the same class; with `effective` an unset source
    // gives its default.
    void CopyFrom(const XmlAttribute& source, bool effective) override {
        if (&source == this)
            return;
        const auto* from = dynamic_cast<const TSvgListAttribute*>(&source);
        if (!from)
            AttributeLayout::RaiseCopyTypeMismatch();
        if (!from->IsSet() && effective && from->GetOwner()) {
            if (const auto* fallback =
                    dynamic_cast<const TSvgListAttribute*>(from->GetAttributeInfo().GetDefault()))
                from = fallback;
        }
        if (from->IsSet())
            Hold(std::u16string(from->text_));
        else
            Reset();
    }
    bool IsSet() const override { return set_; }
    void Reset() override {
        text_.clear();
        set_ = false;
    }

    // The items in order; none when unset.
    std::vector<SvgLength> GetValues() const {
        std::vector<SvgLength> values;
        SvgValueText::ForEachListItem(text_, [&](std::u16string_view item) {
            SvgLength value;
            SvgValueText::LengthForm form = 0;
            if (!SvgValueText::ParseLength(item, {Syntax::kUnits, 0}, value, form))
                return false;
            values.push_back(value);
            return true;
        });
        return values;
    }
    // Written separated by single spaces, units in lower case.
    void SetValues(const std::vector<SvgLength>& values) {
        std::u16string text;
        for (const SvgLength& value : values) {
            if (!text.empty())
                text.push_back(u' ');
            SvgValueText::AppendLength(value, 0, text);
        }
        Hold(std::move(text));
    }
    // The text as read.
    const std::u16string& GetText() const { return text_; }

    void SetFromText(ValueText& record) {
        if (IsList(record.text))
            Hold(record.text);
        else
            record.refusedType = Syntax::kTypeName;
    }
    void ToText(ValueText& record) const { record.text = text_; }

private:
    static bool IsList(std::u16string_view text) {
        return SvgValueText::ForEachListItem(text, [](std::u16string_view item) {
            SvgLength value;
            SvgValueText::LengthForm form = 0;
            return SvgValueText::ParseLength(item, {Syntax::kUnits, 0}, value, form);
        });
    }
    void Hold(std::u16string text) {
        text_ = std::move(text);
        set_ = true;
    }

    std::u16string text_;
    bool set_ = false;
};

struct SvgLengthListSyntax {
    static constexpr std::uint16_t kUnits = kSvgAllUnits;
    static constexpr const char16_t* kTypeName = u"list of lengths";
};
struct SvgNumberListSyntax {
    static constexpr std::uint16_t kUnits = SvgUnitBit(SvgUnit::kNone);
    static constexpr const char16_t* kTypeName = u"list of numbers";
};

using SvgLengthListAttribute = TSvgListAttribute<SvgLengthListSyntax>;
using SvgNumberListAttribute = TSvgListAttribute<SvgNumberListSyntax>;
