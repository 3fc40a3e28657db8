// SvgStyleDeclarations: the member of the "style" attribute, a CSS
// declaration block ("fill: red; stroke: blue !important").
//
// The text is kept as it arrived and written back unchanged, whatever it
// holds (parts the module cannot read included). It is read into
// declarations (SvgDeclarationBlock) on the first question after a change:
// a document that is only loaded and saved never parses it. For a
// property declared more than once, the last "!important" declaration
// counts, else the last one.
//
// SetProperty and RemoveProperty change the declarations of one property
// in the text and leave the rest of it as written, in its order.
//
// Header only (see SvgCssText.h).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "namespaces/drawing/SvgCssText.h"
#include "namespaces/drawing/SvgDeclarationBlock.h"
#include "services/CoreError.h"
#include "xml/model/Attribute.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/ValueText.h"
#include "xml/model/XmlAttributeTypeInfo.h"
#include "xml/model/XmlInlineStyle.h"

class SvgStyleDeclarations : public XmlAttribute, public XmlInlineStyle {
public:
    using Declaration = SvgDeclarationBlock::Declaration;

    SvgStyleDeclarations() = default;
    // Holds `text` and is set.
    explicit SvgStyleDeclarations(std::u16string_view text);

    const ObjectTypeInfo& GetTypeInfo() const override;
    void SetOwner(XmlObject* owner) override;
    // Copies from another SvgStyleDeclarations only; with `effective` an
    // unset source gives its default.
    void CopyFrom(const XmlAttribute& source, bool effective) override;
    bool IsSet() const override { return set_; }
    void Reset() override;

    // The value of the declaration that counts for `property` (any case);
    // empty when it is not declared. Valid until the member changes.
    std::u16string_view GetPropertyValue(std::u16string_view property) const override;

    // The declarations it could read, in the order written.
    const std::vector<Declaration>& GetDeclarations() const;
    // The text as it will be written.
    const std::u16string& GetText() const noexcept { return text_; }

    // Gives `property` the value `value` (CSS text of one value): the
    // declaration that counts for it takes the new value in its place and
    // the property's other declarations go; a property not declared is
    // added at the end (at the start when the text ends inside a string,
    // comment or bracket still open, which would swallow it). Raises when
    // `value` cannot be declared either way. Sets the member.
    void SetProperty(std::u16string_view property, std::u16string_view value,
                     bool important = false);
    // Removes every declaration of `property`; false when there was none.
    // A member left with nothing but blanks and separators is unset.
    bool RemoveProperty(std::u16string_view property);

    // Text arriving in pieces is joined.
    void SetFromText(ValueText& record);
    // The text as it arrived, or as SetProperty and RemoveProperty left it.
    void ToText(ValueText& record) const;

private:
    const SvgDeclarationBlock& Parsed() const;
    void Assign(std::u16string text);

    std::u16string text_;
    // Made on the first question after a change.
    mutable std::unique_ptr<SvgDeclarationBlock> parsed_;
    bool set_ = false;
};

// Helpers of the member functions below.
namespace SvgStyleText {

inline bool HasUpperAscii(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

// Erases `declaration` from `text` with the ';' that ends it. `text` may
// have changed after the declaration only: its ';' is where it was.
inline void Erase(std::u16string& text, const SvgDeclarationBlock::Declaration& declaration) {
    const bool separated = declaration.end < text.size() && text[declaration.end] == u';';
    text.erase(declaration.begin, declaration.end + (separated ? 1 : 0) - declaration.begin);
}

// True when `text` declares what `before` declares, unchanged and in the
// same order, and declares `name` in what it adds: after them when
// `!first`, before them when `first`.
inline bool AddsDeclaration(const SvgDeclarationBlock& before, std::u16string_view text,
                            std::u16string_view name, bool first) {
    const SvgDeclarationBlock after(text);
    const std::vector<SvgDeclarationBlock::Declaration>& old = before.GetDeclarations();
    const std::vector<SvgDeclarationBlock::Declaration>& now = after.GetDeclarations();
    if (now.size() <= old.size())
        return false;
    const std::size_t added = now.size() - old.size();
    const std::size_t kept = first ? added : 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        const SvgDeclarationBlock::Declaration& was = old[i];
        const SvgDeclarationBlock::Declaration& is = now[kept + i];
        if (is.name != was.name || is.value != was.value || is.important != was.important)
            return false;
    }
    const auto from = now.begin() + static_cast<std::ptrdiff_t>(first ? 0 : old.size());
    return std::any_of(from, from + static_cast<std::ptrdiff_t>(added),
                       [&](const SvgDeclarationBlock::Declaration& d) { return d.name == name; });
}

[[noreturn]] inline void RaiseCannotDeclare(std::u16string_view property,
                                            std::u16string_view text) {
    RaiseCoreError(u"Property '%s' cannot be added to the style '%s'.", std::u16string(property),
                   std::u16string(text));
}

}  // namespace SvgStyleText

