/*
 * Turns SAX-style content and lexical events into XML, sending it to one of three destinations
 * chosen by putOutput: a UTF-16 string (text_), a stream that gets encoded bytes, or a DomDocument
 * whose tree is built with libxml2 nodes (building_, with current_ as the node receiving
 * children). For text and stream output, each event appends markup to text_. Stream output is
 * encoded and written by FlushBytes once text_ reaches kFlushUnits, and everything left is written
 * at endDocument. levels_, tagOpen_ and topLevelItems_ track nesting so that empty elements close
 * as "/>" and indentation goes only where it cannot change text. A stream failure is kept in
 * failure_ and returned by every later event until ResetState. Events run inside
 * startDocument/endDocument; putOutput and startDocument clear all per-document state.
 */
#include "platform/xml/XmlWriter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>

#include "platform/com/ComError.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/LibXml.h"
#include "platform/xml/XmlNames.h"

namespace platform::xml {

using com::E_INVALIDARG;
using com::E_POINTER;
using com::E_UNEXPECTED;
using com::Failed;
using com::S_OK;
using com::Succeeded;

namespace {

// UTF-16 units text_ may hold before an end tag, text, comment or CDATA event flushes it to a
// stream: 32 * 1024 = 32768 units.
constexpr std::size_t kFlushUnits = 32 * 1024;

// Folds only 'A' to 'Z'; every other unit is returned unchanged.
char16_t LowerAscii(char16_t c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Compares names ignoring ASCII case only, so "utf-8" matches "UTF-8". The lengths must agree,
// which is why "UTF8" needs its own entry in putEncoding.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// Text before the first colon, or empty: "xlink:href" gives "xlink", "href" gives "".
std::u16string_view PrefixOf(std::u16string_view qName) {
    const std::size_t colon = qName.find(u':');
    return colon == std::u16string_view::npos ? std::u16string_view() : qName.substr(0, colon);
}

// Text after the first colon, or the whole name: "a:b" gives "b", "href" gives "href".
std::u16string_view LocalOf(std::u16string_view qName) {
    const std::size_t colon = qName.find(u':');
    return colon == std::u16string_view::npos ? qName : qName.substr(colon + 1);
}

// True for "xmlns" and any name beginning "xmlns:"; "xmlnsx" is an ordinary attribute name.
bool IsDeclaration(std::u16string_view qName) {
    return qName == u"xmlns" || qName.substr(0, 6) == u"xmlns:";
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Where the text holds the first character XML 1.0 cannot carry: a C0
// control other than tab, line feed and carriage return, U+FFFE, U+FFFF, or
// half of a surrogate pair without the other half (which no encoding can
// write: UTF-8 would turn it into U+FFFD, UTF-16 output would not read).
// A pair is never split between two events. npos when there is none.
std::size_t FindInvalidCharacter(std::u16string_view text) {
    // Units from 0x20 to 0xD7FF need no check; only controls, surrogates and the top of the plane
    // are examined.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0xD800)
            continue;
        if (c < 0x20) {
            if (c != u'\t' && c != u'\n' && c != u'\r')
                return i;
        } else if (IsHighSurrogate(c)) {
            if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1]))
                return i;
            // Steps over the low half of a well-formed pair so it is not taken as a lone low
            // surrogate.
            ++i;
        } else if (IsLowSurrogate(c) || c >= 0xFFFE) {
            // Reached for a low surrogate with no high one before it, and for U+FFFE and U+FFFF.
            // U+E000 to U+FFFD are accepted.
            return i;
        }
    }
    return std::u16string_view::npos;
}

bool IsXmlText(std::u16string_view text) {
    return FindInvalidCharacter(text) == std::u16string_view::npos;
}

// Uppercase hexadecimal with at least four digits. 0x1F gives "U+001F", 0x1F600 gives "U+1F600",
// and 0x10FFFF takes six. The first shift is 4 * (digits - 1), so four digits read nibbles at
// shifts 12, 8, 4 and 0.
std::u16string CodePointName(char32_t c) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string name = u"U+";
    const int digits = c > 0xFFFF ? (c > 0xFFFFF ? 6 : 5) : 4;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        name.push_back(kHex[(c >> shift) & 0xF]);
    return name;
}

// Fails an event whose text holds a character XML cannot carry, naming it.
HResult RefuseInvalidCharacter(char16_t c) {
    // Records the message as error info before the code is returned, so the caller can show which
    // character was refused.
    com::SetErrorInfo(com::XML_E_INVALID_CHAR, u"The text contains " + CodePointName(c) +
                                                   u", a character that XML cannot represent.");
    return com::XML_E_INVALID_CHAR;
}

// S_OK when XML can carry every character of the text, else the refusal.
HResult CheckXmlText(std::u16string_view text) {
    const std::size_t at = FindInvalidCharacter(text);
    return at == std::u16string_view::npos ? S_OK : RefuseInvalidCharacter(text[at]);
}

// What a DOM document under construction refuses: half of a surrogate
// pair, which the tree's UTF-8 would turn into U+FFFD. Other characters
// XML cannot carry are refused when the tree is written out.
HResult CheckTreeText(std::u16string_view text) {
    // Checks surrogates only; units outside 0xD800 to 0xDFFF are passed without looking at them.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0xD800 || c > 0xDFFF)
            continue;
        if (!IsHighSurrogate(c) || i + 1 == text.size() || !IsLowSurrogate(text[i + 1]))
            return RefuseInvalidCharacter(c);
        ++i;
    }
    return S_OK;
}

HResult RefuseArgument(std::u16string_view why) {
    com::SetErrorInfo(E_INVALIDARG, std::u16string(why));
    return E_INVALIDARG;
}

// Accepts only ASCII letters, digits and the marks listed, so a public identifier never needs an
// encodability check. Tab is not among the marks. Empty text passes, which stands for "no public
// identifier".
bool IsPublicIdText(std::u16string_view text) {
    constexpr std::u16string_view kMarks = u" \r\n-'()+,./:=?;!*#@$_%";
    for (const char16_t c : text) {
        const bool alphanumeric =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alphanumeric && kMarks.find(c) == std::u16string_view::npos)
            return false;
    }
    return true;
}

