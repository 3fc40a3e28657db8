// xmldoc: loads a document into the element classes of its namespace and
// writes it again; the warnings and errors of the load go to standard error.
// See XmlDocUsage() for the options, docs/xmldoc.md for the road a document
// travels.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "modules/system/Application.h"
#include "modules/system/Exception.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/MemoryStream.h"
#include "platform/xml/DefaultContentHandler.h"
#include "services/ECoreException.h"
#include "tools/xmldoc/XmlDocOptions.h"
#include "xml/io/LoaderSettings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/ParserFactory.h"
#include "xml/io/SAXErrorHandler.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/IXSchema.h"
#include "xml/schema/ValidatorSettings.h"
#include "xml/schema/XSchemaAttributeValuesEnumerator.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaElementContentEnumerator.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"

namespace {

using platform::com::ComPtr;
using platform::com::HResult;

constexpr const char* kVersion = "xmldoc (corekit) 0.1.0";
constexpr std::u16string_view kNoFurtherSchema =
    u"Error loading validation schema; resource not found.";

std::string U8(std::u16string_view text) {
    return platform::ToUtf8(text);
}
std::string U8(const System::String& text) {
    return platform::ToUtf8(text.View());
}

// Every error and warning (and, with --trace, every trace) on standard
// error, one line each.
class ConsoleListener : public System::MessageListener {
public:
    explicit ConsoleListener(bool traces) : traces_(traces) {}

    void ReceiveMessage(std::int32_t kind, System::String text) override {
        const char* label = kind == 1 ? "error" : kind == 2 ? "warning" : "trace";
        if (kind == 0 || (kind == 3 && !traces_))
            return;
        // The tool carries one schema document, as resource 103; that the
        // store finds none under 104 to 108 is no news to its user.
        if (text.View() == kNoFurtherSchema)
            return;
        std::fprintf(stderr, "%s: %s\n", label, U8(text).c_str());
        std::fflush(stderr);
    }
    bool WantsKind(std::int32_t kind) override {
        return kind == 1 || kind == 2 || (kind == 3 && traces_);
    }

private:
    bool traces_;
};

// Reads the document element's name and stops the parse there.
class RootPeek final : public platform::com::ComObject<platform::xml::DefaultContentHandler> {
public:
    HResult startElement(std::u16string_view uri, std::u16string_view localName,
                         std::u16string_view, platform::xml::ISAXAttributes*) override {
        namespaceUri = uri;
        name = localName;
        found = true;
        return platform::com::E_ABORT;
    }

    std::u16string namespaceUri;
    std::u16string name;
    bool found = false;
};

// The document to load: a path or URL, or the bytes of standard input.
struct Input {
    std::u16string pathOrUrl;  // empty for standard input
    std::string bytes;

