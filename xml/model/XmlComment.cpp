/*
 * Describes XmlComment in the framework namespace and lets namespaces create comments by name.
 */
#include "xml/model/XmlComment.h"

COREKIT_DESCRIBE_XML_ELEMENT(XmlComment, XmlNamespace::Framework(), kCommentObjectName) {}

void RegisterCommentObjects(XmlNamespace& ns) {
    ns.RegisterFactory(kCommentObjectName, &XmlObjectFactoryImpl<XmlComment>::Instance());
}
