// Loading and saving a generated 20 MB SVG document through the SVG module,
// against libxml2 doing comparable work on the same bytes, in one run:
//   BM_LoadSvgValidationOff against BM_LibXml2Sax2ToUtf16Svg (the floor: a
//   SAX2 parse converting every name, value and text run to UTF-16) and
//   against BM_LibXml2ReadMemorySvg (libxml2 building its own DOM);
//   BM_LoadSvgValidationOn against BM_LoadSvgValidationOff (the checks
//   counter shows that every attribute was checked: this program carries
//   the SVG schema as its schema resource 103), and BM_LoadSvgValidateValues
//   against BM_LoadSvgValidationOn (the start-tag checks of "Validate
//   Values" as well);
//   BM_SaveSvgToString (the loaded tree) against BM_LibXml2SaveSvg (libxml2
//   writing its DOM to memory);
//   BM_SaxReaderSvg, the reader alone, BM_ReplaySvgIntoModel, the object
//   model alone (the document's recorded events replayed into a root's
//   content handler, then attached), and BM_AttachSvgTree, the walk that
//   attaches a loaded tree, split a load into its parts;
//   tree_bytes of BM_LoadSvgValidationOff against BM_LibXml2ReadMemorySvg:
//   the heap bytes the loaded tree holds, both measured with mallinfo2.
// Compare bytes_per_second within one run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <cstring>
#include <string>

#include "LibXml2Floor.h"
#include "SaxReaderAlone.h"
#include "SaxReplay.h"
#include "platform/com/MemoryStream.h"
#include "xml/io/LoaderSettings.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/XSchemaValidator.h"

