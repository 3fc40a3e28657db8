// The SAX interfaces of the parser components: the reader, the callbacks it
// drives, attribute lists, and the XML writer that consumes the same events.
//
// Text crosses these interfaces as UTF-16 views. A view handed to a callback
// (names, values, character data) is valid only for the duration of that
// call; a view returned by an attribute list is valid until the list changes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "modules/system/Export.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"

namespace platform::xml {

using com::ComPtr;
using com::Guid;
using com::HResult;
using com::IUnknown;
using com::MakeGuid;

// The position of the event being reported: 1-based line and column.
class COREKIT_API ISAXLocator : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{D35F7072-75F5-4490-8FF2-97ABEE01680D}");

    virtual HResult getColumnNumber(std::int32_t* column) = 0;
    virtual HResult getLineNumber(std::int32_t* line) = 0;
    virtual HResult getPublicId(std::u16string* id) = 0;
    virtual HResult getSystemId(std::u16string* id) = 0;

protected:
    ~ISAXLocator() = default;
};

// A read-only attribute list. Indexes run from 0 to getLength() - 1; an
// index outside gives E_INVALIDARG; a name lookup that finds nothing gives
// E_INVALIDARG and index -1.
class COREKIT_API ISAXAttributes : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{EB2E1AC7-43B4-498D-8A5A-495DA27B0383}");

    virtual HResult getLength(std::int32_t* length) = 0;
    virtual HResult getURI(std::int32_t index, std::u16string_view* uri) = 0;
    virtual HResult getLocalName(std::int32_t index, std::u16string_view* localName) = 0;
    virtual HResult getQName(std::int32_t index, std::u16string_view* qName) = 0;
    // Namespace URI, local name and qualified name at once (any may be null).
    virtual HResult getName(std::int32_t index, std::u16string_view* uri,
                            std::u16string_view* localName, std::u16string_view* qName) = 0;
    virtual HResult getIndexFromName(std::u16string_view uri, std::u16string_view localName,
                                     std::int32_t* index) = 0;
    virtual HResult getIndexFromQName(std::u16string_view qName, std::int32_t* index) = 0;
    virtual HResult getType(std::int32_t index, std::u16string_view* type) = 0;
    virtual HResult getValue(std::int32_t index, std::u16string_view* value) = 0;
    virtual HResult getValueFromName(std::u16string_view uri, std::u16string_view localName,
                                     std::u16string_view* value) = 0;
    virtual HResult getValueFromQName(std::u16string_view qName, std::u16string_view* value) = 0;

protected:
    ~ISAXAttributes() = default;
};

// Document events. Returning a failure code from any callback stops the
// parse; the reader's parse call then returns that code.
class COREKIT_API ISAXContentHandler : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{1545CDFA-9E4E-4497-A8A4-2BF7D0112C44}");

    virtual HResult putDocumentLocator(ISAXLocator* locator) = 0;
    virtual HResult startDocument() = 0;
    virtual HResult endDocument() = 0;
    virtual HResult startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) = 0;
    virtual HResult endPrefixMapping(std::u16string_view prefix) = 0;
    virtual HResult startElement(std::u16string_view uri, std::u16string_view localName,
                                 std::u16string_view qName, ISAXAttributes* attributes) = 0;
    virtual HResult endElement(std::u16string_view uri, std::u16string_view localName,
                               std::u16string_view qName) = 0;
    virtual HResult characters(std::u16string_view text) = 0;
    // White space directly inside an element that the document type declares
    // with element content only; other white space comes as characters.
    virtual HResult ignorableWhitespace(std::u16string_view text) = 0;
    virtual HResult processingInstruction(std::u16string_view target, std::u16string_view data) = 0;
    virtual HResult skippedEntity(std::u16string_view name) = 0;

protected:
    ~ISAXContentHandler() = default;
};

// The parts of a document that carry no content of their own: comments,
// the bounds of CDATA sections and the document type declaration. A reader
// reports them only to a lexical handler it was given; without one, text on
// both sides of a comment or a CDATA section comes as one run of
// characters. Returning a failure code stops the parse, as for content
// events.
//
// The document type declaration comes as startDTD, then internalSubset when
// the declaration has an internal subset (also an empty one, "[]"), then
// endDTD. The subset is the text between its brackets as read: comments,
// processing instructions, parameter-entity references, white space and
// line ends inside it are kept, nothing is expanded or checked again, and
// none of them is reported as an event of its own. An absent public or
// system identifier is empty.
//
// The characters of a CDATA section come between startCDATA and endCDATA,
// never joined with the text around it (an empty section has none).
class COREKIT_API ISAXLexicalHandler : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{7F85D5F5-47A8-4497-BDA5-84BA04819EA6}");

    virtual HResult startDTD(std::u16string_view name, std::u16string_view publicId,
                             std::u16string_view systemId) = 0;
    virtual HResult internalSubset(std::u16string_view text) = 0;
    virtual HResult endDTD() = 0;
    virtual HResult startCDATA() = 0;
    virtual HResult endCDATA() = 0;
    virtual HResult comment(std::u16string_view text) = 0;

protected:
    ~ISAXLexicalHandler() = default;
};

// Diagnostics of the reader. `code` is the result the parse will end with.
class COREKIT_API ISAXErrorHandler : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{A60511C4-CCF5-479E-98A3-DC8DC545B7D0}");

    virtual HResult error(ISAXLocator* locator, std::u16string_view message, HResult code) = 0;
    virtual HResult fatalError(ISAXLocator* locator, std::u16string_view message, HResult code) = 0;
    virtual HResult ignorableWarning(ISAXLocator* locator, std::u16string_view message,
                                     HResult code) = 0;

