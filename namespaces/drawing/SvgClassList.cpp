/*
 * Keeps the class attribute's text as it arrived and splits it into blank-separated names only
 * when asked, each query rescanning the text with NextName. Assign is the one place that stores
 * text and marks the list set; the constructor and SetFromText go through it, while CopyFrom
 * copies text and flag directly or resets when nothing is set.
 */
#include "namespaces/drawing/SvgClassList.h"

#include "namespaces/drawing/SvgCssText.h"
#include "xml/model/AttributeClassTypeInfo.h"
#include "xml/model/TXmlAttribute.h"
#include "xml/model/XmlAttributeTypeInfo.h"

namespace {

// The next name of `text` at or after `at`, which moves past it; empty at
// the end.
std::u16string_view NextName(std::u16string_view text, std::size_t& at) {
    // Blanks are skipped first, so an empty view means only blanks were left; for "  a b" at 0
    // this returns "a" and leaves at on 3.
    while (at < text.size() && SvgCssText::IsBlank(text[at]))
        ++at;
    const std::size_t begin = at;
    while (at < text.size() && !SvgCssText::IsBlank(text[at]))
        ++at;
    return text.substr(begin, at - begin);
}

}  // namespace

SvgClassList::SvgClassList(std::u16string_view text) {
    Assign(std::u16string(text));
}

const ObjectTypeInfo& SvgClassList::GetTypeInfo() const {
    return AttributeClassTypeInfo<SvgClassList>();
}

void SvgClassList::SetOwner(XmlObject* owner) {
    owner_ = owner;
}

void SvgClassList::CopyFrom(const XmlAttribute& source, bool effective) {
    if (&source == this)
        return;
    const auto* from = dynamic_cast<const SvgClassList*>(&source);
    if (!from)
        AttributeLayout::RaiseCopyTypeMismatch();
    // The default is used only for an unset source that has an owner, and only when that default
    // is itself an SvgClassList; otherwise the unset source resets this list.
    if (!from->IsSet() && effective && from->GetOwner()) {
        if (const auto* fallback =
                dynamic_cast<const SvgClassList*>(from->GetAttributeInfo().GetDefault()))
            from = fallback;
    }
    if (!from->IsSet()) {
        Reset();
        return;
    }
    text_ = from->text_;
    set_ = true;
}

void SvgClassList::Reset() {
    text_.clear();
    set_ = false;
}

std::vector<std::u16string_view> SvgClassList::GetNames() const {
    std::vector<std::u16string_view> names;
    std::size_t at = 0;
    for (std::u16string_view name = NextName(text_, at); !name.empty(); name = NextName(text_, at))
        names.push_back(name);
    return names;
}

std::size_t SvgClassList::GetClassCount() const {
    std::size_t count = 0;
    std::size_t at = 0;
    while (!NextName(text_, at).empty())
        ++count;
    // A text without names, such as "" or "  ", counts as one class, whose name GetClassName(0)
    // then answers as an empty view.
    return count == 0 ? 1 : count;
}

std::u16string_view SvgClassList::GetClassName(std::size_t index) const {
    std::size_t at = 0;
    for (std::u16string_view name = NextName(text_, at); !name.empty();
         name = NextName(text_, at)) {
        // Post-decrement counts index down per name; an index at or past the last name falls
        // through to the empty view.
        if (index-- == 0)
            return name;
    }
    return {};
}

bool SvgClassList::HasClass(std::u16string_view name) const {
    std::size_t at = 0;
    for (std::u16string_view held = NextName(text_, at); !held.empty();
         held = NextName(text_, at)) {
        if (held == name)
            return true;
    }
    return false;
}

void SvgClassList::SetFromText(ValueText& record) {
    // Pieces are appended with no separator added, so held "a b" plus "c" gives "a bc".
    if (record.mode != kValueTextReplace && set_)
        Assign(text_ + record.text);
    else
        Assign(record.text);
}

void SvgClassList::ToText(ValueText& record) const {
    record.text = text_;
}

void SvgClassList::Assign(std::u16string text) {
    text_ = std::move(text);
    set_ = true;
}
