/*
 * Exercises the XML writer by feeding it SAX events and comparing what it produces. Each test
 * builds a WriterRig, which pairs the writer with its content-handler view and a mutable attribute
 * list with its read-only view. Output goes to the writer's own text (getOutput and takeOutput),
 * to a memory or file stream, or into a DOM document, and several tests parse the result back to
 * check that the same events return. Every startElement of a rig shares one attribute list, so
 * tests clear it before any element whose attributes must be empty. Refused events are checked
 * both for their HRESULT and, through TakeErrorInfo, for the exact description they leave behind.
 */
#include <gtest/gtest.h>

#include <functional>

#include "XmlTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/com/FileStream.h"
#include "platform/com/MemoryStream.h"
#include "platform/xml/DomInterfaces.h"

namespace {

using namespace xmltest;
using platform::com::E_INVALIDARG;
using platform::com::E_UNEXPECTED;
using platform::com::MemoryStream;

// Bundles one writer with the attribute list passed to its startElement calls; a fresh rig starts
// with the writer's default options, which the tests rely on.
struct WriterRig {
    // The writer object, whose options (encoding, indent, declaration, byte-order mark, output
    // target) are set through this interface.
    ComPtr<IMXWriter> writer = Create<IMXWriter>(kClsidMxXmlWriter40);
    // The same writer seen as a content handler, filled in by the constructor; every event goes
    // through this pointer.
    ComPtr<ISAXContentHandler> handler;
    // The one attribute list the tests fill; it keeps its entries between elements until clear()
    // is called.
    ComPtr<IMXAttributes> attributes = Create<IMXAttributes>(kClsidSaxAttributes40);
    // Read-only view of the same list, the form startElement takes, so additions through
    // `attributes` show up here at once.
    ComPtr<ISAXAttributes> readable;

    // Both As calls query the same objects for a second interface, so writes through one view are
    // seen through the other.
    WriterRig() {
        writer.As(handler);
        attributes.As(readable);
    }

