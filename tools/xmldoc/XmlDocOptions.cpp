/*
 * Turns the program's arguments into an XmlDocOptions in one left-to-right pass, and supplies the
 * help text. Options that take a value read the next argument through a shared lambda that
 * advances the loop index. Arguments that are not options are gathered as positional, and the
 * document count and the options that do not go together are checked only after the loop. The
 * first usage error ends parsing with nothing returned and its reason in `error`.
 */
#include "tools/xmldoc/XmlDocOptions.h"

#include <utility>

std::optional<XmlDocOptions> ParseXmlDocOptions(const std::vector<std::string>& arguments,
                                                std::string& error) {
    XmlDocOptions options;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The option's value: the next argument.
        const auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= arguments.size()) {
                error = "option " + argument + " needs a value";
                return false;
            }
            into = arguments[++i];
            return true;
        };
        if (argument == "-o" || argument == "--output") {
            if (!value(options.outputFile))
                return std::nullopt;
        } else if (argument == "--encoding") {
            if (!value(options.encoding))
                return std::nullopt;
        } else if (argument == "--namespace") {
            if (!value(options.namespaceUri))
                return std::nullopt;
            // value() only checks that an argument follows, so an empty string gets through it and
            // is refused here.
            if (options.namespaceUri->empty()) {
                error = "--namespace needs a namespace URI";
                return std::nullopt;
            }
        } else if (argument == "--output-encoding") {
            if (!value(options.outputEncoding))
                return std::nullopt;
        } else if (argument == "--module") {
            std::optional<std::string> file;
            if (!value(file))
                return std::nullopt;
            if (file->empty()) {
                error = "--module needs a file";
                return std::nullopt;
            }
            // Each --module appends to the list, so repeated modules keep the order they were
            // given in.
            options.modules.push_back(std::move(*file));
        } else if (argument == "--indent") {
            options.indent = true;
        } else if (argument == "--keep-unknown") {
            options.keepUnknown = true;
        } else if (argument == "--xml") {
            options.xmlForm = true;
        } else if (argument == "--noout") {
            options.noOutput = true;
        } else if (argument == "--validate") {
            // `validate` is optional and the last of --validate and --no-validate wins. Giving
            // neither leaves it unset, and Run then keeps the loader's own setting.
            options.validate = true;
        } else if (argument == "--no-validate") {
            options.validate = false;
        } else if (argument == "--strict") {
            options.strict = true;
        } else if (argument == "--trace") {
            options.trace = true;
        } else if (argument == "-W" || argument.starts_with("-Wno-")) {
            std::optional<std::string> setting = argument.substr(2);
            if (argument == "-W" && !value(setting))
                return std::nullopt;
            // A setting without the "no-" prefix gets no kind and so takes the error path, just
            // like an unknown KIND name.
            const auto kind = setting->starts_with("no-")
                                  ? WarningCounter::KindNamed(std::string_view(*setting).substr(3))
                                  : std::nullopt;
            if (!kind) {
                error = "-W takes no-KIND, KIND one of " + WarningCounter::KindNames();
                return std::nullopt;
            }
            options.silencedWarnings.push_back(*kind);
        } else if (argument == "--schema") {
            options.schema = true;
            // Up to two arguments that are not options: URI, then element.
            while (options.schemaArguments.size() < 2 && i + 1 < arguments.size() &&
                   !arguments[i + 1].starts_with("-"))
                options.schemaArguments.push_back(arguments[++i]);
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "-" || !argument.starts_with("-")) {
            positional.push_back(argument);
        } else {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    // Checked before anything else, so "--help" with no document, or with conflicting options,
    // still succeeds.
    if (options.help || options.version)
        return options;
    // The --schema mode loads no document, so the single-document, --strict and --xml checks do
    // not apply to it.
    if (options.schema) {
        if (!positional.empty()) {
            error = "--schema takes no document";
            return std::nullopt;
        }
        return options;
    }
    if (positional.size() != 1) {
        error = positional.empty() ? "no document given" : "more than one document given";
        return std::nullopt;
    }
    // Compares the optional with false, which holds only when --no-validate was given. An unset
    // `validate` passes this check.
    if (options.strict && options.validate == false) {
        error = "--strict validates; it does not go with --no-validate";
        return std::nullopt;
    }
    if (options.xmlForm && options.outputFile) {
        error = "--xml writes to standard output; it does not go with -o";
        return std::nullopt;
    }
    // At this point `positional` holds exactly one argument.
    options.input = positional.front();
    return options;
}

const char* XmlDocUsage() {
    // States the summary limit as the literal 20 and repeats the -W kind names by hand. It has to
    // be edited along with WarningCounter::kSummaryThreshold and the kind names.
    return "usage: xmldoc [options] FILE|URL|-\n"
           "       xmldoc --schema [URI [ELEMENT]]\n"
           "\n"
           "Loads a document into the element classes of its namespace (loading the\n"
           "namespace's module), prints the warnings and errors of the load on standard\n"
           "error, and writes the document again.\n"
           "\n"
           "  -o FILE                 save to FILE instead of writing to standard output\n"
           "  --indent                indent the output\n"
           "  --keep-unknown          keep known elements nested in unknown ones\n"
           "  --encoding NAME         read the input in this encoding, whatever it declares\n"
           "  --namespace URI         load a document element that has no namespace as one\n"
           "                          of URI (its unprefixed elements too); the output then\n"
           "                          declares URI\n"
           "  --output-encoding NAME  write the output in this encoding (default UTF-8)\n"
           "  --xml                   write the indented text form, framework attributes too\n"
           "  --noout                 load and report only\n"
           "  --validate, --no-validate\n"
           "                          check attributes against the schemas, or not (default:\n"
           "                          the \"Enable Validation\" setting)\n"
           "  --strict                validate, checking also attribute values against their\n"
           "                          enumerations, required attributes and the children\n"
           "                          each element allows (default: the \"Validate Values\"\n"
           "                          setting)\n"
           "  --trace                 print traces too, with the time validation took\n"
           "  --module FILE           load the namespace module FILE first (its namespaces\n"
           "                          and its schema); may be given more than once\n"
           "  -W no-KIND              do not print warnings of KIND: unimplemented,\n"
           "                          invalid-attribute, invalid-value, enumeration,\n"
           "                          required, content (the last three from --strict),\n"
           "                          not-kept, unknown-namespace, schema, other\n"
           "                          (-Wno-KIND too)\n"
           "  --schema [URI [ELEMENT]]\n"
           "                          print what the schemas say: the namespaces and their\n"
           "                          root elements, the elements of URI, or the children\n"
           "                          and attributes of ELEMENT. Every installed or\n"
           "                          registered namespace module is loaded first\n"
           "  --help, --version\n"
           "\n"
           "Messages about a place in a document read FILE:LINE:COLUMN: warning: TEXT.\n"
           "More than 20 warnings end with a count of each kind.\n"
           "\n"
           "FILE may be compressed with gzip (.svgz). Standard output and -o FILE end\n"
           "with a line end; -o replaces a regular file in one step and writes a device\n"
           "or a FIFO in place.\n"
           "\n"
           "Exit status: 0 when the document was loaded and written (warnings allowed),\n"
           "1 when loading or saving failed, 2 for a usage error.\n";
}
