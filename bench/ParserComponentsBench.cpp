// Throughput of the parser components against bare libxml2 doing the same
// work, on one generated 20 MB document (nested elements with attributes and
// mixed text, in a namespace):
//   BM_SaxReaderStream against BM_LibXml2Sax2ToUtf16 (a SAX2 parse that
//   converts every name, value and text run to UTF-16); target >= 80 %.
//   BM_XmlWriterText against BM_LibXml2TextWriter, both fed the events of
//   the same document (recorded once, each writer getting its own text
//   form) and writing it to memory; target >= 50 %.
// Compare bytes_per_second within one run.
#include <benchmark/benchmark.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>

#include <cstring>
#include <string>
#include <vector>

#include "LibXml2Floor.h"
#include "SaxReaderAlone.h"
#include "platform/Utf8.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/com/MemoryStream.h"
#include "platform/xml/ParserClasses.h"
#include "platform/xml/SaxInterfaces.h"

namespace {

using namespace platform::xml;
using platform::com::ComPtr;
using platform::com::HResult;
using platform::com::S_OK;

// Every element is in a namespace (the default one or x:), elements carry
// attributes (one of them namespaced), and the notes hold mixed content:
// text runs interleaved with child elements.
const std::string& Document() {
    // Built on the first call and kept for the rest of the run, so every benchmark reads the same
    // bytes.
    static const std::string doc = [] {
        std::string d =
            "<?xml version='1.0'?>\n"
            "<catalog xmlns='urn:catalog' xmlns:x='urn:extra' version='2'>\n";
        // The loop stops as soon as the size reaches 20,000,000, so the document ends up past that
        // by less than one entry plus the closing tag.
        for (int i = 0; d.size() < 20'000'000; ++i) {
            const std::string n = std::to_string(i);
            // Each entry carries entity references (&amp;, &lt;, &gt;), a namespaced attribute and
            // element, and non-ASCII UTF-8 bytes, so a reader must expand references, resolve
            // prefixes and decode multi-byte sequences.
            d += "  <entry id='e" + n + "' kind='book &amp; more' x:rank='" + n +
                 "'>\n    <title lang='en'>Title " + n +
                 " \xC3\xA9l\xC3\xA8ve</title>\n    <price currency='EUR'>" + n +
                 ".95</price>\n    <note>Some text with <em>emphasis</em> and <x:ref target='e" +
                 n + "'>a link</x:ref> &lt;markup&gt; " + n +
                 ", then more text.</note>\n  </entry>\n";
        }
        return d + "</catalog>\n";
    }();
    return doc;
}

// --- reader ------------------------------------------------------------------

void BM_LibXml2Sax2ToUtf16(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(LibXml2Sax2ToUtf16(doc));
    // Throughput is counted in input bytes, the same figure as the other reader benchmark.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_LibXml2Sax2ToUtf16)->Unit(benchmark::kMillisecond);

void BM_SaxReaderStream(benchmark::State& state) {
    const std::string& doc = Document();
    SaxReaderAlone reader;
    for (auto _ : state) {
        // A fresh stream for every parse starts at position 0; creating it is kept out of the
        // timed part.
        state.PauseTiming();
        auto stream = platform::com::MemoryStream::Create(doc);
        state.ResumeTiming();
        if (!reader.Parse(static_cast<platform::com::IStream*>(stream.Get())))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(reader.Total());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SaxReaderStream)->Unit(benchmark::kMillisecond);

// --- writer ------------------------------------------------------------------

// The document's events, recorded once: names and texts in UTF-8 for
// xmlTextWriter and in UTF-16 for our writer, so neither pays for the other's
// conversion. Namespace declarations are attributes of their element.
struct RecordedAttribute {
    // The 8 fields feed xmlTextWriter and the UTF-16 fields feed the other writer. For a namespace
    // declaration, uri and local stay empty.
    std::string qname8, value8;
    std::u16string uri, local, qname, value;
};
struct RecordedEvent {
    enum Kind { Start, End, Text } kind;
    std::string qname8, text8;
    std::u16string uri, local, qname, text;
    std::vector<RecordedAttribute> attributes;
};

// A null pointer gives an empty string, as for an element or attribute with no namespace URI.
std::u16string U16(const xmlChar* text) {
    return text ? platform::ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}
// Prefix x and local name rank give "x:rank"; with no prefix the result is just the local name.
std::string QName(const xmlChar* prefix, const xmlChar* local) {
    std::string q = prefix ? std::string(reinterpret_cast<const char*>(prefix)) + ":" : "";
    return q + reinterpret_cast<const char*>(local);
}

void RecordStart(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                 int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int,
                 const xmlChar** attributes) {
    auto* events =
        static_cast<std::vector<RecordedEvent>*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    // Fields go in declaration order: kind, qname8, text8, uri, local, qname, text, attributes.
    // qname is filled next because it is converted from qname8.
    RecordedEvent e{
        RecordedEvent::Start, QName(prefix, local), {}, U16(uri), U16(local), {}, {}, {}};
    e.qname = platform::ToUtf16(e.qname8);
    // namespaces holds a prefix and a URI for each declaration, and a null prefix means the
    // default namespace. On catalog this records xmlns='urn:catalog' and xmlns:x='urn:extra' as
    // two attributes placed before the element's own.
    for (int i = 0; i < nbNamespaces; ++i) {
        RecordedAttribute a;
        a.qname8 = namespaces[2 * i]
                       ? "xmlns:" + std::string(reinterpret_cast<const char*>(namespaces[2 * i]))
                       : std::string("xmlns");
        a.value8 = reinterpret_cast<const char*>(namespaces[2 * i + 1]);
        a.qname = platform::ToUtf16(a.qname8);
        a.value = platform::ToUtf16(a.value8);
        e.attributes.push_back(a);
    }
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar** at = attributes + 5 * i;
        RecordedAttribute a;
        a.qname8 = QName(at[1], at[0]);
        // The value runs from at[3] to at[4] and has no terminator, so it is copied by length.
        a.value8.assign(reinterpret_cast<const char*>(at[3]), static_cast<size_t>(at[4] - at[3]));
        a.uri = U16(at[2]);
        a.local = U16(at[0]);
        a.qname = platform::ToUtf16(a.qname8);
        a.value = platform::ToUtf16(a.value8);
        e.attributes.push_back(a);
    }
    events->push_back(std::move(e));
}

void RecordEnd(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri) {
    auto* events =
        static_cast<std::vector<RecordedEvent>*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    RecordedEvent e{RecordedEvent::End, QName(prefix, local), {}, U16(uri), U16(local), {}, {}, {}};
    e.qname = platform::ToUtf16(e.qname8);
    events->push_back(std::move(e));
}

void RecordText(void* ctx, const xmlChar* text, int length) {
    auto* events =
        static_cast<std::vector<RecordedEvent>*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    // Successive characters calls are merged into one Text event, as when "&lt;markup&gt; "
    // arrives in pieces. After each append the UTF-16 form is converted again from all the UTF-8
    // gathered so far, so the two forms stay equal.
    if (!events->empty() && events->back().kind == RecordedEvent::Text) {
        events->back().text8.append(reinterpret_cast<const char*>(text),
                                    static_cast<size_t>(length));
        events->back().text = platform::ToUtf16(events->back().text8);
        return;
    }
    RecordedEvent e{RecordedEvent::Text,
                    {},
                    std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)),
                    {},
                    {},
                    {},
                    {},
                    {}};
    e.text = platform::ToUtf16(e.text8);
    events->push_back(std::move(e));
}

