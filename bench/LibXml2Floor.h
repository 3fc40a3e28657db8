// The floor under the readers: libxml2's SAX2 push parser, fed a document
// in 64 KB chunks, converting every name, URI, attribute value and text run
// to UTF-16 and doing nothing else with them.
#pragma once

#include <cstddef>
#include <string>

// Parses `document`; returns the number of UTF-16 units converted.
std::size_t LibXml2Sax2ToUtf16(const std::string& document);
