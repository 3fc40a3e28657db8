// XmlDocOptions: the command line of xmldoc, parsed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/xmldoc/WarningCounter.h"

struct XmlDocOptions {
    std::string input;  // a path, a URL, or "-" for standard input
    std::optional<std::string> outputFile;
    bool indent = false;
    bool keepUnknown = false;
    std::optional<std::string> encoding;
    // The namespace of a document element written without one.
    std::optional<std::string> namespaceUri;
    std::optional<std::string> outputEncoding;
    bool xmlForm = false;
    bool noOutput = false;
    std::optional<bool> validate;
    // --strict: validate, with the checks of "Validate Values".
    bool strict = false;
    bool trace = false;
    // -W no-KIND: kinds of warnings not to print.
    std::vector<WarningKind> silencedWarnings;
    // --module FILE, in the order given: loaded before anything else.
    std::vector<std::string> modules;
    // --schema with its optional namespace URI and element name.
    bool schema = false;
    std::vector<std::string> schemaArguments;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. On a usage error returns
// nothing and puts the reason in `error`.
std::optional<XmlDocOptions> ParseXmlDocOptions(const std::vector<std::string>& arguments,
                                                std::string& error);

// The text of --help.
const char* XmlDocUsage();
