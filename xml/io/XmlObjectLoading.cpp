// The load entry points of XmlObject (declared in xml/model/XmlObject.h).
#include "services/CoreError.h"
#include "xml/model/XmlObject.h"

namespace {

[[noreturn]] void RaiseNotYetAvailable() {
    RaiseCoreError(u"Internal error (Document loading is not available in this build).");
}

}  // namespace

void XmlObject::LoadFromFile(const char16_t*, const char16_t*, std::int32_t) {
    RaiseNotYetAvailable();
}
void XmlObject::LoadFromString(const char16_t*, const char16_t*, std::int32_t) {
    RaiseNotYetAvailable();
}
void XmlObject::LoadFromStream(platform::com::IUnknown*, const char16_t*, std::int32_t) {
    RaiseNotYetAvailable();
}
void XmlObject::LoadInnerXml(const char16_t*) {
    RaiseNotYetAvailable();
}
platform::xml::ISAXContentHandler* XmlObject::CreateContentHandler(const System::String&,
                                                                   platform::xml::ISAXErrorHandler*,
                                                                   XSchemaValidator*, bool) {
    RaiseNotYetAvailable();
}
