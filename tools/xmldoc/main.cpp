// xmldoc: loads a document into the element classes of its namespace and
// writes it again; the warnings and errors of the load go to standard error.
// See XmlDocUsage() for the options, docs/xmldoc.md for the road a document
// travels.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "modules/system/Application.h"
#include "modules/system/Exception.h"
#include "platform/FolderFiles.h"
#include "platform/SystemError.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/OutputFile.h"
#include "platform/xml/DefaultContentHandler.h"
#include "services/ECoreException.h"
#include "services/MessagePosition.h"
#include "tools/xmldoc/WarningCounter.h"
#include "tools/xmldoc/XmlDocOptions.h"
#include "xml/io/DocumentWriter.h"
#include "xml/io/LoaderSettings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/io/NamespaceScope.h"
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

// The tree of the run, left to the end of the process (see Run). Not static,
// so that the store to it stays and a leak checker sees the tree reachable.
XmlObject* g_treeLeftToExit = nullptr;

namespace {

using platform::com::ComPtr;
using platform::com::HResult;

constexpr const char* kVersion = "xmldoc (corekit) 0.1.0";
constexpr std::u16string_view kParseAborted = u"System::Exception occured, parsing will abort.";

std::string U8(std::u16string_view text) {
    return platform::ToUtf8(text);
}
std::string U8(const System::String& text) {
    return platform::ToUtf8(text.View());
}

// Every error and warning (and, with --trace, every trace) on standard
// error, one line each, one line per failure. A message about a place in a
// document reads as compilers write theirs, "FILE:LINE:COLUMN: warning:
// TEXT", so that editors can go there; others "warning: TEXT".
class ConsoleListener : public System::MessageListener {
public:
    ConsoleListener(bool traces, const std::vector<WarningKind>& silenced) : traces_(traces) {
        for (const WarningKind kind : silenced)
            warnings_.Silence(kind);
    }

    void ReceiveMessage(std::int32_t kind, System::String text) override {
        if (kind == 0 || (kind == 3 && !traces_))
            return;
        // An error raised while the reader calls back is published where it
        // is raised, then once more by the load with the document's position,
        // with this warning in between: only the last one is printed.
        if (kind == 2 && text.View() == kParseAborted) {
            pending_.reset();
            return;
        }
        Flush();
        Line line{MessagePosition::Of(text), text};
        if (kind == 1) {
            pending_ = std::move(line);
            return;
        }
        if (kind == 2 && !warnings_.Count(WarningCounter::Classify(line.Message())))
            return;
        Print(kind == 2 ? "warning" : "trace", line);
    }
    bool WantsKind(std::int32_t kind) override {
        return kind == 1 || kind == 2 || (kind == 3 && traces_);
    }

    // The tool's own error lines, in order with the published ones.
    void Error(const std::string& text) {
        Flush();
        PrintLine("error: " + text);
    }
    void Flush() {
        if (pending_)
            Print("error", *std::exchange(pending_, std::nullopt));
    }
    // After the run: the count of each kind of warning, when there were many.
    void Summarise() {
        Flush();
        if (const std::string summary = warnings_.Summary(); !summary.empty())
            PrintLine(summary);
    }

private:
    struct Line {
        std::optional<MessagePosition> at;
        System::String text;

        std::u16string_view Message() const {
            return at ? text.View().substr(at->prefixLength) : text.View();
        }
    };

    // "NAME:LINE:COLUMN: label: message", leaving out a line or column of
    // 0; a message without a named place as the library wrote it.
    static void Print(const char* label, const Line& line) {
        if (!line.at || line.at->position.sourceName.Length() == 0) {
            PrintLine(std::string(label) + ": " + U8(line.text));
            return;
        }
        const SourcePosition& position = line.at->position;
        std::string place = U8(position.sourceName);
        if (position.Line() > 0) {
            (place += ':') += std::to_string(position.Line());
            if (position.Column() > 0)
                (place += ':') += std::to_string(position.Column());
        }
        PrintLine(place + ": " + label + ": " + U8(line.Message()));
    }
    static void PrintLine(const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }

