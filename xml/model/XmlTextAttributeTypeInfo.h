// XmlTextAttributeTypeInfo (kind 6): the member that receives an element's
// text content. Named "#text".
#pragma once

#include <string_view>

#include "modules/system/Export.h"
#include "xml/model/AttributeTypeInfo.h"

namespace platform::xml {
class ISAXContentHandler;
}
class XmlAttributeBinder;

class COREKIT_API XmlTextAttributeTypeInfo : public AttributeTypeInfo {
public:
    XmlTextAttributeTypeInfo(std::uint32_t offset, ObjectTypeInfo* owningType,
                             XmlAttributeBinder* binder);

    // Appends character data to the text member of `owner` (reporting
    // twice `text.size()` bytes to the root when "Max Document Size" is on),
    // so that the pieces of one text run join up; returns true.
    bool AppendText(XmlObject* owner, XmlObject* root, std::u16string_view text) const;
    // Passes the member's text to `handler` as one run of character data
    // (an empty run for empty text); a failing call throws
    // platform::com::ComError.
    void WriteText(XmlObject* object, platform::xml::ISAXContentHandler* handler) const;

    XmlAttributeBinder* GetBinder() const noexcept { return binder_; }

private:
    XmlAttributeBinder* binder_;
};
