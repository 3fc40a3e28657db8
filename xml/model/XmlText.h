// XmlText: one run of character data inside an element, as the loader makes
// it. Mixed content becomes a list of XmlText and element objects in
// document order, and the writer writes an XmlText as bare character data
// between its siblings.
//
// A class whose elements hold text declares a slot for it next to its
// element children, with the same list member to keep their order:
//
//     c.Children(&Para::content, ns, {u"b", u"i"});
//     c.TextChildren(&Para::content, ns);
//
// TextChildren enters XmlText's factory into `ns` under the local name
// "text()", the name the loader asks for when character data arrives. A
// CDATA section becomes a run of its own.
#pragma once

#include <string>

#include "modules/system/Export.h"
#include "xml/model/TextAttribute.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlObjectList.h"

class COREKIT_API XmlText : public XmlObject {
    COREKIT_XML_CLASS(XmlText, XmlObject)

public:
    // The text of the runs in `content`, joined in order; other children
    // add nothing.
    static std::u16string JoinRuns(const XmlObjectList<XmlObject>& content);

    TextAttribute text;
    // The run came from one CDATA section and is written back as one
    // (split only where its text holds "]]>" or a carriage return).
    bool cdataSection = false;
};