    // <doc xmlns="urn:d" xmlns:p="urn:p" p:a="x&quot;"><item n="1">a &lt; b</item><empty/>
    //   <?pi data?></doc>
    void WriteSample() {
        // ASSERT_EQ in a void member returns from WriteSample only, so a failure stops the sample
        // but the calling test goes on and fails on its own checks.
        ASSERT_EQ(handler->startDocument(), S_OK);
        // WriteSample is called several times on one rig, so the list is emptied first rather than
        // assumed empty.
        attributes->clear();
        attributes->addAttribute(u"", u"", u"xmlns", u"", u"urn:d");
        attributes->addAttribute(u"", u"p", u"xmlns:p", u"", u"urn:p");
        // The value holds a quote, <, &, >, a tab and a newline; kSampleBody expects all six
        // escaped, the tab and newline as &#9; and &#10; so they survive attribute-value
        // normalization when read back.
        attributes->addAttribute(u"urn:p", u"a", u"p:a", u"", u"x\"<&>\t\n");
        ASSERT_EQ(handler->startElement(u"urn:d", u"doc", u"doc", readable.Get()), S_OK);
        // Clearing again keeps doc's three attributes from carrying over onto item.
        attributes->clear();
        attributes->addAttribute(u"", u"n", u"n", u"", u"1");
        ASSERT_EQ(handler->startElement(u"urn:d", u"item", u"item", readable.Get()), S_OK);
        // In text, <, & and > become entities and the carriage return becomes &#13; so a reader
        // does not turn it into a line feed, while é and the character beyond the basic plane are
        // written as they are.
        ASSERT_EQ(handler->characters(u"a < b & c > d\r\u00e9\U0001F600"), S_OK);
        ASSERT_EQ(handler->endElement(u"urn:d", u"item", u"item"), S_OK);
        attributes->clear();
        // Nothing comes between this start and end, so the writer closes it as <empty/> instead of
        // a start and end tag.
        ASSERT_EQ(handler->startElement(u"urn:d", u"empty", u"empty", readable.Get()), S_OK);
        ASSERT_EQ(handler->endElement(u"urn:d", u"empty", u"empty"), S_OK);
        // Inside the document element a processing instruction is written inline, with no line
        // break before it.
        ASSERT_EQ(handler->processingInstruction(u"pi", u"data"), S_OK);
        ASSERT_EQ(handler->endElement(u"urn:d", u"doc", u"doc"), S_OK);
        ASSERT_EQ(handler->endDocument(), S_OK);
    }
};

// The expected output without the XML declaration; WriteSample in every target (text, DOM) must
// give exactly this.
const std::u16string kSampleBody =
    u"<doc xmlns=\"urn:d\" xmlns:p=\"urn:p\" p:a=\"x&quot;&lt;&amp;&gt;&#9;&#10;\">"
    u"<item n=\"1\">a &lt; b &amp; c &gt; d&#13;\u00e9\U0001F600</item><empty/><?pi data?></doc>";

// Text output, the declaration option, takeOutput, and a read-back of the written text.
TEST(XmlWriter, WritesTextWithDeclarationAndEscaping) {
    WriterRig rig;
    rig.WriteSample();
    std::u16string text;
    ASSERT_EQ(rig.writer->getOutput(&text), S_OK);
    // The default output starts with a UTF-8 declaration and a newline, even though getOutput
    // hands back UTF-16 text.
    EXPECT_EQ(text, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + kSampleBody);

    // Set between documents, the option applies to the next startDocument, and getOutput then
    // shows only the second document, not both.
    rig.writer->putOmitXMLDeclaration(true);
    rig.WriteSample();
    rig.writer->getOutput(&text);
    EXPECT_EQ(text, kSampleBody);

    // Taking the text hands over what getOutput shows and leaves the
    // writer's text empty for the next document.
    std::u16string taken;
    // takeOutput gives the same text getOutput shows and empties the writer's text; the empty
    // getOutput result below proves it.
    ASSERT_EQ(rig.writer->takeOutput(&taken), S_OK);
    EXPECT_EQ(taken, kSampleBody);
    rig.writer->getOutput(&taken);
    EXPECT_EQ(taken, u"");
    // A document written after a take comes out alone, with nothing left over from the taken one.
    rig.WriteSample();
    rig.writer->takeOutput(&taken);
    EXPECT_EQ(taken, kSampleBody);

    // What the writer produced reads back to the same events.
    ReaderRig reader;
    // `text` still holds the second document from the getOutput call above, not the taken copies.
    ASSERT_EQ(reader.reader->parse(text), S_OK);
    // The reader reports p:a with its value decoded back to the quote, <, &, >, tab and newline,
    // and lists no xmlns attributes here.
    EXPECT_EQ(reader.content->events.at(3), "start {urn:d}doc doc [{urn:p}a p:a=x\"<&>\t\n]");
    // The carriage return comes back because it was written as &#13; rather than as a raw
    // character.
    EXPECT_EQ(reader.content->events.at(5), "text a < b & c > d\r\xC3\xA9\xF0\x9F\x98\x80");
}

// Indentation adds line breaks and two spaces per level only where an element holds just elements.
TEST(XmlWriter, IndentsElementContentButNotText) {
    WriterRig rig;
    rig.writer->putIndent(true);
    rig.writer->putOmitXMLDeclaration(true);
    rig.handler->startDocument();
    rig.attributes->clear();
    rig.handler->startElement(u"", u"a", u"a", rig.readable.Get());
    rig.handler->startElement(u"", u"b", u"b", rig.readable.Get());
    rig.handler->startElement(u"", u"c", u"c", rig.readable.Get());
    rig.handler->endElement(u"", u"c", u"c");
    rig.handler->endElement(u"", u"b", u"b");
    // t receives text before its child, so from here on nothing is inserted inside it and <i/>
    // follows x directly.
    rig.handler->startElement(u"", u"t", u"t", rig.readable.Get());
    rig.handler->characters(u"x");
    rig.handler->startElement(u"", u"i", u"i", rig.readable.Get());
    rig.handler->endElement(u"", u"i", u"i");
    rig.handler->endElement(u"", u"t", u"t");
    rig.handler->endElement(u"", u"a", u"a");
    rig.handler->endDocument();
    std::u16string text;
    rig.writer->getOutput(&text);
    // b and c, having only element content, are indented; no newline follows the closing </a>.
    EXPECT_EQ(text, u"<a>\n  <b>\n    <c/>\n  </b>\n  <t>x<i/></t>\n</a>");
}

// Byte output through a stream in several encodings, with and without a byte-order mark.
TEST(XmlWriter, EncodesStreamOutput) {
    // Each case gives the encoding name, the byte-order-mark option and the exact bytes expected
    // for the element a holding é followed by €.
    const struct {
        std::u16string_view encoding;
        bool bom;
        std::string expected;
    } cases[] = {
        {u"UTF-8", true, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xC3\xA9\xE2\x82\xAC</a>"},
        {u"ISO-8859-1", true,
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\xE9&#8364;</a>"},
        {u"UTF-16", true, std::string("\xFF\xFE<\0a\0>\0\xE9\0\xAC\x20<\0/\0a\0>\0", 20)},
        {u"UTF-16", false, std::string("<\0a\0>\0\xE9\0\xAC\x20<\0/\0a\0>\0", 18)},
        {u"UTF-16BE", true, std::string("\xFE\xFF\0<\0a\0>\0\xE9\x20\xAC\0<\0/\0a\0>", 20)},
    };
    for (const auto& c : cases) {
        WriterRig rig;
        auto stream = MemoryStream::Create();
        // The cast passes the memory stream to putOutput as a plain IStream pointer.
        ASSERT_EQ(rig.writer->putOutput(static_cast<platform::com::IStream*>(stream.Get())), S_OK);
        ASSERT_EQ(rig.writer->putEncoding(c.encoding), S_OK);
        // The UTF-8 and ISO-8859-1 cases ask for a mark too, yet their expected bytes start
        // straight with the declaration; among these cases only the UTF-16 rows get one.
        rig.writer->putByteOrderMark(c.bom);
        // The declaration is left out for both UTF-16 names; substr(0, 6) of "UTF-8" is "UTF-8",
        // so the first two cases keep theirs.
        rig.writer->putOmitXMLDeclaration(c.encoding.substr(0, 6) == u"UTF-16");
        rig.attributes->clear();
        rig.handler->startDocument();
        rig.handler->startElement(u"", u"a", u"a", rig.readable.Get());
        // ISO-8859-1 can hold é but not €, which is why that case expects é as a byte and € as
        // &#8364;.
        rig.handler->characters(u"\u00e9\u20ac");
        rig.handler->endElement(u"", u"a", u"a");
        ASSERT_EQ(rig.handler->endDocument(), S_OK);
        // Compared byte for byte; the plain UTF-16 rows and the UTF-16BE row differ only in the
        // order of each pair of bytes.
        EXPECT_EQ(stream->Contents(), c.expected) << U8(c.encoding);
        std::u16string text;
        // Once the output is a stream, the writer has no text of its own, so both text accessors
        // fail with E_UNEXPECTED.
        EXPECT_EQ(rig.writer->getOutput(&text), E_UNEXPECTED);
        EXPECT_EQ(rig.writer->takeOutput(&text), E_UNEXPECTED);
    }
    WriterRig rig;
    // An encoding the writer does not know is refused with XML_E_ENCODING.
    EXPECT_EQ(rig.writer->putEncoding(u"no-such-encoding"), platform::com::XML_E_ENCODING);
    std::u16string encoding;
    // The refused name leaves the setting at its default of UTF-8.
    rig.writer->getEncoding(&encoding);
    EXPECT_EQ(encoding, u"UTF-8");
}

// Character references stand only in text and attribute values. Elsewhere
// a character the output encoding lacks fails the event and names it; a
// CDATA section lets it out as a reference between two sections.
TEST(XmlWriter, MarkupTheEncodingCannotWriteIsRefused) {
    using Step = std::function<HResult(WriterRig&, std::u16string_view)>;
    // Queries a rig's writer for its lexical-handler interface on each call, for the comment and
    // CDATA events.
    const auto lexical = [](WriterRig& r) {
        ComPtr<ISAXLexicalHandler> l;
        r.writer.As(l);
        return l;
    };
    // Each place is one kind of markup; `what` is the start of the expected description, where '?'
    // stands for the test character.
    const struct {
        const char* place;
        Step step;
        std::u16string what;
    } places[] = {
        {"element name",
         [](WriterRig& r, auto c) {
             // The test character follows an x, so the description reads 'x' plus that character.
             const std::u16string name = u"x" + std::u16string(c);
             return r.handler->startElement(u"", name, name, r.readable.Get());
         },
         u"The element name 'x?'"},
        {"attribute name",
         [](WriterRig& r, auto c) {
             const std::u16string name = u"x" + std::u16string(c);
             // The list was cleared just before the step runs, so e gets only this one attribute.
             r.attributes->addAttribute(u"", name, name, u"", u"1");
             return r.handler->startElement(u"", u"e", u"e", r.readable.Get());
         },
         u"The attribute name 'x?'"},
        {"prefix of a declaration",
         [](WriterRig& r, auto c) {
             // The mapping becomes an xmlns declaration on the next element, so the description
             // names the attribute xmlns:p plus the character, not the prefix.
             r.handler->startPrefixMapping(u"p" + std::u16string(c), u"urn:p");
             return r.handler->startElement(u"", u"e", u"e", r.readable.Get());
         },
         u"The attribute name 'xmlns:p?'"},
        {"processing instruction target",
         [](WriterRig& r, auto c) {
             // Here the character is in the target; the next case puts it in the data, whose
             // description names the target 'pi' and holds no '?'.
             return r.handler->processingInstruction(u"p" + std::u16string(c), u"d");
         },
         u"The processing instruction 'p?'"},
        {"processing instruction data",
         [](WriterRig& r, auto c) { return r.handler->processingInstruction(u"pi", c); },
         u"The processing instruction 'pi'"},
        {"comment", [&](WriterRig& r, auto c) { return lexical(r)->comment(c); }, u"A comment"},
    };
    // Encodings paired with a character each cannot write; the character beyond the basic plane is
    // named as one code point, U+1F600, not as two halves.
    const struct {
        std::u16string_view encoding;
        std::u16string character;
        const char16_t* named;
    } misses[] = {
        {u"US-ASCII", u"\u00e9", u"U+00E9"},
        {u"ISO-8859-1", u"\u6f22", u"U+6F22"},
        {u"ISO-8859-1", u"\U0001F600", u"U+1F600"},
        {u"ISO-2022-JP", u"\u00e9", u"U+00E9"},
    };
    // Four misses times six places gives 24 runs, each on a fresh rig and stream so no failure
    // carries into the next.
    for (const auto& miss : misses) {
        for (const auto& place : places) {
            const std::string name = U8(miss.encoding) + " " + place.place;
            WriterRig rig;
            auto stream = MemoryStream::Create();
            rig.writer->putOutput(static_cast<platform::com::IStream*>(stream.Get()));
            rig.writer->putEncoding(miss.encoding);
            rig.handler->startDocument();
            rig.attributes->clear();
            // The root r puts every place inside an element, where markup must be written.
            rig.handler->startElement(u"", u"r", u"r", rig.readable.Get());
            // Cleared again after r so the steps that add an attribute start from an empty list.
            rig.attributes->clear();
            // Each place refuses the character with XML_E_ENCODING instead of writing a reference.
            EXPECT_EQ(place.step(rig, miss.character), platform::com::XML_E_ENCODING) << name;
            // Fetches the description the refused call left under XML_E_ENCODING; having one is
            // required, not optional.
            const auto why = platform::com::TakeErrorInfo(platform::com::XML_E_ENCODING);
            ASSERT_TRUE(why.has_value()) << name;
            std::u16string what = place.what;
            // Only the first '?' is replaced; for "The element name 'x?'" and é this gives "The
            // element name 'xé'".
            if (const std::size_t mark = what.find(u'?'); mark != std::u16string::npos)
                what.replace(mark, 1, miss.character);
            // For US-ASCII and an element name this reads: The element name 'xé' holds U+00E9,
            // which US-ASCII cannot write and which cannot stand there as a character reference.
            EXPECT_EQ(*why, what + u" holds " + miss.named + u", which " +
                                std::u16string(miss.encoding) +
                                u" cannot write and which cannot stand there as a character "
                                u"reference.")
                << name;
        }
    }

    // What the encoding has is written as it is, in every place; text,
    // attribute values and sections carry the rest as references.
    WriterRig rig;
    // The successful counterpart: ISO-8859-1 output that mixes characters it has with ones it
    // lacks.
    auto stream = MemoryStream::Create();
    rig.writer->putOutput(static_cast<platform::com::IStream*>(stream.Get()));
    rig.writer->putEncoding(u"ISO-8859-1");
    rig.writer->putOmitXMLDeclaration(true);
    rig.handler->startDocument();
    rig.attributes->clear();
    // Name é is written as a byte; value 漢 is not encodable, so it is written as a decimal
    // character reference inside the quotes.
    rig.attributes->addAttribute(u"", u"\u00e9", u"\u00e9", u"", u"\u6f22");
    ASSERT_EQ(rig.handler->startElement(u"", u"\u00e9", u"\u00e9", rig.readable.Get()), S_OK);
    ASSERT_EQ(rig.handler->processingInstruction(u"\u00e9", u"\u00e9"), S_OK);
    ASSERT_EQ(lexical(rig)->comment(u"\u00e9"), S_OK);
    ASSERT_EQ(lexical(rig)->startCDATA(), S_OK);
    // Inside the section a, é and b are written as they are; each unencodable character closes the
    // section, is written as a reference, and a new section opens after it.
    ASSERT_EQ(rig.handler->characters(u"a\u6f22\u00e9\U0001F600b"), S_OK);
    ASSERT_EQ(lexical(rig)->endCDATA(), S_OK);
    // Plain text after the section takes the same reference without any CDATA around it.
    ASSERT_EQ(rig.handler->characters(u"\u6f22"), S_OK);
    ASSERT_EQ(rig.handler->endElement(u"", u"\u00e9", u"\u00e9"), S_OK);
    ASSERT_EQ(rig.handler->endDocument(), S_OK);
    // The processing instruction and comment hold é as a raw byte because the encoding has it; no
    // place needed a refusal.
    EXPECT_EQ(
        stream->Contents(),
        "<\xE9 \xE9=\"&#28450;\"><?\xE9 \xE9?><!--\xE9--><![CDATA[a]]>&#28450;<![CDATA[\xE9]]>"
        "&#128512;<![CDATA[b]]>&#28450;</\xE9>");
}

// Stream output to a real file is written out while the document is still open.
TEST(XmlWriter, LargeStreamOutputIsWrittenInBlocksToAFile) {
    TempDir dir;
    const auto path = dir.Path() / "out.xml";
    ComPtr<platform::com::IStream> file;
    // The file is created or truncated and opened for writing, with others denied write access.
    ASSERT_EQ(platform::com::FileStream::Open(platform::ToUtf16(path.string()),
                                              platform::com::FileAccess::kWrite,
                                              platform::com::FileDisposition::kCreateAlways,
                                              platform::com::FileShare::kDenyWrite, file),
              S_OK);
    WriterRig rig;
    rig.writer->putOutput(file.Get());
    rig.handler->startDocument();
    rig.attributes->clear();
    rig.handler->startElement(u"", u"r", u"r", rig.readable.Get());
    // Each item is <i>, four UTF-8 bytes and </i>, 11 bytes, so 20000 items give 220000 bytes
    // before the document ends.
    for (int i = 0; i < 20000; ++i) {
        rig.handler->startElement(u"", u"i", u"i", rig.readable.Get());
        rig.handler->characters(u"\U0001F600");
        rig.handler->endElement(u"", u"i", u"i");
    }
    // Blocks went out before the end of the document.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    rig.handler->endElement(u"", u"r", u"r");
    ASSERT_EQ(rig.handler->endDocument(), S_OK);
    // Releases the test's reference to the file stream before the reader opens the same path.
    file.Reset();

    ReaderRig reader;
    ASSERT_EQ(reader.reader->parseURL(platform::ToUtf16(path.string())), S_OK);
    // Start, text and end for each of the 20000 items, plus two events before them and two after:
    // 60004 in all.
    EXPECT_EQ(reader.content->events.size(), 2u + 3 * 20000 + 2);
    // Index 3 is the first item's text, after the three start events, and the character comes back
    // intact.
    EXPECT_EQ(reader.content->events[3], "text \xF0\x9F\x98\x80");
}

// With a DOM document as output, the events build nodes instead of text.
TEST(XmlWriter, BuildsIntoADomDocument) {
    auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
    WriterRig rig;
    ASSERT_EQ(rig.writer->putOutput(document.Get()), S_OK);
    rig.WriteSample();
    std::u16string xml;
    // The document's XML matches kSampleBody: the escaping matches the text output, and no
    // declaration node was added.
    document->getXml(&xml);
    EXPECT_EQ(xml, kSampleBody);

    // XPath has no way to name the default namespace, so prefix d is bound to urn:d for the query
    // below.
    document->setProperty(u"SelectionNamespaces", std::u16string(u"xmlns:d='urn:d'"));
    ComPtr<IXMLDOMNode> item;
    ASSERT_EQ(document->selectSingleNode(u"/d:doc/d:item[@n='1']", item), S_OK);
    std::u16string text;
    item->getText(&text);
    // The text comes back unescaped, carriage return included, since the node was built from the
    // event and not from parsed markup.
    EXPECT_EQ(text, u"a < b & c > d\r\u00e9\U0001F600");
}

// startPrefixMapping events become xmlns attributes on the next element.
TEST(XmlWriter, PrefixMappingsBecomeDeclarations) {
    WriterRig rig;
    rig.writer->putOmitXMLDeclaration(true);
    rig.handler->startDocument();
    // Two mappings are pending before the element, the default one second.
    rig.handler->startPrefixMapping(u"q", u"urn:q");
    rig.handler->startPrefixMapping(u"", u"urn:d");
    rig.attributes->clear();
    // The list also carries xmlns:q explicitly, yet the expected output declares q only once.
    rig.attributes->addAttribute(u"", u"", u"xmlns:q", u"", u"urn:q");
    rig.handler->startElement(u"urn:q", u"a", u"q:a", rig.readable.Get());
    rig.handler->endElement(u"urn:q", u"a", u"q:a");
    rig.handler->endDocument();
    std::u16string text;
    rig.writer->getOutput(&text);
    // The default declaration is written before xmlns:q, although q was mapped first.
    EXPECT_EQ(text, u"<q:a xmlns=\"urn:d\" xmlns:q=\"urn:q\"/>");
}

// Content the XML grammar cannot hold is refused, and the element stack stays correct afterward.
TEST(XmlWriter, RejectsWhatXmlCannotCarry) {
    WriterRig rig;
    rig.handler->startDocument();
    rig.attributes->clear();
    rig.handler->startElement(u"", u"a", u"a", rig.readable.Get());
    // U+0001 is not an XML 1.0 character, so the event fails with XML_E_INVALID_CHAR.
    EXPECT_EQ(rig.handler->characters(std::u16string(1, u'\x01')),
              platform::com::XML_E_INVALID_CHAR);
    // Data containing ?> would end the instruction early, so it is refused with E_INVALIDARG.
    EXPECT_EQ(rig.handler->processingInstruction(u"p", u"a?>b"), E_INVALIDARG);
    EXPECT_EQ(rig.handler->endElement(u"", u"a", u"a"), S_OK);
    // The two refusals left a stays open, so the first endElement succeeds; this second one has no
    // open element and gets E_UNEXPECTED.
    EXPECT_EQ(rig.handler->endElement(u"", u"a", u"a"), E_UNEXPECTED);
}

// Half of a surrogate pair is a character no output can carry: UTF-8 would
// write U+FFFD in its place, UTF-16 text would not load again. Every place
// of a document refuses it, into text, a stream or a DOM document, and the
// description names it.
TEST(XmlWriter, RefusesHalfASurrogatePairWhereverItStands) {
    // kText sets no output, so the writer keeps its own text; the other two attach a stream or a
    // DOM document.
    enum class Target { kText, kStream, kDocument };
    using Step = std::function<HResult(WriterRig&, std::u16string_view)>;
    // Seven places a lone half can stand; the CDATA case opens a section and sends the half as its
    // text.
    const struct {
        const char* place;
        Step step;
    } places[] = {
        {"text", [](WriterRig& r, auto bad) { return r.handler->characters(bad); }},
        {"attribute value",
         [](WriterRig& r, auto bad) {
             r.attributes->clear();
             r.attributes->addAttribute(u"", u"v", u"v", u"", std::u16string(bad));
             return r.handler->startElement(u"", u"e", u"e", r.readable.Get());
         }},
        {"attribute name",
         [](WriterRig& r, auto bad) {
             const std::u16string name = u"v" + std::u16string(bad);
             r.attributes->clear();
             r.attributes->addAttribute(u"", name, name, u"", u"1");
             return r.handler->startElement(u"", u"e", u"e", r.readable.Get());
         }},
        {"element name",
         [](WriterRig& r, auto bad) {
             const std::u16string name = u"e" + std::u16string(bad);
             r.attributes->clear();
             return r.handler->startElement(u"", name, name, r.readable.Get());
         }},
        {"processing instruction",
         [](WriterRig& r, auto bad) { return r.handler->processingInstruction(u"p", bad); }},
        {"comment",
         [](WriterRig& r, auto bad) {
             ComPtr<ISAXLexicalHandler> lexical;
             r.writer.As(lexical);
             return lexical->comment(bad);
         }},
        {"CDATA section",
         [](WriterRig& r, auto bad) {
             ComPtr<ISAXLexicalHandler> lexical;
             r.writer.As(lexical);
             lexical->startCDATA();
             return r.handler->characters(bad);
         }},
    };
    // Each case names the half expected in the description; in the last case the first high half
    // has no partner, since the second pairs with the low one.
    const struct {
        std::u16string text;
        const char16_t* named;
    } halves[] = {
        {u"a\xD800", u"U+D800"},  // a high half at the end
        {u"\xDBFF"
         u"b",
         u"U+DBFF"},  // a high half before another character
        {u"a\xDC00"
         u"b",
         u"U+DC00"},                         // a low half alone
        {u"\xD800\xD800\xDC00", u"U+D800"},  // two high halves, one paired
    };
    // Three targets times seven places times four halves gives 84 runs.
    for (const Target target : {Target::kText, Target::kStream, Target::kDocument}) {
        for (const auto& place : places) {
            for (const auto& half : halves) {
                // The target appears as its number, 0 for text, 1 for stream, 2 for document.
                const std::string name = std::string(place.place) + " " + U8(half.named) + " to " +
                                         std::to_string(static_cast<int>(target));
                WriterRig rig;
                const auto stream = MemoryStream::Create();
                auto document = Create<IXMLDOMDocument>(kClsidFreeThreadedDomDocument40);
                // Both a stream and a document are created on every run, but only the one matching
                // the target is attached.
                if (target == Target::kStream)
                    rig.writer->putOutput(stream.Get());
                if (target == Target::kDocument)
                    rig.writer->putOutput(document.Get());
                rig.handler->startDocument();
                rig.attributes->clear();
                rig.handler->startElement(u"", u"r", u"r", rig.readable.Get());
                // Every target and place refuses the half with the same code.
                EXPECT_EQ(place.step(rig, half.text), platform::com::XML_E_INVALID_CHAR) << name;
                const auto why = platform::com::TakeErrorInfo(platform::com::XML_E_INVALID_CHAR);
                ASSERT_TRUE(why.has_value()) << name;
                // For u"a\xD800" this reads: The text contains U+D800, a character that XML cannot
                // represent.
                EXPECT_EQ(*why, u"The text contains " + std::u16string(half.named) +
                                    u", a character that XML cannot represent.")
                    << name;
            }
        }
    }
    // A whole pair is a character like any other, in every place.
    for (const auto& place : places) {
        // A fresh rig per place, with text output and no declaration.
        WriterRig rig;
        rig.writer->putOmitXMLDeclaration(true);
        rig.handler->startDocument();
        rig.attributes->clear();
        rig.handler->startElement(u"", u"r", u"r", rig.readable.Get());
        // Only the step's result is checked; the CDATA place leaves its section open, which is not
        // examined.
        EXPECT_EQ(place.step(rig, u"\U0001F600"), S_OK) << place.place;
    }
}

// A SAX reader's events replayed into the writer rebuild the source text exactly.
TEST(XmlWriter, ReplaysAParsedDocument) {
    // Reader events straight into the writer: without the namespace-prefixes
    // feature, declarations come from the prefix mappings.
    const std::u16string source = u"<p:a xmlns:p=\"urn:p\" k=\"&lt;\"><b>t&amp;</b><?x y?></p:a>";
    WriterRig writer;
    writer.writer->putOmitXMLDeclaration(true);
    auto reader = Create<ISAXXMLReader>(kClsidSaxXmlReader40);
    // Only the content handler is attached, so lexical events such as comments would not reach the
    // writer; the source has none.
    reader->putContentHandler(writer.handler.Get());
    ASSERT_EQ(reader->parse(source), S_OK);
    std::u16string text;
    writer.writer->getOutput(&text);
    // Output equals the source character for character: xmlns:p comes back from the prefix
    // mapping, and &lt; and &amp; are escaped again.
    EXPECT_EQ(text, source);
}

// A captured document replayed into the open output through a reader (its
// own startDocument and endDocument included), with the options a replay
// sets: the output goes on around it, with one declaration and the outer
// document's byte-order mark.
TEST(XmlWriter, ReplayedDocumentNestsInTheOpenOne) {
    // The captured source uses single quotes, which come out as double quotes in `body`.
    auto captured = Create<IXMLDOMDocument>(kClsidFreeThreadedDomDocument40);
    bool ok = false;
    ASSERT_EQ(captured->loadXML(u"<p:x xmlns:p='urn:p' a='1'>t<p:y/></p:x>", &ok), S_OK);
    // Opens an outer document and element, then replays the captured document inside it; its
    // nested startDocument and endDocument must neither restart nor end the outer output.
    auto write = [&](WriterRig& rig) {
        ASSERT_EQ(rig.handler->startDocument(), S_OK);
        rig.attributes->clear();
        ASSERT_EQ(rig.handler->startElement(u"", u"outer", u"outer", rig.readable.Get()), S_OK);
        ASSERT_EQ(rig.handler->characters(u"before"), S_OK);
        // Set after the outer startDocument, these options do not remove the outer document's
        // declaration or byte-order mark already decided.
        rig.writer->putOmitXMLDeclaration(true);
        rig.writer->putByteOrderMark(false);
        auto reader = Create<ISAXXMLReader>(kClsidSaxXmlReader40);
        reader->putContentHandler(rig.handler.Get());
        // Parsing a DOM document drives the writer with that document's events, including its own
        // startDocument and endDocument.
        ASSERT_EQ(reader->parse(captured.Get()), S_OK);
        ASSERT_EQ(rig.handler->characters(u"after"), S_OK);
        ASSERT_EQ(rig.handler->endElement(u"", u"outer", u"outer"), S_OK);
        ASSERT_EQ(rig.handler->endDocument(), S_OK);
    };
    const std::u16string body =
        u"<outer>before<p:x xmlns:p=\"urn:p\" a=\"1\">t<p:y/></p:x>after</outer>";

    WriterRig text;
    write(text);
    std::u16string output;
    ASSERT_EQ(text.writer->getOutput(&output), S_OK);
    // One declaration, at the very top; the replayed document adds none of its own.
    EXPECT_EQ(output, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body);

    WriterRig bytes;
    auto stream = MemoryStream::Create();
    bytes.writer->putOutput(static_cast<platform::com::IStream*>(stream.Get()));
    bytes.writer->putEncoding(u"UTF-16");
    write(bytes);
    // The expected bytes are the little-endian mark followed by each UTF-16 unit low byte first,
    // declaration included, despite putByteOrderMark(false).
    std::string expected = "\xFF\xFE";
    for (char16_t c : u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body) {
        expected.push_back(static_cast<char>(c & 0xFF));
        expected.push_back(static_cast<char>(c >> 8));
    }
    // The mark and declaration belong to the outer document and are written once.
    EXPECT_EQ(stream->Contents(), expected);

    auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
    WriterRig tree;
    tree.writer->putOutput(document.Get());
    write(tree);
    std::u16string xml;
    document->getXml(&xml);
    // In a DOM document neither the declaration nor the nested document boundaries leave a trace.
    EXPECT_EQ(xml, body);

    // The next document starts afresh with the options now set.
    WriterRig again;
    // The first write leaves omit-declaration and no-mark set on this rig, so the second document
    // starts with them in force.
    write(again);
    write(again);
    // getOutput shows only the second document, which has no declaration.
    again.writer->getOutput(&output);
    EXPECT_EQ(output, body);
}

// Events of a document with comments, a document type, CDATA sections and
// processing instructions, written by the writer `rig`.
void WriteLexicalSample(WriterRig& rig) {
    // ASSERT_EQ inside this void helper returns from the helper only; the caller's later checks
    // then fail.
    ComPtr<ISAXLexicalHandler> lexical;
    ASSERT_EQ(rig.writer.As(lexical), S_OK);
    ISAXContentHandler& content = *rig.handler;
    // Cleared before the root so r is written with no attributes.
    rig.attributes->clear();
    ASSERT_EQ(content.startDocument(), S_OK);
    ASSERT_EQ(lexical->comment(u" licence "), S_OK);
    ASSERT_EQ(lexical->startDTD(u"r", u"-//P//EN", u"r.dtd"), S_OK);
    // The internal subset is passed as raw text and written between the brackets as given.
    ASSERT_EQ(lexical->internalSubset(u"\n<!ENTITY e 'v'> <!-- n -->\n"), S_OK);
    ASSERT_EQ(lexical->endDTD(), S_OK);
    ASSERT_EQ(content.processingInstruction(u"p", u"d"), S_OK);
    ASSERT_EQ(content.startElement(u"", u"r", u"r", rig.readable.Get()), S_OK);
    ASSERT_EQ(content.characters(u"a"), S_OK);
    ASSERT_EQ(lexical->comment(u"<in>"), S_OK);
    ASSERT_EQ(lexical->startCDATA(), S_OK);
    // The two characters calls together form "x]]>y\r", so the "]]>" is split across calls and
    // must still be caught.
    ASSERT_EQ(content.characters(u"x]"), S_OK);
    ASSERT_EQ(content.characters(u"]>y\r"), S_OK);
    ASSERT_EQ(lexical->endCDATA(), S_OK);
    // An empty section is still written as an opening and closing CDATA marker.
    ASSERT_EQ(lexical->startCDATA(), S_OK);
    ASSERT_EQ(lexical->endCDATA(), S_OK);
    ASSERT_EQ(content.endElement(u"", u"r", u"r"), S_OK);
    ASSERT_EQ(lexical->comment(u"after"), S_OK);
    ASSERT_EQ(content.endDocument(), S_OK);
}

// The lexical events in text form, and that the split sections read back correctly.
TEST(XmlWriter, WritesCommentsCDataSectionsAndTheDocumentType) {
    WriterRig rig;
    WriteLexicalSample(rig);
    std::u16string text;
    ASSERT_EQ(rig.writer->getOutput(&text), S_OK);
    // "]]>" and a carriage return cannot stand in a section: it is split
    // around them, and the text reads back the same.
    EXPECT_EQ(text,
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- licence -->\n"
              u"<!DOCTYPE r PUBLIC \"-//P//EN\" \"r.dtd\" [\n<!ENTITY e 'v'> <!-- n -->\n]>\n"
              u"<?p d?>\n<r>a<!--<in>--><![CDATA[x]]]]><![CDATA[>y]]>&#13;<![CDATA[]]>"
              u"<![CDATA[]]></r>\n<!--after-->");
    // The reader built with true reports comment, DTD and CDATA events too, as the expected list
    // shows.
    ReaderRig reader(true);
    ASSERT_EQ(reader.reader->parse(text), S_OK);
    const std::vector<std::string> expected = {
        "startDocument",
        "comment  licence ",
        "startDTD r [-//P//EN] [r.dtd]",
        "subset \n<!ENTITY e 'v'> <!-- n -->\n",
        "endDTD",
        "pi p d",
        "start {}r r",
        "text a",
        "comment <in>",
        "startCDATA",
        "text x]]",
        "endCDATA",
        "startCDATA",
        "text >y",
        "endCDATA",
        "text \r",
        "startCDATA",
        "endCDATA",
        "startCDATA",
        "endCDATA",
        "end {}r r",
        "comment after",
        "endDocument",
    };
    EXPECT_EQ(reader.content->events, expected);

    // Indented, a comment inside element content gets a line of its own.
    WriterRig indented;
    // Indentation also gives a comment in element content its own line at that depth.
    indented.writer->putIndent(true);
    indented.writer->putOmitXMLDeclaration(true);
    ComPtr<ISAXLexicalHandler> lexical;
    indented.writer.As(lexical);
    indented.attributes->clear();
    indented.handler->startDocument();
    indented.handler->startElement(u"", u"a", u"a", indented.readable.Get());
    lexical->comment(u"c");
    indented.handler->startElement(u"", u"b", u"b", indented.readable.Get());
    indented.handler->endElement(u"", u"b", u"b");
    indented.handler->endElement(u"", u"a", u"a");
    indented.handler->endDocument();
    indented.writer->getOutput(&text);
    // The comment sits at the same indent as the element b that follows it.
    EXPECT_EQ(text, u"<a>\n  <!--c-->\n  <b/>\n</a>");
}

// Markup that would read back as something else is refused, and nothing of
// it is written.
TEST(XmlWriter, RefusesLexicalEventsThatWouldBreakTheDocument) {
    using Step = std::function<HResult(ISAXContentHandler&, ISAXLexicalHandler&)>;
    // Each case runs one lexical or content step inside an open root r and states the code it must
    // return.
    const struct {
        const char* name;
        Step step;
        HResult result;
    } cases[] = {
        {"comment with --", [](auto&, auto& l) { return l.comment(u"a--b"); }, E_INVALIDARG},
        {"comment ending in -", [](auto&, auto& l) { return l.comment(u"a-"); }, E_INVALIDARG},
        {"control character in a comment",
         [](auto&, auto& l) { return l.comment(std::u16string(1, u'\x01')); },
         platform::com::XML_E_INVALID_CHAR},
        {"control character in a section",
         [](auto& c, auto& l) {
             l.startCDATA();
             return c.characters(std::u16string(1, u'\x02'));
         },
         platform::com::XML_E_INVALID_CHAR},
        {"element inside a section",
         [](auto& c, auto& l) {
             l.startCDATA();
             // A start element inside an open CDATA section is refused; no attribute list is
             // needed for that.
             return c.startElement(u"", u"x", u"x", nullptr);
         },
         E_UNEXPECTED},
        {"end of a section never started", [](auto&, auto& l) { return l.endCDATA(); },
         E_UNEXPECTED},
        {"document type inside the document element",
         [](auto&, auto& l) { return l.startDTD(u"r", u"", u""); }, E_UNEXPECTED},
    };
    // Each case runs on a fresh rig so an open section from one case does not reach the next.
    for (const auto& c : cases) {
        WriterRig rig;
        rig.writer->putOmitXMLDeclaration(true);
        ComPtr<ISAXLexicalHandler> lexical;
        ASSERT_EQ(rig.writer.As(lexical), S_OK);
        rig.attributes->clear();
        rig.handler->startDocument();
        rig.handler->startElement(u"", u"r", u"r", rig.readable.Get());
        // The step receives the content handler and the lexical handler, both views of the same
        // writer.
        EXPECT_EQ(c.step(*rig.handler, *lexical), c.result) << c.name;
        std::u16string text;
        rig.writer->getOutput(&text);
        // "<r" shows the start tag's closing > is held until more content arrives; the refused
        // event wrote nothing, and only a successful startCDATA adds its opening.
        EXPECT_TRUE(text == u"<r" || text == u"<r><![CDATA[") << c.name << ": " << U8(text);
    }

    // Document types that are refused either at startDTD or, for a bad subset, at endDTD.
    const struct {
        const char* name;
        std::u16string_view documentName, publicId, systemId, subset;
        HResult start, end;
    } types[] = {
        {"not a name", u"1r", u"", u"", {}, E_INVALIDARG, S_OK},
        {"a half of a surrogate pair", u"r\xd800", u"", u"", {}, E_INVALIDARG, S_OK},
        {"two colons", u"a:b:c", u"", u"", {}, E_INVALIDARG, S_OK},
        {"quote in a public identifier", u"r", u"a\"b", u"s", {}, E_INVALIDARG, S_OK},
        {"both quotes in a system identifier", u"r", u"", u"'\"", {}, E_INVALIDARG, S_OK},
        {"subset that is no declaration", u"r", u"", u"", u"<!ENTITY", S_OK, E_INVALIDARG},
        {"subset that ends the declaration", u"r", u"", u"", u"]><x/><!DOCTYPE y [", S_OK,
         E_INVALIDARG},
    };
    // With the declaration omitted, each type is written with nothing else around it.
    for (const auto& t : types) {
        WriterRig rig;
        rig.writer->putOmitXMLDeclaration(true);
        ComPtr<ISAXLexicalHandler> lexical;
        rig.writer.As(lexical);
        rig.handler->startDocument();
        ASSERT_EQ(lexical->startDTD(t.documentName, t.publicId, t.systemId), t.start) << t.name;
        // The subset is passed only after a successful start, and endDTD is where it is judged.
        if (t.start == S_OK) {
            lexical->internalSubset(t.subset);
            EXPECT_EQ(lexical->endDTD(), t.end) << t.name;
        }
        std::u16string text;
        rig.writer->getOutput(&text);
        // Output stays empty even when startDTD succeeded, so nothing of the document type is
        // written until endDTD accepts it.
        EXPECT_EQ(text, u"") << t.name;
    }
    // Names by the rules the reader reads them by (not libxml2's older
    // xmlValidateName classes): U+FFFD, U+00B7 after the start, a character
    // beyond the basic plane, a prefix.
    for (const std::u16string_view name : {u"s\xfffd\xb7v\U00010400g", u"svg:svg"}) {
        // Both names are accepted; with no identifiers the type is written as a bare <!DOCTYPE
        // name>.
        WriterRig rig;
        rig.writer->putOmitXMLDeclaration(true);
        ComPtr<ISAXLexicalHandler> lexical;
        rig.writer.As(lexical);
        rig.handler->startDocument();
        ASSERT_EQ(lexical->startDTD(name, u"", u""), S_OK) << U8(name);
        EXPECT_EQ(lexical->endDTD(), S_OK);
        std::u16string text;
        rig.writer->getOutput(&text);
        EXPECT_EQ(text, u"<!DOCTYPE " + std::u16string(name) + u">");
    }

    // One document type, before the document element.
    WriterRig rig;
    // Only one document type is allowed, and only before the document element.
    ComPtr<ISAXLexicalHandler> lexical;
    rig.writer.As(lexical);
    rig.attributes->clear();
    rig.handler->startDocument();
    // A system identifier with an apostrophe is quoted with double quotes, as the expected output
    // shows.
    ASSERT_EQ(lexical->startDTD(u"r", u"", u"s'"), S_OK);
    ASSERT_EQ(lexical->endDTD(), S_OK);
    // A second document type is refused even before the root element.
    EXPECT_EQ(lexical->startDTD(u"r", u"", u""), E_UNEXPECTED);
    rig.handler->startElement(u"", u"r", u"r", rig.readable.Get());
    rig.handler->endElement(u"", u"r", u"r");
    // After the root element a document type is refused too.
    EXPECT_EQ(lexical->startDTD(u"r", u"", u""), E_UNEXPECTED);
    std::u16string text;
    rig.writer->getOutput(&text);
    // The refused calls left nothing; the accepted type uses SYSTEM because the public identifier
    // is empty.
    EXPECT_EQ(text,
              u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"s'\">\n<r/>");
}

// Into a DOM document the events become comment, CDATA section and
// document type nodes, which a walk reports again.
TEST(XmlWriter, BuildsCommentsCDataSectionsAndTheDocumentTypeIntoADomDocument) {
    // The same lexical events with a DOM document as output.
    auto document = Create<IXMLDOMDocument2>(kClsidFreeThreadedDomDocument40);
    WriterRig rig;
    ASSERT_EQ(rig.writer->putOutput(document.Get()), S_OK);
    WriteLexicalSample(rig);
    // The document's text leaves the document type out.
    std::u16string xml;
    document->getXml(&xml);
    // The carriage return stays inside the section rather than being split out as &#13;; the text
    // and empty sections appear as in the text output.
    EXPECT_EQ(xml,
              u"<!-- licence -->\n<?p d?>\n<r>a<!--<in>--><![CDATA[x]]]]><![CDATA[>y\r]]>"
              u"<![CDATA[]]></r>\n<!--after-->");

    // Walking the DOM document replays the nodes as events, lexical ones included.
    ReaderRig walk(true);
    ASSERT_EQ(walk.reader->parse(document.Get()), S_OK);
    // The subset comes back re-serialized from the parsed declarations, and the two characters
    // calls of the first section appear as one text.
    const std::vector<std::string> expected = {
        "startDocument",
        "comment  licence ",
        "startDTD r [-//P//EN] [r.dtd]",
        "subset \n<!ENTITY e \"v\">\n<!-- n -->\n",
        "endDTD",
        "pi p d",
        "start {}r r",
        "text a",
        "comment <in>",
        "startCDATA",
        "text x]]>y\r",
        "endCDATA",
        "startCDATA",
        "endCDATA",
        "end {}r r",
        "comment after",
        "endDocument",
    };
    EXPECT_EQ(walk.content->events, expected);
}

// The mutable attribute list answers lookups through its read-only interface.
TEST(SaxAttributes, MutableListAnswersTheReadOnlyInterface) {
    auto list = Create<IMXAttributes>(kClsidSaxAttributes30);
    ComPtr<ISAXAttributes> view;
    ASSERT_EQ(list.As(view), S_OK);
    // An explicit type is kept; an empty type is reported as CDATA, as the checks on indices 0 and
    // 1 show.
    list->addAttribute(u"urn:a", u"x", u"a:x", u"ID", u"1");
    list->addAttribute(u"", u"y", u"y", u"", u"2");
    list->addAttribute(u"", u"z", u"z", u"", u"3");

    std::int32_t length = 0;
    view->getLength(&length);
    EXPECT_EQ(length, 3);
    std::u16string_view uri, local, qname, value, type;
    ASSERT_EQ(view->getName(0, &uri, &local, &qname), S_OK);
    EXPECT_EQ(uri, u"urn:a");
    EXPECT_EQ(local, u"x");
    EXPECT_EQ(qname, u"a:x");
    view->getType(0, &type);
    EXPECT_EQ(type, u"ID");
    view->getType(1, &type);
    EXPECT_EQ(type, u"CDATA");
    std::int32_t index = -1;
    EXPECT_EQ(view->getIndexFromName(u"urn:a", u"x", &index), S_OK);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(view->getIndexFromQName(u"z", &index), S_OK);
    EXPECT_EQ(index, 2);
    // A name not in the list fails with E_INVALIDARG and sets the index to -1, overwriting the 2
    // from the previous lookup.
    EXPECT_EQ(view->getIndexFromQName(u"nope", &index), E_INVALIDARG);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(view->getValueFromQName(u"y", &value), S_OK);
    EXPECT_EQ(value, u"2");
    // Indices outside 0..length-1 fail, both past the end (3 with length 3) and below zero.
    EXPECT_EQ(view->getValue(3, &value), E_INVALIDARG);
    EXPECT_EQ(view->getValue(-1, &value), E_INVALIDARG);

    // After removing index 0, y moves to index 0, so its new value "two" is read there.
    ASSERT_EQ(list->setValue(1, u"two"), S_OK);
    ASSERT_EQ(list->removeAttribute(0), S_OK);
    view->getLength(&length);
    EXPECT_EQ(length, 2);
    view->getValue(0, &value);
    EXPECT_EQ(value, u"two");
    // Removing past the end fails with E_INVALIDARG.
    EXPECT_EQ(list->removeAttribute(5), E_INVALIDARG);

    // After clear the list can be filled again, and the new entry's empty type still reads as
    // CDATA.
    list->clear();
    view->getLength(&length);
    EXPECT_EQ(length, 0);
    list->addAttribute(u"", u"w", u"w", u"", u"new");
    view->getName(0, &uri, &local, &qname);
    EXPECT_EQ(uri, u"");
    view->getType(0, &type);
    EXPECT_EQ(type, u"CDATA");
}

}  // namespace