// A literal in the quotes it can be written in.
std::u16string Quoted(std::u16string_view text) {
    // Uses double quotes unless the text holds '"', then single quotes. A public identifier cannot
    // hold '"' and so always gets double quotes. startDTD refuses a system identifier that holds
    // both kinds of quote.
    const char16_t quote = text.find(u'"') == std::u16string_view::npos ? u'"' : u'\'';
    return quote + std::u16string(text) + quote;
}

// The document type declaration as markup; `subset` only with `hasSubset`.
std::u16string DocumentTypeMarkup(std::u16string_view name, std::u16string_view publicId,
                                  std::u16string_view systemId, bool hasSubset,
                                  std::u16string_view subset) {
    // With a public identifier the system literal is always written, even when empty: name "d",
    // public "p", system "" gives <!DOCTYPE d PUBLIC "p" "">. A subset "x" adds " [x]".
    std::u16string markup = u"<!DOCTYPE ";
    markup.append(name);
    if (!publicId.empty()) {
        markup.append(u" PUBLIC ").append(Quoted(publicId)).append(u" ").append(Quoted(systemId));
    } else if (!systemId.empty()) {
        markup.append(u" SYSTEM ").append(Quoted(systemId));
    }
    if (hasSubset)
        markup.append(u" [").append(subset).append(u"]");
    markup.push_back(u'>');
    return markup;
}

// The declaration read by libxml2 in a document of its own: what its
// subset declares, or null when it does not read as a declaration. Nothing
// external is loaded.
xmlDocPtr ParseDocumentType(std::u16string_view name, std::u16string_view subset) {
    // Writes "<!DOCTYPE name [subset]><name/>" so that the parse has a document element. Without
    // it the text would not be a well-formed document, and wellFormed would be false for any
    // subset.
    EnsureLibXml();
    const std::string text = ToUtf8(DocumentTypeMarkup(name, {}, {}, true, subset) + u"<" +
                                    std::u16string(name) + u"/>");
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (!parser)
        return nullptr;
    xmlDocPtr doc =
        xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Read before the context is freed. A document that libxml2 recovered from errors, or one
    // without an internal subset, is discarded. A returned document belongs to the caller, who
    // frees it with xmlFreeDoc.
    const bool wellFormed = parser->wellFormed;
    xmlFreeParserCtxt(parser);
    if (doc && (!wellFormed || !doc->intSubset)) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    return doc;
}

}  // namespace

// The writer is held by a ComPtr only for this call; what the caller receives comes from
// QueryInterface, whose result is the result of Create.
HResult XmlWriter::Create(const Guid& iid, void** object) {
    auto* writer = new (std::nothrow) XmlWriter;
    if (!writer)
        return com::E_OUTOFMEMORY;
    ComPtr<XmlWriter> holder(writer);
    return holder->QueryInterface(iid, object);
}

// Frees a tree built since startDocument that endDocument never handed to a DomDocument.
XmlWriter::~XmlWriter() {
    CloseEncoder();
    if (building_)
        xmlFreeDoc(building_);
}

// Clears the pointer so that a second call, from ResetState, endDocument or the destructor, closes
// nothing twice.
void XmlWriter::CloseEncoder() {
    if (encoder_)
        xmlCharEncCloseFunc(encoder_);
    encoder_ = nullptr;
}

// Results are kept per code point in encodable_, which putEncoding clears, so each character is
// probed at most once per encoding. A handler that cannot be found makes every character count as
// not writable, and that is kept too.
bool XmlWriter::CanEncode(char32_t c) {
    const auto known = encodable_.find(c);
    if (known != encodable_.end())
        return known->second;
    // A converter of its own, fresh for each character: a stateful encoding
    // (ISO-2022-JP) would otherwise start from the shift state the last
    // character left, and the encoder of the output must keep its state.
    bool writes = false;
    const std::string name = ToUtf8(encodingName_);
    if (xmlCharEncodingHandlerPtr probe = xmlFindCharEncodingHandler(name.c_str())) {
        std::u16string unit;
        // Splits a code point above U+FFFF into a surrogate pair: 0x1F600 - 0x10000 = 0xF600, so
        // the high unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
        if (c > 0xFFFF) {
            unit.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            unit.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            unit.push_back(static_cast<char16_t>(c));
        }
        std::string utf8;
        AppendUtf8(utf8, unit);
        xmlBufferPtr in = xmlBufferCreate();
        xmlBufferPtr out = xmlBufferCreate();
        xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(utf8.data()),
                     static_cast<int>(utf8.size()));
        // libxml2 writes what the encoding lacks as a character reference.
        const int converted = xmlCharEncOutFunc(probe, out, in);
        const std::string written(reinterpret_cast<const char*>(xmlBufferContent(out)),
                                  static_cast<std::size_t>(xmlBufferLength(out)));
        // Writable only when conversion succeeded, consumed all input, and produced something
        // other than the decimal reference: U+20AC in an encoding without it comes out as
        // "&#8364;" and counts as not writable.
        writes = converted >= 0 && xmlBufferLength(in) == 0 && !written.empty() &&
                 written != "&#" + std::to_string(c) + ";";
        xmlBufferFree(in);
        xmlBufferFree(out);
        xmlCharEncCloseFunc(probe);
    }
    encodable_.emplace(c, writes);
    return writes;
}

