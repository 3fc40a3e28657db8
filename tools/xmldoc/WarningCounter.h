// WarningCounter: sorts the warnings xmldoc prints into kinds, so that
// "-W no-KIND" can silence one kind and a long run ends with a count of
// each ("xmldoc: 143 warnings (87 unimplemented, 56 invalid-attribute)").
//
// The kinds are told apart by the library's message texts, which are fixed;
// a text of none of the known forms is "other".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class WarningKind {
    Unimplemented,     // an attribute the schema allows that the module does not interpret
    InvalidAttribute,  // an attribute the schema does not allow on the element
    InvalidValue,      // a value that is not of the attribute's type (kept or dropped)
    Enumeration,       // strict: a value outside its attribute's enumeration
    Required,          // strict: a required attribute that is missing
    Content,           // strict: a child its parent's schema does not allow
    NotKept,           // a comment or processing instruction with no place to go
    UnknownNamespace,  // a namespace nobody serves
    Schema,            // a schema document that could not be loaded
    Other,
};

class WarningCounter {
public:
    static constexpr std::size_t kKindCount = 10;
    // More warnings than this (a screenful) end the run with a summary.
    static constexpr std::size_t kSummaryThreshold = 20;

    static const char* Name(WarningKind kind);
    static std::optional<WarningKind> KindNamed(std::string_view name);
    // "unimplemented, invalid-attribute, ..., other".
    static std::string KindNames();
    // The kind of a warning's text, without its position prefix.
    static WarningKind Classify(std::u16string_view message);

    void Silence(WarningKind kind) { silenced_[Index(kind)] = true; }
    // Counts one warning; true when it is to be printed.
    bool Count(WarningKind kind);
    // "xmldoc: N warnings (...)" when there were more than
    // kSummaryThreshold, else empty.
    std::string Summary() const;

private:
    static std::size_t Index(WarningKind kind) { return static_cast<std::size_t>(kind); }

    std::array<std::size_t, kKindCount> counts_{};
    std::array<bool, kKindCount> silenced_{};
};
