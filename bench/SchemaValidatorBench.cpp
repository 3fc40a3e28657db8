// The attribute validator: one check per (element, attribute) pair of a
// loaded document. BM_ValidateAttribute/0 runs one million checks with
// timing off, /1 with timing on (two clock reads per check). The pairs are
// drawn from what the SVG schema allows the module's elements (this program
// carries drawing-schema.xml as its schema resource 103), so no check
// writes a warning, and they come as start tags bring them: a random element
// with one to eight of its attributes, then the next element. The caches are
// built before the first iteration. items_per_second counts checks.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/model/XmlNamespace.h"
#include "xml/model/XmlObject.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaElementAttributesEnumerator.h"
#include "xml/schema/XSchemaNamespaceElementsEnumerator.h"
#include "xml/schema/XSchemaValidator.h"

namespace {

constexpr const char16_t* kSvg = u"http://www.w3.org/2000/svg";

struct Pair {
    const XmlElementTypeInfo* type;
    std::u16string attribute;
};

const std::vector<Pair>& MillionPairs() {
    static const std::vector<Pair> pairs = [] {
        std::vector<std::vector<Pair>> allowed;
        XmlNamespace* svg = LookupNamespace(System::String(kSvg));
        const auto schema = CreateXSchema();
        const auto elements = schema->GetNamespaceElements(System::String(kSvg));
        while (elements->MoveNext()) {
            // The elements the module has no class for are never checked.
            SmartPtr<XmlObject> object(svg->CreateObject(nullptr, elements->GetName().View()));
            if (!object)
                continue;
            allowed.emplace_back();
            const auto attributes =
                schema->GetElementAttributes(System::String(kSvg), elements->GetName());
            // The first entry of a name counts (a group may name an
            // attribute again that a direct reference marks unimplemented).
            std::set<std::u16string> seen;
            while (attributes->MoveNext()) {
                if (seen.insert(std::u16string(attributes->GetName().View())).second &&
                    attributes->IsImplemented())
                    allowed.back().push_back({object->GetElementTypeInfo(),
                                              std::u16string(attributes->GetName().View())});
            }
        }
        std::vector<Pair> drawn;
        drawn.reserve(1'000'000);
        std::erase_if(allowed, [](const auto& element) { return element.empty(); });
        if (allowed.empty())
            return drawn;
        std::mt19937 random(12345);
        std::uniform_int_distribution<std::size_t> element(0, allowed.size() - 1);
        std::uniform_int_distribution<std::size_t> count(1, 8);
        while (drawn.size() < 1'000'000) {
            const std::vector<Pair>& attributes = allowed[element(random)];
            std::uniform_int_distribution<std::size_t> attribute(0, attributes.size() - 1);
            for (std::size_t n = count(random); n > 0 && drawn.size() < 1'000'000; --n)
                drawn.push_back(attributes[attribute(random)]);
        }
        return drawn;
    }();
    return pairs;
}

void BM_ValidateAttribute(benchmark::State& state) {
    const std::vector<Pair>& pairs = MillionPairs();
    if (pairs.empty() || !SchemaStore::Global().GetNamespaceCache(kSvg)) {
        state.SkipWithError("the SVG schema did not load");
        return;
    }
    SmartPtr<XSchemaValidator> validator(
        new XSchemaValidator(&SchemaStore::Global(), state.range(0) != 0));
    const SourcePosition position(System::String(u"bench.svg"), 1, 1);
    for (auto _ : state) {
        for (const Pair& pair : pairs)
            validator->ValidateAttribute(*pair.type, nullptr, 0, pair.attribute.data(),
                                         pair.attribute.size(), position);
    }
    benchmark::DoNotOptimize(validator->GetElapsedSeconds());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}
BENCHMARK(BM_ValidateAttribute)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor under BM_ValidateAttribute: the same walk over the pairs,
// reading each name's code units and nothing else.
void BM_ValidateAttributeFloor(benchmark::State& state) {
    const std::vector<Pair>& pairs = MillionPairs();
    for (auto _ : state) {
        std::size_t sum = 0;
        for (const Pair& pair : pairs) {
            for (char16_t unit : pair.attribute)
                sum += unit;
            sum += reinterpret_cast<std::uintptr_t>(pair.type);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pairs.size()));
}
BENCHMARK(BM_ValidateAttributeFloor)->Unit(benchmark::kMillisecond);
}  // namespace
