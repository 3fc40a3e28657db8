// What a load reads as real documents bring it: gzip-compressed SVG by
// path, stream and HTTP; namespace names and white space that come from
// entities; input that is no document at all, named as such.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "HttpTestServer.h"
#include "RecordingListener.h"
#include "SvgTestDocument.h"
#include "TempDir.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "platform/com/FileStream.h"
#include "services/ECoreException.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"

namespace {

using httptest::HttpTestServer;
using httptest::Reply;
using httptest::Response;

using svgtest::kIcon;
using svgtest::NewSvg;
using svgtest::ReadFile;
using svgtest::Saved;

// The document loaded from a path or URL and saved again, or the error.
std::string LoadFile(const std::string& pathOrUrl) {
    SmartPtr<XmlObject> svg = NewSvg();
    try {
        svg->LoadFromFile(platform::ToUtf16(pathOrUrl).c_str(), nullptr, 0);
    } catch (const ECoreException& error) {
        return "error: " + platform::ToUtf8(error.GetMessageText());
    } catch (const platform::com::ComError& error) {
        return "component error: " + platform::ToUtf8(error.ErrorMessage());
    }
    return Saved(*svg);
}

TEST(DocumentInput, CompressedSvgLoadsLikeThePlainFileByPathStreamAndHttp) {
    TempDir dir;
    const std::string svgz = dir.File("icon.svgz");
    ASSERT_EQ(std::system(("gzip -c -n '" + kIcon + "' > '" + svgz + "'").c_str()), 0);
    const std::string compressed = ReadFile(svgz);
    ASSERT_EQ(compressed.substr(0, 2), "\x1F\x8B");
    const std::string plain = LoadFile(kIcon);
    ASSERT_NE(plain.find("<svg "), std::string::npos) << plain;

    EXPECT_EQ(LoadFile(svgz), plain);

    platform::com::ComPtr<platform::com::IStream> stream;
    ASSERT_EQ(
        platform::com::FileStream::Open(platform::ToUtf16(svgz), platform::com::FileAccess::kRead,
                                        platform::com::FileDisposition::kOpenExisting,
                                        platform::com::FileShare::kDenyNone, stream),
        platform::com::S_OK);
    SmartPtr<XmlObject> fromStream = NewSvg();
    fromStream->LoadFromStream(stream.Get(), nullptr, 0);
    EXPECT_EQ(Saved(*fromStream), plain);

    HttpTestServer server(Reply(Response("200 OK", compressed, "Content-Type: image/svg+xml\r\n")));
    EXPECT_EQ(LoadFile(server.Url("/icon.svgz")), plain);
}

// A namespace declaration may take its name from an entity, the default
// one included; the saved document names the namespace itself and loads
// again to the same text. White space around tags in entity text is kept.
TEST(DocumentInput, NamespacesAndWhiteSpaceFromEntitiesComeBackExpanded) {
    const std::u16string text =
        u"<!DOCTYPE svg [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>"
        u"<!ENTITY ns_x 'http://example.com/x'><!ENTITY r '  <rect/>  <rect/>  '>]>"
        u"<svg xmlns='&ns_svg;' xmlns:x='&ns_x;' x:a='1'><g>&r;</g></svg>";
    SmartPtr<XmlObject> svg = NewSvg();
    svg->LoadFromString(text.c_str(), nullptr, 0);
    const std::string saved = Saved(*svg);
    // The document type comes back with the declarations as written.
    EXPECT_EQ(saved,
              "<!DOCTYPE svg [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>"
              "<!ENTITY ns_x 'http://example.com/x'><!ENTITY r '  <rect/>  <rect/>  '>]>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:x=\"http://example.com/x\" "
              "x:a=\"1\"><g>  <rect/>  <rect/>  </g></svg>");
    SmartPtr<XmlObject> again = NewSvg();
    again->LoadFromString(platform::ToUtf16(saved).c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*again), saved);
}

// An ampersand in a namespace name, however the declaration wrote it, is
// saved as "&amp;" (a "&#38;" would be read as written by a reader that
// takes declarations literally) and the saved text loads to itself.
TEST(DocumentInput, AnAmpersandInANamespaceNameIsSavedAsAnEntityReference) {
    const struct {
        const char16_t* declaration;
        const char* saved;
    } cases[] = {
        {u"xmlns:x='urn:x?a=1&amp;b=2'", "xmlns:x=\"urn:x?a=1&amp;b=2\""},
        {u"xmlns:x='urn:x?a=1&#38;b=2'", "xmlns:x=\"urn:x?a=1&amp;b=2\""},
        {u"xmlns:x='urn:x?a=1&#x26;b=2'", "xmlns:x=\"urn:x?a=1&amp;b=2\""},
        {u"xmlns:x='&q;'", "xmlns:x=\"urn:q?a=1&amp;b=2\""},
    };
    for (const auto& c : cases) {
        const std::u16string text =
            u"<!DOCTYPE svg [<!ENTITY q 'urn:q?a=1&#38;#38;b=2'>]>"
            u"<svg xmlns='http://www.w3.org/2000/svg' " +
            std::u16string(c.declaration) + u" x:a='1'/>";
        SmartPtr<XmlObject> svg = NewSvg();
        svg->LoadFromString(text.c_str(), nullptr, 0);
        const std::string saved = Saved(*svg);
        EXPECT_NE(saved.find(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + c.saved +
                             " x:a=\"1\"/>"),
                  std::string::npos)
            << saved;
        EXPECT_EQ(saved.find("&#38;", saved.find("<svg")), std::string::npos) << saved;
        SmartPtr<XmlObject> again = NewSvg();
        again->LoadFromString(platform::ToUtf16(saved).c_str(), nullptr, 0);
        EXPECT_EQ(Saved(*again), saved);
    }
}

