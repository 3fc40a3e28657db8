// Test program: the process-wide schema store on the program's own
// resources. Prints the messages published while the store loads,
// what the merged document holds, one validation finding and whether the
// validator timed its checks.
//
// Built twice: schema_probe carries the fixture schema documents as "XML"
// resources 103 and 105, schema_probe_bare carries no resources at all.
#include <cstdio>

#include "modules/system/Application.h"
#include "platform/Utf8.h"
#include "xml/io/NamespaceRegistry.h"
#include "xml/model/XmlElementTypeInfo.h"
#include "xml/schema/SchemaStore.h"
#include "xml/schema/XSchema.h"
#include "xml/schema/XSchemaRootElementsEnumerator.h"
#include "xml/schema/XSchemaValidator.h"

namespace {

class WarningPrinter : public System::MessageListener {
public:
    void ReceiveMessage(std::int32_t kind, System::String text) override {
        std::printf("%d %s\n", kind, platform::ToUtf8(text.View()).c_str());
    }
    bool WantsKind(std::int32_t kind) override { return kind >= 1; }
};

std::string U8(const System::String& text) {
    return platform::ToUtf8(text.View());
}

}  // namespace

int main() {
    SmartPtr<WarningPrinter> printer(new WarningPrinter);
    System::AddMessageListener(printer.Get());
    std::printf("module=%s\n", GetLibraryModule() ? "yes" : "none");

    SchemaStore& store = SchemaStore::Global();
    const auto first = store.GetDocument();
    const auto again = store.GetDocument();
    std::printf("document=%s same=%d\n", first ? "yes" : "none", first.Get() == again.Get());

    const auto roots = CreateXSchema()->GetRootElements();
    while (roots->MoveNext())
        std::printf("root %s %s %s\n", U8(roots->GetPrefix()).c_str(),
                    U8(roots->GetNamespace()).c_str(), U8(roots->GetName()).c_str());

    const XmlElementTypeInfo doc(nullptr, u"doc", u"urn:test:a", u"a", nullptr);
    const auto validator = CreateXSchema()->CreateValidator();
    for (const char16_t* name : {u"x", u"y"})
        validator->ValidateAttribute(doc, nullptr, 0, name,
                                     std::char_traits<char16_t>::length(name),
                                     SourcePosition(u"probe.xml", 2, 5));
    std::printf("timing=%d elapsed=%s\n", validator->IsTiming(),
                validator->GetElapsedSeconds() > 0.0 ? "positive" : "zero");
    System::RemoveMessageListener(printer.Get());
    return 0;
}