const std::vector<RecordedEvent>& Events() {
    // Recorded once and shared by both writer benchmarks, so each one replays the same sequence of
    // events.
    static const std::vector<RecordedEvent> events = [] {
        std::vector<RecordedEvent> recorded;
        // Only the element and text callbacks are set, so the recording holds start, end and text
        // events and nothing else.
        xmlSAXHandler sax{};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = RecordStart;
        sax.endElementNs = RecordEnd;
        sax.characters = RecordText;
        const std::string& doc = Document();
        xmlParserCtxtPtr ctx = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
        ctx->_private = &recorded;
        // The whole document goes in one chunk with the terminate flag set.
        xmlParseChunk(ctx, doc.data(), static_cast<int>(doc.size()), 1);
        xmlFreeParserCtxt(ctx);
        return recorded;
    }();
    return events;
}

void BM_LibXml2TextWriter(benchmark::State& state) {
    const auto& events = Events();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new buffer and writer in each iteration; output_bytes keeps the length from the last
        // one.
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlTextWriterPtr w = xmlNewTextWriterMemory(buffer, 0);
        xmlTextWriterStartDocument(w, nullptr, "UTF-8", nullptr);
        for (const RecordedEvent& e : events) {
            switch (e.kind) {
                case RecordedEvent::Start:
                    // Namespace declarations were recorded as attributes named xmlns or xmlns:x,
                    // so they are written out like any other attribute.
                    xmlTextWriterStartElement(w, BAD_CAST e.qname8.c_str());
                    for (const auto& a : e.attributes) {
                        xmlTextWriterWriteAttribute(w, BAD_CAST a.qname8.c_str(),
                                                    BAD_CAST a.value8.c_str());
                    }
                    break;
                case RecordedEvent::End:
                    xmlTextWriterEndElement(w);
                    break;
                case RecordedEvent::Text:
                    // xmlTextWriterWriteString escapes the text it is given, so the &, < and >
                    // that the parse expanded become references again.
                    xmlTextWriterWriteString(w, BAD_CAST e.text8.c_str());
                    break;
            }
        }
        xmlTextWriterEndDocument(w);
        xmlFreeTextWriter(w);
        bytes = static_cast<std::size_t>(xmlBufferLength(buffer));
        xmlBufferFree(buffer);
    }
    // Counted in input bytes, like the reader benchmarks, so both writers are measured against the
    // same document size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["output_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_LibXml2TextWriter)->Unit(benchmark::kMillisecond);

