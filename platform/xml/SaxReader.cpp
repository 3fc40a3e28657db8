#include "platform/xml/SaxReader.h"

#include <cctype>

#include <libxml/SAX2.h>
#include <libxml/encoding.h>
#include <libxml/entities.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/valid.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/HttpDownload.h"
#include "platform/com/ComError.h"
#include "platform/com/FileStream.h"
#include "platform/com/Stream.h"
#include "platform/xml/AttributeList.h"
#include "platform/xml/DefaultContentHandler.h"
#include "platform/xml/DomDocument.h"
#include "platform/xml/GzipInput.h"
#include "platform/xml/LibXml.h"
#include "platform/xml/StartTagScanner.h"
#include "platform/xml/Utf16NameCache.h"

namespace platform::xml {

using com::E_FAIL;
using com::E_INVALIDARG;
using com::E_NOTIMPL;
using com::E_POINTER;
using com::E_UNEXPECTED;
using com::Failed;
using com::INET_E_DOWNLOAD_FAILURE;
using com::S_OK;
using com::XML_E_ENCODING;
using com::XML_E_LIMIT;
using com::XML_E_PARSE;

namespace {

bool EqualsAscii(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char16_t>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool IsPrefixesFeature(std::u16string_view name) {
    return name == kFeatureNamespacePrefixes || name == u"namespace-prefixes";
}
bool IsNamespacesFeature(std::u16string_view name) {
    return name == kFeatureNamespaces || name == u"namespaces";
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    return hex ? com::detail::HexValue(c) : -1;
}

void AppendCodePoint(std::u16string& out, std::uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

// The reader's position: live from the parser while a parse runs, fixed
// (error positions, DOM walks, after the parse) otherwise.
class Locator final : public com::ComObject<ISAXLocator> {
public:
    HResult getColumnNumber(std::int32_t* column) override {
        if (!column)
            return E_POINTER;
        *column = live_ && live_->input ? live_->input->col : column_;
        return S_OK;
    }
    HResult getLineNumber(std::int32_t* line) override {
        if (!line)
            return E_POINTER;
        *line = live_ && live_->input ? live_->input->line : line_;
        return S_OK;
    }
    HResult getPublicId(std::u16string* id) override {
        if (!id)
            return E_POINTER;
        id->clear();
        return S_OK;
    }
    HResult getSystemId(std::u16string* id) override {
        if (!id)
            return E_POINTER;
        *id = systemId_;
        return S_OK;
    }

    void Follow(xmlParserCtxtPtr ctxt) { live_ = ctxt; }
    void Fix(int line, int column) {
        live_ = nullptr;
        line_ = line;
        column_ = column;
    }
    // Freezes the current live position.
    void Freeze() {
        if (live_ && live_->input)
            Fix(live_->input->line, live_->input->col);
        live_ = nullptr;
    }
    xmlParserCtxtPtr Live() const { return live_; }
    void SetSystemId(std::u16string id) { systemId_ = std::move(id); }

private:
    xmlParserCtxtPtr live_ = nullptr;
    int line_ = 0;
    int column_ = 0;
    std::u16string systemId_;
};

// The list handed to startElement: owned by the parse, valid during the call.
class ReaderAttributes final : public AttributeList {
public:
    HResult QueryInterface(const Guid& iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IUnknown::kIid || iid == ISAXAttributes::kIid) {
            *object = static_cast<ISAXAttributes*>(this);
            return S_OK;
        }
        *object = nullptr;
        return com::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
};

// Receives the events when no content handler is set.
class NullContentHandler final : public DefaultContentHandler {
public:
    HResult QueryInterface(const Guid&, void** object) override {
        *object = nullptr;
        return com::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
};

NullContentHandler g_null_content;

// Whether the internal subset declares the element with element content
// (children only): white space directly inside it is ignorable.
bool HasElementContent(xmlDocPtr doc, const xmlChar* localName, const xmlChar* prefix) {
    if (!doc || !doc->intSubset || !doc->intSubset->elements)
        return false;
    const xmlElementPtr declaration = xmlGetDtdQElementDesc(doc->intSubset, localName, prefix);
    return declaration && declaration->etype == XML_ELEMENT_TYPE_ELEMENT;
}

// Whether the document type declares the attribute with a type other than
// CDATA (ID, NMTOKENS, an enumeration, ...), whose values are normalised:
// no leading or trailing spaces, single spaces between tokens.
bool HasTokenizedType(xmlDocPtr doc, const xmlChar* elementLocal, const xmlChar* elementPrefix,
                      const xmlChar* attributeLocal, const xmlChar* attributePrefix) {
    if (!doc || !doc->intSubset || !doc->intSubset->attributes)
        return false;
    std::string element;
    if (elementPrefix) {
        element = reinterpret_cast<const char*>(elementPrefix);
        element.push_back(':');
    }
    element += reinterpret_cast<const char*>(elementLocal);
    const xmlAttributePtr declaration =
        xmlGetDtdQAttrDesc(doc->intSubset, reinterpret_cast<const xmlChar*>(element.c_str()),
                           attributeLocal, attributePrefix);
    return declaration && declaration->atype != XML_ATTRIBUTE_CDATA;
}

// Trims spaces at both ends and collapses runs of spaces into one.
void CollapseSpaces(std::u16string& value) {
    std::size_t out = 0;
    bool space = false;
    for (const char16_t c : value) {
        if (c == u' ') {
            space = out != 0;
            continue;
        }
        if (space)
            value[out++] = u' ';
        space = false;
        value[out++] = c;
    }
    value.resize(out);
}

// Whether an encoding writes each ASCII character as that one byte.
bool IsAsciiCompatible(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* prefix : {"utf-8", "utf8", "us-ascii", "ascii", "iso-8859", "iso8859", "latin",
                               "windows-125", "cp125"}) {
        if (name.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

bool IsBlank(std::u16string_view text) {
    for (const char16_t c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    }
    return !text.empty();
}

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kTextFlushUnits = 64 * 1024;
constexpr int kMaxEntityNesting = 40;

}  // namespace

// One parse: the libxml2 context, the callbacks and their scratch buffers.
class SaxReader::Session {
public:
    Session(ISAXContentHandler* content, ISAXErrorHandler* errors, bool prefixes,
            ISAXLexicalHandler* lexical)
        : content_(content ? content : &g_null_content),
          errors_(errors),
          lexical_(lexical),
          prefixes_(prefixes) {
        locator_ = ComPtr<Locator>(new Locator);
    }
    ~Session() {
        locator_->Freeze();  // handlers may keep the locator
        if (ctxt_) {
            if (ctxt_->myDoc)
                xmlFreeDoc(ctxt_->myDoc);
            ctxt_->myDoc = nullptr;
            xmlFreeParserCtxt(ctxt_);
        }
    }

    void SetSystemId(std::u16string id) { locator_->SetSystemId(std::move(id)); }

    // Starts a push parse. `utf8Text`: the input is UTF-8 produced from
    // UTF-16 text, whatever it declares. `charset`: an encoding override.
    bool Begin(const std::string& filename, bool utf8Text, std::u16string_view charset) {
        EnsureLibXml();
        ctxt_ = xmlCreatePushParserCtxt(Handler(), nullptr, nullptr, 0,
                                        filename.empty() ? nullptr : filename.c_str());
        if (!ctxt_) {
            result_ = com::E_OUTOFMEMORY;
            return false;
        }
        ctxt_->_private = this;
        // No XML_PARSE_NOENT, DTDLOAD, DTDATTR or HUGE: entities are not
        // substituted by libxml2, external subsets are never loaded and the
        // default limits hold.
        int options = XML_PARSE_NONET;
        if (utf8Text || !charset.empty())
            options |= XML_PARSE_IGNORE_ENC;
        xmlCtxtUseOptions(ctxt_, options);
        locator_->Follow(ctxt_);
        if (utf8Text) {
            xmlSwitchEncoding(ctxt_, XML_CHAR_ENCODING_UTF8);
        } else if (!charset.empty()) {
            const std::string name = ToUtf8(charset);
            if (!IsAsciiCompatible(name))
                tags_.Disable();
            xmlCharEncodingHandlerPtr encoder = xmlFindCharEncodingHandler(name.c_str());
            if (!encoder) {
                Fatal(XML_E_ENCODING, u"Unsupported encoding '" + std::u16string(charset) + u"'", 0,
                      0);
                return false;
            }
            xmlSwitchToEncoding(ctxt_, encoder);
            charsetName_ = charset;
        }
        return true;
    }

    // Byte input (files, streams, transfers) may come gzip-compressed; it is
    // then inflated, within `maxInflated` bytes (0: the default), before the
    // parser sees it.
    void AcceptCompressed(std::uint64_t maxInflated) {
        input_ = std::make_unique<GzipInput>(maxInflated);
    }

    bool Feed(const char* data, std::size_t size) {
        if (!input_)
            return FeedParser(data, size);
        if (!stopped_ && !input_->Push(std::string_view(data, size), ParserSink()) &&
            Failed(input_->Error())) {
            FailInput(input_->Error(), input_->Message());
        }
        return !stopped_;
    }

    bool FeedParser(const char* data, std::size_t size) {
        while (size > 0 && !stopped_) {
            const std::size_t n = std::min(size, kChunkBytes);
            if (!tags_.Scan(std::string_view(data, n))) {
                Fatal(XML_E_LIMIT,
                      u"An element has more than " +
                          ToUtf16(std::to_string(kMaxAttributesPerElement)) + u" attributes.",
                      tags_.TagLine(), 0);
                break;
            }
            if (!start_.decided)
                NoteStart(std::string_view(data, n));
            fed_ += n;
            ParseChunk(data, n, false);
            data += n;
            size -= n;
        }
        return !stopped_;
    }

    HResult Finish() {
        if (input_ && ctxt_ && !stopped_ && !input_->End(ParserSink()) && Failed(input_->Error()))
            FailInput(input_->Error(), input_->Message());
        if (ctxt_ && !stopped_)
            ParseChunk(nullptr, 0, true);
        if (ctxt_ && !stopped_ && !ctxt_->wellFormed) {
            Fatal(XML_E_PARSE, ExplainFailure(u"The document is not well-formed."), CurrentLine(),
                  CurrentColumn());
        }
        locator_->Freeze();
        return result_;
    }

    // Fails the parse from outside the parser (I/O, bad input text).
    void FailInput(HResult code, std::u16string message) {
        Fatal(code, std::move(message), CurrentLine(), CurrentColumn());
    }
    void FailInput(HResult code, std::u16string message, int line, int column) {
        Fatal(code, std::move(message), line, column);
    }

    HResult WalkDocument(xmlDocPtr doc);

private:
    static xmlSAXHandler* Handler();

    // How the input starts, for a failure that libxml2 words poorly: input
    // without any markup fails with "Document is empty", an empty file
    // even with "Extra content at the end of the document".
    struct Start {
        bool decided = false;  // a byte other than blanks and a BOM was fed
        bool markup = false;   // that byte can start XML
    };
    void NoteStart(std::string_view bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const bool byteOrderMark =
                fed_ + i < 3 && (c == 0xEF || c == 0xBB || c == 0xBF || c == 0xFE || c == 0xFF);
            if (byteOrderMark || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            // '<' in ASCII, UTF-8 and UTF-16LE; a zero byte starts UTF-16BE
            // or UTF-32; 0x4C is '<' in EBCDIC.
            start_ = Start{true, c == '<' || c == 0 || c == 0x4C};
            return;
        }
    }
    std::u16string ExplainFailure(std::u16string message) const {
        if (!start_.decided)
            return u"The document is empty.";
        if (!start_.markup)
            return u"The input is not an XML document.";
        return message;
    }

    // libxml2 halts a push parse on bytes its decoder cannot read (Shift_JIS,
    // EUC-JP, ...) without calling back and with wellFormed still set: the
    // decoder reports only to the thread's global error, and the return
    // code is the one sign of it. Such a stop must fail the parse, or the
    // document would read as complete up to the bad byte.
    void ParseChunk(const char* data, std::size_t size, bool terminate) {
        xmlResetLastError();
        const int rc = xmlParseChunk(ctxt_, data, static_cast<int>(size), terminate ? 1 : 0);
        // A parse that is not well-formed any more has reported why and
        // fails at the end; only a silent stop is caught here.
        if (rc == 0 || stopped_ || !ctxt_->wellFormed)
            return;
        const xmlError* cause = xmlGetLastError();
        const bool decoding =
            cause && (cause->domain == XML_FROM_I18N || cause->code == XML_ERR_INVALID_ENCODING ||
                      rc == XML_ERR_INVALID_ENCODING);
        std::u16string message;
        if (decoding) {
            message = u"The input is not valid " + EncodingName() + u".";
            if (cause && cause->domain == XML_FROM_I18N)
                message += u" " + Capitalised(ErrorText(cause)) + u".";
        } else {
            message = u"The parser stopped on input it cannot read";
            message += cause ? u": " + ErrorText(cause) : std::u16string(u".");
        }
        Fatal(decoding ? XML_E_ENCODING : XML_E_PARSE, std::move(message), CurrentLine(),
              CurrentColumn());
    }
    std::u16string EncodingName() const {
        if (!charsetName_.empty())
            return charsetName_;
        if (ctxt_->encoding)
            return ToUtf16(reinterpret_cast<const char*>(ctxt_->encoding));
        return u"in its encoding";
    }
    static std::u16string Capitalised(std::u16string text) {
        if (!text.empty() && text.front() >= u'a' && text.front() <= u'z')
            text.front() = static_cast<char16_t>(text.front() - u'a' + u'A');
        return text;
    }

    GzipInput::Sink ParserSink() {
        return [this](std::string_view bytes) { return FeedParser(bytes.data(), bytes.size()); };
    }

    static Session* Of(void* ctx) {
        return static_cast<Session*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }

    int CurrentLine() const { return ctxt_ && ctxt_->input ? ctxt_->input->line : 0; }
    int CurrentColumn() const { return ctxt_ && ctxt_->input ? ctxt_->input->col : 0; }

    // Halts a parser context. Entity text is parsed in nested contexts; each
    // of them is halted when it next calls back, so the nesting unwinds
    // without further work. wellFormed is cleared so that libxml2 does not
    // fall back to its own entity lookup.
    static void Halt(xmlParserCtxtPtr ctxt) {
        if (!ctxt || ctxt->instate == XML_PARSER_EOF)
            return;
        xmlStopParser(ctxt);
        ctxt->disableSAX = 1;
        ctxt->wellFormed = 0;
    }

    void Stop(HResult code, void* ctx) {
        if (!stopped_) {
            stopped_ = true;
            result_ = code;
        }
        Halt(ctxt_);
        if (ctx && ctx != ctxt_)
            Halt(static_cast<xmlParserCtxtPtr>(ctx));
    }

    // Reports a handler result; a failure stops the parse with that code and
    // nothing is reported to the error handler.
    bool Check(HResult hr, void* ctx) {
        if (Failed(hr)) {
            Stop(hr, ctx);
            return false;
        }
        return true;
    }

    void Report(xmlErrorLevel level, HResult code, const std::u16string& message, int line,
                int column) {
        if (!errors_)
            return;
        xmlParserCtxtPtr live = locator_->Live();
        locator_->Fix(line, column);
        if (level == XML_ERR_WARNING) {
            errors_->ignorableWarning(locator_.Get(), message, code);
        } else if (level == XML_ERR_ERROR) {
            errors_->error(locator_.Get(), message, code);
        } else {
            errors_->fatalError(locator_.Get(), message, code);
        }
        if (live)
            locator_->Follow(live);
    }

    void Fatal(HResult code, std::u16string message, int line, int column, void* ctx = nullptr) {
        if (stopped_)
            return;
        Report(XML_ERR_FATAL, code, message, line, column);
        Stop(code, ctx);
    }

    bool DeliverText(void* ctx) {
        if (stopped_)
            return false;
        if (text_.empty())
            return true;
        const bool ignorable = depth_ > 0 && !textHasCData_ &&
                               names_[static_cast<std::size_t>(depth_ - 1)].elementContent &&
                               IsBlank(text_);
        textHasCData_ = false;
        const HResult hr =
            ignorable ? content_->ignorableWhitespace(text_) : content_->characters(text_);
        text_.clear();
        return Check(hr, ctx);
    }

    // Delivers the pending text, ending an open CDATA section first. Runs
    // before every element: the rare section stays out of line.
    bool FlushText(void* ctx) { return inCData_ ? EndCData(ctx) : DeliverText(ctx); }
    [[gnu::cold, gnu::noinline]] bool StartCData(void* ctx) {
        if (!FlushText(ctx) || !Check(lexical_->startCDATA(), ctx))
            return false;
        inCData_ = true;
        return true;
    }
    [[gnu::cold, gnu::noinline]] bool EndCData(void* ctx) {
        inCData_ = false;
        return DeliverText(ctx) && Check(lexical_->endCDATA(), ctx);
    }

    // Counts expanded entity text; false (after a fatal error) once the
    // budget is spent.
    bool AccountExpansion(std::size_t amount, void* ctx) {
        expanded_ += amount;
        if (ExpansionExceeded(expanded_, fed_)) {
            Fatal(XML_E_LIMIT, ExpansionLimitText(), CurrentLine(), CurrentColumn(), ctx);
            return false;
        }
        return true;
    }

    // A name libxml2 interned, in UTF-16 (valid until the next name).
    const std::u16string& Name(const xmlChar* name) {
        return names16_.Get(reinterpret_cast<const char*>(name));
    }

    // "prefix:local", or `local` alone.
    void AssignQName(std::u16string& out, const xmlChar* prefix, const std::u16string& local) {
        if (!prefix) {
            out.assign(local);
            return;
        }
        out.assign(Name(prefix));
        out.push_back(u':');
        out.append(local);
    }

    // Namespace URIs are interned by libxml2: the last one converted is
    // reused while the same string comes again.
    void CachedUri(std::u16string& out, const xmlChar* uri) {
        if (uri != uriKey_) {
            uriKey_ = uri;
            uriValue_.clear();
            AppendUri(uriValue_, uri);
        }
        out.assign(uriValue_);
    }

    // Namespace names that entity references make up, expanded (see
    // ExpandNamespaces). libxml2 interns namespace names, so the name it
    // reports is the key.
    const std::u16string* ExpandedUri(const xmlChar* uri) const {
        if (expandedUris_.empty() || !uri)
            return nullptr;
        const auto found = expandedUris_.find(uri);
        return found == expandedUris_.end() ? nullptr : &found->second;
    }
    void AppendUri(std::u16string& out, const xmlChar* uri) const {
        if (const std::u16string* expanded = ExpandedUri(uri))
            out.append(*expanded);
        else
            AppendUtf16(out, View(uri));
    }
    bool ExpandNamespaces(int count, const xmlChar** namespaces, void* ctx);
    bool CheckNamespaceName(const xmlChar* prefix, const std::u16string& uri, void* ctx);
    bool CheckUniqueAttributes(const AttributeList& list, void* ctx);

    void AppendAttributeValue(std::u16string& out, std::string_view value, bool inEntity,
                              int nesting, void* ctx);

    // libxml2 callbacks.
    static void OnStartDocument(void* ctx);
    static void OnEndDocument(void* ctx);
    static void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                               const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                               int nbAttributes, int nbDefaulted, const xmlChar** attributes);
    static void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                             const xmlChar* uri);
    static void OnCharacters(void* ctx, const xmlChar* text, int length);
    static void OnCData(void* ctx, const xmlChar* text, int length);
    void AppendText(std::string_view text, void* ctx);
    static void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data);
    static void OnComment(void* ctx, const xmlChar* text);
    static void OnInternalSubset(void* ctx, const xmlChar* name, const xmlChar* publicId,
                                 const xmlChar* systemId);
    static void OnExternalSubset(void* ctx, const xmlChar* name, const xmlChar* publicId,
                                 const xmlChar* systemId);
    static void OnReference(void* ctx, const xmlChar* name);
    static xmlEntityPtr OnGetEntity(void* ctx, const xmlChar* name);
    static void OnError(void* userData, xmlErrorPtr error);

    HResult WalkNode(xmlNodePtr node, int depth);
    HResult WalkDocumentType(xmlDtdPtr dtd);

    ISAXContentHandler* content_;
    ISAXErrorHandler* errors_;
    ComPtr<ISAXLexicalHandler> lexical_;  // none: comments and the rest are left out
    bool prefixes_;
    ComPtr<Locator> locator_;
    xmlParserCtxtPtr ctxt_ = nullptr;
    HResult result_ = S_OK;
    bool stopped_ = false;
    std::unique_ptr<GzipInput> input_;
    std::u16string charsetName_;  // the encoding that overrides the declared one
    Start start_;
    std::size_t fed_ = 0;
    std::size_t expanded_ = 0;
    int depth_ = 0;

    struct ElementNames {
        std::u16string uri, local, qname;  // qname unused while unprefixed
        bool unprefixed = false;
        bool elementContent = false;  // declared with element content

        std::u16string_view QName() const noexcept {
            return unprefixed ? std::u16string_view(local) : std::u16string_view(qname);
        }
    };
    std::vector<ElementNames> names_;
    std::unordered_map<const xmlChar*, std::u16string> expandedUris_;
    const xmlChar* uriKey_ = nullptr;
    std::u16string uriValue_;
    Utf16NameCache names16_;

    std::u16string text_;
    bool textHasCData_ = false;
    StartTagScanner tags_;
    // The last CDATA piece ended with a CR (its LF may start the next).
    bool cdataEndsWithCr_ = false;
    // Where the last CDATA piece ended in the input (consumed bytes plus
    // offset): the next piece of the same section starts there.
    std::size_t cdataEnd_ = 0;
    // A CDATA section reported to the lexical handler and not yet ended:
    // the push parser has no event for a section's end when its last piece
    // was delivered already, so the next other event ends it.
    bool inCData_ = false;
    // The document type declaration reported and not yet ended; where its
    // internal subset starts in the input, and the parser's setting that is
    // changed while the subset is read.
    bool inDocumentType_ = false;
    bool subsetPending_ = false;
    std::size_t subsetStart_ = 0;
    int savedProgressive_ = 0;
    std::u16string uri_, local_, qname_, scratch_;
    ReaderAttributes attributes_;
    std::vector<std::u16string> prefixStack_;
    std::size_t prefixTop_ = 0;
    std::vector<int> prefixCounts_;
};

xmlSAXHandler* SaxReader::Session::Handler() {
    static xmlSAXHandler handler = [] {
        xmlSAXHandler h;
        std::memset(&h, 0, sizeof h);
        h.initialized = XML_SAX2_MAGIC;
        // The document type declaration is kept by libxml2's own handlers so
        // that internal entities are known; nothing external is read.
        h.internalSubset = OnInternalSubset;
        h.externalSubset = OnExternalSubset;
        h.isStandalone = xmlSAX2IsStandalone;
        h.hasInternalSubset = xmlSAX2HasInternalSubset;
        h.hasExternalSubset = xmlSAX2HasExternalSubset;
        h.getParameterEntity = xmlSAX2GetParameterEntity;
        h.entityDecl = xmlSAX2EntityDecl;
        h.notationDecl = xmlSAX2NotationDecl;
        h.attributeDecl = xmlSAX2AttributeDecl;
        h.elementDecl = xmlSAX2ElementDecl;
        h.unparsedEntityDecl = xmlSAX2UnparsedEntityDecl;
        h.getEntity = OnGetEntity;
        h.startDocument = OnStartDocument;
        h.endDocument = OnEndDocument;
        h.startElementNs = OnStartElement;
        h.endElementNs = OnEndElement;
        h.characters = OnCharacters;
        h.cdataBlock = OnCData;
        // libxml2 guesses which white space is ignorable from the tree it
        // would build; inside entity text, where it parses without one, it
        // guesses wrong and drops real text. The same callback for both
        // turns the guess off; FlushText decides from the declarations.
        h.ignorableWhitespace = OnCharacters;
        h.processingInstruction = OnProcessingInstruction;
        h.comment = OnComment;
        h.reference = OnReference;
        h.serror = OnError;
        return h;
    }();
    return &handler;
}

void SaxReader::Session::OnStartDocument(void* ctx) {
    Session* s = Of(ctx);
    // Creates the parser's document, which holds the internal subset.
    xmlSAX2StartDocument(ctx);
    if (s->stopped_)
        return;
    if (!s->Check(s->content_->putDocumentLocator(s->locator_.Get()), ctx))
        return;
    s->Check(s->content_->startDocument(), ctx);
}

void SaxReader::Session::OnEndDocument(void* ctx) {
    Session* s = Of(ctx);
    if (s->stopped_ || !s->ctxt_->wellFormed)
        return;
    if (!s->FlushText(ctx))
        return;
    s->Check(s->content_->endDocument(), ctx);
}

void SaxReader::Session::OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix,
                                        const xmlChar* uri, int nbNamespaces,
                                        const xmlChar** namespaces, int nbAttributes, int,
                                        const xmlChar** attributes) {
    Session* s = Of(ctx);
    s->cdataEndsWithCr_ = false;
    if (!s->FlushText(ctx))
        return;
    if (++s->depth_ > kMaxElementDepth) {
        s->Fatal(XML_E_LIMIT,
                 u"Element nesting is deeper than " + ToUtf16(std::to_string(kMaxElementDepth)) +
                     u" levels.",
                 s->CurrentLine(), s->CurrentColumn(), ctx);
        return;
    }
    if (!s->ExpandNamespaces(nbNamespaces, namespaces, ctx))
        return;
    // Prefix mappings of this element, remembered for their end events.
    s->prefixCounts_.push_back(nbNamespaces);
    for (int i = 0; i < nbNamespaces; ++i) {
        if (s->prefixTop_ == s->prefixStack_.size())
            s->prefixStack_.emplace_back();
        std::u16string& p = s->prefixStack_[s->prefixTop_++];
        p.clear();
        AppendUtf16(p, View(namespaces[2 * i]));
        s->scratch_.clear();
        s->AppendUri(s->scratch_, namespaces[2 * i + 1]);
        if (!s->Check(s->content_->startPrefixMapping(p, s->scratch_), ctx))
            return;
    }

    AttributeList& list = s->attributes_;
    list.Reset();
    if (s->prefixes_) {
        for (int i = 0; i < nbNamespaces; ++i) {
            AttributeList::Entry& e = list.Append();
            e.qName.assign(u"xmlns");
            if (namespaces[2 * i]) {
                e.qName.push_back(u':');
                AppendUtf16(e.qName, View(namespaces[2 * i]));
            }
            s->AppendUri(e.value, namespaces[2 * i + 1]);
        }
    }
    bool expandedAttributeUri = false;
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar** a = attributes + 5 * i;
        AttributeList::Entry& e = list.Append();
        e.localName.assign(s->Name(a[0]));
        if (a[1])
            s->AssignQName(e.qName, a[1], e.localName);
        else
            e.qNameIsLocalName = true;
        if (const std::u16string* expanded = s->ExpandedUri(a[2])) {
            e.uri.assign(*expanded);
            expandedAttributeUri = true;
        } else if (a[2]) {
            e.uri.assign(s->Name(a[2]));
        }
        const std::string_view value = View(a[3], static_cast<int>(a[4] - a[3]));
        if (value.find('&') == std::string_view::npos) {
            AppendUtf16(e.value, value);
        } else {
            s->AppendAttributeValue(e.value, value, false, 0, ctx);
            if (s->stopped_)
                return;
            // libxml2 normalises a tokenized value before references are
            // expanded; the expanded text must be normalised too.
            if (HasTokenizedType(s->ctxt_->myDoc, localName, prefix, a[0], a[1]))
                CollapseSpaces(e.value);
        }
    }

