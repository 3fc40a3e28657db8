// The load entry points of XmlObject (declared in xml/model/XmlObject.h):
// one reader, one error handler, one validator and one content handler per
// call; every failure leaves as one core error.
#include <filesystem>
#include <string>

#include "platform/HttpDownload.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "platform/xml/SaxReader.h"
#include "services/CoreError.h"
#include "services/Logger.h"
#include "xml/io/LoaderSettings.h"
#include "xml/io/ParserFactory.h"
#include "xml/io/SAXContentHandler.h"
#include "xml/io/SAXErrorHandler.h"
#include "xml/model/NewObject.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/IXSchema.h"
#include "xml/schema/XSchemaValidator.h"

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::ThrowIfFailed;
using platform::xml::ISAXContentHandler;

namespace {

// kFile goes through CheckInput and parseURL. kText and kInnerText parse the input string. kStream
// parses the COM stream and ignores the input string. Only kInnerText skips CreateContentHandler
// and keeps root's parent.
enum class Source { kFile, kText, kStream, kInnerText };

// A path must name something, and not a folder.
void CheckPath(std::u16string_view path) {
    // The error_code overload keeps status from throwing: a path that is missing or cannot be
    // queried gives a status for which exists is false, so both cases end in the not-found error.
    std::error_code ignored;
    const std::filesystem::file_status status =
        std::filesystem::status(std::filesystem::path(platform::ToUtf8(path)), ignored);
    if (!std::filesystem::exists(status))
        RaiseCoreError(u"File '%s' not found.", path);
    if (std::filesystem::is_directory(status))
        RaiseCoreError(u"'%s' is a directory.", path);
}

// Before any parser object exists: an http: or https: URL passes (the
// reader fetches it), a file: URL must name a file that exists and opens, a
// path must exist. Schemes count in lower case only: "HTTP:x" is a path.
void CheckInput(std::u16string_view pathOrUrl) {
    // http: and https: inputs go to parseURL unchecked, because the reader does the fetch itself.
    if (platform::HttpDownload::IsHttpUrl(pathOrUrl))
        return;
    if (pathOrUrl.starts_with(u"file:")) {
        std::u16string path;
        // A file: URL is turned into a local path first, then checked for existence, kind and
        // readability.
        ThrowIfFailed(platform::xml::PathFromUrl(pathOrUrl, &path));
        CheckPath(path);
        CheckInputFileReadable(System::String(path));
        return;
    }
    CheckPath(pathOrUrl);
}

[[noreturn]] void RaiseLoadError(Source source, const System::String& documentName,
                                 const SAXErrorHandler& errors, const ComError& error) {
    const SourcePosition position(documentName, errors.GetLine(), errors.GetColumn());
    // Any source but a file always raises at the handler's position with its last message, even an
    // empty one. A file does so only when the handler recorded something; otherwise it falls back
    // to the error's description, then the system text of its code, then a bare message. For
    // example, a file whose fetch fails without any parser report gives "Error occured loading
    // 'x.xml': " followed by the description.
    if (source != Source::kFile || !errors.GetMessage().View().empty())
        RaiseCoreErrorAt(position, u"%s", errors.GetMessage());
    if (error.Description() && !error.Description()->empty())
        RaiseCoreError(u"Error occured loading '%s': %s", documentName, *error.Description());
    const std::u16string_view text = platform::com::ResultText(error.Error());
    if (!text.empty())
        RaiseCoreError(u"Error occured loading '%s': %s", documentName, text);
    RaiseCoreError(u"Error loading '%s'.", documentName);
}

void Load(XmlObject& root, Source source, const char16_t* input, platform::com::IUnknown* stream,
          const char16_t* encoding, std::int32_t options) {
    const std::u16string_view text = input ? std::u16string_view(input) : std::u16string_view();
    // This name appears in positions and messages: the path or URL itself for files, and a fixed
    // marker for the other sources.
    const System::String documentName = source == Source::kFile     ? System::String(input)
                                        : source == Source::kStream ? System::String(u"#stream")
                                                                    : System::String(u"#text");
    if (source == Source::kFile)
        CheckInput(text);

    // It is made before the try so that the catch can still read the last report it recorded.
    const ComPtr<SAXErrorHandler> errors(NewObject<SAXErrorHandler>(u"SAXErrorHandler"));
    try {
        const ComPtr<platform::xml::ISAXXMLReader> reader = CreateSaxReader();
        // Made for every load, whatever the settings: the handler asks them.
        const SmartPtr<IXSchema> schema = CreateXSchema();
        const SmartPtr<XSchemaValidator> validator = schema->CreateValidator();

        ComPtr<ISAXContentHandler> handler;
        // Inner XML fills root through a plain SAXContentHandler named "#text", with
        // transparentUnknown false, instead of through the class's own CreateContentHandler.
        if (source == Source::kInnerText) {
            handler =
                NewObject<SAXContentHandler>(u"SAXContentHandler", &root, System::String(u"#text"),
                                             errors.Get(), validator.Get(), false);
        } else {
            // CreateContentHandler returns with a reference already added, which Adopt takes over
            // without adding another. Bit 1 of options sets transparentUnknown.
            handler = ComPtr<ISAXContentHandler>::Adopt(root.CreateContentHandler(
                documentName, errors.Get(), validator.Get(), (options & 1) != 0));
        }

        ThrowIfFailed(reader->putFeature(platform::xml::kFeatureNamespacePrefixes, true));
        ThrowIfFailed(reader->putContentHandler(handler.Get()));
        ThrowIfFailed(reader->putErrorHandler(errors.Get()));
        // A handler of a class's own may keep no comments and the like.
        ComPtr<platform::xml::ISAXLexicalHandler> lexical;
        // Only a handler that answers for the lexical interface is registered for it; otherwise
        // the reader runs without one.
        if (platform::com::Succeeded(handler.As(lexical)))
            ThrowIfFailed(reader->putLexicalHandler(lexical.Get()));
        // Compressed input may inflate to no more than a document may take;
        // a reader that does not know the property keeps its own bound.
        if (LoaderSettings::maxDocumentSize != 0) {
            reader->putProperty(platform::xml::kPropertyMaxInflatedSize,
                                platform::ToUtf16(std::to_string(LoaderSettings::maxDocumentSize)));
        }
        // The encoding override applies only to whole-document loads, and only a version 4 reader
        // takes it. With other readers it is logged and dropped, and the load goes on.
        if (source != Source::kInnerText && encoding) {
            if (IsVersion4Reader())
                ThrowIfFailed(reader->putProperty(platform::xml::kPropertyCharset, encoding));
            else
                LogWarning(
                    u"Encoding overwrite is not supported by the current version of your "
                    u"MSXML parser.");
        }

        switch (source) {
            case Source::kFile:
                ThrowIfFailed(reader->parseURL(text));
                break;
            case Source::kText:
            case Source::kInnerText:
                ThrowIfFailed(reader->parse(text));
                break;
            case Source::kStream:
                ThrowIfFailed(reader->parse(stream));
                break;
        }

        if (LoaderSettings::TraceValidationTime())
            LogTrace(u"Validation took %0.3f seconds", validator->GetElapsedSeconds());
    } catch (const ComError& error) {
        // Only component errors are turned into core errors here; anything else thrown while
        // parsing leaves unchanged.
        RaiseLoadError(source, documentName, *errors.Get(), error);
    }
    // This is reached only after a successful parse. A whole-document load detaches root from any
    // parent, while inner XML leaves root where it stands.
    if (source != Source::kInnerText)
        root.SetParent(nullptr);
}

}  // namespace

