// XSchemaValueSet: the values an enumerated attribute allows, as the
// validator's value check compares them. The rules build makes one for
// every attribute whose type is an enumeration and nothing else (an
// attribute that also takes free text is never checked), from the items of
// every definition of that name in the section, as the values enumerator
// lists them.
//
// A value is compared without the XML white space (space, tab, carriage
// return, line feed) before and after it: the SVG 1.1 DTD declares these
// attributes as enumerated types, whose values an XML processor that reads
// the DTD normalises that way, and CSS ignores it around a keyword. Letters
// compare as written, as the schema language compares its own flags, unless
// an enumeration is marked ignore-case="true": then ASCII letters match
// either case, as CSS keywords do (SVG parses its presentation attributes
// as CSS values).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modules/system/Export.h"

class COREKIT_API XSchemaValueSet {
public:
    // Adds an allowed value; white space around it is not part of it.
    void Add(std::u16string_view item);
    void SetIgnoreCase(bool ignoreCase) noexcept { ignoreCase_ = ignoreCase; }

    bool Allows(std::u16string_view value) const noexcept;
    bool IgnoresCase() const noexcept { return ignoreCase_; }
    std::size_t Size() const noexcept { return items_.size(); }

    // `text` without the XML white space around it.
    static std::u16string_view Trim(std::u16string_view text) noexcept;

private:
    // As written (trimmed): the comparison folds case when it must.
    std::vector<std::u16string> items_;
    bool ignoreCase_ = false;
};