protected:
    ~ISAXErrorHandler() = default;
};

// Feature and property names the reader knows.
inline constexpr std::u16string_view kFeatureNamespaces = u"http://xml.org/sax/features/namespaces";
inline constexpr std::u16string_view kFeatureNamespacePrefixes =
    u"http://xml.org/sax/features/namespace-prefixes";
inline constexpr std::u16string_view kPropertyCharset = u"charset";
inline constexpr std::u16string_view kPropertyMaxInflatedSize = u"max-inflated-size";

// The SAX reader. Features: kFeatureNamespaces (always true) and
// kFeatureNamespacePrefixes (default false; also accepted by the short names
// "namespaces" and "namespace-prefixes"). Properties: kPropertyCharset, an
// encoding name that overrides the declared encoding of byte input (streams
// and files); an empty value removes the override. kPropertyMaxInflatedSize,
// decimal digits: the most bytes gzip-compressed byte input may inflate to
// (GzipInput.h); empty or "0" for the default, other text is E_INVALIDARG.
class COREKIT_API ISAXXMLReader : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{EC7CD642-C0B6-4B26-8C69-D315F50040C1}");

    virtual HResult getFeature(std::u16string_view name, bool* value) = 0;
    virtual HResult putFeature(std::u16string_view name, bool value) = 0;
    virtual HResult getProperty(std::u16string_view name, std::u16string* value) = 0;
    virtual HResult putProperty(std::u16string_view name, std::u16string_view value) = 0;
    virtual HResult getContentHandler(ComPtr<ISAXContentHandler>& handler) = 0;
    virtual HResult putContentHandler(ISAXContentHandler* handler) = 0;
    virtual HResult getErrorHandler(ComPtr<ISAXErrorHandler>& handler) = 0;
    virtual HResult putErrorHandler(ISAXErrorHandler* handler) = 0;
    // Comments, CDATA bounds and the document type go to this handler; none
    // (the default) leaves them out.
    virtual HResult getLexicalHandler(ComPtr<ISAXLexicalHandler>& handler) = 0;
    virtual HResult putLexicalHandler(ISAXLexicalHandler* handler) = 0;
    // Parses UTF-16 text; an encoding declared in it is ignored. An unpaired
    // surrogate ends the parse with XML_E_ENCODING (a fatalError at its line
    // and column).
    virtual HResult parse(std::u16string_view text) = 0;
    // Parses an IStream (read in chunks from its current position) or walks
    // an IXMLDOMDocument as events. Other objects give E_INVALIDARG.
    virtual HResult parse(IUnknown* source) = 0;
    // Parses a file given by path or by a "file:" URL.
    virtual HResult parseURL(std::u16string_view url) = 0;

protected:
    ~ISAXXMLReader() = default;
};

// A mutable attribute list; its objects also answer ISAXAttributes.
class COREKIT_API IMXAttributes : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{D58BC9AD-EB16-4D01-A17D-E12D4F1F14B0}");

    virtual HResult addAttribute(std::u16string_view uri, std::u16string_view localName,
                                 std::u16string_view qName, std::u16string_view type,
                                 std::u16string_view value) = 0;
    virtual HResult clear() = 0;
    virtual HResult removeAttribute(std::int32_t index) = 0;
    virtual HResult setValue(std::int32_t index, std::u16string_view value) = 0;

protected:
    ~IMXAttributes() = default;
};

// The XML writer; its objects also answer ISAXContentHandler and
// ISAXLexicalHandler, whose events produce the markup.
//
// Output: null (the default) collects UTF-16 text that getOutput returns; an
// IStream receives the bytes in the chosen encoding; an IXMLDOMDocument gets
// the tree built into it (at endDocument). Encoding default "UTF-8" (the
// name written into the declaration; for text output only the declaration
// shows it). Indentation, the declaration and the byte-order mark (written
// for UTF-16 byte output only) are options.
class COREKIT_API IMXWriter : public IUnknown {
public:
    using Base = IUnknown;
    static constexpr Guid kIid = MakeGuid("{E0AE883B-9EC8-489D-A669-CECD657641D5}");

    virtual HResult putOutput(IUnknown* destination) = 0;
    // The text produced so far; E_UNEXPECTED when the output is not text.
    virtual HResult getOutput(std::u16string* text) = 0;
    // Moves the text produced so far out and starts the text output empty
    // again: what a caller that wants the text once takes instead of a
    // copy. E_UNEXPECTED when the output is not text.
    virtual HResult takeOutput(std::u16string* text) = 0;
    virtual HResult putEncoding(std::u16string_view encoding) = 0;
    virtual HResult getEncoding(std::u16string* encoding) = 0;
    virtual HResult putIndent(bool indent) = 0;
    virtual HResult getIndent(bool* indent) = 0;
    virtual HResult putOmitXMLDeclaration(bool omit) = 0;
    virtual HResult getOmitXMLDeclaration(bool* omit) = 0;
    virtual HResult putByteOrderMark(bool write) = 0;
    virtual HResult getByteOrderMark(bool* write) = 0;
    // Passes buffered bytes on to the output stream.
    virtual HResult flush() = 0;

protected:
    ~IMXWriter() = default;
};

}  // namespace platform::xml