void XmlObject::LoadFromFile(const char16_t* pathOrUrl, const char16_t* encoding,
                             std::int32_t options) {
    Load(*this, Source::kFile, pathOrUrl, nullptr, encoding, options);
}

void XmlObject::LoadFromString(const char16_t* text, const char16_t* encoding,
                               std::int32_t options) {
    Load(*this, Source::kText, text, nullptr, encoding, options);
}

void XmlObject::LoadFromStream(platform::com::IUnknown* stream, const char16_t* encoding,
                               std::int32_t options) {
    Load(*this, Source::kStream, nullptr, stream, encoding, options);
}

void XmlObject::LoadInnerXml(const char16_t* text) {
    Load(*this, Source::kInnerText, text, nullptr, nullptr, 0);
}

platform::xml::ISAXContentHandler* XmlObject::CreateContentHandler(
    const System::String& documentName, platform::xml::ISAXErrorHandler* errorHandler,
    XSchemaValidator* validator, bool transparentUnknown) {
    SAXContentHandler* handler = NewObject<SAXContentHandler>(
        u"SAXContentHandler", this, documentName, errorHandler, validator, transparentUnknown);
    // The returned pointer carries this extra reference, which the caller owns; Load adopts it
    // into a ComPtr.
    handler->AddRef();
    return handler;
}