    if (expandedAttributeUri && !s->CheckUniqueAttributes(list, ctx))
        return;

    // Names are kept per level for the end event.
    if (static_cast<std::size_t>(s->depth_) > s->names_.size())
        s->names_.emplace_back();
    ElementNames& names = s->names_[static_cast<std::size_t>(s->depth_ - 1)];
    s->CachedUri(names.uri, uri);
    names.local.assign(s->Name(localName));
    names.unprefixed = !prefix;
    if (prefix)
        s->AssignQName(names.qname, prefix, names.local);
    names.elementContent = HasElementContent(s->ctxt_->myDoc, localName, prefix);
    s->Check(s->content_->startElement(names.uri, names.local, names.QName(), &list), ctx);
}

void SaxReader::Session::OnEndElement(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    Session* s = Of(ctx);
    s->cdataEndsWithCr_ = false;
    if (!s->FlushText(ctx))
        return;
    if (s->depth_ <= 0)
        return;
    const ElementNames& names = s->names_[static_cast<std::size_t>(--s->depth_)];
    if (!s->Check(s->content_->endElement(names.uri, names.local, names.QName()), ctx))
        return;
    if (s->prefixCounts_.empty())
        return;
    int count = s->prefixCounts_.back();
    s->prefixCounts_.pop_back();
    while (count-- > 0) {
        if (!s->Check(s->content_->endPrefixMapping(s->prefixStack_[--s->prefixTop_]), ctx)) {
            return;
        }
    }
}

void SaxReader::Session::OnCharacters(void* ctx, const xmlChar* text, int length) {
    Session* s = Of(ctx);
    if (s->stopped_)
        return;
    s->cdataEndsWithCr_ = false;
    if (s->inCData_ && !s->EndCData(ctx))
        return;
    s->AppendText(View(text, length), ctx);
}

void SaxReader::Session::AppendText(std::string_view text, void* ctx) {
    AppendUtf16(text_, text);
    if (text_.size() >= kTextFlushUnits)
        DeliverText(ctx);
}

void SaxReader::Session::OnCData(void* ctx, const xmlChar* text, int length) {
    Session* s = Of(ctx);
    if (s->stopped_)
        return;
    // The push parser hands a long section over in pieces, straight from
    // its input; a section inside entity text, and an empty one, come whole
    // from elsewhere. A piece that starts where the last one ended belongs
    // to its section; one that "]]>" follows is the section's last.
    const auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    const xmlParserInputPtr input = parser->input;
    const auto at = [](const xmlChar* p) { return reinterpret_cast<std::uintptr_t>(p); };
    bool continues = false;
    bool last = true;
    if (ctx == s->ctxt_ && input && at(text) >= at(input->base) &&
        at(text + length) <= at(input->end)) {
        const std::size_t start = static_cast<std::size_t>(input->consumed) +
                                  static_cast<std::size_t>(text - input->base);
        continues = start == s->cdataEnd_;
        s->cdataEnd_ = start + static_cast<std::size_t>(length);
        const xmlChar* after = text + length;
        last = input->end - after >= 3 && std::memcmp(after, "]]>", 3) == 0;
    }
    if (!continues)
        s->cdataEndsWithCr_ = false;
    if (s->lexical_) {
        if (s->inCData_ && !continues && !s->EndCData(ctx))
            return;
        if (!s->inCData_ && !s->StartCData(ctx))
            return;
    }
    s->textHasCData_ = true;  // CDATA is never ignorable
    // The push parser hands CDATA over with its line ends as written; XML
    // reads CR LF and a lone CR as LF. A CR that ends one piece and the LF
    // that starts the next are one line end.
    std::string_view piece = View(text, length);
    if (s->cdataEndsWithCr_ && !piece.empty() && piece.front() == '\n')
        piece.remove_prefix(1);
    s->cdataEndsWithCr_ = false;
    if (piece.find('\r') == std::string_view::npos) {
        s->AppendText(piece, ctx);
    } else {
        std::string normalised;
        normalised.reserve(piece.size());
        for (std::size_t i = 0; i < piece.size(); ++i) {
            if (piece[i] != '\r') {
                normalised.push_back(piece[i]);
                continue;
            }
            normalised.push_back('\n');
            if (i + 1 < piece.size() && piece[i + 1] == '\n')
                ++i;
            else if (i + 1 == piece.size())
                s->cdataEndsWithCr_ = true;
        }
        s->AppendText(normalised, ctx);
    }
    if (s->lexical_ && last)
        s->EndCData(ctx);
}

void SaxReader::Session::OnProcessingInstruction(void* ctx, const xmlChar* target,
                                                 const xmlChar* data) {
    // One inside the internal subset belongs to the document type, not to
    // the document.
    if (static_cast<xmlParserCtxtPtr>(ctx)->inSubset != 0)
        return;
    Session* s = Of(ctx);
    if (!s->FlushText(ctx))
        return;
    s->local_.clear();
    AppendUtf16(s->local_, View(target));
    s->scratch_.clear();
    AppendUtf16(s->scratch_, View(data));
    s->Check(s->content_->processingInstruction(s->local_, s->scratch_), ctx);
}

void SaxReader::Session::OnComment(void* ctx, const xmlChar* text) {
    Session* s = Of(ctx);
    // Comments of the internal subset stay in its text.
    if (!s->lexical_ || static_cast<xmlParserCtxtPtr>(ctx)->inSubset != 0)
        return;
    if (!s->FlushText(ctx))
        return;
    s->scratch_.clear();
    AppendUtf16(s->scratch_, View(text));
    s->Check(s->lexical_->comment(s->scratch_), ctx);
}

// The start of the document type declaration: its name and identifiers are
// read, and the parser stands on the "[" of an internal subset, if any. The
// push parser reads the subset only once the whole of it is in its input
// buffer, and libxml2 then parses it into declarations; its text as read is
// taken from that buffer when the declaration ends (OnExternalSubset). The
// buffer would be shrunk while the declarations are parsed: the parser's
// progressive mark, which the push parser sets itself while it waits for
// markup to complete, keeps it whole until then.
void SaxReader::Session::OnInternalSubset(void* ctx, const xmlChar* name, const xmlChar* publicId,
                                          const xmlChar* systemId) {
    xmlSAX2InternalSubset(ctx, name, publicId, systemId);
    Session* s = Of(ctx);
    if (!s->lexical_ || s->stopped_ || !s->FlushText(ctx))
        return;
    std::u16string id;
    AppendUtf16(id, View(publicId));
    s->scratch_.clear();
    AppendUtf16(s->scratch_, View(systemId));
    if (!s->Check(s->lexical_->startDTD(s->Name(name), id, s->scratch_), ctx))
        return;
    s->inDocumentType_ = true;
    const auto* parser = static_cast<xmlParserCtxtPtr>(ctx);
    const xmlParserInputPtr input = parser->input;
    if (ctx == s->ctxt_ && input && input->cur < input->end && *input->cur == '[') {
        s->subsetPending_ = true;
        s->subsetStart_ = static_cast<std::size_t>(input->consumed) +
                          static_cast<std::size_t>(input->cur - input->base) + 1;
        s->savedProgressive_ = s->ctxt_->progressive;
        s->ctxt_->progressive = XML_PARSER_DTD;
    }
}

// The end of the document type declaration: the internal subset has been
// read and the parser stands behind the closing ">".
void SaxReader::Session::OnExternalSubset(void* ctx, const xmlChar*, const xmlChar*,
                                          const xmlChar*) {
    Session* s = Of(ctx);
    if (!s->inDocumentType_)
        return;
    s->inDocumentType_ = false;
    if (s->subsetPending_) {
        s->subsetPending_ = false;
        s->ctxt_->progressive = s->savedProgressive_;
        const xmlParserInputPtr input = s->ctxt_->input;
        const std::size_t consumed = input ? static_cast<std::size_t>(input->consumed) : 0;
        const char* base = input ? reinterpret_cast<const char*>(input->base) : nullptr;
        const char* end = input ? reinterpret_cast<const char*>(input->cur) : nullptr;
        if (!input || s->subsetStart_ < consumed + 1 ||
            s->subsetStart_ > consumed + static_cast<std::size_t>(end - base) ||
            base[s->subsetStart_ - consumed - 1] != '[') {
            s->Fatal(com::E_UNEXPECTED, u"The internal subset could not be read back.",
                     s->CurrentLine(), s->CurrentColumn(), ctx);
            return;
        }
        const char* begin = base + (s->subsetStart_ - consumed);
        // Back over ">" and the blanks before it to the closing "]".
        while (end > begin && end[-1] != ']')
            --end;
        if (end > begin)
            --end;
        s->scratch_.clear();
        AppendUtf16(s->scratch_, std::string_view(begin, static_cast<std::size_t>(end - begin)));
        if (!s->Check(s->lexical_->internalSubset(s->scratch_), ctx))
            return;
    }
    s->Check(s->lexical_->endDTD(), ctx);
}

void SaxReader::Session::OnReference(void* ctx, const xmlChar* name) {
    Session* s = Of(ctx);
    // libxml2 also reports references whose text it has just delivered;
    // only entities that were not expanded count as skipped.
    xmlDocPtr doc = static_cast<xmlParserCtxtPtr>(ctx)->myDoc;
    xmlEntityPtr entity = doc ? xmlGetDocEntity(doc, name) : nullptr;
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY)
        return;
    if (!s->FlushText(ctx))
        return;
    s->scratch_.clear();
    AppendUtf16(s->scratch_, View(name));
    s->Check(s->content_->skippedEntity(s->scratch_), ctx);
}

