// XmlProcessingInstruction: a processing instruction inside an element, as
// the loader makes it for a class that keeps them among its children; the
// writer writes it back as <?target data?> between its siblings.
//
// A class declares the slot with the list member of its element children:
//
//     c.ProcessingInstructionChildren(&Para::content, ns);
//
// which enters the factory into `ns` under the local name
// "processing-instruction()", the name the loader asks for. Processing
// instructions inside an element whose class has no such slot are dropped
// with a warning.
#pragma once

#include "modules/system/Export.h"
#include "xml/model/TextAttribute.h"
#include "xml/model/XmlClass.h"

class COREKIT_API XmlProcessingInstruction : public XmlObject {
    COREKIT_XML_CLASS(XmlProcessingInstruction, XmlObject)

public:
    TextAttribute target;
    // Everything after the blanks that follow the target, up to "?>".
    TextAttribute data;
};