// Used for names, comments, processing instructions and the document type, where a character
// reference is not read as a character. Text and attribute values skip this because the encoder
// writes references there. Only a libxml2 encoding on a stream can lack characters; UTF-8, UTF-16
// and string output write every character.
HResult XmlWriter::CheckEncodable(std::u16string_view markup, std::u16string_view what) {
    if (encoding_ != Encoding::kOther || target_ != Target::kStream)
        return S_OK;
    for (std::size_t i = 0; i < markup.size(); ++i) {
        char32_t c = markup[i];
        if (c < 0x80)
            continue;
        // A well-formed pair is checked as one code point. A lone half is checked as the unit
        // itself.
        if (IsHighSurrogate(markup[i]) && i + 1 < markup.size() && IsLowSurrogate(markup[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (markup[i + 1] - 0xDC00);
            ++i;
        }
        if (!CanEncode(c)) {
            com::SetErrorInfo(com::XML_E_ENCODING,
                              std::u16string(what) + u" holds " + CodePointName(c) + u", which " +
                                  encodingName_ +
                                  u" cannot write and which cannot stand there as a character "
                                  u"reference.");
            return com::XML_E_ENCODING;
        }
    }
    return S_OK;
}

// Drops the previous destination and every bit of per-document state, including output not yet
// taken. Null selects string output. A DomDocument selects tree building. Anything else must give
// a stream interface; when it does not, the writer is left on string output and the call returns
// E_INVALIDARG.
HResult XmlWriter::putOutput(IUnknown* destination) {
    stream_.Reset();
    documentHolder_.Reset();
    document_ = nullptr;
    target_ = Target::kText;
    ResetState();
    if (!destination)
        return S_OK;
    if (DomDocument* document = DomDocument::From(destination)) {
        documentHolder_ = destination;
        document_ = document;
        target_ = Target::kDocument;
        return S_OK;
    }
    if (Failed(com::QueryInterfaceTo(destination, stream_)))
        return E_INVALIDARG;
    target_ = Target::kStream;
    return S_OK;
}

// Copies the text and leaves it in the writer, so later events keep appending to it.
HResult XmlWriter::getOutput(std::u16string* text) {
    if (!text)
        return E_POINTER;
    if (target_ != Target::kText)
        return E_UNEXPECTED;
    *text = text_;
    return S_OK;
}

HResult XmlWriter::takeOutput(std::u16string* text) {
    if (!text)
        return E_POINTER;
    if (target_ != Target::kText)
        return E_UNEXPECTED;
    *text = std::move(text_);
    // A moved-from string has unspecified contents, so it is cleared to make the next event start
    // from empty.
    text_.clear();
    return S_OK;
}

// Names are matched ignoring ASCII case. "UCS-2" and "Unicode" are written as UTF-16
// little-endian. Any other name must be known to libxml2: its handler is opened only to test the
// name and closed at once, and FlushBytes opens its own at the first flush. The name is kept as
// given, because the XML declaration repeats it.
HResult XmlWriter::putEncoding(std::u16string_view encoding) {
    if (encoding.empty())
        return E_INVALIDARG;
    Encoding kind = Encoding::kOther;
    if (SameName(encoding, u"UTF-8") || SameName(encoding, u"UTF8")) {
        kind = Encoding::kUtf8;
    } else if (SameName(encoding, u"UTF-16") || SameName(encoding, u"UTF-16LE") ||
               SameName(encoding, u"UCS-2") || SameName(encoding, u"Unicode")) {
        kind = Encoding::kUtf16Le;
    } else if (SameName(encoding, u"UTF-16BE")) {
        kind = Encoding::kUtf16Be;
    } else {
        EnsureLibXml();
        const std::string name = ToUtf8(encoding);
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
        if (!handler) {
            com::SetErrorInfo(com::XML_E_ENCODING,
                              u"Unsupported encoding '" + std::u16string(encoding) + u"'");
            return com::XML_E_ENCODING;
        }
        xmlCharEncCloseFunc(handler);
    }
    encodingName_.assign(encoding);
    encoding_ = kind;
    // What CanEncode learned belongs to the previous encoding.
    encodable_.clear();
    return S_OK;
}

HResult XmlWriter::getEncoding(std::u16string* encoding) {
    if (!encoding)
        return E_POINTER;
    *encoding = encodingName_;
    return S_OK;
}

HResult XmlWriter::putIndent(bool indent) {
    indent_ = indent;
    return S_OK;
}
HResult XmlWriter::getIndent(bool* indent) {
    if (!indent)
        return E_POINTER;
    *indent = indent_;
    return S_OK;
}
HResult XmlWriter::putOmitXMLDeclaration(bool omit) {
    omitDeclaration_ = omit;
    return S_OK;
}
HResult XmlWriter::getOmitXMLDeclaration(bool* omit) {
    if (!omit)
        return E_POINTER;
    *omit = omitDeclaration_;
    return S_OK;
}
HResult XmlWriter::putByteOrderMark(bool write) {
    byteOrderMark_ = write;
    return S_OK;
}
HResult XmlWriter::getByteOrderMark(bool* write) {
    if (!write)
        return E_POINTER;
    *write = byteOrderMark_;
    return S_OK;
}

// Writes everything, including a trailing high surrogate that FlushBytes(false) would keep back.
// For string and tree output there is nothing to write.
HResult XmlWriter::flush() {
    if (target_ != Target::kStream)
        return S_OK;
    return FlushBytes(true);
}

// Settings (encoding, indent, declaration, byte order mark) and the destination are kept;
// everything that belongs to one document is cleared, and a tree not yet handed over is freed.
void XmlWriter::ResetState() {
    text_.clear();
    bytes_.clear();
    bomWritten_ = false;
    bomDecided_ = false;
    writeBom_ = false;
    documentOpen_ = false;
    nestedDocuments_ = 0;
    tagOpen_ = false;
    topLevelItems_ = 0;
    levels_.clear();
    pendingPrefixes_.clear();
    elementWritten_ = false;
    inCData_ = false;
    cdataBrackets_ = 0;
    inDocumentType_ = false;
    documentTypeWritten_ = false;
    documentType_ = {};
    failure_ = S_OK;
    CloseEncoder();
    if (building_)
        xmlFreeDoc(building_);
    building_ = nullptr;
    current_ = nullptr;
    cdataNode_ = nullptr;
}

// Called only for a stream destination, which stream_ holds. The text is encoded whole into bytes_
// and written. text_ is cleared before writing, so after a write error the text is gone and
// failure_ returns the error from then on.
HResult XmlWriter::FlushBytes(bool all) {
    if (Failed(failure_))
        return failure_;
    std::u16string_view pending = text_;
    // A high surrogate waits for its partner.
    char16_t held = 0;
    // Keeps a high surrogate at the end back from a partial flush, because encoding half a pair
    // would write the wrong bytes.
    if (!all && !pending.empty() && pending.back() >= 0xD800 && pending.back() <= 0xDBFF) {
        held = pending.back();
        pending.remove_suffix(1);
    }
    bytes_.clear();
    switch (encoding_) {
        case Encoding::kUtf8:
            AppendUtf8(bytes_, pending);
            break;
        case Encoding::kUtf16Le:
        case Encoding::kUtf16Be: {
            const bool little = encoding_ == Encoding::kUtf16Le;
            // startDocument decides the mark from the setting; output begun without it decides at
            // the first flush. A mark is written only for UTF-16 and only at the first flush,
            // since bomWritten_ is set after it.
            if (!bomDecided_) {  // output without startDocument
                writeBom_ = byteOrderMark_;
                bomDecided_ = true;
            }
            if (writeBom_ && !bomWritten_) {
                bytes_ += little ? "\xFF\xFE" : "\xFE\xFF";
            }
            bytes_.reserve(bytes_.size() + 2 * pending.size());
            for (char16_t c : pending) {
                const char lo = static_cast<char>(c & 0xFF);
                const char hi = static_cast<char>(c >> 8);
                bytes_.push_back(little ? lo : hi);
                bytes_.push_back(little ? hi : lo);
            }
            break;
        }
        case Encoding::kOther: {
            // The encoder stays open from flush to flush until endDocument closes it, so a
            // stateful encoding keeps its shift state between blocks.
            if (!encoder_) {
                const std::string name = ToUtf8(encodingName_);
                encoder_ = xmlFindCharEncodingHandler(name.c_str());
                if (!encoder_)
                    return failure_ = com::XML_E_ENCODING;
            }
            std::string utf8;
            AppendUtf8(utf8, pending);
            xmlBufferPtr in = xmlBufferCreate();
            xmlBufferPtr out = xmlBufferCreate();
            xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(utf8.data()),
                         static_cast<int>(utf8.size()));
            // Unrepresentable characters become character references.
            const int converted = xmlCharEncOutFunc(encoder_, out, in);
            if (converted >= 0 || xmlBufferLength(out) > 0) {
                bytes_.assign(reinterpret_cast<const char*>(xmlBufferContent(out)),
                              static_cast<std::size_t>(xmlBufferLength(out)));
            }
            // A conversion that stops early or fails leaves the block unwritten and makes
            // XML_E_ENCODING stick in failure_.
            const bool complete = converted >= 0 && xmlBufferLength(in) == 0;
            xmlBufferFree(in);
            xmlBufferFree(out);
            if (!complete)
                return failure_ = com::XML_E_ENCODING;
            break;
        }
    }
    bomWritten_ = true;
    text_.clear();
    if (held)
        text_.push_back(held);
    // A stream may take part of a block and say so (as write(2) does on a
    // disk that fills up); the rest is offered again, and a stream that
    // takes nothing more is full. A stream that does not report the count
    // took it all.
    std::size_t sent = 0;
    while (sent < bytes_.size()) {
        const auto size = static_cast<std::uint32_t>(bytes_.size() - sent);
        std::uint32_t written = size;
        const HResult hr = stream_->write(bytes_.data() + sent, size, &written);
        if (Failed(hr))
            return failure_ = hr;
        if (written == 0)
            return failure_ = com::E_DISK_FULL;
        // Example: 10000 bytes offered and 4096 taken leaves 5904, offered in the next pass.
        // written starts at size, so a stream that leaves it unchanged counts as having taken
        // everything; std::min stops a count above what was offered from pushing sent past the
        // block.
        sent += std::min(written, size);
    }
    return S_OK;
}

// A start tag stays open without its '>' until something goes inside it, so that an element with
// no content can end as "/>".
void XmlWriter::CloseStartTag() {
    if (tagOpen_) {
        text_.push_back(u'>');
        tagOpen_ = false;
    }
}

// Two spaces per level: depth 3 gives a line feed and six spaces.
void XmlWriter::NewLine(std::size_t depth) {
    text_.push_back(u'\n');
    text_.append(2 * depth, u' ');
}

// Called before each child item: the parent's start tag is closed and the parent is marked as
// having children. Indentation goes in only when the parent has no text, so added whitespace never
// becomes part of mixed content. At top level every item after the first starts on a new line.
void XmlWriter::BeginMarkup() {
    if (!levels_.empty()) {
        CloseStartTag();
        Level& parent = levels_.back();
        parent.hasChildren = true;
        if (indent_ && !parent.hasText)
            NewLine(levels_.size());
    } else if (topLevelItems_ > 0) {
        NewLine(0);
    }
}

namespace {

// The ASCII characters that text (bit 1) and attribute values (bit 2)
// cannot carry as they are: escaped, or refused.
constexpr std::uint8_t kInText = 1;
// Carriage return is marked for text as well, so it is written as a reference rather than read
// back as a line feed. Tab and line feed are marked for attribute values only, since a reader
// turns them into spaces there. Other controls are marked for both and are refused by Escape. '"'
// is marked for values alone because they are written in double quotes.
constexpr std::uint8_t kInAttribute = 2;
// Built when compiled, by a lambda called in place.
constexpr auto kNotAsTheyAre = [] {
    std::array<std::uint8_t, 128> table{};
    for (char16_t c = 0; c < 0x20; ++c)
        table[c] = c == u'\t' || c == u'\n' ? kInAttribute : kInText | kInAttribute;
    for (const char16_t c : {u'&', u'<', u'>'})
        table[c] = kInText | kInAttribute;
    table[u'"'] = kInAttribute;
    return table;
}();

}  // namespace

// Copies runs of units that need no escape with one append each; run is where the run not yet
// copied starts. Example: attribute value a<b gives a&lt;b. Units from 0x80 up are written as they
// are, except lone surrogates, U+FFFE and U+FFFF, which are refused with the characters before
// them already in text_.
HResult XmlWriter::Escape(std::u16string_view text, bool attribute) {
    std::size_t run = 0;
    const std::size_t n = text.size();
    const std::uint8_t context = attribute ? kInAttribute : kInText;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c < 0x80 ? (kNotAsTheyAre[c] & context) == 0
                     : c < 0xD800 || (c >= 0xE000 && c < 0xFFFE))
            continue;
        // A well-formed pair stays in the run and both units are stepped over.
        if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
            ++i;
            continue;
        }
        text_.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case u'&':
                text_.append(u"&amp;");
                break;
            case u'<':
                text_.append(u"&lt;");
                break;
            case u'>':
                text_.append(u"&gt;");
                break;
            case u'"':
                text_.append(u"&quot;");
                break;
            case u'\t':
                text_.append(u"&#9;");
                break;
            case u'\n':
                text_.append(u"&#10;");
                break;
            case u'\r':
                text_.append(u"&#13;");
                break;
            default:
                return RefuseInvalidCharacter(c);
        }
    }
    text_.append(text.substr(run));
    return S_OK;
}