xmlEntityPtr SaxReader::Session::OnGetEntity(void* ctx, const xmlChar* name) {
    Session* s = Of(ctx);
    if (s->stopped_) {
        Halt(static_cast<xmlParserCtxtPtr>(ctx));
        return nullptr;
    }
    xmlEntityPtr entity = xmlSAX2GetEntity(ctx, name);
    if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY &&
        !s->AccountExpansion(static_cast<std::size_t>(std::max(entity->length, 0)), ctx)) {
        return nullptr;
    }
    return entity;
}

void SaxReader::Session::OnError(void* userData, xmlErrorPtr error) {
    if (!error)
        return;
    void* ctx = error->ctxt ? error->ctxt : userData;
    if (!ctx)
        return;
    Session* s = Of(ctx);
    if (!s || s->stopped_)
        return;
    // A namespace name written with entity references is checked once
    // expanded (CheckNamespaceName), not as libxml2 sees it.
    const auto hasReference = [](const char* text) { return text && std::strchr(text, '&'); };
    if (error->domain == XML_FROM_NAMESPACE &&
        (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE) &&
        (hasReference(error->str1) || hasReference(error->str2))) {
        return;
    }
    const std::u16string message = ErrorText(error);
    // Positions inside entity text are reported at the reference.
    int line = error->line;
    int column = error->int2;
    if (ctx != s->ctxt_ || line <= 0) {
        line = s->CurrentLine();
        column = s->CurrentColumn();
    }
    if (error->level == XML_ERR_WARNING) {
        s->Report(XML_ERR_WARNING, S_OK, message, line, column);
        return;
    }
    // Namespace errors (undeclared prefixes, ...) end the parse like
    // well-formedness errors do; other recoverable errors are reported and
    // the parse goes on.
    if (error->level == XML_ERR_ERROR && error->domain != XML_FROM_NAMESPACE) {
        s->Report(XML_ERR_ERROR, XML_E_PARSE, message, line, column);
        return;
    }
    s->Fatal(ResultOfError(error), s->ExplainFailure(message), line, column, ctx);
}

