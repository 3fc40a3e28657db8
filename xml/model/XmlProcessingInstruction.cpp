/*
 * Describes XmlProcessingInstruction in the framework namespace with no members bound, and enters
 * its factory into a given namespace.
 */
#include "xml/model/XmlProcessingInstruction.h"

COREKIT_DESCRIBE_XML_ELEMENT(XmlProcessingInstruction, XmlNamespace::Framework(),
                             kProcessingInstructionObjectName) {}

void RegisterProcessingInstructionObjects(XmlNamespace& ns) {
    ns.RegisterFactory(kProcessingInstructionObjectName,
                       &XmlObjectFactoryImpl<XmlProcessingInstruction>::Instance());
}