namespace {

// Nested groups with inherited and styled presentation attributes, shapes
// with five to eight attributes, text with mixed content, a style sheet,
// and about 2 % elements and attributes the module has no class or member
// for (an editor's namespace).
const std::string& Document() {
    static const std::string doc = [] {
        std::string d =
            "<?xml version='1.0' encoding='UTF-8'?>\n"
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:ed='urn:bench:editor' width='800' "
            "height='600' viewBox='0 0 800 600'>\n"
            "  <style>rect { stroke: #204a87 } .warn { fill: #cc0000 } circle.big { "
            "stroke-width: 3 }</style>\n";
        for (int i = 0; d.size() < 20'000'000; ++i) {
            const std::string n = std::to_string(i);
            const std::string m = std::to_string(i % 97);
            d += "  <g id='g" + n + "' fill='#3465a4' stroke-width='2' font-size='12'>\n";
            d += "    <rect id='r" + n + "' x='" + m + "' y='" + m +
                 ".5' width='40' height='20' rx='3' fill='#73d216'/>\n";
            d += "    <circle class='big warn' cx='" + m + "' cy='" + n +
                 "' r='7.25' stroke='#000000' opacity='0.8'/>\n";
            d += "    <g stroke='#888a85'>\n";
            d += "      <line x1='0' y1='" + m + "' x2='100' y2='" + m +
                 "' stroke-width='0.5' style='stroke: #555753'/>\n";
            d += "      <rect x='1' y='2' width='3' height='4' class='warn' ry='1'/>\n";
            d += "    </g>\n";
            d += "    <text x='10' y='" + m + "' font-size='9'>Label " + n +
                 " of the drawing</text>\n";
            if (i % 4 == 0)
                d += "    <ed:note ed:by='bench'>kept as it came</ed:note>\n";
            if (i % 2 == 0)
                d += "    <circle cx='5' cy='5' r='1' ed:locked='true'/>\n";
            d += "  </g>\n";
        }
        return d + "</svg>\n";
    }();
    return doc;
}

SmartPtr<XmlObject> NewSvg() {
    XmlNamespace* svg = LookupNamespace(System::String(u"http://www.w3.org/2000/svg"));
    return SmartPtr<XmlObject>(svg ? svg->CreateObject(nullptr, u"svg") : nullptr);
}

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

void LoadSvg(benchmark::State& state, bool validation, bool values = false) {
    const std::string& doc = Document();
    LoaderSettings::OverrideValidation(validation);
    LoaderSettings::OverrideValueValidation(values);
    const auto stream = platform::com::MemoryStream::Create(doc);
    // One load before the clock runs, as in a program that has loaded a
    // document before: the heap has grown to the tree's size, so the timed
    // loads do not depend on whether they are the first in the run.
    if (SmartPtr<XmlObject> warm = NewSvg())
        warm->LoadFromStream(stream.Get(), nullptr, 0);
    std::uint64_t checks = 0;
    std::size_t treeBytes = 0;
    for (auto _ : state) {
        stream->seek(0, platform::com::SeekOrigin::kBegin, nullptr);
        const std::size_t before = HeapInUse();
        const std::uint64_t checked = XSchemaValidator::TotalCheckCount();
        SmartPtr<XmlObject> root = NewSvg();
        if (!root) {
            state.SkipWithError("the SVG module did not load");
            return;
        }
        root->LoadFromStream(stream.Get(), nullptr, 0);
        treeBytes = HeapInUse() - before;
        checks = XSchemaValidator::TotalCheckCount() - checked;
        state.PauseTiming();
        root.Reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
    state.counters["tree_bytes"] = static_cast<double>(treeBytes);
    state.counters["checks"] = static_cast<double>(checks);
}

void BM_LoadSvgValidationOff(benchmark::State& state) {
    LoadSvg(state, false);
}
BENCHMARK(BM_LoadSvgValidationOff)->Unit(benchmark::kMillisecond);

void BM_LoadSvgValidationOn(benchmark::State& state) {
    LoadSvg(state, true);
}
BENCHMARK(BM_LoadSvgValidationOn)->Unit(benchmark::kMillisecond);

void BM_LoadSvgValidateValues(benchmark::State& state) {
    LoadSvg(state, true, true);
}
BENCHMARK(BM_LoadSvgValidateValues)->Unit(benchmark::kMillisecond);

// The document loaded once, outside the clock; null (and the benchmark
// skipped) when the module did not load.
SmartPtr<XmlObject> LoadedSvg(benchmark::State& state) {
    LoaderSettings::OverrideValidation(false);
    const auto stream = platform::com::MemoryStream::Create(Document());
    SmartPtr<XmlObject> root = NewSvg();
    if (!root) {
        state.SkipWithError("the SVG module did not load");
        return root;
    }
    root->LoadFromStream(stream.Get(), nullptr, 0);
    return root;
}

void BM_SaveSvgToString(benchmark::State& state) {
    const std::string& doc = Document();
    const SmartPtr<XmlObject> root = LoadedSvg(state);
    if (!root)
        return;
    for (auto _ : state) {
        System::String text;
        root->SaveToString(text, 0);
        benchmark::DoNotOptimize(text.View().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SaveSvgToString)->Unit(benchmark::kMillisecond);

// The reader alone on the same stream: what a load costs above this is the
// object model's share (making, binding and attaching the objects).
void BM_SaxReaderSvg(benchmark::State& state) {
    const std::string& doc = Document();
    const auto stream = platform::com::MemoryStream::Create(doc);
    SaxReaderAlone reader;
    for (auto _ : state) {
        stream->seek(0, platform::com::SeekOrigin::kBegin, nullptr);
        if (!reader.Parse(static_cast<platform::com::IStream*>(stream.Get())))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(reader.Total());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_SaxReaderSvg)->Unit(benchmark::kMillisecond);

// A load without the reader: the document's events, recorded once, replayed
// into a fresh root's content handler, then the attach walk that ends a
// load. Its time is the object model's share of BM_LoadSvgValidationOff:
// the content handler, making and binding the objects, attaching them.
void BM_ReplaySvgIntoModel(benchmark::State& state) {
    const std::string& doc = Document();
    LoaderSettings::OverrideValidation(false);
    SaxReplay events;
    const auto stream = platform::com::MemoryStream::Create(doc);
    if (!events.Record(static_cast<platform::com::IStream*>(stream.Get()))) {
        state.SkipWithError("parse failed");
        return;
    }
    const auto replay = [&events](XmlObject& root) {
        const auto handler = platform::com::ComPtr<platform::xml::ISAXContentHandler>::Adopt(
            root.CreateContentHandler(System::String(u"#stream"), nullptr, nullptr, false));
        const bool replayed = events.Replay(handler.Get());
        root.SetParent(nullptr);
        return replayed;
    };
    // Warmed up like the loads above, and checked: the replayed tree must
    // be the one a load makes, written back to the same text.
    {
        SmartPtr<XmlObject> replayed = NewSvg();
        const SmartPtr<XmlObject> loaded = LoadedSvg(state);
        if (!replayed || !loaded || !replay(*replayed)) {
            state.SkipWithError("the SVG module did not load, or the replay failed");
            return;
        }
        System::String fromReplay;
        System::String fromLoad;
        replayed->SaveToString(fromReplay, 0);
        loaded->SaveToString(fromLoad, 0);
        if (fromReplay.View() != fromLoad.View()) {
            state.SkipWithError("the replayed tree differs from the loaded one");
            return;
        }
    }
    for (auto _ : state) {
        SmartPtr<XmlObject> root = NewSvg();
        if (!root || !replay(*root)) {
            state.SkipWithError("the SVG module did not load, or the replay failed");
            return;
        }
        state.PauseTiming();
        root.Reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReplaySvgIntoModel)->Unit(benchmark::kMillisecond);

// The walk that ends every load: attaching the loaded tree (parent links
// and members' owners), on its own. It visits every member of every object
// once, long after the object was made.
void BM_AttachSvgTree(benchmark::State& state) {
    const std::string& doc = Document();
    const SmartPtr<XmlObject> root = LoadedSvg(state);
    if (!root)
        return;
    for (auto _ : state)
        root->SetParent(nullptr);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_AttachSvgTree)->Unit(benchmark::kMillisecond);

// --- libxml2 on the same bytes ------------------------------------------------

void BM_LibXml2Sax2ToUtf16Svg(benchmark::State& state) {
    const std::string& doc = Document();
    for (auto _ : state)
        benchmark::DoNotOptimize(LibXml2Sax2ToUtf16(doc));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_LibXml2Sax2ToUtf16Svg)->Unit(benchmark::kMillisecond);

void BM_LibXml2ReadMemorySvg(benchmark::State& state) {
    const std::string& doc = Document();
    xmlInitParser();
    // Warmed up like the loads above.
    xmlFreeDoc(
        xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, XML_PARSE_NONET));
    std::size_t treeBytes = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        xmlDocPtr tree = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr,
                                       XML_PARSE_NONET);
        treeBytes = HeapInUse() - before;
        state.PauseTiming();
        xmlFreeDoc(tree);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
    state.counters["tree_bytes"] = static_cast<double>(treeBytes);
}
BENCHMARK(BM_LibXml2ReadMemorySvg)->Unit(benchmark::kMillisecond);

void BM_LibXml2SaveSvg(benchmark::State& state) {
    const std::string& doc = Document();
    xmlInitParser();
    xmlDocPtr tree =
        xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, nullptr, XML_PARSE_NONET);
    for (auto _ : state) {
        xmlChar* text = nullptr;
        int size = 0;
        xmlDocDumpMemory(tree, &text, &size);
        benchmark::DoNotOptimize(size);
        xmlFree(text);
    }
    xmlFreeDoc(tree);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_LibXml2SaveSvg)->Unit(benchmark::kMillisecond);

}  // namespace
