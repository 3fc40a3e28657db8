// The XML writer component: SAX events in, markup out.
//
// Text output is UTF-16 (getOutput). Byte output (a stream) uses the
// encoding property: UTF-8 and UTF-16 (LE, BE) are encoded directly, other
// names through libxml2's converters, with characters the encoding cannot
// represent written as character references in text and attribute values.
// Where markup cannot hold a reference (names, comments, processing
// instructions, the document type) such a character fails the event with
// XML_E_ENCODING, naming it; a CDATA section is closed around it, so that
// it is written as a reference between two sections. The byte-order mark option
// applies to UTF-16 byte output; UTF-8 and single-byte output never carry
// one. Bytes reach the stream in blocks while writing and at endDocument.
//
// Markup: elements without content are written as <a/>; text escapes & < >
// and carriage returns; attribute values also escape " and tab/line breaks.
// Characters that XML 1.0 cannot carry (C0 controls other than tab, line
// feed and carriage return; U+FFFE, U+FFFF; half of a surrogate pair
// without the other) fail the event with XML_E_INVALID_CHAR and an error
// description that names the character, wherever they stand: text,
// attribute values, names, comments, processing instructions. A DOM
// document being built refuses only the halves of a pair at once (its
// UTF-8 could not keep them); the rest fails when the tree is written. Indentation puts each
// element on its own line, indented by two spaces per level, except inside elements that hold text.
// The declaration is <?xml version="1.0" encoding="NAME"?> and a line feed.
//
// Prefix mappings reported by startPrefixMapping are written as xmlns
// attributes of the next element (unless its attribute list declares them).
//
// Lexical events (ISAXLexicalHandler): a comment is written as <!--text-->;
// text that a comment cannot hold ("--", or "-" at its end) fails the event
// with E_INVALIDARG. The characters of a CDATA section are written as they
// are inside <![CDATA[...]]>, except that the section is split where "]]>"
// would end it early, and a carriage return (which a reader would take for
// a line end) leaves the section as "&#13;". The document type declaration
// is written at endDTD, before the document element, at most once:
// <!DOCTYPE name PUBLIC "p" "s" [subset]>; a subset that does not read as
// declarations fails endDTD with E_INVALIDARG. Comments, processing
// instructions and the declaration outside the document element each go on
// a line of their own. Building a DOM document, the writer makes comment,
// CDATA section and document type nodes (the subset parsed into
// declarations).
//
// Documents nest: a startDocument while a document or an element is open (a
// document replayed into the output through a reader) and its matching
// endDocument are ignored, so the replayed events land inside the open document without
// a second declaration, byte-order mark or reset. The declaration and the
// byte-order mark are decided by the outer startDocument; options changed
// later apply to the next document.
#pragma once

#include <libxml/encoding.h>
#include <libxml/tree.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Stream.h"
#include "platform/xml/SaxInterfaces.h"

namespace platform::xml {

class DomDocument;

class XmlWriter final : public com::ComObject<IMXWriter, ISAXContentHandler, ISAXLexicalHandler> {
public:
    static HResult Create(const Guid& iid, void** object);

    // IMXWriter
    HResult putOutput(IUnknown* destination) override;
    HResult getOutput(std::u16string* text) override;
    HResult takeOutput(std::u16string* text) override;
    HResult putEncoding(std::u16string_view encoding) override;
    HResult getEncoding(std::u16string* encoding) override;
    HResult putIndent(bool indent) override;
    HResult getIndent(bool* indent) override;
    HResult putOmitXMLDeclaration(bool omit) override;
    HResult getOmitXMLDeclaration(bool* omit) override;
    HResult putByteOrderMark(bool write) override;
    HResult getByteOrderMark(bool* write) override;
    HResult flush() override;

