#include "tools/xmldoc/WarningCounter.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr std::array<const char*, WarningCounter::kKindCount> kNames = {
    "unimplemented", "invalid-attribute", "invalid-value",     "enumeration", "required",
    "content",       "not-kept",          "unknown-namespace", "schema",      "other"};

// True when `text` is "NAME'" followed by `rest`, NAME holding no quote.
bool NameThen(std::u16string_view text, std::u16string_view rest) {
    const std::size_t end = text.find(u'\'');
    return end != std::u16string_view::npos && text.substr(end + 1) == rest;
}

// "NAME' of element 'NAME'.": the end of the strict checks' texts.
bool NameOfElement(std::u16string_view text) {
    const std::size_t end = text.find(u'\'');
    constexpr std::u16string_view kOfElement = u"' of element '";
    return end != std::u16string_view::npos && text.substr(end).starts_with(kOfElement) &&
           NameThen(text.substr(end + kOfElement.size()), u".");
}

}  // namespace

const char* WarningCounter::Name(WarningKind kind) {
    return kNames[Index(kind)];
}

std::optional<WarningKind> WarningCounter::KindNamed(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return static_cast<WarningKind>(i);
    }
    return std::nullopt;
}

std::string WarningCounter::KindNames() {
    std::string names;
    for (const char* name : kNames)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

WarningKind WarningCounter::Classify(std::u16string_view message) {
    // "Attribute 'NAME' is ...": an XML name holds no quote, so the first
    // quote after the name ends it.
    constexpr std::u16string_view kAttribute = u"Attribute '";
    if (message.starts_with(kAttribute)) {
        const std::size_t end = message.find(u'\'', kAttribute.size());
        if (end != std::u16string_view::npos) {
            const std::u16string_view rest = message.substr(end);
            if (rest.starts_with(u"' is not yet implemented for element '"))
                return WarningKind::Unimplemented;
            if (rest.starts_with(u"' is not valid for element '"))
                return WarningKind::InvalidAttribute;
        }
    }
    // "Value 'VALUE' of attribute 'NAME' is not a valid TYPE; it is ...":
    // the value may hold anything, the end of the text may not.
    if (message.starts_with(u"Value '") &&
        (message.ends_with(u"; it is dropped.") || message.ends_with(u"; it is kept as written.")))
        return WarningKind::InvalidValue;
    // The strict checks: "Value 'VALUE' is not valid for attribute 'NAME' of
    // element 'NAME'.", "Required attribute 'NAME' is missing from element
    // 'NAME'.", "Element 'NAME' is not allowed in element 'NAME'.".
    constexpr std::u16string_view kNotValidFor = u"' is not valid for attribute '";
    const std::size_t notValid = message.rfind(kNotValidFor);
    if (message.starts_with(u"Value '") && notValid != std::u16string_view::npos &&
        NameOfElement(message.substr(notValid + kNotValidFor.size())))
        return WarningKind::Enumeration;
    constexpr std::u16string_view kRequired = u"Required attribute '";
    if (message.starts_with(kRequired)) {
        const std::u16string_view rest = message.substr(kRequired.size());
        const std::size_t end = rest.find(u'\'');
        constexpr std::u16string_view kMissing = u"' is missing from element '";
        if (end != std::u16string_view::npos && rest.substr(end).starts_with(kMissing) &&
            NameThen(rest.substr(end + kMissing.size()), u"."))
            return WarningKind::Required;
    }
    constexpr std::u16string_view kElement = u"Element '";
    if (message.starts_with(kElement)) {
        const std::u16string_view rest = message.substr(kElement.size());
        const std::size_t end = rest.find(u'\'');
        constexpr std::u16string_view kNotAllowed = u"' is not allowed in element '";
        if (end != std::u16string_view::npos && rest.substr(end).starts_with(kNotAllowed) &&
            NameThen(rest.substr(end + kNotAllowed.size()), u"."))
            return WarningKind::Content;
    }
    if (message.ends_with(u" is not kept."))
        return WarningKind::NotKept;
    if (message.starts_with(u"Unknown namespace URI: '"))
        return WarningKind::UnknownNamespace;
    if (message.starts_with(u"Error loading validation schema"))
        return WarningKind::Schema;
    return WarningKind::Other;
}

bool WarningCounter::Count(WarningKind kind) {
    ++counts_[Index(kind)];
    return !silenced_[Index(kind)];
}

std::string WarningCounter::Summary() const {
    const std::size_t total = std::accumulate(counts_.begin(), counts_.end(), std::size_t{0});
    if (total <= kSummaryThreshold)
        return {};
    // Kinds by falling count; equal counts in the order of the kinds.
    std::array<std::size_t, kKindCount> order;
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return counts_[a] > counts_[b]; });
    std::string parts;
    std::size_t hidden = 0;
    for (const std::size_t i : order) {
        if (counts_[i] == 0)
            continue;
        parts += (parts.empty() ? "" : ", ") + std::to_string(counts_[i]) + " " + kNames[i];
        if (silenced_[i])
            hidden += counts_[i];
    }
    std::string summary = "xmldoc: " + std::to_string(total) + " warnings (" + parts + ")";
    if (hidden > 0)
        summary += ", " + std::to_string(hidden) + " not shown";
    return summary;
}
