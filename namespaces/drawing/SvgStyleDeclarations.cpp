/*
 * Parses a style attribute's text into a map of declarations keyed by lower-cased property name,
 * kept beside the text it came from. Assign is the one path from text to state: the constructor
 * and SetFromText both go through it, and it marks the member set even when no declaration
 * survives. Parse splits on semicolons outside quotes and hands each piece to ParseDeclaration,
 * which drops malformed ones. ToText writes the map, not the stored text, so comments and dropped
 * declarations are not written back.
 */
#include "namespaces/drawing/SvgStyleDeclarations.h"

#include "namespaces/drawing/SvgCssText.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlAttributeTypeInfo.h"

namespace {

bool HasUpperAscii(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c >= u'A' && c <= u'Z')
            return true;
    }
    return false;
}

// These pieces are dropped: one without a colon, one with an empty name or value, and one whose
// name has a character IsNameChar refuses. A repeated name keeps its last value, so
// "fill:red;Fill:blue" gives fill as blue.
void ParseDeclaration(std::u16string_view part, SvgStyleDeclarations::Map& declarations) {
    const std::size_t colon = part.find(u':');
    if (colon == std::u16string_view::npos)
        return;
    const std::u16string_view name = SvgCssText::Trim(part.substr(0, colon));
    const std::u16string_view value = SvgCssText::Trim(part.substr(colon + 1));
    if (name.empty() || value.empty())
        return;
    for (const char16_t c : name) {
        if (!SvgCssText::IsNameChar(c))
            return;
    }
    declarations[SvgCssText::LowerAscii(name)] = std::u16string(value);
}

}  // namespace

SvgStyleDeclarations::SvgStyleDeclarations(std::u16string_view text) {
    Assign(std::u16string(text));
}

const ObjectTypeInfo& SvgStyleDeclarations::GetTypeInfo() const {
    return AttributeClassTypeInfo<SvgStyleDeclarations>();
}

void SvgStyleDeclarations::SetOwner(XmlObject* owner) {
    owner_ = owner;
}

void SvgStyleDeclarations::CopyFrom(const XmlAttribute& source, bool effective) {
    if (&source == this)
        return;
    const auto* from = dynamic_cast<const SvgStyleDeclarations*>(&source);
    if (!from)
        AttributeLayout::RaiseCopyTypeMismatch();
    // With effective, an unset source gives the declared default instead, when that default is of
    // this class.
    if (!from->IsSet() && effective && from->GetOwner()) {
        if (const auto* fallback =
                dynamic_cast<const SvgStyleDeclarations*>(from->GetAttributeInfo().GetDefault()))
            from = fallback;
    }
    if (!from->IsSet()) {
        Reset();
        return;
    }
    text_ = from->text_;
    // Deep copy, so the two members never share a map.
    declarations_ = from->declarations_ ? std::make_unique<Map>(*from->declarations_) : nullptr;
    set_ = true;
}

void SvgStyleDeclarations::Reset() {
    text_.clear();
    declarations_.reset();
    set_ = false;
}

const SvgStyleDeclarations::Map& SvgStyleDeclarations::GetDeclarations() const noexcept {
    static const Map none;
    return declarations_ ? *declarations_ : none;
}

std::u16string_view SvgStyleDeclarations::GetPropertyValue(std::u16string_view property) const {
    if (!declarations_)
        return {};
    // Keys are stored lower-cased, so only a name with upper-case letters pays for a lowered copy.
    const auto found = HasUpperAscii(property)
                           ? declarations_->find(SvgCssText::LowerAscii(property))
                           : declarations_->find(property);
    if (found == declarations_->end())
        return {};
    return found->second;
}

void SvgStyleDeclarations::SetFromText(ValueText& record) {
    // Text arriving in pieces is joined, and the whole text is parsed again.
    if (record.mode != kValueTextReplace && set_)
        Assign(text_ + record.text);
    else
        Assign(record.text);
}

void SvgStyleDeclarations::ToText(ValueText& record) const {
    record.text.clear();
    for (const auto& [name, value] : GetDeclarations()) {
        if (!record.text.empty())
            record.text.push_back(u';');
        record.text.append(name).append(u":").append(value);
    }
}

void SvgStyleDeclarations::Parse(std::u16string_view text, Map& declarations) {
    // Most style attributes hold no comment: they are read in place.
    std::u16string plain;
    std::u16string_view view = text;
    if (view.find(u"/*") != std::u16string_view::npos) {
        plain = SvgCssText::StripComments(text);
        view = plain;
    }
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < view.size()) {
        const char16_t c = view[i];
        // Jumps to the index SkipString returns, so a semicolon inside quotes, as in
        // content:"a;b", does not end a declaration.
        if (c == u'"' || c == u'\'') {
            i = SvgCssText::SkipString(view, i);
        } else if (c == u';') {
            ParseDeclaration(view.substr(begin, i - begin), declarations);
            begin = ++i;
        } else {
            ++i;
        }
    }
    // The last declaration needs no trailing semicolon.
    ParseDeclaration(view.substr(begin), declarations);
}

void SvgStyleDeclarations::Assign(std::u16string text) {
    text_ = std::move(text);
    Map declarations;
    Parse(text_, declarations);
    // An empty map is not kept, so a member with no declarations takes no heap; GetDeclarations
    // then returns a shared empty map.
    declarations_ = declarations.empty() ? nullptr : std::make_unique<Map>(std::move(declarations));
    set_ = true;
}