void SaxReader::Session::AppendAttributeValue(std::u16string& out, std::string_view value,
                                              bool inEntity, int nesting, void* ctx) {
    // libxml2 leaves entity references of attribute values unexpanded when it
    // does not substitute entities: '&' then only starts "&#38;" (a literal
    // ampersand), "&name;" or, inside entity text, a character reference.
    std::size_t i = 0;
    while (i < value.size() && !stopped_) {
        const std::size_t amp = value.find('&', i);
        const std::size_t end = amp == std::string_view::npos ? value.size() : amp;
        if (end > i) {
            const std::size_t from = out.size();
            AppendUtf16(out, value.substr(i, end - i));
            if (inEntity) {
                // Attribute-value normalisation of literal white space.
                for (std::size_t k = from; k < out.size(); ++k) {
                    if (out[k] == u'\t' || out[k] == u'\n' || out[k] == u'\r')
                        out[k] = u' ';
                }
            }
        }
        if (amp == std::string_view::npos)
            break;
        const std::size_t semi = value.find(';', amp);
        if (semi == std::string_view::npos) {
            AppendUtf16(out, value.substr(amp));
            break;
        }
        const std::string_view ref = value.substr(amp + 1, semi - amp - 1);
        i = semi + 1;
        if (!ref.empty() && ref[0] == '#') {
            std::uint32_t code = 0;
            bool ok = ref.size() > 1;
            const bool hex = ref.size() > 1 && ref[1] == 'x';
            for (std::size_t k = hex ? 2 : 1; k < ref.size() && ok; ++k) {
                const int digit = DigitValue(ref[k], hex);
                ok = digit >= 0 && code <= 0x10FFFF;
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
            if (ok && code <= 0x10FFFF) {
                AppendCodePoint(out, code);
            } else {
                AppendUtf16(out, value.substr(amp, semi + 1 - amp));
            }
            continue;
        }
        const std::string name(ref);
        const xmlChar* xname = reinterpret_cast<const xmlChar*>(name.c_str());
        xmlEntityPtr entity = xmlGetPredefinedEntity(xname);
        if (!entity && ctxt_ && ctxt_->myDoc)
            entity = xmlGetDocEntity(ctxt_->myDoc, xname);
        if (entity && entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) {
            AppendUtf16(out, View(entity->content));
        } else if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->content) {
            if (nesting >= kMaxEntityNesting) {
                Fatal(XML_E_LIMIT, u"Entity references nest too deeply.", CurrentLine(),
                      CurrentColumn(), ctx);
                return;
            }
            if (!AccountExpansion(static_cast<std::size_t>(std::max(entity->length, 0)), ctx)) {
                return;
            }
            AppendAttributeValue(out, View(entity->content), true, nesting + 1, ctx);
        } else {
            // Undeclared or external: libxml2 reported it; keep the reference.
            AppendUtf16(out, value.substr(amp, semi + 1 - amp));
        }
    }
}

