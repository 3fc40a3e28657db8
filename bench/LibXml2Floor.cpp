/*
 * Converts everything a libxml2 SAX2 push parse reports to UTF-16 and counts the result. The
 * start-element, end-element and characters callbacks convert each element name, prefix and URI,
 * each attribute's local name and value, and each text run into scratch strings held in one Sink,
 * then add the converted lengths to its total. The Sink reaches the callbacks through the parser
 * context's _private pointer, which LibXml2Sax2ToUtf16 sets before the first chunk; that function
 * returns the total once the parse has ended.
 */
#include "LibXml2Floor.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstring>

#include "platform/Utf8.h"

namespace {

// The four strings are cleared and refilled by every callback, so their capacity carries over from
// one event to the next; total is the only result the parse keeps.
struct Sink {
    std::u16string a, b, c, d;
    std::size_t total = 0;
};

// ctx is the parser context itself, because the push context is created with no user data; that is
// how _private, and with it the Sink, is found.
void BareStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int,
               const xmlChar**, int nbAttributes, int, const xmlChar** attributes) {
    auto* s = static_cast<Sink*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    s->a.clear();
    platform::AppendUtf16(s->a, reinterpret_cast<const char*>(local));
    s->b.clear();
    if (prefix)
        platform::AppendUtf16(s->b, reinterpret_cast<const char*>(prefix));
    s->c.clear();
    if (uri)
        platform::AppendUtf16(s->c, reinterpret_cast<const char*>(uri));
    s->total += s->a.size() + s->b.size() + s->c.size();
    for (int i = 0; i < nbAttributes; ++i) {
        // libxml2 passes five pointers per attribute: local name, prefix, URI, value start and
        // value end. The value is not NUL-terminated, so its length is end minus start; for
        // class='big warn' that is 8 bytes.
        const xmlChar** at = attributes + 5 * i;
        s->a.clear();
        platform::AppendUtf16(s->a, reinterpret_cast<const char*>(at[0]));
        s->d.clear();
        platform::AppendUtf16(s->d, std::string_view(reinterpret_cast<const char*>(at[3]),
                                                     static_cast<size_t>(at[4] - at[3])));
        s->total += s->a.size() + s->d.size();
    }
}

void BareEnd(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar* uri) {
    auto* s = static_cast<Sink*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    s->a.clear();
    platform::AppendUtf16(s->a, reinterpret_cast<const char*>(local));
    s->c.clear();
    if (uri)
        platform::AppendUtf16(s->c, reinterpret_cast<const char*>(uri));
    s->total += s->a.size() + s->c.size();
}

// Text comes as a pointer and a byte length with no terminator, and one run of text can arrive in
// several calls.
void BareText(void* ctx, const xmlChar* text, int length) {
    auto* s = static_cast<Sink*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    s->d.clear();
    platform::AppendUtf16(
        s->d, std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(length)));
    s->total += s->d.size();
}

}  // namespace

std::size_t LibXml2Sax2ToUtf16(const std::string& doc) {
    xmlInitParser();
    xmlSAXHandler sax;
    // Zeroing leaves every callback that is not set below null, so libxml2 skips those events.
    std::memset(&sax, 0, sizeof sax);
    // The SAX2 magic makes libxml2 call startElementNs and endElementNs rather than the older
    // startElement and endElement.
    sax.initialized = XML_SAX2_MAGIC;
    // xmlSAX2StartDocument builds a document in ctxt->myDoc, which is freed after the parse.
    sax.startDocument = xmlSAX2StartDocument;
    sax.startElementNs = BareStart;
    sax.endElementNs = BareEnd;
    sax.characters = BareText;
    Sink sink;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    ctxt->_private = &sink;
    // The document goes in 65,536-byte chunks; a 150,000-byte document would go in as 65,536,
    // 65,536 and 18,928 bytes.
    for (std::size_t at = 0; at < doc.size(); at += 65536) {
        const std::size_t n = std::min<std::size_t>(65536, doc.size() - at);
        xmlParseChunk(ctxt, doc.data() + at, static_cast<int>(n), 0);
    }
    // An empty chunk with the terminate flag set ends the parse; the results of the xmlParseChunk
    // calls are not checked.
    xmlParseChunk(ctxt, nullptr, 0, 1);
    if (ctxt->myDoc)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    return sink.total;
}