// The name is checked for characters XML can carry and for encodability, because a reference
// cannot stand in a name. The value goes through Escape, and references for characters the
// encoding lacks come from the encoder. The closing quote goes on even when Escape refused, and
// Escape's result is returned.
HResult XmlWriter::WriteAttribute(std::u16string_view qName, std::u16string_view value) {
    if (const HResult hr = CheckXmlText(qName); Failed(hr))
        return hr;
    if (const HResult hr =
            CheckEncodable(qName, u"The attribute name '" + std::u16string(qName) + u"'");
        Failed(hr)) {
        return hr;
    }
    text_.push_back(u' ');
    text_.append(qName);
    text_.append(u"=\"");
    const HResult hr = Escape(value, true);
    text_.push_back(u'"');
    return hr;
}

// Ignored: the writer has no use for locations.
HResult XmlWriter::putDocumentLocator(ISAXLocator*) {
    return S_OK;
}

// A start while a document or an element is already open counts as a nested document and writes
// nothing. The endDocument that matches it only lowers the count.
HResult XmlWriter::startDocument() {
    if (documentOpen_ || !levels_.empty()) {
        ++nestedDocuments_;  // a document replayed into the open one
        return S_OK;
    }
    ResetState();
    documentOpen_ = true;
    // The mark is decided here from the setting at this moment; a later putByteOrderMark does not
    // change this document.
    writeBom_ = byteOrderMark_;
    bomDecided_ = true;
    if (target_ == Target::kDocument) {
        EnsureLibXml();
        // Tree output writes no declaration text; the new document node is the first parent of
        // everything that follows.
        building_ = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
        if (!building_)
            return com::E_OUTOFMEMORY;
        current_ = reinterpret_cast<xmlNodePtr>(building_);
        return S_OK;
    }
    if (!omitDeclaration_) {
        text_.append(u"<?xml version=\"1.0\" encoding=\"");
        text_.append(encodingName_);
        text_.append(u"\"?>\n");
    }
    return S_OK;
}