void BM_XmlWriterText(benchmark::State& state) {
    const auto& events = Events();
    // The writer, its content handler and the attribute list are created once, outside the timed
    // loop; handler and readable are further interfaces of the same two objects, reached through
    // As.
    ComPtr<IMXWriter> writer;
    platform::com::CreateInstance(kClsidMxXmlWriter40, writer);
    ComPtr<ISAXContentHandler> handler;
    writer.As(handler);
    ComPtr<IMXAttributes> attributes;
    platform::com::CreateInstance(kClsidSaxAttributes40, attributes);
    ComPtr<ISAXAttributes> readable;
    attributes.As(readable);
    std::size_t units = 0;
    for (auto _ : state) {
        // Called at the start of each iteration, before startDocument; the text is read back with
        // getOutput after endDocument.
        writer->putOutput(nullptr);
        handler->startDocument();
        for (const RecordedEvent& e : events) {
            switch (e.kind) {
                case RecordedEvent::Start:
                    // The one attribute object is reused, so it is cleared before each element's
                    // attributes are added.
                    attributes->clear();
                    for (const auto& a : e.attributes) {
                        // The attribute type is passed as an empty string.
                        attributes->addAttribute(a.uri, a.local, a.qname, u"", a.value);
                    }
                    handler->startElement(e.uri, e.local, e.qname, readable.Get());
                    break;
                case RecordedEvent::End:
                    handler->endElement(e.uri, e.local, e.qname);
                    break;
                case RecordedEvent::Text:
                    handler->characters(e.text);
                    break;
            }
        }
        handler->endDocument();
        std::u16string text;
        writer->getOutput(&text);
        // The length is in UTF-16 code units, so output_units is not directly comparable with
        // libxml2's output_bytes.
        units = text.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
    state.counters["output_units"] = static_cast<double>(units);
}
BENCHMARK(BM_XmlWriterText)->Unit(benchmark::kMillisecond);

}  // namespace