    bool traces_;
    WarningCounter warnings_;
    std::optional<Line> pending_;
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
    // The name loads give the document in their messages.
    std::string Name() const { return FromStandardInput() ? "#stream" : U8(pathOrUrl); }
};

std::optional<std::u16string> Utf16(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    return platform::ToUtf16(*text);
}

const char16_t* Argument(const std::optional<std::u16string>& text) {
    return text ? text->c_str() : nullptr;
}

// The document element's namespace URI and local name, read with the
// encoding the load will use; `found` is false when the reader did not get
// that far.
ComPtr<RootPeek> PeekRoot(const Input& input, const XmlDocOptions& options) {
    const ComPtr<RootPeek> peek(new RootPeek);
    const ComPtr<platform::xml::ISAXXMLReader> reader = CreateSaxReader();
    const ComPtr<SAXErrorHandler> errors(new SAXErrorHandler);
    reader->putContentHandler(peek.Get());
    reader->putErrorHandler(errors.Get());
    if (const auto encoding = Utf16(options.encoding))
        reader->putProperty(platform::xml::kPropertyCharset, *encoding);
    if (input.FromStandardInput())
        reader->parse(platform::com::MemoryStream::Create(input.bytes).Get());
    else
        reader->parseURL(input.pathOrUrl);
    return peek;
}

// Takes any document without a word about its elements: a load into it
// reports only what the input check and the reader find wrong.
class DocumentProbe final : public XmlObject {
public:
    platform::xml::ISAXContentHandler* CreateContentHandler(const System::String&,
                                                            platform::xml::ISAXErrorHandler*,
                                                            XSchemaValidator*, bool) override {
        auto* handler = new platform::com::ComObject<platform::xml::DefaultContentHandler>;
        handler->AddRef();
        return handler;
    }
};

void Load(XmlObject& root, const Input& input, const XmlDocOptions& options) {
    const auto encoding = Utf16(options.encoding);
    const std::int32_t flags = options.keepUnknown ? 1 : 0;
    if (input.FromStandardInput())
        root.LoadFromStream(platform::com::MemoryStream::Create(input.bytes).Get(),
                            Argument(encoding), flags);
    else
        root.LoadFromFile(input.pathOrUrl.c_str(), Argument(encoding), flags);
}

// The namespaces of the modules a lookup finds, each module loaded, so that
// their schemas join the process's.
struct KnownModules {
    // The namespace object of each URI, null when its module entered none.
    std::vector<std::pair<System::String, XmlNamespace*>> namespaces;
    // False when a module failed to load (its error has been printed); the
    // others are loaded still.
    bool allLoaded = true;
};

KnownModules LoadKnownModules() {
    KnownModules known;
    for (const System::String& uri : KnownNamespaceModuleUris()) {
        try {
            known.namespaces.emplace_back(uri, LookupNamespace(uri));
        } catch (const System::Exception&) {
            // Published, and so printed, when it was raised.
            known.allLoaded = false;
        }
    }
    return known;
}

// The namespaces whose schema names `localName` as their document element.
std::vector<std::string> NamespacesWithRoot(std::u16string_view localName) {
    std::vector<std::string> found;
    const auto roots = CreateXSchema()->GetRootElements();
    while (roots->MoveNext()) {
        const std::string uri = U8(roots->GetNamespace());
        if (roots->GetName().View() == localName &&
            std::find(found.begin(), found.end(), uri) == found.end())
            found.push_back(uri);
    }
    return found;
}

// The object of the class that the document element names, or null after
// the reason was printed.
SmartPtr<XmlObject> MakeRoot(const Input& input, const XmlDocOptions& options,
                             ConsoleListener& console) {
    const ComPtr<RootPeek> peek = PeekRoot(input, options);
    if (!peek->found) {
        // No document element to go by: a load that looks at nothing but
        // the input reports why (a missing file, a syntax error) as every
        // load does.
        SmartPtr<XmlObject> probe(new DocumentProbe);
        Load(*probe, input, options);
        console.Error(input.Name() + ": the document has no document element");
        return nullptr;
    }
    std::u16string uri = peek->namespaceUri;
    if (uri.empty()) {
        if (!options.namespaceUri) {
            // Which module's schema knows the name: every module's.
            LoadKnownModules();
            std::string text =
                input.Name() + ": root element '" + U8(peek->name) + "' has no namespace";
            const std::vector<std::string> known = NamespacesWithRoot(peek->name);
            text += known.size() == 1 ? "; try --namespace " + known.front()
                                      : "; name one with --namespace URI";
            console.Error(text);
            return nullptr;
        }
        uri = platform::ToUtf16(*options.namespaceUri);
    }
    XmlNamespace* ns = LookupNamespace(System::String(uri));
    XmlObject* root = ns ? ns->CreateObject(nullptr, peek->name) : nullptr;
    if (!root) {
        console.Error(input.Name() + ": no element class for '" + U8(peek->name) +
                      "' in the namespace '" + U8(uri) + "'");
    }
    return SmartPtr<XmlObject>(root);
}

// Writes the document to `output` as SaveToStream does (GetXml's form with
// --xml: indented, the framework's own attributes kept), in the output
// encoding, and ends it with a line end in that encoding too.
void WriteOutput(XmlObject& root, platform::com::IStream* output, const XmlDocOptions& options) {
    const ComPtr<platform::xml::IMXWriter> writer = CreateXmlWriter();
    ComPtr<platform::xml::ISAXContentHandler> handler;
    platform::com::ThrowIfFailed(writer.As(handler));
    const ComPtr<platform::xml::IMXAttributes> attributes = CreateSaxAttributes();
    platform::com::ThrowIfFailed(writer->putOutput(output));
    platform::com::ThrowIfFailed(writer->putIndent(options.indent || options.xmlForm));
    if (options.outputEncoding && !options.outputEncoding->empty())
        platform::com::ThrowIfFailed(
            writer->putEncoding(platform::ToUtf16(*options.outputEncoding)));
    NamespaceScope scope;
    if (!options.xmlForm)
        scope.OmitNamespace(kFrameworkNamespaceUri);
    // The writer takes a document started inside an open one as part of
    // it, so the line end after the document element lands in the same
    // output, encoded like the rest.
    platform::com::ThrowIfFailed(handler->startDocument());
    WriteDocument(root, handler.Get(), attributes.Get(), scope);
    platform::com::ThrowIfFailed(handler->characters(u"\n"));
    platform::com::ThrowIfFailed(handler->endDocument());
}

// -o FILE: a regular file is replaced once the document is written whole;
// a device or a FIFO is written in place (platform/com/OutputFile.h).
bool SaveToOutputFile(XmlObject& root, const std::string& path, const XmlDocOptions& options,
                      ConsoleListener& console) {
    const auto fail = [&](platform::com::HResult result) {
        const auto why = platform::com::TakeErrorInfo(result);
        console.Error("Error writing file '" + path +
                      "': " + U8(why ? *why : platform::com::DescribeResult(result)));
        return false;
    };
    platform::com::OutputFile file;
    if (const auto result = file.Open(platform::ToUtf16(path)); platform::com::Failed(result))
        return fail(result);
    try {
        WriteOutput(root, file.Stream(), options);
    } catch (const platform::com::ComError& error) {
        console.Error("Error writing file '" + path + "': " + U8(error.ErrorMessage()));
        return false;
    }
    if (const auto result = file.Commit(); platform::com::Failed(result))
        return fail(result);
    return true;
}

bool Save(XmlObject& root, const XmlDocOptions& options, ConsoleListener& console) {
    if (options.noOutput)
        return true;
    if (options.outputFile)
        return SaveToOutputFile(root, *options.outputFile, options, console);
    const auto stream = platform::com::MemoryStream::Create();
    WriteOutput(root, stream.Get(), options);
    const std::string bytes = stream->Contents();
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        const int error = errno;
        console.Error("cannot write to standard output: " + platform::SystemErrorText(error));
        return false;
    }
    return true;
}

