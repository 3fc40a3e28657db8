// The save entry points of XmlObject (declared in xml/model/XmlObject.h).
#include "services/CoreError.h"
#include "xml/model/XmlObject.h"

namespace {

[[noreturn]] void RaiseNotYetAvailable() {
    RaiseCoreError(u"Internal error (Document saving is not available in this build).");
}

}  // namespace

void XmlObject::SaveToString(System::String&, std::int32_t) {
    RaiseNotYetAvailable();
}
void XmlObject::SaveToFile(const char16_t*, const char16_t*, std::int32_t) {
    RaiseNotYetAvailable();
}
void XmlObject::SaveToStream(platform::com::IUnknown*, const char16_t*, std::int32_t) {
    RaiseNotYetAvailable();
}
void XmlObject::GetXml(System::String&) {
    RaiseNotYetAvailable();
}
