// Test helpers for the schema classes: schema stores on the resource modules
// the tests build (libschema_<name>.so, loaded with dlopen), enumerators
// read out as lines, and the result code of a failing call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/system/ModulePath.h"
#include "platform/ModuleLoader.h"
#include "platform/Utf8.h"
#include "platform/com/ComError.h"
#include "xml/schema/IXSchema.h"
#include "xml/schema/SchemaStore.h"

namespace schematest {

inline std::string U8(const System::String& text) {
    return platform::ToUtf8(text.View());
}

inline platform::ModuleHandle SchemaModule(const std::string& name) {
    const System::String path =
        GetModuleDirectory() + System::String(("/libschema_" + name + ".so").c_str());
    std::string error;
    platform::ModuleHandle module = platform::LoadModule(path.View(), &error);
    EXPECT_NE(module, nullptr) << error;
    return module;
}

// A fresh store on the module's resources: nothing loaded yet.
inline std::unique_ptr<SchemaStore> StoreOn(const std::string& name) {
    return std::make_unique<SchemaStore>(SchemaModule(name));
}

// A store on the module's resources with its documents loaded (and the
// missing resources logged) already.
inline std::unique_ptr<SchemaStore> LoadedStoreOn(const std::string& name) {
    auto store = StoreOn(name);
    store->GetDocument();
    return store;
}

// "name prefix uri" per item.
template <class E>
std::vector<std::string> Elements(E&& enumerator) {
    std::vector<std::string> items;
    while (enumerator->MoveNext())
        items.push_back(U8(enumerator->GetName()) + " " + U8(enumerator->GetPrefix()) + " " +
                        U8(enumerator->GetNamespace()));
    return items;
}

// "name" plus the flags that are set: " required", " extension", " unimplemented".
template <class E>
std::vector<std::string> Attributes(E&& enumerator) {
    std::vector<std::string> items;
    while (enumerator->MoveNext()) {
        std::string item = U8(enumerator->GetName());
        if (enumerator->IsRequired())
            item += " required";
        if (enumerator->IsExtension())
            item += " extension";
        if (!enumerator->IsImplemented())
            item += " unimplemented";
        items.push_back(item);
    }
    return items;
}

// "value" or "role (string)".
template <class E>
std::vector<std::string> Values(E&& enumerator) {
    std::vector<std::string> items;
    while (enumerator->MoveNext())
        items.push_back(U8(enumerator->GetValue()) +
                        (enumerator->IsStringType() ? " (string)" : ""));
    return items;
}

// The result code of the ComError that `call` raises; 0 when it raises none.
inline platform::com::HResult ComErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const platform::com::ComError& error) {
        return error.Error();
    }
    return 0;
}

}  // namespace schematest