// Without entity substitution libxml2 takes a namespace declaration's value
// as written: "&ns;" stays a reference and an ampersand reads "&#38;". So
// the namespace name is expanded here, like any attribute value, and checked
// as libxml2 checks a literal one (OnError drops its checks of the raw
// text).
bool SaxReader::Session::ExpandNamespaces(int count, const xmlChar** namespaces, void* ctx) {
    for (int i = 0; i < count; ++i) {
        const xmlChar* raw = namespaces[2 * i + 1];
        if (!raw || !std::strchr(reinterpret_cast<const char*>(raw), '&'))
            continue;
        auto found = expandedUris_.find(raw);
        if (found == expandedUris_.end()) {
            std::u16string uri;
            AppendAttributeValue(uri, View(raw), false, 0, ctx);
            if (stopped_)
                return false;
            found = expandedUris_.emplace(raw, std::move(uri)).first;
            if (uriKey_ == raw)
                uriKey_ = nullptr;
        }
        if (!CheckNamespaceName(namespaces[2 * i], found->second, ctx))
            return false;
    }
    return true;
}

bool SaxReader::Session::CheckNamespaceName(const xmlChar* prefix, const std::u16string& uri,
                                            void* ctx) {
    static constexpr std::u16string_view kXml = u"http://www.w3.org/XML/1998/namespace";
    static constexpr std::u16string_view kXmlns = u"http://www.w3.org/2000/xmlns/";
    const std::u16string declaration =
        prefix ? u"xmlns:" + std::u16string(Name(prefix)) : std::u16string(u"xmlns");
    const auto fail = [&](const std::u16string& message) {
        Fatal(XML_E_PARSE, message, CurrentLine(), CurrentColumn(), ctx);
        return false;
    };
    if (uri == kXmlns)
        return fail(u"reuse of the xmlns namespace name is forbidden");
    if (!prefix && uri == kXml)
        return fail(u"xml namespace URI cannot be the default namespace");
    if (prefix && uri == kXml && View(prefix) != "xml")
        return fail(u"xml namespace URI mapped to wrong prefix");
    if (uri.empty()) {
        if (prefix)
            return fail(declaration + u": Empty XML namespace is not allowed");
        return true;
    }
    const std::string utf8 = ToUtf8(uri);
    xmlURIPtr parsed = xmlParseURI(utf8.c_str());
    if (!parsed)
        return fail(declaration + u": '" + uri + u"' is not a valid URI");
    const bool relative = !parsed->scheme;
    xmlFreeURI(parsed);
    if (relative)
        Report(XML_ERR_WARNING, S_OK, declaration + u": URI " + uri + u" is not absolute",
               CurrentLine(), CurrentColumn());
    return true;
}