    // ISAXContentHandler
    HResult putDocumentLocator(ISAXLocator* locator) override;
    HResult startDocument() override;
    HResult endDocument() override;
    HResult startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) override;
    HResult endPrefixMapping(std::u16string_view prefix) override;
    HResult startElement(std::u16string_view uri, std::u16string_view localName,
                         std::u16string_view qName, ISAXAttributes* attributes) override;
    HResult endElement(std::u16string_view uri, std::u16string_view localName,
                       std::u16string_view qName) override;
    HResult characters(std::u16string_view text) override;
    HResult ignorableWhitespace(std::u16string_view text) override;
    HResult processingInstruction(std::u16string_view target, std::u16string_view data) override;
    HResult skippedEntity(std::u16string_view name) override;

    // ISAXLexicalHandler
    HResult startDTD(std::u16string_view name, std::u16string_view publicId,
                     std::u16string_view systemId) override;
    HResult internalSubset(std::u16string_view text) override;
    HResult endDTD() override;
    HResult startCDATA() override;
    HResult endCDATA() override;
    HResult comment(std::u16string_view text) override;

private:
    enum class Target { kText, kStream, kDocument };
    enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kOther };
    struct Level {
        bool hasChildren = false;
        bool hasText = false;
    };

    ~XmlWriter() override;

    void ResetState();
    void CloseStartTag();
    void NewLine(std::size_t depth);
    // Ends an open start tag and starts a line for markup that follows,
    // where the layout asks for one.
    void BeginMarkup();
    HResult WriteCData(std::u16string_view text);
    HResult BuildDocumentType();
    HResult Escape(std::u16string_view text, bool attribute);
    HResult WriteAttribute(std::u16string_view qName, std::u16string_view value);
    HResult FlushBytes(bool all);
    void CloseEncoder();
    // Markup that is no text or attribute value (names, comments,
    // processing instructions, the document type) holds no character
    // references: a character the output encoding cannot write fails the
    // event there. `what` names the markup in the refusal.
    HResult CheckEncodable(std::u16string_view markup, std::u16string_view what);
    bool CanEncode(char32_t c);

    HResult BuildStartElement(std::u16string_view uri, std::u16string_view localName,
                              std::u16string_view qName, ISAXAttributes* attributes);

    // Options.
    std::u16string encodingName_ = u"UTF-8";
    Encoding encoding_ = Encoding::kUtf8;
    bool indent_ = false;
    bool omitDeclaration_ = false;
    bool byteOrderMark_ = true;

    // Destination.
    Target target_ = Target::kText;
    ComPtr<com::IStream> stream_;
    ComPtr<IUnknown> documentHolder_;
    DomDocument* document_ = nullptr;

    // Writing state.
    std::u16string text_;  // the text output, or bytes not yet encoded
    std::string bytes_;
    bool bomWritten_ = false;
    bool bomDecided_ = false;  // writeBom_ holds the decision
    bool writeBom_ = false;
    bool documentOpen_ = false;
    std::size_t nestedDocuments_ = 0;  // ignored startDocument calls not yet ended
    bool tagOpen_ = false;
    std::size_t topLevelItems_ = 0;
    std::vector<Level> levels_;
    std::vector<std::pair<std::u16string, std::u16string>> pendingPrefixes_;
    bool elementWritten_ = false;  // the document element has started
    // The open CDATA section, and the "]" that end its text so far.
    bool inCData_ = false;
    std::size_t cdataBrackets_ = 0;
    // The document type declaration between startDTD and endDTD.
    struct DocumentType {
        std::u16string name, publicId, systemId, subset;
        bool hasSubset = false;
    };
    bool inDocumentType_ = false;
    bool documentTypeWritten_ = false;
    DocumentType documentType_;
    HResult failure_ = com::S_OK;
    xmlCharEncodingHandlerPtr encoder_ = nullptr;
    // Whether the encoding (one libxml2 converts to) writes a character.
    std::unordered_map<char32_t, bool> encodable_;

    // Tree building (document output).
    xmlDocPtr building_ = nullptr;
    xmlNodePtr current_ = nullptr;
    xmlNodePtr cdataNode_ = nullptr;  // the open section's node
};

}  // namespace platform::xml