    bool FromStandardInput() const { return pathOrUrl.empty(); }
};

// The object of the class that the document element names, or null (with
// the reason published or printed).
SmartPtr<XmlObject> MakeRoot(const Input& input) {
    const ComPtr<RootPeek> peek(new RootPeek);
    {
        const ComPtr<platform::xml::ISAXXMLReader> reader = CreateSaxReader();
        const ComPtr<SAXErrorHandler> errors(new SAXErrorHandler);
        reader->putContentHandler(peek.Get());
        reader->putErrorHandler(errors.Get());
        if (input.FromStandardInput())
            reader->parse(platform::com::MemoryStream::Create(input.bytes).Get());
        else
            reader->parseURL(input.pathOrUrl);
    }
    if (!peek->found)
        return nullptr;
    XmlNamespace* ns = LookupNamespace(System::String(peek->namespaceUri));
    XmlObject* root = ns ? ns->CreateObject(nullptr, peek->name) : nullptr;
    if (!root)
        std::fprintf(stderr, "error: no element class for '%s' in the namespace '%s'\n",
                     U8(peek->name).c_str(), U8(peek->namespaceUri).c_str());
    return SmartPtr<XmlObject>(root);
}

void Load(XmlObject& root, const Input& input, const XmlDocOptions& options) {
    const std::u16string encoding = options.encoding ? platform::ToUtf16(*options.encoding) : u"";
    const char16_t* encodingArgument = options.encoding ? encoding.c_str() : nullptr;
    const std::int32_t flags = options.keepUnknown ? 1 : 0;
    if (input.FromStandardInput())
        root.LoadFromStream(platform::com::MemoryStream::Create(input.bytes).Get(),
                            encodingArgument, flags);
    else
        root.LoadFromFile(input.pathOrUrl.c_str(), encodingArgument, flags);
}

void Save(XmlObject& root, const XmlDocOptions& options) {
    if (options.noOutput)
        return;
    const std::u16string encoding =
        options.outputEncoding ? platform::ToUtf16(*options.outputEncoding) : u"";
    const char16_t* encodingArgument = options.outputEncoding ? encoding.c_str() : nullptr;
    const std::int32_t flags = options.indent ? 1 : 0;
    if (options.outputFile) {
        root.SaveToFile(platform::ToUtf16(*options.outputFile).c_str(), encodingArgument, flags);
        return;
    }
    if (options.xmlForm) {
        System::String text;
        root.GetXml(text);
        std::fputs(U8(text).c_str(), stdout);
        std::fputc('\n', stdout);
        return;
    }
    const auto stream = platform::com::MemoryStream::Create();
    root.SaveToStream(stream.Get(), encodingArgument, flags);
    const std::string bytes = stream->Contents();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    // Text ends with a line end on a terminal; the file form (-o) is the
    // document alone.
    std::fputc('\n', stdout);
}

// --schema: what the embedded schema documents say.
int PrintSchema(const XmlDocOptions& options) {
    const SmartPtr<IXSchema> schema = CreateXSchema();
    const std::vector<std::string>& arguments = options.schemaArguments;
    if (arguments.empty()) {
        const auto roots = schema->GetRootElements();
        bool any = false;
        while (roots->MoveNext()) {
            any = true;
            std::printf("%s  prefix %s  root element %s\n", U8(roots->GetNamespace()).c_str(),
                        U8(roots->GetPrefix()).c_str(), U8(roots->GetName()).c_str());
        }
        if (!any)
            std::fprintf(stderr, "warning: no schema documents\n");
        return 0;
    }
    const System::String uri(platform::ToUtf16(arguments[0]));
    if (arguments.size() == 1) {
        const auto elements = schema->GetNamespaceElements(uri);
        while (elements->MoveNext())
            std::printf("%s:%s\n", U8(elements->GetPrefix()).c_str(),
                        U8(elements->GetName()).c_str());
        return 0;
    }
    const System::String element(platform::ToUtf16(arguments[1]));
    std::printf("children:\n");
    const auto children = schema->GetElementContent(uri, element);
    while (children->MoveNext())
        std::printf("  %s:%s\n", U8(children->GetPrefix()).c_str(),
                    U8(children->GetName()).c_str());
    std::printf("attributes:\n");
    const auto attributes = schema->GetElementAttributes(uri, element);
    while (attributes->MoveNext()) {
        std::string line = "  " + U8(attributes->GetName());
        if (attributes->IsRequired())
            line += "  required";
        if (attributes->IsExtension())
            line += "  extension";
        if (!attributes->IsImplemented())
            line += "  not implemented";
        std::string values;
        const auto allowed = schema->GetAttributeValues(uri, attributes->GetName());
        while (allowed->MoveNext()) {
            const std::string value = U8(allowed->GetValue());
            values += " " + (allowed->IsStringType() ? "<" + value + ">" : value);
        }
        if (!values.empty())
            line += "  values:" + values;
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

int Run(const XmlDocOptions& options) {
    if (options.validate)
        LoaderSettings::OverrideValidation(*options.validate);
    if (options.trace) {
        LoaderSettings::OverrideTraceValidationTime(true);
        ValidatorSettings::OverrideMeasureTime(true);
    }
    if (options.schema)
        return PrintSchema(options);

    Input input;
    if (options.input == "-")
        input.bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    else
        input.pathOrUrl = platform::ToUtf16(options.input);

    SmartPtr<XmlObject> root = MakeRoot(input);
    if (!root) {
        // No document element to go by: a load into a plain object reports
        // why (a missing file, a syntax error) as every load does.
        root = new XmlObject;
        Load(*root, input, options);
        return 1;
    }
    Load(*root, input, options);
    Save(*root, options);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<XmlDocOptions> options = ParseXmlDocOptions(arguments, error);
    if (!options) {
        std::fprintf(stderr, "xmldoc: %s\nTry 'xmldoc --help'.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(XmlDocUsage(), stdout);
        return 0;
    }
    if (options->version) {
        std::printf("%s\n", kVersion);
        return 0;
    }

    const SmartPtr<ConsoleListener> listener(new ConsoleListener(options->trace));
    System::AddMessageListener(listener.Get());
    int status = 1;
    try {
        status = Run(*options);
    } catch (const System::Exception&) {
        // Core errors and the base library's exceptions were published (and
        // so printed) when they were raised.
    } catch (const platform::com::ComError& failure) {
        std::fprintf(stderr, "error: %s\n", U8(failure.ErrorMessage()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "error: %s\n", failure.what());
    }
    std::fflush(stdout);
    System::RemoveMessageListener(listener.Get());
    return status;
}