// libxml2 compares the namespaces of a tag's attributes by their raw names,
// so two that differ only until expanded escape its duplicate check.
bool SaxReader::Session::CheckUniqueAttributes(const AttributeList& list, void* ctx) {
    std::vector<std::pair<std::u16string_view, std::u16string_view>> names;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const AttributeList::Entry& e = list.At(i);
        if (!e.uri.empty())
            names.emplace_back(e.uri, e.localName);
    }
    std::sort(names.begin(), names.end());
    const auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice == names.end())
        return true;
    Fatal(XML_E_PARSE,
          u"Namespaced Attribute " + std::u16string(twice->second) + u" in '" +
              std::u16string(twice->first) + u"' redefined",
          CurrentLine(), CurrentColumn(), ctx);
    return false;
}

HResult SaxReader::Session::WalkDocument(xmlDocPtr doc) {
    locator_->Fix(1, 1);
    if (!Check(content_->putDocumentLocator(locator_.Get()), nullptr))
        return result_;
    if (!Check(content_->startDocument(), nullptr))
        return result_;
    for (xmlNodePtr child = doc ? doc->children : nullptr; child; child = child->next) {
        if (Failed(WalkNode(child, 0)))
            return result_;
    }
    Check(content_->endDocument(), nullptr);
    return result_;
}

