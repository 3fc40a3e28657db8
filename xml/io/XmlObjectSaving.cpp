// The save entry points of XmlObject (declared in xml/model/XmlObject.h).
//
// Each call makes its own writer, attribute list and namespace scope, sets
// the writer's options, writes the document (DocumentWriter.h) and drops
// everything again. A component error on the way becomes a core error
// whose text is the component's description of it, or the system's text
// of its code. The file, stream and plain text forms leave out attributes
// of the framework's own namespace; GetXml keeps them.
//
// SaveToFile writes a regular file into a new file beside it and puts that
// in its place only once the whole document is written, so a failed save
// leaves the old file as it was; a device or a FIFO is written where it is,
// never replaced (platform/com/OutputFile.h).
#include <optional>
#include <string>

#include "platform/com/ComError.h"
#include "platform/com/OutputFile.h"
#include "services/CoreError.h"
#include "xml/io/DocumentWriter.h"
#include "xml/io/NamespaceScope.h"
#include "xml/io/ParserFactory.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

using platform::com::ComError;
using platform::com::ComPtr;
using platform::com::ThrowIfFailed;
using platform::xml::IMXAttributes;
using platform::xml::IMXWriter;
using platform::xml::ISAXContentHandler;

namespace {

enum SaveOptions : std::int32_t { kSaveIndent = 1 };

struct Writer {
    ComPtr<IMXWriter> writer;
    ComPtr<ISAXContentHandler> handler;
    ComPtr<IMXAttributes> attributes;
};

Writer CreateWriter() {
    Writer made;
    made.writer = CreateXmlWriter();
    ThrowIfFailed(made.writer.As(made.handler));
    made.attributes = CreateSaxAttributes();
    return made;
}

// An absent or empty name leaves the writer's default encoding.
void SetEncoding(IMXWriter& writer, const char16_t* encoding) {
    if (encoding && *encoding)
        ThrowIfFailed(writer.putEncoding(encoding));
}

void Write(XmlObject& root, const Writer& writer, bool omitFrameworkNamespace) {
    NamespaceScope scope;
    if (omitFrameworkNamespace)
        scope.OmitNamespace(kFrameworkNamespaceUri);
    WriteDocument(root, writer.handler.Get(), writer.attributes.Get(), scope);
}

System::String TextOutput(IMXWriter& writer) {
    std::u16string text;
    ThrowIfFailed(writer.takeOutput(&text));
    return System::String(std::move(text));
}

[[noreturn]] void RaiseSaveError(const ComError& error) {
    RaiseCoreError(u"%s", error.ErrorMessage());
}

// "Error writing file" with the reason the file could not be opened or put
// in place.
void RaiseIfFileFailed(const char16_t* path, platform::com::HResult result) {
    if (platform::com::Succeeded(result))
        return;
    const std::optional<std::u16string> why = platform::com::TakeErrorInfo(result);
    RaiseCoreError(u"Error writing file '%s': %s", path,
                   why ? *why : platform::com::DescribeResult(result));
}

}  // namespace

void XmlObject::SaveToString(System::String& text, std::int32_t options) {
    try {
        const Writer writer = CreateWriter();
        ThrowIfFailed(writer.writer->putIndent((options & kSaveIndent) != 0));
        ThrowIfFailed(writer.writer->putOmitXMLDeclaration(true));
        Write(*this, writer, true);
        text = TextOutput(*writer.writer);
    } catch (const ComError& error) {
        RaiseSaveError(error);
    }
}

void XmlObject::SaveToFile(const char16_t* path, const char16_t* encoding, std::int32_t options) {
    platform::com::OutputFile file;
    try {
        const Writer writer = CreateWriter();
        if (!path)
            RaiseCoreError(u"Error writing file '%s'", path);
        RaiseIfFileFailed(path, file.Open(path));
        ThrowIfFailed(writer.writer->putOutput(file.Stream()));
        ThrowIfFailed(writer.writer->putIndent((options & kSaveIndent) != 0));
        SetEncoding(*writer.writer, encoding);
        Write(*this, writer, true);
    } catch (const ComError& error) {
        RaiseSaveError(error);
    }
    RaiseIfFileFailed(path, file.Commit());
}

void XmlObject::SaveToStream(platform::com::IUnknown* stream, const char16_t* encoding,
                             std::int32_t options) {
    try {
        // No stream would make the writer collect text instead.
        if (!stream)
            throw ComError(platform::com::E_POINTER);
        const Writer writer = CreateWriter();
        ThrowIfFailed(writer.writer->putOutput(stream));
        ThrowIfFailed(writer.writer->putIndent((options & kSaveIndent) != 0));
        SetEncoding(*writer.writer, encoding);
        Write(*this, writer, true);
    } catch (const ComError& error) {
        RaiseSaveError(error);
    }
}

void XmlObject::GetXml(System::String& text) {
    try {
        const Writer writer = CreateWriter();
        ThrowIfFailed(writer.writer->putIndent(true));
        Write(*this, writer, false);
        text = TextOutput(*writer.writer);
    } catch (const ComError& error) {
        RaiseSaveError(error);
    }
}
