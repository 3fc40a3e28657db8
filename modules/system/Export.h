// COREKIT_API marks what the corekit library exports: the classes and free
// functions of its public headers. The library is built with hidden
// visibility, so anything without the mark stays inside it; programs and
// namespace modules that link the library see only the marked API.
//
//   class COREKIT_API XmlObject : public System::Object { ... };
//   COREKIT_API XmlNamespace* LookupNamespace(std::u16string_view uri);
//
// Header-only classes and templates need no mark. The mark is harmless in
// a static build of the library.
#pragma once

#define COREKIT_API __attribute__((visibility("default")))