// documentOpen_ is cleared before the failure check, so a failed document still counts as ended.
HResult XmlWriter::endDocument() {
    if (nestedDocuments_ > 0) {
        --nestedDocuments_;
        return S_OK;
    }
    documentOpen_ = false;
    if (Failed(failure_))
        return failure_;
    if (target_ == Target::kDocument) {
        if (!building_)
            return E_UNEXPECTED;
        // The finished tree goes to the DomDocument; building_ is cleared so that this writer no
        // longer frees it.
        document_->ReplaceTree(building_);
        building_ = nullptr;
        current_ = nullptr;
        return S_OK;
    }
    CloseStartTag();
    if (target_ == Target::kStream) {
        // Writes everything left, then closes the encoder so the next document starts a fresh
        // conversion.
        const HResult hr = FlushBytes(true);
        CloseEncoder();
        return hr;
    }
    return S_OK;
}

// Mappings wait for the next startElement, which declares them on that element.
HResult XmlWriter::startPrefixMapping(std::u16string_view prefix, std::u16string_view uri) {
    pendingPrefixes_.emplace_back(prefix, uri);
    return S_OK;
}

HResult XmlWriter::endPrefixMapping(std::u16string_view) {
    return S_OK;
}

// Elements are refused inside a CDATA section or a document type declaration. For text and stream
// output, the qualified name is written when given, else the local name.
HResult XmlWriter::startElement(std::u16string_view uri, std::u16string_view localName,
                                std::u16string_view qName, ISAXAttributes* attributes) {
    if (Failed(failure_))
        return failure_;
    if (inCData_ || inDocumentType_)
        return E_UNEXPECTED;
    if (target_ == Target::kDocument)
        return BuildStartElement(uri, localName, qName, attributes);
    const std::u16string_view name = qName.empty() ? localName : qName;
    if (name.empty())
        return E_INVALIDARG;
    if (const HResult hr = CheckXmlText(name); Failed(hr))
        return hr;
    if (const HResult hr =
            CheckEncodable(name, u"The element name '" + std::u16string(name) + u"'");
        Failed(hr)) {
        return hr;
    }
    BeginMarkup();
    // Marks that a document element exists, which startDTD checks.
    if (levels_.empty())
        elementWritten_ = true;
    text_.push_back(u'<');
    text_.append(name);
    HResult hr = S_OK;
    // Each pending mapping becomes an xmlns attribute, "xmlns:svg" for prefix "svg" and "xmlns"
    // for none. It is skipped when the attributes already hold that declaration, so it is not
    // written twice.
    for (const auto& [prefix, value] : pendingPrefixes_) {
        std::u16string declaration = prefix.empty() ? u"xmlns" : u"xmlns:" + prefix;
        std::int32_t index = -1;
        if (attributes && Succeeded(attributes->getIndexFromQName(declaration, &index)))
            continue;
        hr = WriteAttribute(declaration, value);
        if (Failed(hr))
            return hr;
    }
    pendingPrefixes_.clear();
    if (attributes) {
        std::int32_t count = 0;
        hr = attributes->getLength(&count);
        if (Failed(hr))
            return hr;
        for (std::int32_t i = 0; i < count; ++i) {
            std::u16string_view local, qualified, value;
            hr = attributes->getName(i, nullptr, &local, &qualified);
            if (Failed(hr))
                return hr;
            hr = attributes->getValue(i, &value);
            if (Failed(hr))
                return hr;
            hr = WriteAttribute(qualified.empty() ? local : qualified, value);
            if (Failed(hr))
                return hr;
        }
    }
    // Set only after every attribute is written, so CloseStartTag and endElement see a complete
    // start tag.
    tagOpen_ = true;
    levels_.emplace_back();
    return S_OK;
}

