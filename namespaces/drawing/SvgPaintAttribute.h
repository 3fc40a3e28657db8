// SvgPaintAttribute: the member of a paint attribute ("fill", "stroke"):
// the text as written ("red", "#00f", "url(#g) none", "currentColor"),
// kept and written back unchanged. The text "inherit" (blanks around it
// allowed) reads as if the member were unset and inherited, and is written
// back as it was; see SvgLengthAttribute.h for the order GetValue looks in.
//
// Header only (see SvgLength.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "namespaces/drawing/SvgPropertyLookup.h"
#include "namespaces/drawing/SvgValueText.h"
#include "xml/model/Attribute.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/ValueText.h"

class SvgPaintAttribute : public XmlAttribute {
public:
    using ValueType = std::u16string;
    // May be declared Inherited().
    static constexpr bool kInheritable = true;

    SvgPaintAttribute() = default;
    // Holds `text` and is set (a default).
    explicit SvgPaintAttribute(std::u16string_view text) { Hold(std::u16string(text)); }

    const ObjectTypeInfo& GetTypeInfo() const override {
        return AttributeClassTypeInfo<SvgPaintAttribute>();
    }
    void SetOwner(XmlObject* owner) override { owner_ = owner; }
    // From another SvgPaintAttribute: its explicit text, or with
    // `effective` the value it reads.
    void CopyFrom(const XmlAttribute& source, bool effective) override {
        if (&source == this)
            return;
        const auto* from = dynamic_cast<const SvgPaintAttribute*>(&source);
        if (!from)
            AttributeLayout::RaiseCopyTypeMismatch();
        if (from->IsSet() && !(effective && from->IsInherit())) {
            value_ = from->value_;
            flags_ = from->flags_;
        } else if (effective && SvgPropertyLookup::HasInheritedValue(*from)) {
            Hold(from->GetValue());
        } else {
            Reset();
        }
    }
    bool IsSet() const override { return (flags_ & kSet) != 0; }
    void Reset() override {
        value_.clear();
        flags_ = 0;
    }

    // The explicit text, else a style value, else the enclosing element's
    // or the default; empty when none applies. Never "inherit".
    std::u16string GetValue() const {
        if (IsSet() && !IsInherit())
            return value_;
        return SvgPropertyLookup::Resolve(*this);
    }
    void SetValue(std::u16string_view text) { Hold(std::u16string(text)); }
    // GetValue's text; false when nothing gives the member a value.
    bool GetEffectiveText(std::u16string& text) const override {
        if (IsSet() && !IsInherit()) {
            text = value_;
            return true;
        }
        std::optional<std::u16string> resolved = SvgPropertyLookup::TryResolve(*this);
        if (!resolved)
            return false;
        text = std::move(*resolved);
        return true;
    }

    // The explicit text, "inherit" included; empty when unset.
    const std::u16string& GetOwnValue() const { return value_; }
    bool IsInherit() const { return (flags_ & kInherit) != 0; }

    // Text arriving in pieces is joined.
    void SetFromText(ValueText& record) {
        if (record.mode != kValueTextReplace && IsSet())
            Hold(value_ + record.text);
        else
            Hold(record.text);
    }
    void ToText(ValueText& record) const { record.text = IsSet() ? value_ : GetValue(); }

private:
    static constexpr std::uint8_t kSet = 1;
    static constexpr std::uint8_t kInherit = 2;

    void Hold(std::u16string text) {
        value_ = std::move(text);
        flags_ = SvgValueText::TrimBlanks(value_) == u"inherit" ? kSet | kInherit : kSet;
    }

    std::u16string value_;
    std::uint8_t flags_ = 0;
};
