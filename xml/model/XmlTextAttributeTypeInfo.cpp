/*
 * Implements the description of a text-content member. Reading hands each piece of character data
 * to the binder, which appends it to the member. Writing asks the binder for the member's whole
 * text form and passes it to the SAX handler in one `characters` call.
 */
#include "xml/model/XmlTextAttributeTypeInfo.h"

#include <string>

#include "platform/com/ComError.h"
#include "platform/xml/SaxInterfaces.h"
#include "xml/model/XmlAttributeBinder.h"
#include "xml/model/XmlObject.h"

XmlTextAttributeTypeInfo::XmlTextAttributeTypeInfo(std::uint32_t offset, ObjectTypeInfo* owningType,
                                                   XmlAttributeBinder* binder)
    : AttributeTypeInfo(offset, KindText, owningType, u"#text"), binder_(binder) {}

bool XmlTextAttributeTypeInfo::AppendText(XmlObject* owner, XmlObject* root,
                                          std::u16string_view text) const {
    AppendTextPiece(*binder_, MemberOf<XmlBaseAttribute>(owner), root, text);
    return true;
}

void XmlTextAttributeTypeInfo::WriteText(XmlObject* object,
                                         platform::xml::ISAXContentHandler* handler) const {
    std::u16string text;
    // A request that asks the binder to produce the member's text form into `text`.
    ValueText record{1, kValueTextProduce, text};
    binder_->ToText(MemberOf<XmlBaseAttribute>(object), record);
    platform::com::ThrowIfFailed(handler->characters(text));
}