HResult XmlWriter::endElement(std::u16string_view, std::u16string_view localName,
                              std::u16string_view qName) {
    if (Failed(failure_))
        return failure_;
    if (inCData_)
        return E_UNEXPECTED;
    // For a tree the end only climbs to the parent node; it is refused at the document node, where
    // no element is open.
    if (target_ == Target::kDocument) {
        if (!current_ || current_ == reinterpret_cast<xmlNodePtr>(building_))
            return E_UNEXPECTED;
        current_ = current_->parent;
        return S_OK;
    }
    if (levels_.empty())
        return E_UNEXPECTED;
    // Copied before the pop, because the vector's last element is gone afterwards.
    const Level level = levels_.back();
    levels_.pop_back();
    // No content came after the start tag: <b> then its end gives <b/>. With indent on,
    // <a><b/></a> comes out as <a>, a line feed and two spaces, <b/>, a line feed, </a>.
    if (tagOpen_) {
        text_.append(u"/>");
        tagOpen_ = false;
    } else {
        if (indent_ && level.hasChildren && !level.hasText)
            NewLine(levels_.size());
        text_.append(u"</");
        // The end tag uses the names given here; they are not compared with those of the start
        // tag.
        text_.append(qName.empty() ? localName : qName);
        text_.push_back(u'>');
    }
    if (levels_.empty())
        ++topLevelItems_;
    // A partial flush keeps a trailing high surrogate back.
    if (target_ == Target::kStream && text_.size() >= kFlushUnits)
        return FlushBytes(false);
    return S_OK;
}

HResult XmlWriter::characters(std::u16string_view text) {
    if (Failed(failure_))
        return failure_;
    if (inCData_)
        return WriteCData(text);
    // Text outside the document element has no node to go into and is dropped without error,
    // whitespace between top-level items included.
    if (target_ == Target::kDocument) {
        if (!building_ || current_ == reinterpret_cast<xmlNodePtr>(building_))
            return S_OK;
        if (const HResult hr = CheckTreeText(text); Failed(hr))
            return hr;
        const std::string utf8 = ToUtf8(text);
        xmlNodePtr node = xmlNewDocTextLen(building_, Chars(utf8), static_cast<int>(utf8.size()));
        if (!node)
            return com::E_OUTOFMEMORY;
        xmlAddChild(current_, node);
        return S_OK;
    }
    // The parent is marked as having text, which stops indentation inside it and before its end
    // tag.
    if (!levels_.empty()) {
        CloseStartTag();
        levels_.back().hasText = true;
    }
    const HResult hr = Escape(text, false);
    if (Failed(hr))
        return hr;
    if (target_ == Target::kStream && text_.size() >= kFlushUnits)
        return FlushBytes(false);
    return S_OK;
}

// Written as ordinary text, escaped the same way.
HResult XmlWriter::ignorableWhitespace(std::u16string_view text) {
    return characters(text);
}

HResult XmlWriter::processingInstruction(std::u16string_view target, std::u16string_view data) {
    if (Failed(failure_))
        return failure_;
    // "?>" would end the instruction inside its data, and an empty target cannot be written.
    if (target.empty() || data.find(u"?>") != std::u16string_view::npos)
        return E_INVALIDARG;
    if (inCData_ || inDocumentType_)
        return E_UNEXPECTED;
    // For a tree only lone surrogates are refused here; for text and stream output every character
    // XML cannot carry is refused.
    const auto check = target_ == Target::kDocument ? CheckTreeText : CheckXmlText;
    if (const HResult hr = check(target); Failed(hr))
        return hr;
    if (const HResult hr = check(data); Failed(hr))
        return hr;
    if (target_ == Target::kDocument) {
        if (!building_)
            return E_UNEXPECTED;
        const std::string t = ToUtf8(target), d = ToUtf8(data);
        // Empty data gives the node no content.
        xmlNodePtr node = xmlNewDocPI(building_, Chars(t), d.empty() ? nullptr : Chars(d));
        if (!node)
            return com::E_OUTOFMEMORY;
        xmlAddChild(current_, node);
        return S_OK;
    }
    // Both parts are written without escaping, so each must be writable in the encoding; the
    // message names the target.
    for (const std::u16string_view part : {target, data}) {
        if (const HResult hr = CheckEncodable(
                part, u"The processing instruction '" + std::u16string(target) + u"'");
            Failed(hr)) {
            return hr;
        }
    }
    BeginMarkup();
    text_.append(u"<?");
    text_.append(target);
    if (!data.empty()) {
        text_.push_back(u' ');
        text_.append(data);
    }
    text_.append(u"?>");
    if (levels_.empty())
        ++topLevelItems_;
    return S_OK;
}

// Ignored: nothing is written for a skipped entity.
HResult XmlWriter::skippedEntity(std::u16string_view) {
    return S_OK;
}

HResult XmlWriter::comment(std::u16string_view text) {
    if (Failed(failure_))
        return failure_;
    if (inCData_ || inDocumentType_)
        return E_UNEXPECTED;
    // "--" cannot appear in a comment, and a trailing '-' would meet the closing "-->" and form
    // "--->".
    if (text.find(u"--") != std::u16string_view::npos || (!text.empty() && text.back() == u'-'))
        return RefuseArgument(u"A comment cannot contain \"--\" or end with \"-\".");
    if (const HResult hr = CheckXmlText(text); Failed(hr))
        return hr;
    if (target_ == Target::kDocument) {
        if (!building_)
            return E_UNEXPECTED;
        const std::string utf8 = ToUtf8(text);
        xmlNodePtr node = xmlNewDocComment(building_, Chars(utf8));
        if (!node)
            return com::E_OUTOFMEMORY;
        xmlAddChild(current_, node);
        return S_OK;
    }
    if (const HResult hr = CheckEncodable(text, u"A comment"); Failed(hr))
        return hr;
    BeginMarkup();
    text_.append(u"<!--").append(text).append(u"-->");
    if (levels_.empty())
        ++topLevelItems_;
    if (target_ == Target::kStream && text_.size() >= kFlushUnits)
        return FlushBytes(false);
    return S_OK;
}

// A CDATA section can only go inside an element.
HResult XmlWriter::startCDATA() {
    if (Failed(failure_))
        return failure_;
    if (inCData_ || inDocumentType_)
        return E_UNEXPECTED;
    if (target_ == Target::kDocument) {
        // Character data outside the document element has no place.
        if (!building_ || current_ == reinterpret_cast<xmlNodePtr>(building_))
            return E_UNEXPECTED;
        inCData_ = true;
        // Null, so that the first text of the section creates the node and later text is added to
        // it.
        cdataNode_ = nullptr;
        return S_OK;
    }
    if (levels_.empty())
        return E_UNEXPECTED;
    CloseStartTag();
    levels_.back().hasText = true;
    text_.append(u"<![CDATA[");
    inCData_ = true;
    // No ']' seen yet in this section; WriteCData counts them across calls.
    cdataBrackets_ = 0;
    return S_OK;
}