HResult SaxReader::Session::WalkNode(xmlNodePtr node, int depth) {
    switch (node->type) {
        case XML_ELEMENT_NODE: {
            if (depth >= 4 * kMaxElementDepth) {
                Fatal(XML_E_LIMIT, u"Element nesting is too deep.", 0, 0);
                return result_;
            }
            const long line = xmlGetLineNo(node);
            locator_->Fix(line > 0 ? static_cast<int>(line) : 1, 1);
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
                uri_.clear();
                AppendUtf16(uri_, View(ns->href));
                scratch_.clear();
                AppendUtf16(scratch_, View(ns->prefix));
                if (!Check(content_->startPrefixMapping(scratch_, uri_), nullptr))
                    return result_;
            }
            // The list is rebuilt for each element: children reuse it.
            AttributeList& list = attributes_;
            list.Reset();
            if (prefixes_) {
                for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next) {
                    AttributeList::Entry& e = list.Append();
                    e.qName.assign(u"xmlns");
                    if (ns->prefix) {
                        e.qName.push_back(u':');
                        AppendUtf16(e.qName, View(ns->prefix));
                    }
                    AppendUtf16(e.value, View(ns->href));
                }
            }
            for (xmlAttrPtr a = node->properties; a; a = a->next) {
                AttributeList::Entry& e = list.Append();
                AppendUtf16(e.localName, View(a->name));
                if (a->ns) {
                    AppendUtf16(e.uri, View(a->ns->href));
                    if (a->ns->prefix) {
                        AppendUtf16(e.qName, View(a->ns->prefix));
                        e.qName.push_back(u':');
                    }
                }
                e.qName.append(e.localName);
                xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a));
                AppendUtf16(e.value, View(value));
                xmlFree(value);
            }
            std::u16string uri, local, qname;
            if (node->ns)
                AppendUtf16(uri, View(node->ns->href));
            AppendUtf16(local, View(node->name));
            if (node->ns && node->ns->prefix) {
                AppendUtf16(qname, View(node->ns->prefix));
                qname.push_back(u':');
            }
            qname.append(local);
            if (!Check(content_->startElement(uri, local, qname, &list), nullptr))
                return result_;
            for (xmlNodePtr child = node->children; child; child = child->next) {
                if (Failed(WalkNode(child, depth + 1)))
                    return result_;
            }
            if (!Check(content_->endElement(uri, local, qname), nullptr))
                return result_;
            // End events in reverse order of the declarations.
            std::vector<xmlNsPtr> declared;
            for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
                declared.push_back(ns);
            for (auto it = declared.rbegin(); it != declared.rend(); ++it) {
                scratch_.clear();
                AppendUtf16(scratch_, View((*it)->prefix));
                if (!Check(content_->endPrefixMapping(scratch_), nullptr))
                    return result_;
            }
            return S_OK;
        }
        case XML_CDATA_SECTION_NODE:
            if (lexical_) {
                if (!Check(lexical_->startCDATA(), nullptr))
                    return result_;
                text_.clear();
                AppendUtf16(text_, View(node->content));
                if (!text_.empty() && !Check(content_->characters(text_), nullptr))
                    return result_;
                text_.clear();
                Check(lexical_->endCDATA(), nullptr);
                return result_;
            }
            [[fallthrough]];
        case XML_TEXT_NODE: {
            text_.clear();
            AppendUtf16(text_, View(node->content));
            const xmlNodePtr parent = node->parent;
            const bool ignorable = node->type == XML_TEXT_NODE && parent &&
                                   parent->type == XML_ELEMENT_NODE &&
                                   HasElementContent(node->doc, parent->name,
                                                     parent->ns ? parent->ns->prefix : nullptr) &&
                                   IsBlank(text_);
            Check(ignorable ? content_->ignorableWhitespace(text_) : content_->characters(text_),
                  nullptr);
            text_.clear();
            return result_;
        }
        case XML_ENTITY_REF_NODE: {
            xmlEntityPtr entity = xmlGetDocEntity(node->doc, node->name);
            if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->children) {
                for (xmlNodePtr child = entity->children; child; child = child->next) {
                    if (Failed(WalkNode(child, depth + 1)))
                        return result_;
                }
                return S_OK;
            }
            scratch_.clear();
            AppendUtf16(scratch_, View(node->name));
            Check(content_->skippedEntity(scratch_), nullptr);
            return result_;
        }
        case XML_COMMENT_NODE:
            if (lexical_) {
                scratch_.clear();
                AppendUtf16(scratch_, View(node->content));
                Check(lexical_->comment(scratch_), nullptr);
            }
            return result_;
        case XML_DTD_NODE:
            return lexical_ ? WalkDocumentType(reinterpret_cast<xmlDtdPtr>(node)) : S_OK;
        case XML_PI_NODE:
            local_.clear();
            AppendUtf16(local_, View(node->name));
            scratch_.clear();
            AppendUtf16(scratch_, View(node->content));
            Check(content_->processingInstruction(local_, scratch_), nullptr);
            return result_;
        default:
            return S_OK;
    }
}

// A loaded document keeps the internal subset as declarations, not as the
// text it was read from: the subset is written back from them, one per
// line, in libxml2's form.
HResult SaxReader::Session::WalkDocumentType(xmlDtdPtr dtd) {
    local_.clear();
    AppendUtf16(local_, View(dtd->name));
    uri_.clear();
    AppendUtf16(uri_, View(dtd->ExternalID));
    scratch_.clear();
    AppendUtf16(scratch_, View(dtd->SystemID));
    if (!Check(lexical_->startDTD(local_, uri_, scratch_), nullptr))
        return result_;
    if (dtd->children) {
        xmlBufferPtr buffer = xmlBufferCreate();
        if (!buffer) {
            Fatal(com::E_OUTOFMEMORY, u"Out of memory.", 0, 0);
            return result_;
        }
        xmlBufferCCat(buffer, "\n");
        for (xmlNodePtr child = dtd->children; child; child = child->next) {
            xmlNodeDump(buffer, dtd->doc, child, 0, 0);
            // Declarations end their line themselves, comments do not.
            const int length = xmlBufferLength(buffer);
            if (length > 0 && xmlBufferContent(buffer)[length - 1] != '\n')
                xmlBufferCCat(buffer, "\n");
        }
        scratch_.clear();
        AppendUtf16(scratch_,
                    std::string_view(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                     static_cast<std::size_t>(xmlBufferLength(buffer))));
        xmlBufferFree(buffer);
        if (!Check(lexical_->internalSubset(scratch_), nullptr))
            return result_;
    }
    Check(lexical_->endDTD(), nullptr);
    return result_;
}

// Marks the reader busy for one parse.
struct SaxReader::ParseGuard {
    explicit ParseGuard(bool& flag) : flag_(flag), busy_(flag) { flag_ = true; }
    ~ParseGuard() {
        if (!busy_)
            flag_ = false;
    }
    bool& flag_;
    bool busy_;
};

HResult SaxReader::Create(const Guid& iid, void** object) {
    auto* reader = new (std::nothrow) SaxReader;
    if (!reader)
        return com::E_OUTOFMEMORY;
    ComPtr<SaxReader> holder(reader);
    return holder->QueryInterface(iid, object);
}

