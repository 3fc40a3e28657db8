// Helpers of the tests that load SVG documents into the SVG module's root
// class through the namespace registry (the module is loaded with dlopen on
// first use) and compare what they save.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "modules/system/String.h"
#include "platform/Utf8.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/SmartPtr.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace svgtest {

// The README's example icon: a licence comment, editor attributes, two
// mistakes the validator reports.
inline const std::string kIcon = std::string(COREKIT_SOURCE_DIR) + "/examples/icon.svg";

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new root of the SVG module, or none when the module cannot be loaded.
inline SmartPtr<XmlObject> NewSvg() {
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    return SmartPtr<XmlObject>(svg ? svg->CreateObject(nullptr, u"svg") : nullptr);
}

// The plain text form of a tree, in UTF-8.
inline std::string Saved(XmlObject& root) {
    System::String text;
    root.SaveToString(text, 0);
    return platform::ToUtf8(text.View());
}

}  // namespace svgtest