// Characters XML cannot carry are refused first, so a high surrogate here always has its low half
// after it.
HResult XmlWriter::WriteCData(std::u16string_view text) {
    if (const HResult hr = CheckXmlText(text); Failed(hr))
        return hr;
    // One node per section: later text is added to the node made by the first.
    if (target_ == Target::kDocument) {
        const std::string utf8 = ToUtf8(text);
        if (cdataNode_) {
            xmlNodeAddContentLen(cdataNode_, Chars(utf8), static_cast<int>(utf8.size()));
            return S_OK;
        }
        cdataNode_ = xmlNewCDataBlock(building_, Chars(utf8), static_cast<int>(utf8.size()));
        if (!cdataNode_)
            return com::E_OUTOFMEMORY;
        xmlAddChild(current_, cdataNode_);
        return S_OK;
    }
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // cdataBrackets_ carries the count of ']' across calls, so "]]" at the end of one call and
        // ">" at the start of the next is still split. Example: a]]>b is written as
        // a]]]]><![CDATA[>b, which reads back as a]]>b.
        if (c == u'>' && cdataBrackets_ >= 2) {
            // "]]>" would end the section: the first one ends after "]]"
            // and the next starts with ">".
            text_.append(text.substr(run, i - run)).append(u"]]><![CDATA[");
            run = i;
        } else if (c == u'\r') {
            // A raw carriage return would be read back as a line feed, so it leaves the section
            // and goes in as a reference.
            text_.append(text.substr(run, i - run)).append(u"]]>&#13;<![CDATA[");
            run = i + 1;
        } else if (c >= 0x80 && encoding_ == Encoding::kOther && target_ == Target::kStream) {
            // A character the encoding cannot write leaves the section, to
            // become a character reference between two sections.
            const std::size_t units = IsHighSurrogate(c) ? 2 : 1;
            const char32_t point =
                units == 2 ? 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00) : c;
            if (!CanEncode(point)) {
                text_.append(text.substr(run, i - run))
                    .append(u"]]>")
                    .append(text.substr(i, units))
                    .append(u"<![CDATA[");
                run = i + units;
            }
            // Both units of a pair are stepped over, whether or not the character left the
            // section.
            i += units - 1;
        }
        cdataBrackets_ = c == u']' ? cdataBrackets_ + 1 : 0;
    }
    text_.append(text.substr(run));
    if (target_ == Target::kStream && text_.size() >= kFlushUnits)
        return FlushBytes(false);
    return S_OK;
}

HResult XmlWriter::endCDATA() {
    if (Failed(failure_))
        return failure_;
    if (!inCData_)
        return E_UNEXPECTED;
    inCData_ = false;
    if (target_ == Target::kDocument) {
        // An empty section still gets a node, since no text created one.
        if (!cdataNode_) {  // an empty section
            xmlNodePtr node = xmlNewCDataBlock(building_, Chars(std::string()), 0);
            if (!node)
                return com::E_OUTOFMEMORY;
            xmlAddChild(current_, node);
        }
        cdataNode_ = nullptr;
        return S_OK;
    }
    text_.append(u"]]>");
    return S_OK;
}

// A declaration is allowed once, before the document element and outside a CDATA section. For a
// tree it also needs startDocument. Nothing is written until endDTD.
HResult XmlWriter::startDTD(std::u16string_view name, std::u16string_view publicId,
                            std::u16string_view systemId) {
    if (Failed(failure_))
        return failure_;
    const bool documentElement = target_ == Target::kDocument
                                     ? building_ && xmlDocGetRootElement(building_) != nullptr
                                     : elementWritten_ || !levels_.empty();
    if (inDocumentType_ || inCData_ || documentTypeWritten_ || documentElement ||
        (target_ == Target::kDocument && !building_)) {
        return E_UNEXPECTED;
    }
    if (!IsQName(name))
        return RefuseArgument(u"'" + std::u16string(name) + u"' is not a document type name.");
    if (!IsPublicIdText(publicId))
        return RefuseArgument(u"'" + std::u16string(publicId) + u"' is not a public identifier.");
    // A system identifier holding both quote kinds has no quotes it can be written in, because
    // Quoted picks only one.
    if ((systemId.find(u'"') != std::u16string_view::npos &&
         systemId.find(u'\'') != std::u16string_view::npos) ||
        !IsXmlText(systemId)) {
        return RefuseArgument(u"'" + std::u16string(systemId) + u"' is not a system identifier.");
    }
    inDocumentType_ = true;
    documentType_ = {
        std::u16string(name), std::u16string(publicId), std::u16string(systemId), {}, false};
    return S_OK;
}

// Only one subset per declaration, kept as given until endDTD checks it.
HResult XmlWriter::internalSubset(std::u16string_view text) {
    if (Failed(failure_))
        return failure_;
    if (!inDocumentType_ || documentType_.hasSubset)
        return E_UNEXPECTED;
    documentType_.subset.assign(text);
    documentType_.hasSubset = true;
    return S_OK;
}

HResult XmlWriter::endDTD() {
    if (Failed(failure_))
        return failure_;
    if (!inDocumentType_)
        return E_UNEXPECTED;
    inDocumentType_ = false;
    // Set before the checks that follow, so a second startDTD is refused whether or not this one
    // was written.
    documentTypeWritten_ = true;
    if (target_ == Target::kDocument)
        return BuildDocumentType();
    // The subset is parsed by libxml2 on its own so that text that does not read as declarations
    // is not written; the parse is only a check and is freed.
    if (documentType_.hasSubset) {
        if (const HResult hr = CheckXmlText(documentType_.subset); Failed(hr))
            return hr;
        xmlDocPtr parsed = ParseDocumentType(documentType_.name, documentType_.subset);
        if (!parsed)
            return RefuseArgument(u"The internal subset does not read as declarations.");
        xmlFreeDoc(parsed);
    }
    // The public identifier is ASCII by IsPublicIdText and needs no check here.
    for (const std::u16string_view part :
         {std::u16string_view(documentType_.name), std::u16string_view(documentType_.systemId),
          std::u16string_view(documentType_.subset)}) {
        if (const HResult hr = CheckEncodable(part, u"The document type declaration"); Failed(hr))
            return hr;
    }
    BeginMarkup();
    text_.append(DocumentTypeMarkup(documentType_.name, documentType_.publicId,
                                    documentType_.systemId, documentType_.hasSubset,
                                    documentType_.subset));
    // Counted so that anything written after the declaration starts on a new line.
    ++topLevelItems_;
    return S_OK;
}

