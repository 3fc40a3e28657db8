/*
 * Tests the SAX reader through ReaderRig from XmlTestSupport. Each test sets features or
 * properties, parses UTF-16 text, a byte stream, a file path or URL, or a loaded DOM document,
 * then compares the strings the content handler recorded, one per event, and the diagnostics the
 * error handler kept. Element events read "start {namespace}local qname [attribute...]", with
 * "@line:column" added when positions are on. The cases cover event order and names, handler
 * failures, malformed and hostile input, encodings and chunked reads, gzip input, URL-to-path
 * conversion and NUL-bearing paths; the last group adds comments, CDATA bounds and the document
 * type through LexicalEvents.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>

#include "XmlTestSupport.h"
#include "platform/com/ComError.h"
#include "platform/com/FileStream.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/OutputFile.h"
#include "platform/xml/DomInterfaces.h"
#include "platform/xml/SaxReader.h"

namespace {

using namespace xmltest;
using platform::com::E_FAIL;
using platform::com::E_INVALIDARG;
using platform::com::Failed;
using platform::com::MemoryStream;
using platform::com::XML_E_PARSE;

using Events = std::vector<std::string>;

TEST(SaxReader, ReportsEventsInOrderWithPositions) {
    ReaderRig rig;
    rig.content->positions = true;
    const std::u16string text =
        u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        u"<?setup mode=fast?>\n"
        u"<r:root xmlns:r=\"urn:r\" xmlns=\"urn:d\" id=\"7\" r:kind=\"a&amp;b\">\n"
        u"  <item n=\"1\">t\u00e9xt <b>bold</b> tail</item>\n"
        u"  <![CDATA[<raw>]]>\n"
        u"</r:root>\n"
        u"<?after?>";
    // Text input is already UTF-16, so the character in item's text comes out as UTF-8 bytes in
    // the event.
    ASSERT_EQ(rig.reader->parse(text), S_OK);
    // Elements are positioned at the end of their tags; a run of text is
    // delivered (and positioned) when the next markup is reached.
    const Events expected = {
        "startDocument @1:44",
        "pi setup mode=fast @2:20",
        "startPrefix r=urn:r @3:62",
        "startPrefix =urn:d @3:62",
        "start {urn:r}root r:root [{}id id=7] [{urn:r}kind r:kind=a&b] @3:62",
        "text \n   @4:14",
        "start {urn:d}item item [{}n n=1] @4:14",
        "text t\xC3\xA9xt  @4:22",
        "start {urn:d}b b @4:22",
        "text bold @4:31",
        "end {urn:d}b b @4:31",
        "text  tail @4:43",
        "end {urn:d}item item @4:43",
        "text \n  <raw>\n @6:10",
        "end {urn:r}root r:root @6:10",
        "endPrefix  @6:10",
        "endPrefix r @6:10",
        "pi after  @7:10",
        "endDocument @7:10",
    };
    EXPECT_EQ(rig.content->events, expected);
    // A well-formed document leaves the error handler with no report at all, not even a warning.
    EXPECT_TRUE(rig.errors->reports.empty());
}

TEST(SaxReader, NamespacePrefixesFeatureReportsDeclarationsAsAttributes) {
    const std::u16string text = u"<a xmlns=\"urn:d\" xmlns:p=\"urn:p\" p:x=\"1\"/>";
    // The feature is tried off and then on, with a fresh rig each time so one setting cannot carry
    // over to the other.
    for (const bool on : {false, true}) {
        ReaderRig rig;
        ASSERT_EQ(rig.reader->putFeature(kFeatureNamespacePrefixes, on), S_OK);
        // Starts as the opposite of the expected value, so the check fails if getFeature, asked by
        // the short name, writes nothing.
        bool value = !on;
        rig.reader->getFeature(u"namespace-prefixes", &value);
        EXPECT_EQ(value, on);
        ASSERT_EQ(rig.reader->parse(text), S_OK);
        const std::string element =
            on ? "start {urn:d}a a [{} xmlns=urn:d] [{} xmlns:p=urn:p] [{urn:p}x p:x=1]"
               : "start {urn:d}a a [{urn:p}x p:x=1]";
        // Index 3 follows startDocument and the two startPrefix events. With the feature on,
        // declarations become attributes with no namespace and an empty local name, which is why
        // "{} xmlns" shows a space before the qualified name.
        EXPECT_EQ(rig.content->events.at(3), element);
    }
    ReaderRig rig;
    // An unknown feature name is refused, while the namespaces feature may be set to true.
    EXPECT_EQ(rig.reader->putFeature(u"http://example.com/unknown", true), E_INVALIDARG);
    EXPECT_EQ(rig.reader->putFeature(kFeatureNamespaces, true), S_OK);
}

// Names are converted once and kept by the reader: every event must still
// carry its own names, with more distinct names than it keeps, names
// outside ASCII, prefixed names and names that differ in one byte.
TEST(SaxReader, EveryEventCarriesItsOwnNames) {
    // Builds 600 elements in each of 2 rounds, 1200 in all, with the expected events built
    // alongside. The second round reuses every name of the first, every third element (i % 3 == 0)
    // is prefixed with a non-ASCII local name, and neighbours such as el1 and el2 differ in one
    // byte.
    std::u16string text = u"<r xmlns:p=\"urn:p\">";
    Events expected = {"startDocument", "startPrefix p=urn:p", "start {}r r"};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 600; ++i) {
            const std::string n = std::to_string(i);
            const std::u16string w(n.begin(), n.end());
            const bool prefixed = i % 3 == 0;
            const std::u16string element = (prefixed ? u"p:\u00e9l" : u"el") + w;
            text += u"<" + element + u" a" + w + u"=\"1\" p:a" + w + u"=\"2\"/>";
            const std::string local = (prefixed ? "\xC3\xA9l" : "el") + n;
            const std::string name =
                prefixed ? "{urn:p}" + local + " p:" + local : "{}" + local + " " + local;
            expected.push_back("start " + name + " [{}a" + n + " a" + n + "=1] [{urn:p}a" + n +
                               " p:a" + n + "=2]");
            expected.push_back("end " + name);
        }
    }
    text += u"</r>";
    // The root's end, its prefix scope's end and the document's end close the list, for 3 + 2400 +
    // 3 events in all.
    expected.insert(expected.end(), {"end {}r r", "endPrefix p", "endDocument"});
    ReaderRig rig;
    ASSERT_EQ(rig.reader->parse(text), S_OK);
    EXPECT_EQ(rig.content->events, expected);
}

TEST(SaxReader, HandlerFailureStopsTheParseWithItsCode) {
    const std::u16string text = u"<a><b/><c/><d/></a>";
    // failAt is a zero-based event index. The recorded events include the one that failed, so each
    // case expects failAt + 1 of them, for example 4 when the event at index 3 fails.
    struct Case {
        int failAt;  // index of the event that fails
        HResult code;
        std::size_t events;
    } cases[] = {
        {0, E_FAIL, 1},                                 // startDocument
        {1, E_FAIL, 2},                                 // start a
        {3, platform::com::E_ABORT, 4},                 // end b
        {7, platform::com::MakeResult(0x80041234), 8},  // end a
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        rig.content->failAt = c.failAt;
        rig.content->failure = c.code;
        // parse returns the handler's code unchanged, whether a standard code or one made with
        // MakeResult.
        EXPECT_EQ(rig.reader->parse(text), c.code) << c.failAt;
        EXPECT_EQ(rig.content->events.size(), c.events) << c.failAt;
        // The reader adds no diagnostic of its own: the handler's stays last.
        EXPECT_TRUE(rig.errors->reports.empty()) << c.failAt;
    }
}

TEST(SaxReader, MalformedInputReportsMessageAndPosition) {
    struct Case {
        const char* name;
        std::string bytes;
        int line;
        const char* fragment;  // part of the message
    } cases[] = {
        {"truncated", "<a>\n<b>text", 2, ""},
        {"mismatched tag", "<a>\n<b></c></a>", 2, "mismatch"},
        {"duplicate attribute", "<a x='1' x='2'/>", 1, "redefined"},
        {"undeclared prefix", "<a>\n <p:b/></a>", 2, "prefix"},
        {"NUL byte", std::string("<a>x\0y</a>", 10), 1, ""},
        {"bad UTF-8", "<?xml version='1.0' encoding='UTF-8'?>\n<a>\xC3\x28</a>", 2, "UTF-8"},
        {"empty", "", 1, "The document is empty."},
        {"blanks", "\xEF\xBB\xBF \n", 2, "The document is empty."},
        {"text", "hello", 1, "The input is not an XML document."},
        {"binary", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 1, "The input is not an XML document."},
        {"text after root", "<a/>junk", 1, "Extra content"},
        {"undeclared entity", "<a>&nope;</a>", 1, "nope"},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        // A byte stream rather than UTF-16 text, so malformed encodings such as the bad UTF-8 case
        // can reach the reader at all.
        auto stream = MemoryStream::Create(c.bytes);
        EXPECT_TRUE(Failed(rig.reader->parse(stream.Get()))) << c.name;
        const Diagnostic* fatal = rig.errors->Fatal();
        ASSERT_NE(fatal, nullptr) << c.name;
        EXPECT_EQ(fatal->line, c.line) << c.name << ": " << fatal->message;
        EXPECT_GT(fatal->column, 0) << c.name;
        EXPECT_NE(fatal->message.find(c.fragment), std::string::npos)
            << c.name << ": " << fatal->message;
        EXPECT_TRUE(Failed(fatal->code)) << c.name;
        // No end of document after a fatal error.
        EXPECT_TRUE(rig.content->events.empty() || rig.content->events.back() != "endDocument")
            << c.name;
    }
}

TEST(SaxReader, InternalEntitiesExpandInTextAndAttributes) {
    ReaderRig rig;
    // who holds a character reference and a literal tab, and both nests who inside more text, so
    // expansion is checked two levels deep.
    const std::u16string text =
        u"<!DOCTYPE a [<!ENTITY who 'W&#233;\tx'><!ENTITY both '&who;!'>]>"
        u"<a v='[&both;] &amp;&#38;&lt;&#9;'>&both;&amp;</a>";
    ASSERT_EQ(rig.reader->parse(text), S_OK) << rig.errors->reports.size();
    // In v, the tab that came from entity text becomes a space while &#9; stays a tab, and &amp;
    // and &#38; both give '&'; in content the entity's tab is kept.
    const Events expected = {
        "startDocument",
        // Literal white space of entity text is normalised in attributes.
        "start {}a a [{}v v=[W\xC3\xA9 x!] &&<\t]",
        "text W\xC3\xA9\tx!&",
        "end {}a a",
        "endDocument",
    };
    EXPECT_EQ(rig.content->events, expected);
}

TEST(SaxReader, LineEndsInCDataSectionsReadAsLineFeeds) {
    // From text, from a stream, and from a stream whose chunk ends between
    // the CR and the LF of one line end.
    const std::string body = "x\ry\r\nz\r\r\n";
    // The tags and the CDATA opener take 12 characters, so padding to 65535 places the CR at
    // zero-based offset 65535, the last byte of the first 65536, with the LF just after it.
    std::string split = "<a><![CDATA[";
    split.append(65535 - split.size(), 'p');
    split += "\r\nq]]></a>";
    struct Case {
        const char* name;
        std::string document;
        std::string text;
    };
    // Each lone CR and each CR LF pair becomes one LF: in z\r\r\n the lone CR gives one LF and the
    // pair another, hence z\n\n.
    const Case cases[] = {
        {"short", "<a><![CDATA[" + body + "]]></a>", "x\ny\nz\n\n"},
        {"split", split, std::string(65535 - 12, 'p') + "\nq"},
        // A CR ending one section and a LF starting the next are two.
        {"adjacent", "<a><![CDATA[a\r]]><![CDATA[\nb]]></a>", "a\n\nb"},
    };
    for (const Case& c : cases) {
        // Each document is parsed as UTF-16 text and as a byte stream, and both must normalise
        // line ends the same way.
        for (const bool stream : {false, true}) {
            ReaderRig rig;
            const HResult hr =
                stream ? rig.reader->parse(platform::com::MemoryStream::Create(c.document).Get())
                       : rig.reader->parse(platform::ToUtf16(c.document));
            ASSERT_EQ(hr, S_OK) << c.name;
            std::string text;
            for (const std::string& event : rig.content->events) {
                // A run of text may arrive in several events, so every text event is joined; rfind
                // at position 0 tests for the prefix.
                if (event.rfind("text ", 0) == 0)
                    text += event.substr(5);
            }
            EXPECT_EQ(text, c.text) << c.name << (stream ? " from a stream" : " from text");
        }
    }
}

TEST(SaxReader, TokenizedAttributeValuesAreNormalisedAfterExpansion) {
    ReaderRig rig;
    const std::u16string text =
        u"<!DOCTYPE a [<!ENTITY e ' x '><!ATTLIST a id ID #IMPLIED t NMTOKENS #IMPLIED "
        u"c CDATA #IMPLIED>]><a id='&e;' t=' &e;  &e; ' c=' &e; '/>";
    // Entity e is ' x '. For the ID and NMTOKENS attributes spaces collapse after expansion: t's '
    // &e;  &e; ' expands to two spaces, x, four spaces, x, two spaces, and normalises to 'x x',
    // while c, declared CDATA, keeps them all.
    ASSERT_EQ(rig.reader->parse(text), S_OK);
    ASSERT_GE(rig.content->events.size(), 2u);
    // CDATA values keep their spaces.
    EXPECT_EQ(rig.content->events[1], "start {}a a [{}id id=x] [{}t t=x x] [{}c c=  x  ]");
}

std::string ManyAttributes(std::size_t count) {
    // An empty-element tag named a with count distinct attributes a0, a1 and so on, each valued
    // 'v'.
    std::string tag = "<a";
    for (std::size_t i = 0; i < count; ++i)
        tag += " a" + std::to_string(i) + "='v'";
    return tag + "/>";
}

TEST(SaxReaderSafety, AStartTagWithTooManyAttributesStopsBeforeItIsParsed) {
    // libxml2 compares a tag's attributes pairwise: 100,000 would take
    // minutes. The reader stops such a tag first, wherever it starts.
    const std::string prolog = "<?xml version='1.0'?>\n<!-- a = b -->\n<r>\n";
    ReaderRig rig;
    const std::string document = prolog + ManyAttributes(100'000) + "</r>";
    EXPECT_EQ(rig.reader->parse(platform::com::MemoryStream::Create(document).Get()),
              platform::com::XML_E_LIMIT);
    const Diagnostic* fatal = rig.errors->Fatal();
    ASSERT_NE(fatal, nullptr);
    EXPECT_EQ(fatal->message, "An element has more than 10000 attributes.");
    EXPECT_EQ(fatal->line, 4);

    ReaderRig fromText;
    // The same document as UTF-16 text hits the same limit.
    EXPECT_EQ(fromText.reader->parse(platform::ToUtf16(document)), platform::com::XML_E_LIMIT);

    // The line is counted through every kind of markup, over runs longer
    // and shorter than the blocks the scanner reads at once, and across the
    // pieces a stream is read in.
    std::string body = "<r>\n";
    int line = 2;
    // Each block adds 8 line feeds, padded with 0 to 36 spaces by i % 37. line starts at 2, after
    // "<r>\n", and grows by 8 until it reaches 40,000 or more: after 5000 blocks it is 40,002, the
    // line where the oversized tag starts.
    for (int i = 0; line < 40'000; ++i) {
        const std::string pad(static_cast<std::size_t>(i % 37), ' ');
        body += "<e a='x\ny" + pad + "'\n b=\"" + pad + "\"" + pad + ">t" + pad + "\n" + pad +
                "</e\n><!--\n" + pad + "--><![CDATA[\n]]><?p\n?>\n";
        line += 8;
    }
    ReaderRig lines;
    EXPECT_EQ(
        lines.reader->parse(
            platform::com::MemoryStream::Create(body + ManyAttributes(10'001) + "</r>").Get()),
        platform::com::XML_E_LIMIT);
    ASSERT_NE(lines.errors->Fatal(), nullptr);
    EXPECT_EQ(lines.errors->Fatal()->line, line);
}

TEST(SaxReaderSafety, OnlyStartTagAttributesCount) {
    // Equal signs in comments, CDATA sections, processing instructions,
    // quoted values, the internal subset and text do not count.
    const std::string many(30'000, '=');
    const std::string document = "<!DOCTYPE r [<!-- " + many + " --><!ENTITY e '" + many +
                                 "'>]>"
                                 "<?pi " +
                                 many + "?><r a='" + many + "' b=\"" + many + ">\">" + many +
                                 "<!--" + many + "--><![CDATA[" + many + "]]>" +
                                 ManyAttributes(10'000) + "</r>";
    ReaderRig rig;
    EXPECT_EQ(rig.reader->parse(platform::com::MemoryStream::Create(document).Get()), S_OK)
        << (rig.errors->reports.empty() ? "" : rig.errors->reports.back().message);
}

TEST(SaxReaderSafety, TheGuardFollowsMarkupThatStartsAnywhereInABlock) {
    // The scanner reads the bytes in blocks: a tag, comment or processing
    // instruction may start at any offset of one, or on its last byte.
    const std::string many(10'001, '=');
    // Its line is where the tag starts, not where its attributes are.
    std::string tag = "<t";
    for (int i = 0; i <= 10'000; ++i)
        tag += "\n a" + std::to_string(i) + "=''";
    tag += "/>";
    // Shifts of 0 to 130 bytes move each markup start across offsets within the scanner's blocks,
    // for some shift onto a block's last byte.
    for (std::size_t shift = 0; shift <= 130; ++shift) {
        const std::string pad(shift, 'x');
        // quiet holds 10,001 '=' in a comment, a processing instruction and an attribute value,
        // none of which may trip the guard.
        ReaderRig quiet;
        EXPECT_EQ(quiet.reader->parse(platform::com::MemoryStream::Create(
                                          "<r>" + pad + "<!--" + many + "-->" + pad + "<?p " +
                                          many + "?>" + pad + "<e a='" + many + "'/></r>")
                                          .Get()),
                  S_OK)
            << shift;
        ReaderRig stopped;
        EXPECT_EQ(
            stopped.reader->parse(platform::com::MemoryStream::Create(
                                      "<r>" + pad + "<q>" + pad + "</q\n><s>\n" + tag + "</s></r>")
                                      .Get()),
            platform::com::XML_E_LIMIT)
            << shift;
        ASSERT_NE(stopped.errors->Fatal(), nullptr) << shift;
        EXPECT_EQ(stopped.errors->Fatal()->line, 3) << shift;
    }
}

// Documents that try to make the parser read files, expand without bound or
// nest without end. Each fails (or parses without expansion) quickly.
TEST(SaxReaderSafety, HostileDocumentsStayBounded) {
    TempDir dir;
    // A file whose text must never reach an event; secretUrl names it as a file URL for the
    // external reference cases.
    const auto secret = dir.Write("secret.txt", "TOPSECRET");
    const std::string secretUrl = "file://" + secret.string();

    std::string laughs = "<!DOCTYPE l [<!ENTITY l0 'ha'>";
    // Entity li holds ten references to l(i-1), so l10 would expand to 10^10 copies of 'ha', 2 ×
    // 10^10 characters.
    for (int i = 1; i <= 10; ++i) {
        laughs += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            laughs += "&l" + std::to_string(i - 1) + ";";
        laughs += "'>";
    }
    laughs += "]><l>&l10;</l>";

    const std::string big(50000, 'x');
    std::string quadratic = "<!DOCTYPE q [<!ENTITY big '" + big + "'>]><q>";
    // 5000 references to a 50,000-character entity would give 250,000,000 characters of text; the
    // fragment 'ntity' matches with either capital or small e.
    for (int i = 0; i < 5000; ++i)
        quadratic += "&big;";
    quadratic += "</q>";

    std::string deep;
    // 100,000 nested start tags with no end tags; the case expects a message holding 256.
    for (int i = 0; i < 100000; ++i)
        deep += "<d>";

    struct Case {
        const char* name;
        std::string bytes;
        bool fails;
        const char* fragment;
    } cases[] = {
        {"billion laughs", laughs, true, ""},
        {"quadratic blowup", quadratic, true, "ntity"},
        {"deep nesting", deep, true, "256"},
        {"external entity", "<!DOCTYPE x [<!ENTITY ext SYSTEM '" + secretUrl + "'>]><x>&ext;</x>",
         false, ""},
        {"external parameter entity",
         "<!DOCTYPE x [<!ENTITY % ext SYSTEM '" + secretUrl + "'>%ext;]><x/>", false, ""},
        {"external DTD", "<!DOCTYPE x SYSTEM '" + secretUrl + "'><x/>", false, ""},
        {"network DTD", "<!DOCTYPE x SYSTEM 'http://127.0.0.1:9/x.dtd'><x/>", false, ""},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        auto stream = MemoryStream::Create(c.bytes);
        // Every case, failing or not, is checked for the secret's text and for all events together
        // staying under 20,000,000 bytes; only failing cases need a fatal diagnostic.
        const HResult hr = rig.reader->parse(stream.Get());
        std::string all;
        for (const auto& e : rig.content->events)
            all += e + "\n";
        EXPECT_EQ(all.find("TOPSECRET"), std::string::npos) << c.name;
        EXPECT_LT(all.size(), 20u * 1000 * 1000) << c.name;
        // The four external reference cases must parse, with the secret nowhere in the events.
        if (!c.fails) {
            EXPECT_EQ(hr, S_OK) << c.name;
            continue;
        }
        EXPECT_TRUE(Failed(hr)) << c.name;
        const Diagnostic* fatal = rig.errors->Fatal();
        ASSERT_NE(fatal, nullptr) << c.name;
        EXPECT_GT(fatal->line, 0) << c.name;
        EXPECT_NE(fatal->message.find(c.fragment), std::string::npos)
            << c.name << ": " << fatal->message;
    }
}

// libxml2's decoders stop the parse at a byte they cannot read without
// calling back: the parse must fail there, not end as a shorter document.
TEST(SaxReader, UndecodableBytesInALegacyEncodingFailTheParse) {
    struct Case {
        const char* encoding;
        bool declared;           // else given as the charset property
        std::size_t textBefore;  // bytes of text before the bad ones
    } cases[] = {
        {"Shift_JIS", true, 2},
        {"EUC-JP", true, 2},
        {"ISO-2022-JP", true, 2},
        {"GB2312", true, 2},
        {"Shift_JIS", false, 2},
        {"EUC-JP", false, 2},
        {"ISO-2022-JP", false, 2},
        {"GB2312", false, 2},
        // Past the first block the reader feeds, where the push parser
        // returns at once instead of at the end.
        {"Shift_JIS", true, 200000},
        {"GB2312", false, 200000},
    };
    for (const auto& c : cases) {
        const std::string name = std::string(c.encoding) + (c.declared ? " declared" : " given") +
                                 " after " + std::to_string(c.textBefore);
        std::string bytes =
            c.declared ? "<?xml version='1.0' encoding='" + std::string(c.encoding) + "'?>\n"
                       : "\n";
        // "<a><b>" takes columns 1 to 6, so the text starts at column 7, and the diagnostic must
        // fall between there and 7 + textBefore, the end of the x run.
        bytes += "<a><b>" + std::string(c.textBefore, 'x') +
                 "\xFF\xFF"
                 "cd</b><c/></a>";
        ReaderRig rig;
        if (!c.declared) {
            ASSERT_EQ(rig.reader->putProperty(kPropertyCharset, platform::ToUtf16(c.encoding)),
                      S_OK);
        }
        auto stream = MemoryStream::Create(bytes);
        EXPECT_EQ(rig.reader->parse(stream.Get()), platform::com::XML_E_ENCODING) << name;
        const Diagnostic* fatal = rig.errors->Fatal();
        ASSERT_NE(fatal, nullptr) << name;
        EXPECT_EQ(fatal->line, 2) << name;
        // In the run of text that holds the bad bytes, not past them.
        EXPECT_GE(fatal->column, 7) << name;
        EXPECT_LE(fatal->column, 7 + static_cast<int>(c.textBefore)) << name;
        EXPECT_EQ(
            fatal->message.rfind("The input is not valid " + std::string(c.encoding) + ".", 0), 0u)
            << name << ": " << fatal->message;
        EXPECT_NE(fatal->message.find("0xFF 0xFF"), std::string::npos) << fatal->message;
        // Nothing after the bad bytes is reported, nor the end of the document.
        for (const std::string& event : rig.content->events) {
            EXPECT_EQ(event.find("}c c"), std::string::npos) << name;
            EXPECT_NE(event, "endDocument") << name;
        }
    }
}

TEST(SaxReaderSafety, ExternalEntityIsReportedAsSkipped) {
    TempDir dir;
    const auto secret = dir.Write("secret.txt", "TOPSECRET");
    ReaderRig rig;
    // The entity names the secret file by file URL; the reader reports a skipped event named ext
    // in place of content, and the parse still succeeds.
    const std::u16string text = u"<!DOCTYPE x [<!ENTITY ext SYSTEM 'file://" +
                                platform::ToUtf16(secret.string()) + u"'>]><x>&ext;</x>";
    ASSERT_EQ(rig.reader->parse(text), S_OK);
    const Events expected = {"startDocument", "start {}x x", "skipped ext", "end {}x x",
                             "endDocument"};
    EXPECT_EQ(rig.content->events, expected);
}

TEST(SaxReader, ReadsStreamsInChunksAndHonoursTheCharset) {
    // Larger than one read so the push parser sees several chunks, with a
    // multi-byte character across a chunk boundary.
    std::string body;
    // Items are added until the body reaches 200,000 bytes; each has a 2-byte character in an
    // attribute and a 3-byte one in text, so such characters fall at many offsets.
    while (body.size() < 200000)
        body += "<i a='\xC3\xA9'>\xE2\x82\xAC</i>";
    ReaderRig rig;
    auto stream = MemoryStream::Create("<r>" + body + "</r>");
    ASSERT_EQ(rig.reader->parse(stream.Get()), S_OK);
    ASSERT_GT(rig.content->events.size(), 3u);
    // Indexes 2 and 3 follow startDocument and the start of r: the first item and its text.
    EXPECT_EQ(rig.content->events[2], "start {}i i [{}a a=\xC3\xA9]");
    EXPECT_EQ(rig.content->events[3], "text \xE2\x82\xAC");

    // Latin-1 bytes that claim to be UTF-8: the property decides.
    const std::string latin1 = "<?xml version='1.0' encoding='UTF-8'?><a>caf\xE9</a>";
    ReaderRig overridden;
    ASSERT_EQ(overridden.reader->putProperty(kPropertyCharset, u"ISO-8859-1"), S_OK);
    stream = MemoryStream::Create(latin1);
    ASSERT_EQ(overridden.reader->parse(stream.Get()), S_OK);
    EXPECT_EQ(overridden.content->events[2], "text caf\xC3\xA9");

    ReaderRig declared;
    stream = MemoryStream::Create(latin1);
    // Without the property the declared UTF-8 is used, and the same bytes fail the parse.
    EXPECT_TRUE(Failed(declared.reader->parse(stream.Get())));

    ReaderRig unknown;
    // The result of putProperty is left unchecked; what matters is that parse fails with
    // XML_E_ENCODING and the message names the charset.
    unknown.reader->putProperty(kPropertyCharset, u"no-such-charset");
    stream = MemoryStream::Create(latin1);
    EXPECT_EQ(unknown.reader->parse(stream.Get()), platform::com::XML_E_ENCODING);
    ASSERT_NE(unknown.errors->Fatal(), nullptr);
    EXPECT_NE(unknown.errors->Fatal()->message.find("no-such-charset"), std::string::npos);

    // An unknown property name is refused, and getProperty gives back the charset exactly as set.
    EXPECT_EQ(rig.reader->putProperty(u"unknown", u"x"), E_INVALIDARG);
    std::u16string charset;
    overridden.reader->getProperty(kPropertyCharset, &charset);
    EXPECT_EQ(charset, u"ISO-8859-1");
}

TEST(SaxReader, ParsesFilesByPathAndFileUrl) {
    TempDir dir;
    // UTF-16 with a byte-order mark, in a folder with a non-ASCII name.
    std::filesystem::create_directory(dir.Path() / "d\xC3\xA9j\xC3\xA0");
    const std::u16string content = u"\uFEFF<?xml version='1.0' encoding='UTF-16'?><a>\u20ac</a>";
    std::string bytes;
    // Each UTF-16 unit is written low byte first, so with its leading byte-order mark the file is
    // UTF-16LE.
    for (char16_t c : content) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    const auto file = dir.Write("d\xC3\xA9j\xC3\xA0/doc file.xml", bytes);
    const std::u16string path = platform::ToUtf16(file.string());
    // The URL percent-encodes the folder name's UTF-8 bytes and the space in the file name; both
    // forms must name the same file.
    const std::u16string url =
        u"file://" + platform::ToUtf16(dir.Path().string()) + u"/d%C3%A9j%C3%A0/doc%20file.xml";
    for (const std::u16string& source : {path, url}) {
        ReaderRig rig;
        ASSERT_EQ(rig.reader->parseURL(source), S_OK) << U8(source);
        // Event 2 is the text of a, after startDocument and start a; the system id is the source
        // exactly as passed, path or URL.
        EXPECT_EQ(rig.content->events.at(2), "text \xE2\x82\xAC");
        std::u16string systemId;
        rig.content->locator->getSystemId(&systemId);
        EXPECT_EQ(systemId, source);
    }
    ReaderRig missing;
    // A missing file fails with E_FILE_NOT_FOUND, and the diagnostic names the path, .missing
    // ending included.
    EXPECT_EQ(missing.reader->parseURL(path + u".missing"), platform::com::E_FILE_NOT_FOUND);
    ASSERT_NE(missing.errors->Fatal(), nullptr);
    EXPECT_NE(missing.errors->Fatal()->message.find(".missing"), std::string::npos);
}

TEST(SaxReader, UrlsBecomePaths) {
    // Lower-case file: URLs become paths with percent escapes decoded, one slash after file:
    // included; a host, a bad escape or an escaped NUL gives E_INVALIDARG, lower-case http gives
    // E_NOTIMPL, and the other texts in the table come back unchanged as paths. On failure path
    // stays empty.
    const struct {
        std::u16string_view url;
        HResult result;
        std::u16string_view path;
    } cases[] = {
        {u"/tmp/a.xml", S_OK, u"/tmp/a.xml"},
        {u"relative/a.xml", S_OK, u"relative/a.xml"},
        {u"file:///tmp/a%20b.xml", S_OK, u"/tmp/a b.xml"},
        // Schemes count in lower case only; other texts are paths.
        {u"FILE://localhost/tmp/x.xml", S_OK, u"FILE://localhost/tmp/x.xml"},
        {u"HTTP://host/x.xml", S_OK, u"HTTP://host/x.xml"},
        {u"my:doc.svg", S_OK, u"my:doc.svg"},
        {u"file:/tmp/x.xml", S_OK, u"/tmp/x.xml"},
        {u"file:///tmp/%C3%A9.xml", S_OK, u"/tmp/\u00e9.xml"},
        {u"file://server/share/x.xml", E_INVALIDARG, u""},
        {u"file:///tmp/%zz", E_INVALIDARG, u""},
        {u"file:///tmp/%00", E_INVALIDARG, u""},
        {u"http://host/x.xml", platform::com::E_NOTIMPL, u""},
    };
    for (const auto& c : cases) {
        std::u16string path;
        EXPECT_EQ(PathFromUrl(c.url, &path), c.result) << U8(c.url);
        EXPECT_EQ(path, c.path) << U8(c.url);
        // A malformed file: URL is described, by name.
        const auto why = platform::com::TakeErrorInfo(c.result);
        EXPECT_EQ(why.has_value(), c.result == E_INVALIDARG) << U8(c.url);
        if (why) {
            EXPECT_EQ(why->rfind(u"Malformed file URL '" + std::u16string(c.url) + u"': ", 0), 0u)
                << U8(*why);
        }
    }
}

// The system ends a path at a NUL: such a path would name the file of its
// first part. Every opener refuses it, and that file stays unread and
// unchanged.
TEST(SaxReader, APathWithANulIsRefusedNotCutShort) {
    TempDir dir;
    const auto prefix = dir.Write("doc.xml", "<a>secret</a>");
    // The NUL sits mid-path, so the part before it names doc.xml, a real file whose text the
    // reader must not see.
    const std::u16string path = platform::ToUtf16(prefix.string()) + u'\0' + u"tail.xml";
    // How the path appears in messages: the NUL written as a backslash followed by 0.
    const std::u16string shown = platform::ToUtf16(prefix.string()) + u"\\0tail.xml";

    ReaderRig rig;
    // parseURL refuses before any event and reports the path with its NUL shown that way.
    EXPECT_EQ(rig.reader->parseURL(path), E_INVALIDARG);
    EXPECT_EQ(rig.content->events, Events{});
    ASSERT_NE(rig.errors->Fatal(), nullptr);
    EXPECT_EQ(rig.errors->Fatal()->message,
              "Malformed path '" + U8(shown) + "': it holds a NUL character.");

    // Three openers: a read stream, a write stream that would create the file, and an OutputFile
    // opened and committed; each must fail with E_INVALIDARG and leave the same description.
    const struct {
        const char* opener;
        std::function<HResult()> open;
    } openers[] = {
        {"read stream",
         [&] {
             ComPtr<platform::com::IStream> stream;
             return platform::com::FileStream::Open(path, platform::com::FileAccess::kRead,
                                                    platform::com::FileDisposition::kOpenExisting,
                                                    platform::com::FileShare::kDenyNone, stream);
         }},
        {"write stream",
         [&] {
             ComPtr<platform::com::IStream> stream;
             return platform::com::FileStream::Open(path, platform::com::FileAccess::kWrite,
                                                    platform::com::FileDisposition::kCreateAlways,
                                                    platform::com::FileShare::kDenyNone, stream);
         }},
        {"output file",
         [&] {
             platform::com::OutputFile file;
             HResult hr = file.Open(path);
             // Commit runs only after a successful Open, and its result then decides the case.
             if (platform::com::Succeeded(hr))
                 hr = file.Commit();
             return hr;
         }},
    };
    for (const auto& o : openers) {
        EXPECT_EQ(o.open(), E_INVALIDARG) << o.opener;
        const auto why = platform::com::TakeErrorInfo(E_INVALIDARG);
        EXPECT_EQ(why.value_or(u""), u"The path holds a NUL character.") << o.opener;
    }
    // doc.xml keeps its text and the folder still holds only it: no opener created or truncated
    // anything.
    EXPECT_EQ(ReadFile(prefix), "<a>secret</a>");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(SaxReader, WalksADomDocumentAsEvents) {
    auto document = Create<IXMLDOMDocument>(kClsidFreeThreadedDomDocument40);
    bool ok = false;
    ASSERT_EQ(document->loadXML(u"<?p d?><x:a xmlns:x='urn:x' k='v&amp;'>t<b x:m='1'/>"
                                u"<![CDATA[c]]></x:a>",
                                &ok),
              S_OK);
    ReaderRig rig;
    // With namespace prefixes on, xmlns:x appears as an attribute of a. Unlike in a parse, the
    // CDATA node's text comes as an event of its own, apart from t.
    rig.reader->putFeature(kFeatureNamespacePrefixes, true);
    ASSERT_EQ(rig.reader->parse(document.Get()), S_OK);
    const Events expected = {
        "startDocument",
        "pi p d",
        "startPrefix x=urn:x",
        "start {urn:x}a x:a [{} xmlns:x=urn:x] [{}k k=v&]",
        "text t",
        "start {}b b [{urn:x}m x:m=1]",
        "end {}b b",
        "text c",
        "end {urn:x}a x:a",
        "endPrefix x",
        "endDocument",
    };
    EXPECT_EQ(rig.content->events, expected);

    ReaderRig failing;
    // Failing the event at index 3, the start of a, ends the walk with the handler's E_FAIL after
    // 4 recorded events.
    failing.content->failAt = 3;
    EXPECT_EQ(failing.reader->parse(document.Get()), E_FAIL);
    EXPECT_EQ(failing.content->events.size(), 4u);

    ReaderRig other;
    auto writer = Create<IUnknown>(kClsidMxXmlWriter40);
    // A writer object is not a DOM document, so parse refuses it with E_INVALIDARG.
    EXPECT_EQ(other.reader->parse(writer.Get()), E_INVALIDARG);
}

TEST(SaxReader, TextInputIgnoresTheDeclaredEncoding) {
    // One text declares UTF-16, the other, after a byte-order mark, windows-1252; UTF-16 text is
    // read as it is, so both give U+1F600 as 4 UTF-8 bytes.
    for (const std::u16string& text :
         {std::u16string(u"<?xml version='1.0' encoding='UTF-16'?><a>\U0001F600</a>"),
          std::u16string(
              u"\uFEFF<?xml version='1.0' encoding='windows-1252'?><a>\U0001F600</a>")}) {
        ReaderRig rig;
        ASSERT_EQ(rig.reader->parse(text), S_OK);
        EXPECT_EQ(rig.content->events.at(2), "text \xF0\x9F\x98\x80");
    }
    // A long text crosses the conversion chunks, surrogate pairs included.
    std::u16string big = u"<a>";
    // Each repetition adds 3 UTF-16 units, a surrogate pair and x, until the text reaches 100,000
    // units; substr(3, size - 7) drops the 3 units of <a> and the 4 of </a>.
    while (big.size() < 100000)
        big += u"\U0001F600x";
    big += u"</a>";
    ReaderRig rig;
    ASSERT_EQ(rig.reader->parse(big), S_OK);
    std::string text;
    for (const auto& e : rig.content->events) {
        if (e.rfind("text ", 0) == 0)
            text += e.substr(5);
    }
    EXPECT_EQ(platform::ToUtf16(text), big.substr(3, big.size() - 7));
}

// UTF-16 text with a surrogate that has no partner is not text: the parse
// fails with a diagnostic at its position instead of reading U+FFFD.
TEST(SaxReader, UnpairedSurrogatesInTextFailWithPosition) {
    // Columns count characters, not UTF-16 units: in the third case <a> fills columns 1 to 3, the
    // surrogate pair column 4 and the lone high surrogate column 5.
    const std::u16string high(1, char16_t(0xD800)), low(1, char16_t(0xDC00));
    // The 3 units of <a> and 16,380 x's put the high surrogate at column 16,384, followed by x
    // rather than a low surrogate.
    std::u16string acrossChunks = u"<a>" + std::u16string(16380, u'x') + high + u"x</a>";
    const struct {
        const char* name;
        std::u16string text;
        int line;
        int column;
        const char* unit;
    } cases[] = {
        {"high before a character", u"<a>\n<b>" + high + u"x</b></a>", 2, 4, "U+D800"},
        {"low alone", u"<a k='" + low + u"'/>", 1, 7, "U+DC00"},
        {"high at the end", u"<a>\U0001F600" + high, 1, 5, "U+D800"},
        {"high where a chunk ends", acrossChunks, 1, 16384, "U+D800"},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        EXPECT_EQ(rig.reader->parse(c.text), platform::com::XML_E_ENCODING) << c.name;
        const Diagnostic* fatal = rig.errors->Fatal();
        ASSERT_NE(fatal, nullptr) << c.name;
        EXPECT_EQ(fatal->line, c.line) << c.name;
        EXPECT_EQ(fatal->column, c.column) << c.name;
        EXPECT_NE(fatal->message.find(c.unit), std::string::npos) << fatal->message;
        EXPECT_EQ(fatal->code, platform::com::XML_E_ENCODING) << c.name;
        for (const auto& e : rig.content->events) {
            EXPECT_EQ(e.find("\xEF\xBF\xBD"), std::string::npos) << c.name << ": " << e;
            EXPECT_NE(e, "endDocument") << c.name;
        }
    }
}

// White space directly inside an element that the internal subset declares
// with element content is ignorable, in a parse and in a walk of a loaded
// document; elsewhere (and in CDATA sections) it is character data.
TEST(SaxReader, WhiteSpaceInDeclaredElementContentIsIgnorable) {
    const std::u16string declared =
        u"<!DOCTYPE p:a [<!ELEMENT p:a (b)*><!ELEMENT b (#PCDATA)>]>"
        u"<p:a xmlns:p='urn:p'>\n <b> x </b>\n <b/><![CDATA[ ]]></p:a>";
    // p:a declares only b children, so the runs of newline and space between them are whitespace
    // events; b is #PCDATA, so ' x ' stays text, and the CDATA section's single space is text as
    // well.
    const Events expected = {
        "startDocument",
        "startPrefix p=urn:p",
        "start {urn:p}a p:a",
        "whitespace \n ",
        "start {}b b",
        "text  x ",
        "end {}b b",
        "whitespace \n ",
        "start {}b b",
        "end {}b b",
        "text  ",
        "end {urn:p}a p:a",
        "endPrefix p",
        "endDocument",
    };
    ReaderRig parsed;
    ASSERT_EQ(parsed.reader->parse(declared), S_OK);
    EXPECT_EQ(parsed.content->events, expected);

    // Loading the same text into a DOM document and walking it must give the identical list.
    auto document = Create<IXMLDOMDocument>(kClsidFreeThreadedDomDocument40);
    bool ok = false;
    ASSERT_EQ(document->loadXML(declared, &ok), S_OK);
    ReaderRig walked;
    ASSERT_EQ(walked.reader->parse(document.Get()), S_OK);
    EXPECT_EQ(walked.content->events, expected);

    ReaderRig undeclared;
    // Without a declaration the same kind of run is ordinary text.
    ASSERT_EQ(undeclared.reader->parse(u"<a>\n <b/></a>"), S_OK);
    EXPECT_EQ(undeclared.content->events.at(2), "text \n ");
}

// libxml2 hands namespace declarations over as written when it does not
// substitute entities; the reader reports the names they stand for, for the
// declarations and for the elements and attributes in them.
TEST(SaxReader, NamespaceNamesWrittenWithEntityReferencesAreExpanded) {
    const std::u16string text =
        u"<!DOCTYPE s [<!ENTITY ns_s 'urn:s'><!ENTITY ns_x 'http://example.com/x'>"
        u"<!ENTITY q '?a=1'><!ENTITY none ''><!ENTITY g '<x:g/>'>]>"
        u"<s xmlns='&ns_s;' xmlns:x='&ns_x;' xmlns:y='urn:y&q;&amp;b=2' x:a='1'>"
        u"<x:g y:b='2'/>&g;<t xmlns='&none;'/></s>";
    // Entities supply every namespace name here: y's value joins literal text, &q; and &amp; into
    // urn:y?a=1&b=2, &g; expands to an x:g element that must still resolve x, and &none; gives t
    // an empty default namespace.
    ReaderRig rig;
    rig.reader->putFeature(kFeatureNamespacePrefixes, true);
    ASSERT_EQ(rig.reader->parse(text), S_OK);
    // Mappings end in reverse: t's empty default first, then at the end of s, y, x and the
    // default.
    const Events expected = {
        "startDocument",
        "startPrefix =urn:s",
        "startPrefix x=http://example.com/x",
        "startPrefix y=urn:y?a=1&b=2",
        "start {urn:s}s s [{} xmlns=urn:s] [{} xmlns:x=http://example.com/x] "
        "[{} xmlns:y=urn:y?a=1&b=2] [{http://example.com/x}a x:a=1]",
        "start {http://example.com/x}g x:g [{urn:y?a=1&b=2}b y:b=2]",
        "end {http://example.com/x}g x:g",
        "start {http://example.com/x}g x:g",
        "end {http://example.com/x}g x:g",
        "startPrefix =",
        "start {}t t [{} xmlns=]",
        "end {}t t",
        "endPrefix ",
        "end {urn:s}s s",
        "endPrefix y",
        "endPrefix x",
        "endPrefix ",
        "endDocument",
    };
    EXPECT_EQ(rig.content->events, expected);
    // libxml2's view of "&ns_s;", a relative URI, is not reported.
    EXPECT_TRUE(rig.errors->reports.empty()) << rig.errors->reports.front().message;
}

// The expanded name must be one a literal declaration could give.
TEST(SaxReader, ANamespaceNameIsCheckedOnceExpanded) {
    const std::string xmlNs = "http://www.w3.org/XML/1998/namespace";
    const struct {
        const char* name;
        std::string entity;
        std::string element;
        const char* message;
    } cases[] = {
        {"not a URI", "a b", "<a xmlns:p='&e;'/>", "xmlns:p: 'a b' is not a valid URI"},
        {"empty for a prefix", "", "<a xmlns:p='&e;'/>",
         "xmlns:p: Empty XML namespace is not allowed"},
        {"the XML namespace as the default", xmlNs, "<a xmlns='&e;'/>",
         "xml namespace URI cannot be the default namespace"},
        {"the XML namespace for another prefix", xmlNs, "<a xmlns:p='&e;'/>",
         "xml namespace URI mapped to wrong prefix"},
        {"the xmlns namespace", "http://www.w3.org/2000/xmlns/", "<a xmlns:p='&e;'/>",
         "reuse of the xmlns namespace name is forbidden"},
        {"one attribute twice", "urn:p", "<a xmlns:p='&e;' xmlns:q='urn:p' p:x='1' q:x='2'/>",
         "Namespaced Attribute x in 'urn:p' redefined"},
    };
    for (const auto& c : cases) {
        ReaderRig rig;
        const std::string document = "<!DOCTYPE a [<!ENTITY e '" + c.entity + "'>]>" + c.element;
        EXPECT_EQ(rig.reader->parse(platform::ToUtf16(document)), XML_E_PARSE) << c.name;
        ASSERT_NE(rig.errors->Fatal(), nullptr) << c.name;
        EXPECT_EQ(rig.errors->Fatal()->message, c.message) << c.name;
        EXPECT_EQ(rig.errors->Fatal()->line, 1) << c.name;
    }
    // A relative name is worth a warning, as a literal one is.
    ReaderRig relative;
    // rel is not an absolute URI: it draws one warning, and a still lands in namespace rel.
    ASSERT_EQ(relative.reader->parse(u"<!DOCTYPE a [<!ENTITY e 'rel'>]><a xmlns='&e;'/>"), S_OK);
    EXPECT_EQ(relative.content->events.at(2), "start {rel}a a");
    ASSERT_EQ(relative.errors->reports.size(), 1u);
    EXPECT_EQ(relative.errors->reports[0].kind, "warning");
    EXPECT_EQ(relative.errors->reports[0].message, "xmlns: URI rel is not absolute");
}

// Inside entity text libxml2 takes white space before a tag for ignorable
// without any declaration saying so; it is text like any other.
TEST(SaxReader, WhiteSpaceInEntityTextIsKept) {
    // Parses g holding two references to r, with the given declarations added to the subset, and
    // returns the events.
    const auto run = [](const std::u16string& declarations) {
        ReaderRig rig;
        const std::u16string text =
            u"<!DOCTYPE g [<!ENTITY r '  <rect/>  <rect/>  '>" + declarations + u"]><g>&r;&r;</g>";
        EXPECT_EQ(rig.reader->parse(text), S_OK);
        return rig.content->events;
    };
    // r's text starts and ends with two spaces, so where the two expansions meet, their runs join
    // into one of four spaces.
    Events expected = {
        "startDocument",     "start {}g g",       "text   ",           "start {}rect rect",
        "end {}rect rect",   "text   ",           "start {}rect rect", "end {}rect rect",
        "text     ",         "start {}rect rect", "end {}rect rect",   "text   ",
        "start {}rect rect", "end {}rect rect",   "text   ",           "end {}g g",
        "endDocument",
    };
    EXPECT_EQ(run(u""), expected);
    // Declared element content makes the same runs ignorable.
    for (std::string& event : expected) {
        if (event.rfind("text ", 0) == 0)
            event.replace(0, 4, "whitespace");
    }
    EXPECT_EQ(run(u"<!ELEMENT g (rect)*><!ELEMENT rect EMPTY>"), expected);
}

TEST(SaxReader, GzipCompressedBytesAreReadInflated) {
    const std::string document = "<a xmlns='urn:a'><b n='1'>text</b></a>";
    const std::string compressed = Gzip(document);
    ASSERT_FALSE(compressed.empty());
    ReaderRig plain;
    ASSERT_EQ(plain.reader->parse(platform::com::MemoryStream::Create(document).Get()), S_OK);

    TempDir dir;
    const auto file = dir.Write("doc.svgz", compressed);
    ReaderRig fromStream, fromPath;
    ASSERT_EQ(fromStream.reader->parse(platform::com::MemoryStream::Create(compressed).Get()),
              S_OK);
    ASSERT_EQ(fromPath.reader->parseURL(platform::ToUtf16(file.string())), S_OK);
    // Inflated input, from a stream or from a .svgz file, gives exactly the events of the plain
    // document.
    EXPECT_EQ(fromStream.content->events, plain.content->events);
    EXPECT_EQ(fromPath.content->events, plain.content->events);

    // The bound of inflated bytes is a property.
    ReaderRig limited;
    // The bound is given as decimal text. The document is 38 bytes, over 10, so the file parse
    // stops with XML_E_LIMIT and a message naming 10.
    ASSERT_EQ(limited.reader->putProperty(kPropertyMaxInflatedSize, u"10"), S_OK);
    std::u16string value;
    limited.reader->getProperty(kPropertyMaxInflatedSize, &value);
    EXPECT_EQ(value, u"10");
    EXPECT_EQ(limited.reader->parseURL(platform::ToUtf16(file.string())),
              platform::com::XML_E_LIMIT);
    ASSERT_NE(limited.errors->Fatal(), nullptr);
    EXPECT_EQ(limited.errors->Fatal()->message,
              "The gzip-compressed input inflates to more than 10 bytes.");
    // Text that is not a number is refused as a bound.
    EXPECT_EQ(limited.reader->putProperty(kPropertyMaxInflatedSize, u"ten"), E_INVALIDARG);

    ReaderRig truncated;
    // Only the first 20 compressed bytes: the reader fails with XML_E_PARSE and calls the input
    // truncated.
    EXPECT_EQ(truncated.reader->parse(
                  platform::com::MemoryStream::Create(compressed.substr(0, 20)).Get()),
              XML_E_PARSE);
    ASSERT_NE(truncated.errors->Fatal(), nullptr);
    EXPECT_EQ(truncated.errors->Fatal()->message, "The gzip-compressed input is truncated.");
}

}  // namespace

namespace {

// The events of a parse with the handler as lexical handler too, from text
// or from a stream of the text's UTF-8 bytes.
Events LexicalEvents(const std::u16string& text, bool stream, HResult* result = nullptr) {
    ReaderRig rig(true);
    // The stream form feeds the UTF-8 bytes of the same text, so both forms can be held to one
    // expected list.
    const HResult hr = stream ? rig.reader->parse(MemoryStream::Create(ToUtf8(text)).Get())
                              : rig.reader->parse(text);
    // Given a result pointer, the caller judges the code; otherwise S_OK is required and the first
    // diagnostic, if any, is shown on failure.
    if (result)
        *result = hr;
    else
        EXPECT_EQ(hr, S_OK) << (rig.errors->reports.empty() ? "" : rig.errors->reports[0].message);
    return rig.content->events;
}

TEST(SaxReaderLexical, ReportsCommentsCDataAndTheDocumentTypeInDocumentOrder) {
    // The subset holds CR LF, a comment, a processing instruction, a parameter entity that
    // declares late, and an attribute default of ]> that must not end the subset.
    const std::u16string subset =
        u"\n  <!ENTITY who 'W<![CDATA[x]]>'> <!-- in the subset -->\r\n"
        u"  <!ENTITY % pe \"<!ENTITY late 'L'>\"> %pe; <?in subset?>\n"
        u"  <!ATTLIST r k CDATA \"]>\">\n";
    const std::u16string text =
        u"<?xml version=\"1.0\"?>\n<!-- licence -->\n"
        u"<!DOCTYPE r PUBLIC \"-//P//EN\" \"r.dtd\" [" +
        subset +
        u"] >\n"
        u"<?before doc?><r>a<!--in-->b<![CDATA[<c>]]><![CDATA[]]>d<![CDATA[e]]>"
        u"&who;&late;</r><!--after--><?after?>";
    // The subset comes as one event, its text exactly as written, CR LF included, with its comment
    // and processing instruction inside it. &who; replays its CDATA section, so W is followed by a
    // section holding x, and an empty section gives a start and an end with no text.
    const Events expected = {
        "startDocument",
        "comment  licence ",
        "startDTD r [-//P//EN] [r.dtd]",
        "subset " + ToUtf8(subset),
        "endDTD",
        "pi before doc",
        "start {}r r [{}k k=]>]",
        "text a",
        "comment in",
        "text b",
        "startCDATA",
        "text <c>",
        "endCDATA",
        "startCDATA",
        "endCDATA",
        "text d",
        "startCDATA",
        "text e",
        "endCDATA",
        "text W",
        "startCDATA",
        "text x",
        "endCDATA",
        "text L",
        "end {}r r",
        "comment after",
        "pi after ",
        "endDocument",
    };
    // Text and stream input must give the same list.
    for (const bool stream : {false, true})
        EXPECT_EQ(LexicalEvents(text, stream), expected) << (stream ? "stream" : "text");

    // Without a lexical handler text runs on across comments and CDATA
    // sections, and nothing of the document type is reported.
    ReaderRig plain;
    ASSERT_EQ(plain.reader->parse(text), S_OK);
    // Without lexical events, a, b, the sections and the entity texts join into one run,
    // ab<c>deWxL.
    const Events content = {
        "startDocument", "pi before doc", "start {}r r [{}k k=]>]", "text ab<c>deWxL", "end {}r r",
        "pi after ",     "endDocument",
    };
    EXPECT_EQ(plain.content->events, content);
}

// The push parser hands long sections over in pieces and may see a
// section's end in the next chunk of input; each section still comes as
// one start, its text and one end.
TEST(SaxReaderLexical, CDataSectionsKeepTheirBoundsAcrossChunks) {
    // 70,000 characters, enough for one section to span several pieces of input.
    const std::u16string big(70'000, u'x');
    // In "ends in the next chunk", <a> and the section opener take 12 characters and the body
    // 65,525, so ']]>' starts at zero-based offset 65,537. A section opener inside a section is
    // plain text, so "holds a section's start" yields one section.
    const struct {
        const char* name;
        std::u16string body;
        std::vector<std::u16string> sections;  // texts of the sections, in order
        std::u16string text;                   // all character data
    } cases[] = {
        {"long", u"<![CDATA[" + big + u"]]>", {big}, big},
        {"long, then short", u"<![CDATA[" + big + u"]]><![CDATA[y]]>", {big, u"y"}, big + u"y"},
        {"ends in the next chunk",
         u"<![CDATA[" + big.substr(0, 65'525) + u"]]><![CDATA[z]]>",
         {big.substr(0, 65'525), u"z"},
         big.substr(0, 65'525) + u"z"},
        {"holds a section's start",
         u"<![CDATA[" + big + u"<![CDATA[]]>",
         {big + u"<![CDATA["},
         big + u"<![CDATA["},
        {"line ends across sections",
         u"<![CDATA[a\r]]><![CDATA[\nb\r\n]]>",
         {u"a\n", u"\nb\n"},
         u"a\n\nb\n"},
    };
    for (const auto& c : cases) {
        for (const bool stream : {false, true}) {
            const Events events = LexicalEvents(u"<a>" + c.body + u"</a>", stream);
            std::vector<std::u16string> sections;
            std::u16string text;
            bool open = false;
            // Rebuilds the sections from the events: no start while one is open, text only inside
            // one, and each section's text is the join of its text events.
            for (const std::string& e : events) {
                if (e == "startCDATA") {
                    EXPECT_FALSE(open) << c.name;
                    open = true;
                    sections.emplace_back();
                } else if (e == "endCDATA") {
                    EXPECT_TRUE(open) << c.name;
                    open = false;
                } else if (e.rfind("text ", 0) == 0) {
                    EXPECT_TRUE(open) << c.name;
                    sections.back() += platform::ToUtf16(e.substr(5));
                    text += platform::ToUtf16(e.substr(5));
                }
            }
            EXPECT_FALSE(open) << c.name;
            EXPECT_EQ(sections, c.sections) << c.name << (stream ? " from a stream" : "");
            EXPECT_EQ(text, c.text) << c.name;
        }
    }
}

// The subset comes as read whatever the input's encoding and however the
// input is cut into pieces: libxml2 reads it from its buffer of decoded
// text, which must not have been shrunk by then.
TEST(SaxReaderLexical, TheInternalSubsetComesAsRead) {
    // The subset grows to at least 150,000 UTF-16 units of entities, comments and processing
    // instructions, beginning with a non-ASCII comment and CR LF; its last entity comes through a
    // parameter entity and holds a character outside the Basic Multilingual Plane.
    std::u16string subset = u"\n<!-- \u00e9t\u00e9 -->\r\n";
    for (int i = 0; subset.size() < 150'000; ++i) {
        const std::u16string n = platform::ToUtf16(std::to_string(i));
        subset +=
            u"<!ENTITY e" + n + u" 'v" + n + u"'> <!-- note " + n + u" --> <?p " + n + u"?>\n";
    }
    subset += u"<!ENTITY % pe '<!ENTITY last \"\U0001F600\">'>%pe;\n";
    const std::u16string body = u"<!DOCTYPE r SYSTEM 'r.dtd' [" + subset + u"]><r>&e7;&last;</r>";
    // startDTD shows the empty public id in its first brackets; &e7; expands to v7, followed by
    // the character of last.
    const Events expected = {
        "startDocument", "startDTD r [] [r.dtd]", "subset " + ToUtf8(subset),
        "endDTD",        "start {}r r",           "text v7\xF0\x9F\x98\x80",
        "end {}r r",     "endDocument",
    };
    EXPECT_EQ(LexicalEvents(body, false), expected);
    // The stream form adds a UTF-8 declaration, which yields no event, so the expected list is the
    // same.
    EXPECT_EQ(LexicalEvents(u"<?xml version='1.0' encoding='UTF-8'?>" + body, true), expected);

    TempDir dir;
    // The byte-order mark, then each unit low byte first.
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : u"<?xml version='1.0' encoding='UTF-16'?>" + body) {
        utf16.push_back(static_cast<char>(c & 0xFF));
        utf16.push_back(static_cast<char>(c >> 8));
    }
    ReaderRig file(true);
    ASSERT_EQ(file.reader->parseURL(platform::ToUtf16(dir.Write("r.xml", utf16).string())), S_OK);
    EXPECT_EQ(file.content->events, expected);

    // Without a subset, with an empty one.
    EXPECT_EQ(LexicalEvents(u"<!DOCTYPE r><r/>", true),
              (Events{"startDocument", "startDTD r [] []", "endDTD", "start {}r r", "end {}r r",
                      "endDocument"}));
    EXPECT_EQ(LexicalEvents(u"<!DOCTYPE r []><r/>", true),
              (Events{"startDocument", "startDTD r [] []", "subset ", "endDTD", "start {}r r",
                      "end {}r r", "endDocument"}));
}

TEST(SaxReaderLexical, AFailingLexicalCallbackStopsTheParseWithItsCode) {
    // Each run fails the event at index failAt with E_ABORT; the parse returns E_ABORT and records
    // failAt + 1 events, the failing one included, with the empty subset counting as an event.
    for (const int failAt : {1, 2, 3, 5}) {  // startDTD, subset, comment, startCDATA
        ReaderRig rig(true);
        rig.content->failAt = failAt;
        rig.content->failure = platform::com::E_ABORT;
        EXPECT_EQ(rig.reader->parse(u"<!DOCTYPE a []><!--c--><a><![CDATA[x]]></a>"),
                  platform::com::E_ABORT)
            << failAt;
        EXPECT_EQ(rig.content->events.size(), static_cast<std::size_t>(failAt) + 1) << failAt;
    }
}

// A loaded document keeps its subset as declarations: a walk writes them
// back in libxml2's form, one per line.
TEST(SaxReaderLexical, AWalkOfALoadedDocumentReportsCommentsCDataAndTheDocumentType) {
    auto document = Create<IXMLDOMDocument>(kClsidFreeThreadedDomDocument40);
    bool ok = false;
    ASSERT_EQ(document->loadXML(u"<!--a--><!DOCTYPE r PUBLIC 'p' 's' [<!ENTITY e 'v'><!--n-->]>"
                                u"<r>x<!--b--><![CDATA[<y>]]></r><!--c-->",
                                &ok),
              S_OK);
    // The load must report success, so an empty document cannot pass the walk below.
    ASSERT_TRUE(ok);
    ReaderRig rig(true);
    ASSERT_EQ(rig.reader->parse(document.Get()), S_OK);
    // The subset is rebuilt from declarations: the entity's value comes back in double quotes
    // though written in single ones, and the comment keeps its place.
    const Events expected = {
        "startDocument",
        "comment a",
        "startDTD r [p] [s]",
        "subset \n<!ENTITY e \"v\">\n<!--n-->\n",
        "endDTD",
        "start {}r r",
        "text x",
        "comment b",
        "startCDATA",
        "text <y>",
        "endCDATA",
        "end {}r r",
        "comment c",
        "endDocument",
    };
    EXPECT_EQ(rig.content->events, expected);

    ReaderRig plain;
    ASSERT_EQ(plain.reader->parse(document.Get()), S_OK);
    // Without a lexical handler the walk drops the comments and the document type, and the CDATA
    // text stays an event apart from x.
    EXPECT_EQ(plain.content->events, (Events{"startDocument", "start {}r r", "text x", "text <y>",
                                             "end {}r r", "endDocument"}));
}

}  // namespace