inline SvgStyleDeclarations::SvgStyleDeclarations(std::u16string_view text) {
    Assign(std::u16string(text));
}

inline const ObjectTypeInfo& SvgStyleDeclarations::GetTypeInfo() const {
    return AttributeClassTypeInfo<SvgStyleDeclarations>();
}

inline void SvgStyleDeclarations::SetOwner(XmlObject* owner) {
    owner_ = owner;
}

inline void SvgStyleDeclarations::CopyFrom(const XmlAttribute& source, bool effective) {
    if (&source == this)
        return;
    const auto* from = dynamic_cast<const SvgStyleDeclarations*>(&source);
    if (!from)
        AttributeLayout::RaiseCopyTypeMismatch();
    if (!from->IsSet() && effective && from->GetOwner()) {
        if (const auto* fallback =
                dynamic_cast<const SvgStyleDeclarations*>(from->GetAttributeInfo().GetDefault()))
            from = fallback;
    }
    if (!from->IsSet()) {
        Reset();
        return;
    }
    Assign(from->text_);
}

inline void SvgStyleDeclarations::Reset() {
    text_.clear();
    parsed_.reset();
    set_ = false;
}

inline const SvgDeclarationBlock& SvgStyleDeclarations::Parsed() const {
    if (!parsed_)
        parsed_ = std::make_unique<SvgDeclarationBlock>(text_);
    return *parsed_;
}

inline const std::vector<SvgStyleDeclarations::Declaration>& SvgStyleDeclarations::GetDeclarations()
    const {
    return Parsed().GetDeclarations();
}

inline std::u16string_view SvgStyleDeclarations::GetPropertyValue(
    std::u16string_view property) const {
    if (text_.empty())
        return {};
    const Declaration* found = SvgStyleText::HasUpperAscii(property)
                                   ? Parsed().Find(SvgCssText::LowerAscii(property))
                                   : Parsed().Find(property);
    return found ? std::u16string_view(found->value) : std::u16string_view();
}

inline void SvgStyleDeclarations::SetProperty(std::u16string_view property,
                                              std::u16string_view value, bool important) {
    const std::u16string name = SvgCssText::LowerAscii(property);
    std::u16string written(value);
    if (important)
        written.append(u" !important");
    const SvgDeclarationBlock& block = Parsed();
    const Declaration* kept = block.Find(name);
    if (!kept) {
        // Appended, as a person would add it. When the text ends inside
        // something still open (a string, a comment, "url(" or another
        // bracket), appended text would become part of it and the property
        // would not be declared, so it goes in front instead: the text as
        // written stays as it was either way.
        std::u16string text = text_;
        const std::u16string_view used = SvgCssText::Trim(text);
        if (!used.empty() && used.back() != u';')
            text.insert(static_cast<std::size_t>(used.data() - text.data()) + used.size(), u";");
        text.append(property).append(u":").append(written);
        if (SvgStyleText::AddsDeclaration(block, text, name, false)) {
            Assign(std::move(text));
            return;
        }
        text.assign(property).append(u":").append(written).append(u";").append(text_);
        if (!SvgStyleText::AddsDeclaration(block, text, name, true))
            SvgStyleText::RaiseCannotDeclare(property, text_);
        Assign(std::move(text));
        return;
    }
    // Back to front, so that the positions still to come stay valid.
    const std::vector<Declaration>& all = block.GetDeclarations();
    std::u16string text = text_;
    for (auto at = all.rbegin(); at != all.rend(); ++at) {
        if (&*at == kept) {
            text.replace(at->valueBegin, at->valueEnd - at->valueBegin, written);
        } else if (at->name == name) {
            SvgStyleText::Erase(text, *at);
        }
    }
    Assign(std::move(text));
}

inline bool SvgStyleDeclarations::RemoveProperty(std::u16string_view property) {
    const std::u16string name = SvgCssText::LowerAscii(property);
    const std::vector<Declaration>& all = GetDeclarations();
    std::u16string text = text_;
    bool removed = false;
    for (auto at = all.rbegin(); at != all.rend(); ++at) {
        if (at->name == name) {
            SvgStyleText::Erase(text, *at);
            removed = true;
        }
    }
    if (!removed)
        return false;
    const bool empty = std::all_of(text.begin(), text.end(),
                                   [](char16_t c) { return SvgCssText::IsBlank(c) || c == u';'; });
    if (empty)
        Reset();
    else
        Assign(std::move(text));
    return true;
}

inline void SvgStyleDeclarations::SetFromText(ValueText& record) {
    if (record.mode != kValueTextReplace && set_)
        Assign(text_ + record.text);
    else
        Assign(record.text);
}

inline void SvgStyleDeclarations::ToText(ValueText& record) const {
    record.text = text_;
}

inline void SvgStyleDeclarations::Assign(std::u16string text) {
    text_ = std::move(text);
    parsed_.reset();
    set_ = true;
}
