// IXSchema: what the schema documents know, for clients that ask (an editor
// offering completions, a tool listing what a namespace allows): the
// namespaces and their root elements, the elements of a namespace, the
// children and attributes an element takes, the values an attribute allows
// and an element's auto-fill text. It also makes the validator that the
// loader calls for every attribute.
//
// Each question returns a fresh enumerator that walks its answer once:
//
//     SmartPtr<IXSchema> schema = CreateXSchema();
//     auto elements = schema->GetNamespaceElements(u"http://www.w3.org/2000/svg");
//     while (elements->MoveNext())
//         use(elements->GetName());
//
// Enumerators query the merged schema document of the SchemaStore directly
// and stay usable after the IXSchema that made them is gone. With no schema
// documents at all, every enumerator is empty. Names are substituted into
// XPath queries; a name holding an apostrophe is refused with the COM error
// E_INVALIDARG before any query is made. Failures of the schema document (a
// required attribute missing, a prefix naming no section) raise a
// platform::com::ComError out of the call that meets them.
//
// Objects are counted without atomics: one SmartPtr to them belongs to one
// thread at a time, while different enumerators may run on different
// threads at once.
#pragma once

#include "modules/system/Export.h"
#include "modules/system/String.h"
#include "xml/model/RefObject.h"
#include "xml/model/SmartPtr.h"

class XSchemaRootElementsEnumerator;
class XSchemaNamespaceElementsEnumerator;
class XSchemaElementContentEnumerator;
class XSchemaElementAttributesEnumerator;
class XSchemaAttributeValuesEnumerator;
class XSchemaValidator;

class COREKIT_API IXSchemaEnumerator : public RefObject {
public:
    // True when a next item is current, false at the end. Enumerators walk
    // once; the getters are meant for after a true MoveNext.
    virtual bool MoveNext() = 0;
};

// Elements: root elements, the elements of a namespace, an element's
// content.
class COREKIT_API IXSchemaElementsEnumerator : public IXSchemaEnumerator {
public:
    virtual System::String GetName() = 0;
    virtual System::String GetPrefix() = 0;
    virtual System::String GetNamespace() = 0;
};

class COREKIT_API IXSchemaElementAttributesEnumerator : public IXSchemaEnumerator {
public:
    virtual System::String GetName() = 0;
    virtual bool IsExtension() = 0;
    virtual bool IsImplemented() = 0;
    virtual bool IsRequired() = 0;
};

class COREKIT_API IXSchemaAttributeValuesEnumerator : public IXSchemaEnumerator {
public:
    // An allowed value, or the role of a free-text value (IsStringType).
    virtual System::String GetValue() = 0;
    virtual System::String GetPrefix() = 0;
    virtual System::String GetNamespace() = 0;
    virtual bool IsStringType() = 0;
};

class COREKIT_API IXSchema : public RefObject {
public:
    // Every namespace section: its root element, prefix and URI.
    virtual SmartPtr<XSchemaRootElementsEnumerator> GetRootElements() = 0;
    virtual SmartPtr<XSchemaNamespaceElementsEnumerator> GetNamespaceElements(
        const System::String& namespaceUri) = 0;
    // The children the element may hold, up to the first that has no
    // definition of its own.
    virtual SmartPtr<XSchemaElementContentEnumerator> GetElementContent(
        const System::String& namespaceUri, const System::String& elementName) = 0;
    // The element's direct attribute references, then its groups' members.
    virtual SmartPtr<XSchemaElementAttributesEnumerator> GetElementAttributes(
        const System::String& namespaceUri, const System::String& elementName) = 0;
    virtual SmartPtr<XSchemaAttributeValuesEnumerator> GetAttributeValues(
        const System::String& namespaceUri, const System::String& attributeName) = 0;
    // The element's auto-fill text, empty when it has none; an unknown
    // namespace raises the COM error E_POINTER.
    virtual System::String GetAutoFill(const System::String& namespaceUri,
                                       const System::String& elementName) = 0;
    virtual SmartPtr<XSchemaValidator> CreateValidator() = 0;
};

// A new schema object on the process-wide SchemaStore.
COREKIT_API SmartPtr<IXSchema> CreateXSchema();
