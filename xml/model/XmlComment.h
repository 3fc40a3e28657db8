// XmlComment: a comment inside an element, as the loader makes it for a
// class that keeps comments among its children; the writer writes it back
// as <!--text--> between its siblings.
//
// A class declares the slot with the list member of its element children,
// so that comments keep their place among them:
//
//     c.Children(&Para::content, ns, {u"b", u"i"});
//     c.CommentChildren(&Para::content, ns);
//
// CommentChildren enters XmlComment's factory into `ns` under the local
// name "comment()", the name the loader asks for when a comment arrives.
// Comments inside an element whose class has no such slot are dropped
// with a warning.
#pragma once

#include "modules/system/Export.h"
#include "xml/model/TextAttribute.h"
#include "xml/model/XmlClass.h"

class COREKIT_API XmlComment : public XmlObject {
    COREKIT_XML_CLASS(XmlComment, XmlObject)

public:
    // Without the "<!--" and "-->" around it. Text that a comment cannot
    // hold ("--", or "-" at its end) fails the save.
    TextAttribute text;
};