// The declaration node goes after what the document holds so far, so that
// comments before it stay before it.
HResult XmlWriter::BuildDocumentType() {
    // With a subset, the declarations libxml2 read are copied out of the parsed document before it
    // is freed. Without one, an empty internal subset that carries only the name is made.
    xmlDtdPtr dtd = nullptr;
    if (documentType_.hasSubset) {
        if (const HResult hr = CheckXmlText(documentType_.subset); Failed(hr))
            return hr;
        xmlDocPtr parsed = ParseDocumentType(documentType_.name, documentType_.subset);
        if (!parsed)
            return RefuseArgument(u"The internal subset does not read as declarations.");
        dtd = xmlCopyDtd(parsed->intSubset);
        xmlFreeDoc(parsed);
    } else {
        const std::string name = ToUtf8(documentType_.name);
        dtd = xmlCreateIntSubset(nullptr, Chars(name), nullptr, nullptr);
    }
    if (!dtd)
        return com::E_OUTOFMEMORY;
    const auto identifier = [](std::u16string_view id) -> xmlChar* {
        return id.empty() ? nullptr : xmlStrdup(Chars(ToUtf8(id)));
    };
    // Whatever identifiers the copy carries are replaced by those given to startDTD; an empty one
    // is stored as null.
    xmlFree(const_cast<xmlChar*>(dtd->ExternalID));
    xmlFree(const_cast<xmlChar*>(dtd->SystemID));
    dtd->ExternalID = identifier(documentType_.publicId);
    dtd->SystemID = identifier(documentType_.systemId);
    building_->intSubset = dtd;
    xmlAddChild(reinterpret_cast<xmlNodePtr>(building_), reinterpret_cast<xmlNodePtr>(dtd));
    return S_OK;
}

// Runs for tree output only. The attributes are checked before any node is made, so the tree is
// changed only once nothing more can be refused for its characters.
HResult XmlWriter::BuildStartElement(std::u16string_view uri, std::u16string_view localName,
                                     std::u16string_view qName, ISAXAttributes* attributes) {
    if (!building_ || !current_)
        return E_UNEXPECTED;
    const std::u16string_view name = qName.empty() ? localName : qName;
    if (name.empty())
        return E_INVALIDARG;
    if (const HResult hr = CheckTreeText(name); Failed(hr))
        return hr;
    // The document node may hold only one element.
    if (current_ == reinterpret_cast<xmlNodePtr>(building_) && xmlDocGetRootElement(building_)) {
        return E_UNEXPECTED;  // a second document element
    }
    // A refused attribute leaves the tree without the element.
    std::int32_t count = 0;
    if (attributes && Failed(attributes->getLength(&count)))
        return E_INVALIDARG;
    for (std::int32_t i = 0; i < count; ++i) {
        std::u16string_view q, v;
        if (Failed(attributes->getQName(i, &q)) || Failed(attributes->getValue(i, &v)))
            return E_INVALIDARG;
        if (const HResult hr = CheckTreeText(q); Failed(hr))
            return hr;
        if (const HResult hr = CheckTreeText(v); Failed(hr))
            return hr;
    }
    const std::string local = ToUtf8(localName.empty() ? LocalOf(name) : localName);
    // Made with its local name alone; the namespace is set once the declarations on this element
    // are in place.
    xmlNodePtr node = xmlNewDocNode(building_, nullptr, Chars(local), nullptr);
    if (!node)
        return com::E_OUTOFMEMORY;
    xmlAddChild(current_, node);
    current_ = node;

    // Declares a namespace on the new element; an empty prefix declares the default namespace.
    auto declare = [&](std::u16string_view prefix, std::u16string_view href) {
        const std::string p = ToUtf8(prefix), h = ToUtf8(href);
        xmlNewNs(node, Chars(h), prefix.empty() ? nullptr : Chars(p));
    };
    for (const auto& [prefix, href] : pendingPrefixes_)
        declare(prefix, href);
    pendingPrefixes_.clear();

    for (std::int32_t i = 0; i < count; ++i) {
        std::u16string_view q, v;
        attributes->getQName(i, &q);
        attributes->getValue(i, &v);

        // "xmlns:svg" declares prefix "svg"; a bare "xmlns" declares the default namespace.
        if (IsDeclaration(q))
            declare(q.size() > 6 ? q.substr(6) : std::u16string_view(), v);
    }

    // xmlSearchNs looks on the node and its ancestors. When the prefix is not in scope and a URI
    // is given, it is declared on this element. An empty URI with no declaration in scope gives
    // null, which leaves the element without a namespace.
    auto resolve = [&](std::u16string_view prefix, std::u16string_view href) -> xmlNsPtr {
        const std::string p = ToUtf8(prefix);
        xmlNsPtr ns = xmlSearchNs(building_, node, prefix.empty() ? nullptr : Chars(p));
        if (!ns && !href.empty()) {
            const std::string h = ToUtf8(href);
            ns = xmlNewNs(node, Chars(h), prefix.empty() ? nullptr : Chars(p));
        }
        return ns;
    };
    xmlSetNs(node, resolve(PrefixOf(name), uri));

    for (std::int32_t i = 0; i < count; ++i) {
        std::u16string_view u, l, q, v;
        attributes->getName(i, &u, &l, &q);
        attributes->getValue(i, &v);
        if (q.empty())
            q = l;
        // Declarations are already namespaces of the element and are not kept as attributes.
        if (IsDeclaration(q))
            continue;
        const std::string value = ToUtf8(v);
        const std::u16string_view prefix = PrefixOf(q);
        // An unprefixed attribute is in no namespace, so it becomes a plain property whatever URI
        // came with it.
        if (prefix.empty()) {
            const std::string attrName = ToUtf8(q);
            xmlNewProp(node, Chars(attrName), Chars(value));
        } else {
            const std::string attrLocal = ToUtf8(l.empty() ? LocalOf(q) : l);
            xmlNewNsProp(node, resolve(prefix, u), Chars(attrLocal), Chars(value));
        }
    }
    return S_OK;
}

}  // namespace platform::xml
