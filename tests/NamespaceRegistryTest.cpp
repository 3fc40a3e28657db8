/*
 * Tests LookupNamespace, which maps a namespace URI to an XmlNamespace object and loads the module
 * that provides it when first needed. The SVG lookup must give one object across repeated calls
 * and across threads. A module that registers nothing gives null without a warning, and an unknown
 * URI gives null with a kind 2 warning at every lookup. Constructing an XmlNamespace registers it
 * under its URI, so a later object with the same URI takes over. The tests share one process, so
 * modules loaded by one test stay loaded for the next.
 */
#include "xml/io/NamespaceRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ModuleLoadCounter.h"
#include "RecordingListener.h"
#include "xml/model/XmlNamespace.h"

namespace {

const System::String kSvg(u"http://www.w3.org/2000/svg");

TEST(NamespaceRegistry, AKnownNamespaceLoadsItsModuleOnce) {
    // The real drawing module: its initialisers register the SVG namespace
    // object with the element factories of its classes.
    XmlNamespace* svg = LookupNamespace(kSvg);
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(std::u16string(svg->GetUri()), kSvg.View());
    EXPECT_EQ(std::u16string(svg->GetPrefix()), u"svg");
    EXPECT_TRUE(svg->HasFactory(u"rect"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(LookupNamespace(kSvg), svg);
}

TEST(NamespaceRegistry, ThreadsMeetingANewNamespaceLoadItOnce) {
    // The plots entries start at Any, not null, so a thread that never writes its entry fails the
    // null check below.
    std::vector<XmlNamespace*> found(4);
    // Each thread overwrites its entry.
    std::vector<XmlNamespace*> plots(4, &XmlNamespace::Any());
    std::vector<std::thread> threads;
    // Four threads race to the first SVG lookup, and each must receive the same pointer.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            // Strings are handed between threads as unique copies.
            const System::String uri(u"http://www.w3.org/2000/svg");
            found[i] = LookupNamespace(uri);
            // A module that registers nothing is loaded at every lookup.
            plots[i] = LookupNamespace(System::String(u"urn:tamsil:plots"));
        });
    for (auto& t : threads)
        t.join();
    for (XmlNamespace* ns : found)
        EXPECT_EQ(ns, found[0]);
    ASSERT_NE(found[0], nullptr);
    EXPECT_TRUE(found[0]->HasFactory(u"rect"));
    for (XmlNamespace* ns : plots)
        EXPECT_EQ(ns, nullptr);
    // Every thread asked for plots, yet the count shows a single load for the whole process.
    EXPECT_EQ(CorekitTestModuleLoads("plots"), 1);
}

TEST(NamespaceRegistry, UnknownUrisAreReportedAtEveryLookup) {
    ScopedListener listener(new RecordingListener);
    // The URI is matched exactly, so the uppercase scheme makes this an unknown URI.
    EXPECT_EQ(LookupNamespace(System::String(u"HTTP://www.w3.org/2000/svg")), nullptr);
    EXPECT_EQ(LookupNamespace(System::String(u"urn:nobody")), nullptr);
    EXPECT_EQ(LookupNamespace(System::String(u"urn:nobody")), nullptr);
    std::vector<std::u16string> uris;
    for (const auto& message : listener->messages) {
        EXPECT_EQ(message.kind, 2);
        // Keeping everything up to end + 1 retains the closing quote, so the result is "Unknown
        // namespace URI: 'urn:nobody'".
        const std::size_t end = message.text.find(u"'; no module is registered for it");
        ASSERT_NE(end, std::u16string::npos);
        uris.push_back(message.text.substr(0, end + 1));
    }
    // Looking up urn:nobody twice gives two warnings, because an unknown URI is not remembered
    // between lookups.
    EXPECT_EQ(uris,
              (std::vector<std::u16string>{u"Unknown namespace URI: 'HTTP://www.w3.org/2000/svg'",
                                           u"Unknown namespace URI: 'urn:nobody'",
                                           u"Unknown namespace URI: 'urn:nobody'"}));
}

TEST(NamespaceRegistry, AModuleThatRegistersNothingGivesNoneSilently) {
    // No warning; the trace of its first load aside.
    ScopedListener listener(
        new RecordingListener([](std::int32_t kind) { return kind == 1 || kind == 2; }));
    EXPECT_EQ(LookupNamespace(System::String(u"urn:tamsil:plots")), nullptr);
    EXPECT_EQ(LookupNamespace(System::String(u"urn:tamsil:plots")), nullptr);
    EXPECT_EQ(CorekitTestModuleLoads("plots"), 1);  // the system hands back the loaded library
    EXPECT_TRUE(listener->messages.empty());
}

TEST(NamespaceRegistry, RegisteringAgainKeepsTheLaterObject) {
    // It is static so the registered object outlives the test, since later lookups hand back its
    // address.
    static XmlNamespace first(u"a", u"urn:corekit:test:twice");
    EXPECT_EQ(LookupNamespace(System::String(u"urn:corekit:test:twice")), &first);
    // A second object with the same URI replaces the first in the registry.
    static XmlNamespace second(u"b", u"urn:corekit:test:twice");
    EXPECT_EQ(LookupNamespace(System::String(u"urn:corekit:test:twice")), &second);
}

TEST(NamespaceRegistry, FrameworkNamespacesAreDistinctAndRegistered) {
    EXPECT_EQ(LookupNamespace(System::String(kFrameworkNamespaceUri)), &XmlNamespace::Framework());
    EXPECT_EQ(LookupNamespace(System::String(kAnyNamespaceUri)), &XmlNamespace::Any());
    EXPECT_EQ(std::u16string(XmlNamespace::Framework().GetPrefix()), u"xcr");
    EXPECT_EQ(std::u16string(XmlNamespace::Any().GetPrefix()), u"any");
    // The Any namespace creates no object for this name.
    EXPECT_EQ(XmlNamespace::Any().CreateObject(nullptr, u"nothing"), nullptr);
    EXPECT_EQ(GetLibraryModule(), nullptr);  // the test program carries no resources
}

}  // namespace