// An external entity is never read; its reference, which leaves nothing in
// the tree, is reported with its place and name instead of vanishing
// silently. So is an entity the reader has no declaration of (declared, if
// anywhere, in an external subset it does not read).
TEST(DocumentInput, AnEntityThatIsNotReadIsReportedWhereItsReferenceStands) {
    TempDir dir;
    const std::string secret = dir.Write("secret.txt", "TOPSECRET");
    const std::u16string external =
        u"<!DOCTYPE svg [<!ENTITY e SYSTEM 'file://" + platform::ToUtf16(secret) + u"'>]>\n";
    const struct {
        const char* name;
        std::u16string text;
        std::u16string warning;
        std::string kept;  // what the save has where the reference stood
    } cases[] = {
        {"external, in text",
         external + u"<svg xmlns='http://www.w3.org/2000/svg'><text>a&e;b</text></svg>",
         u"#text (2,51):Entity 'e' is not read: its reference is not kept.", "<text>ab</text>"},
        {"external, in captured content",
         external + u"<svg xmlns='http://www.w3.org/2000/svg'><foreignObject>\n"
                    u"<p xmlns='urn:p'>&e;</p></foreignObject></svg>",
         u"#text (3,21):Entity 'e' is not read: its reference is not kept.",
         "<p xmlns=\"urn:p\"/>"},
        {"declared in an external subset",
         u"<!DOCTYPE svg SYSTEM 'svg.dtd'>\n"
         u"<svg xmlns='http://www.w3.org/2000/svg'><text>a&u;b</text></svg>",
         u"#text (2,51):Entity 'u' is not read: its reference is not kept.", "<text>ab</text>"},
    };
    for (const auto& c : cases) {
        ScopedListener listener(new RecordingListener);
        SmartPtr<XmlObject> svg = NewSvg();
        svg->LoadFromString(c.text.c_str(), nullptr, 0);
        std::vector<std::u16string> warnings;
        for (const auto& message : listener->messages) {
            if (message.kind == 2)
                warnings.push_back(message.text);
        }
        EXPECT_EQ(warnings, std::vector<std::u16string>{c.warning}) << c.name;
        const std::string saved = Saved(*svg);
        EXPECT_NE(saved.find(c.kept), std::string::npos) << c.name << ": " << saved;
        EXPECT_EQ(saved.find("TOPSECRET"), std::string::npos) << c.name;
    }
}

// "HTTP:" in capitals is a path (none is fetched); so is a name with a
// colon. Input that holds no document says so in one line.
TEST(DocumentInput, WhatIsNoDocumentIsNamedClearly) {
    TempDir dir;
    const std::string empty = dir.Write("empty.svg", "");
    const std::string text = dir.Write("text.svg", "just some words\n");
    const std::string binary = dir.Write("binary.svg", std::string("\x89PNG\r\n\x1A\n\0\0", 10));
    const std::string latin = dir.Write(
        "latin.svg", "<svg xmlns='http://www.w3.org/2000/svg'><text>caf\xE9</text></svg>");
    std::filesystem::create_directory(dir.File("folder.svg"));
    HttpTestServer server(Reply(Response("200 OK", ReadFile(kIcon))));
    std::string capitals = server.Url("/icon.svg");
    capitals.replace(0, 4, "HTTP");
    const struct {
        std::string input;
        std::string result;
    } cases[] = {
        {empty, "error: " + empty + " (1,1):The document is empty."},
        {text, "error: " + text + " (1,1):The input is not an XML document."},
        {binary, "error: " + binary + " (1,1):The input is not an XML document."},
        {latin, "error: " + latin +
                    " (1,50):Input is not proper UTF-8, indicate encoding ! Bytes: 0xE9 0x3C "
                    "0x2F 0x74"},
        {dir.File("folder.svg"), "error: '" + dir.File("folder.svg") + "' is a directory."},
        {"file://server/icon.svg",
         "component error: Malformed file URL 'file://server/icon.svg': it names another host."},
        {capitals, "error: File '" + capitals + "' not found."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadFile(c.input), c.result);
    EXPECT_EQ(server.RequestCount(), 0u);
}

}  // namespace