// --schema: what the schemas of the program and of every installed or
// registered namespace module say.
int PrintSchema(const XmlDocOptions& options) {
    const KnownModules known = LoadKnownModules();
    const int status = known.allLoaded ? 0 : 1;
    const SmartPtr<IXSchema> schema = CreateXSchema();
    const std::vector<std::string>& arguments = options.schemaArguments;
    if (arguments.empty()) {
        const auto roots = schema->GetRootElements();
        std::vector<std::u16string> described;
        bool any = false;
        while (roots->MoveNext()) {
            any = true;
            described.emplace_back(roots->GetNamespace().View());
            std::printf("%s  prefix %s  root element %s\n", U8(roots->GetNamespace()).c_str(),
                        U8(roots->GetPrefix()).c_str(), U8(roots->GetName()).c_str());
        }
        // Modules without a schema of their own.
        for (const auto& [uri, ns] : known.namespaces) {
            if (!ns || std::find(described.begin(), described.end(), uri.View()) != described.end())
                continue;
            described.emplace_back(uri.View());
            std::printf("%s  prefix %s  no schema\n", U8(uri).c_str(),
                        U8(std::u16string_view(ns->GetPrefix())).c_str());
        }
        if (!any)
            std::fprintf(stderr, "warning: no schema documents\n");
        return status;
    }
    const System::String uri(platform::ToUtf16(arguments[0]));
    if (arguments.size() == 1) {
        const auto elements = schema->GetNamespaceElements(uri);
        while (elements->MoveNext())
            std::printf("%s:%s\n", U8(elements->GetPrefix()).c_str(),
                        U8(elements->GetName()).c_str());
        return status;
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
    return status;
}

int Run(const XmlDocOptions& options, ConsoleListener& console) {
    if (options.validate)
        LoaderSettings::OverrideValidation(*options.validate);
    if (options.strict) {
        LoaderSettings::OverrideValidation(true);
        LoaderSettings::OverrideValueValidation(true);
    }
    if (options.trace) {
        LoaderSettings::OverrideTraceValidationTime(true);
        ValidatorSettings::OverrideMeasureTime(true);
    }
    // A module that does not load ends the run: its error has been printed.
    for (const std::string& module : options.modules)
        LoadNamespaceModule(System::String(platform::AbsolutePath(platform::ToUtf16(module))));
    if (options.schema)
        return PrintSchema(options);

    Input input;
    if (options.input == "-")
        input.bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
    else
        input.pathOrUrl = platform::ToUtf16(options.input);

    const SmartPtr<XmlObject> root = MakeRoot(input, options, console);
    if (!root)
        return 1;
    Load(*root, input, options);
    const bool saved = Save(*root, options, console);
    // The tree is left to the end of the process: freeing a large one object
    // by object costs a quarter of a run, and the system takes the memory
    // back at once. (Reachable from here, it is no leak to a checker.)
    root->AddRef();
    g_treeLeftToExit = root.Get();
    return saved ? 0 : 1;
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

    const SmartPtr<ConsoleListener> listener(
        new ConsoleListener(options->trace, options->silencedWarnings));
    System::AddMessageListener(listener.Get());
    int status = 1;
    try {
        status = Run(*options, *listener);
    } catch (const System::Exception&) {
        // Core errors and the base library's exceptions were published (and
        // so printed) when they were raised.
    } catch (const platform::com::ComError& failure) {
        listener->Error(U8(failure.ErrorMessage()));
    } catch (const std::exception& failure) {
        listener->Error(failure.what());
    }
    if (std::fflush(stdout) != 0 && status == 0) {
        listener->Error("cannot write to standard output: " + platform::SystemErrorText(errno));
        status = 1;
    }
    listener->Summarise();
    System::RemoveMessageListener(listener.Get());
    return status;
}