HResult SaxReader::getFeature(std::u16string_view name, bool* value) {
    if (!value)
        return E_POINTER;
    if (IsPrefixesFeature(name)) {
        *value = namespacePrefixes_;
    } else if (IsNamespacesFeature(name)) {
        *value = true;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HResult SaxReader::putFeature(std::u16string_view name, bool value) {
    if (parsing_)
        return E_UNEXPECTED;
    if (IsPrefixesFeature(name)) {
        namespacePrefixes_ = value;
        return S_OK;
    }
    if (IsNamespacesFeature(name))
        return value ? S_OK : E_NOTIMPL;
    return E_INVALIDARG;
}

HResult SaxReader::getProperty(std::u16string_view name, std::u16string* value) {
    if (!value)
        return E_POINTER;
    if (name == kPropertyMaxInflatedSize) {
        *value = ToUtf16(std::to_string(maxInflated_));
        return S_OK;
    }
    if (name != kPropertyCharset)
        return E_INVALIDARG;
    *value = charset_;
    return S_OK;
}

HResult SaxReader::putProperty(std::u16string_view name, std::u16string_view value) {
    if (parsing_)
        return E_UNEXPECTED;
    if (name == kPropertyMaxInflatedSize) {
        std::uint64_t bytes = 0;
        for (const char16_t c : value) {
            if (c < u'0' || c > u'9' || bytes > (UINT64_MAX - 9) / 10)
                return E_INVALIDARG;
            bytes = bytes * 10 + static_cast<std::uint64_t>(c - u'0');
        }
        maxInflated_ = bytes;
        return S_OK;
    }
    if (name != kPropertyCharset)
        return E_INVALIDARG;
    charset_.assign(value);
    return S_OK;
}

HResult SaxReader::getContentHandler(ComPtr<ISAXContentHandler>& handler) {
    handler = content_;
    return S_OK;
}

HResult SaxReader::putContentHandler(ISAXContentHandler* handler) {
    content_ = handler;
    return S_OK;
}

HResult SaxReader::getErrorHandler(ComPtr<ISAXErrorHandler>& handler) {
    handler = errors_;
    return S_OK;
}

HResult SaxReader::putErrorHandler(ISAXErrorHandler* handler) {
    errors_ = handler;
    return S_OK;
}

HResult SaxReader::getLexicalHandler(ComPtr<ISAXLexicalHandler>& handler) {
    handler = lexical_;
    return S_OK;
}

HResult SaxReader::putLexicalHandler(ISAXLexicalHandler* handler) {
    lexical_ = handler;
    return S_OK;
}

HResult SaxReader::parse(std::u16string_view text) {
    ParseGuard guard(parsing_);
    if (guard.busy_)
        return E_UNEXPECTED;
    // Handlers stay alive for the whole parse even if replaced meanwhile.
    const ComPtr<ISAXContentHandler> content = content_;
    const ComPtr<ISAXErrorHandler> errors = errors_;
    Session session(content.Get(), errors.Get(), namespacePrefixes_, lexical_.Get());
    session.SetSystemId(u"#text");
    if (!text.empty() && text.front() == 0xFEFF)
        text.remove_prefix(1);
    if (session.Begin(std::string(), true, {})) {
        const std::u16string_view whole = text;
        std::string chunk;
        constexpr std::size_t kUnits = 16 * 1024;
        while (!text.empty()) {
            std::size_t n = std::min(text.size(), kUnits);
            // Never split a surrogate pair between chunks.
            if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
                --n;
            chunk.clear();
            const std::size_t converted = AppendUtf8Strict(chunk, text.substr(0, n));
            if (!session.Feed(chunk.data(), chunk.size()))
                break;
            if (converted < n) {
                // An unpaired surrogate: the text before it has been parsed.
                const std::size_t at = whole.size() - text.size() + converted;
                int line = 0, column = 0;
                PositionInText(whole, at, &line, &column);
                session.FailInput(XML_E_ENCODING, UnpairedSurrogateText(whole, at), line, column);
                break;
            }
            text.remove_prefix(n);
        }
    }
    return session.Finish();
}

HResult SaxReader::parse(IUnknown* source) {
    if (!source)
        return E_INVALIDARG;
    ParseGuard guard(parsing_);
    if (guard.busy_)
        return E_UNEXPECTED;
    const ComPtr<ISAXContentHandler> content = content_;
    const ComPtr<ISAXErrorHandler> errors = errors_;

    if (DomDocument* document = DomDocument::From(source)) {
        Session session(content.Get(), errors.Get(), namespacePrefixes_, lexical_.Get());
        const auto lock = document->ReadLock();
        return session.WalkDocument(document->Tree());
    }
    ComPtr<com::IStream> stream;
    if (Failed(com::QueryInterfaceTo(source, stream)))
        return E_INVALIDARG;

    Session session(content.Get(), errors.Get(), namespacePrefixes_, lexical_.Get());
    session.SetSystemId(u"#stream");
    session.AcceptCompressed(maxInflated_);
    if (session.Begin(std::string(), false, charset_)) {
        std::vector<char> buffer(kChunkBytes);
        for (;;) {
            std::uint32_t read = 0;
            const HResult hr =
                stream->read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &read);
            if (Failed(hr)) {
                session.FailInput(hr,
                                  u"Reading the input stream failed: " + com::DescribeResult(hr));
                break;
            }
            if (read == 0 || !session.Feed(buffer.data(), read))
                break;
        }
    }
    return session.Finish();
}

HResult SaxReader::parseURL(std::u16string_view url) {
    ParseGuard guard(parsing_);
    if (guard.busy_)
        return E_UNEXPECTED;
    const ComPtr<ISAXContentHandler> content = content_;
    const ComPtr<ISAXErrorHandler> errors = errors_;
    Session session(content.Get(), errors.Get(), namespacePrefixes_, lexical_.Get());
    session.SetSystemId(std::u16string(url));
    session.AcceptCompressed(maxInflated_);

    if (HttpDownload::IsHttpUrl(url)) {
        // Parsed as it arrives; the parser's own stop ends the transfer.
        if (session.Begin(ToUtf8(url), false, charset_)) {
            const HttpDownload::Result fetched = HttpDownload::Get(
                ToUtf8(url),
                [&](std::string_view piece) { return session.Feed(piece.data(), piece.size()); });
            if (!fetched.ok)
                session.FailInput(INET_E_DOWNLOAD_FAILURE, u"Cannot load '" + std::u16string(url) +
                                                               u"': " + ToUtf16(fetched.errorText));
        }
        return session.Finish();
    }

    std::u16string path;
    HResult hr = PathFromUrl(url, &path);
    if (Failed(hr)) {
        const std::optional<std::u16string> why = com::TakeErrorInfo(hr);
        session.FailInput(
            hr,
            why ? *why : u"Cannot load '" + std::u16string(url) + u"': " + com::DescribeResult(hr));
        session.Finish();
        return hr;
    }
    ComPtr<com::IStream> stream;
    hr = com::FileStream::Open(path, com::FileAccess::kRead, com::FileDisposition::kOpenExisting,
                               com::FileShare::kDenyNone, stream);
    if (Failed(hr)) {
        const std::optional<std::u16string> why = com::TakeErrorInfo(hr);
        session.FailInput(
            hr, u"Cannot open '" + path + u"': " + (why ? *why : com::DescribeResult(hr)));
        session.Finish();
        return hr;
    }
    if (session.Begin(ToUtf8(path), false, charset_)) {
        std::vector<char> buffer(kChunkBytes);
        for (;;) {
            std::uint32_t read = 0;
            hr = stream->read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &read);
            if (Failed(hr)) {
                session.FailInput(hr,
                                  u"Reading '" + path + u"' failed: " + com::DescribeResult(hr));
                break;
            }
            if (read == 0 || !session.Feed(buffer.data(), read))
                break;
        }
    }
    return session.Finish();
}

HResult PathFromUrl(std::u16string_view url, std::u16string* path) {
    if (!path)
        return E_POINTER;
    path->clear();
    if (url.empty())
        return E_INVALIDARG;
    if (HttpDownload::IsHttpUrl(url))
        return E_NOTIMPL;
    // Only "file:" in lower case is a URL, as the load rules have it: any
    // other text, "FILE:///x" or "my:doc.svg", is a path.
    if (!url.starts_with(u"file:")) {
        // The system would take the path to end at a NUL and open the file
        // its first part names.
        if (url.find(u'\0') != std::u16string_view::npos) {
            std::u16string shown;
            for (const char16_t c : url) {
                if (c == u'\0')
                    shown += u"\\0";
                else
                    shown.push_back(c);
            }
            com::SetErrorInfo(E_INVALIDARG,
                              u"Malformed path '" + shown + u"': it holds a NUL character.");
            return E_INVALIDARG;
        }
        path->assign(url);
        return S_OK;
    }
    const auto malformed = [url](std::u16string_view reason) {
        com::SetErrorInfo(E_INVALIDARG, u"Malformed file URL '" + std::u16string(url) + u"': " +
                                            std::u16string(reason) + u".");
        return E_INVALIDARG;
    };
    std::u16string_view rest = url.substr(5);
    if (rest.substr(0, 2) == u"//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find(u'/');
        if (slash == std::u16string_view::npos)
            return malformed(u"it has no path");
        const std::u16string_view host = rest.substr(0, slash);
        if (!host.empty() && !EqualsAscii(host, u"localhost"))
            return malformed(u"it names another host");
        rest.remove_prefix(slash);
    }
    if (rest.empty() || rest.front() != u'/')
        return malformed(u"its path is not absolute");
    // Percent escapes are bytes of the UTF-8 form.
    std::string bytes;
    const std::string utf8 = ToUtf8(rest);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.push_back(utf8[i]);
            continue;
        }
        const int hi = i + 2 < utf8.size() ? com::detail::HexValue(utf8[i + 1]) : -1;
        const int lo = i + 2 < utf8.size() ? com::detail::HexValue(utf8[i + 2]) : -1;
        if (hi < 0 || lo < 0)
            return malformed(u"'%' does not start an escape");
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    if (bytes.find('\0') != std::string::npos)
        return malformed(u"it holds a NUL character");
    *path = ToUtf16(bytes);
    return S_OK;
}

}  // namespace platform::xml
