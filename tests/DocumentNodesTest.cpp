// Comments, processing instructions, CDATA sections and the document type
// through a load and a save: kept where a class has a place for them (and
// by a document class outside the document element), dropped with one
// warning per element where it has none; and the prefix the document
// element was written with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingListener.h"
#include "platform/Utf8.h"
#include "xml/model/XmlClass.h"
#include "xml/model/XmlComment.h"
#include "xml/model/XmlDocumentNodes.h"
#include "xml/model/XmlObjectList.h"
#include "xml/model/XmlProcessingInstruction.h"
#include "xml/model/XmlText.h"

namespace nodes {

XmlNamespace& Ns() {
    static XmlNamespace ns(u"lx", u"urn:corekit:test:nodes");
    return ns;
}

// Keeps everything inside it, in document order.
class Para : public XmlObject {
    COREKIT_XML_CLASS(Para, XmlObject)
public:
    XmlObjectList<XmlObject> content;
};

// Keeps its text only.
class Plain : public XmlObject {
    COREKIT_XML_CLASS(Plain, XmlObject)
public:
    XmlObjectList<XmlObject> content;
};

class Page : public Para {
    COREKIT_XML_CLASS(Page, Para)
public:
    XmlDocumentNodes* GetDocumentNodes() override { return &nodes; }
    XmlDocumentNodes nodes;
};

// A root that keeps nothing outside itself.
class Bare : public XmlObject {
    COREKIT_XML_CLASS(Bare, XmlObject)
public:
    XmlObjectList<XmlObject> content;
};

}  // namespace nodes

COREKIT_DESCRIBE_XML_ELEMENT(nodes::Para, nodes::Ns(), u"para") {
    c.Children(&Para::content, nodes::Ns(), {u"para", u"plain"});
    c.TextChildren(&Para::content, nodes::Ns());
    c.CommentChildren(&Para::content, nodes::Ns());
    c.ProcessingInstructionChildren(&Para::content, nodes::Ns());
    c.AnyChild(&Para::content);
}

COREKIT_DESCRIBE_XML_ELEMENT(nodes::Plain, nodes::Ns(), u"plain") {
    c.TextChildren(&Plain::content, nodes::Ns());
}

COREKIT_DESCRIBE_XML_ELEMENT(nodes::Page, nodes::Ns(), u"page") {}

COREKIT_DESCRIBE_XML_ELEMENT(nodes::Bare, nodes::Ns(), u"bare") {
    c.Children(&Bare::content, nodes::Ns(), {u"plain"});
}

namespace {

using nodes::Page;

std::string Saved(XmlObject& root) {
    System::String text;
    root.SaveToString(text, 0);
    return platform::ToUtf8(text.View());
}

std::vector<std::string> Warnings(const RecordingListener& listener) {
    std::vector<std::string> warnings;
    for (const auto& message : listener.messages) {
        if (message.kind == 2)
            warnings.push_back(platform::ToUtf8(message.text));
    }
    return warnings;
}

// Everything comes back where it was: only the entity reference is
// expanded (and the XML declaration is the writer's).
TEST(DocumentNodes, ARoundTripKeepsCommentsInstructionsSectionsAndTheDocumentType) {
    const std::string body =
        "<!-- licence \xC3\xA9 -->\n"
        "<!DOCTYPE page PUBLIC \"-//T//EN\" \"page.dtd\" [\n"
        "  <!ENTITY who \"World\"> <!-- in the subset --> <?in subset?>\n"
        "  <!ENTITY % pe \"<!ENTITY late 'L'>\"> %pe;\n"
        "]>\n"
        "<?xml-stylesheet href=\"a.css\"?>\n"
        "<page xmlns=\"urn:corekit:test:nodes\"><!--first-->\n"
        "  <para>Hello <!--c-->&who;<?pi some data?><![CDATA[<b>&</b>]]>"
        "<![CDATA[]]>!</para>\n"
        "  <x:keep xmlns:x=\"urn:x\"><!--captured--><![CDATA[a<b]]><?cap x?>t</x:keep>\n"
        "</page>\n"
        "<!--after-->\n"
        "<?end?>";
    const std::string expected = [&] {
        std::string text = body;
        text.replace(text.find("&who;"), 5, "World");
        return text;
    }();
    ScopedListener listener(new RecordingListener);
    SmartPtr<Page> page(new Page);
    page->LoadFromString(platform::ToUtf16("<?xml version='1.0'?>\n" + body).c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*page), expected);
    EXPECT_EQ(Warnings(*listener), std::vector<std::string>());

    // The pieces are what a program reads.
    ASSERT_EQ(page->nodes.before.size(), 3u);
    EXPECT_EQ(page->nodes.before[1].kind, XmlDocumentNodes::Kind::kDocumentType);
    EXPECT_EQ(platform::ToUtf8(page->nodes.before[1].publicId), "-//T//EN");
    EXPECT_EQ(platform::ToUtf8(page->nodes.before[2].name), "xml-stylesheet");
    ASSERT_EQ(page->nodes.after.size(), 2u);
    EXPECT_EQ(page->nodes.documentElementPrefix, std::u16string());
    const auto* para = dynamic_cast<nodes::Para*>(page->content[2].Get());
    ASSERT_NE(para, nullptr);
    ASSERT_EQ(para->content.size(), 7u);
    EXPECT_EQ(platform::ToUtf8(dynamic_cast<XmlComment&>(*para->content[1]).text), "c");
    const auto& instruction = dynamic_cast<XmlProcessingInstruction&>(*para->content[3]);
    EXPECT_EQ(platform::ToUtf8(instruction.target + u"|" + instruction.data), "pi|some data");
    const auto& section = dynamic_cast<XmlText&>(*para->content[4]);
    EXPECT_TRUE(section.cdataSection);
    EXPECT_EQ(platform::ToUtf8(section.text), "<b>&</b>");
    EXPECT_FALSE(dynamic_cast<XmlText&>(*para->content[2]).cdataSection);

    // The saved text loads into the same tree.
    SmartPtr<Page> again(new Page);
    again->LoadFromString(platform::ToUtf16(expected).c_str(), nullptr, 0);
    EXPECT_EQ(Saved(*again), expected);

    // Indented, each item outside the document element keeps its line.
    System::String xml;
    again->GetXml(xml);
    EXPECT_EQ(platform::ToUtf8(xml.View())
                  .rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<!-- licence \xC3\xA9 -->\n<!DOCTYPE page ",
                         0),
              0u);
}

// A class without a place for comments or processing instructions drops
// them with one warning per element at the position met; so does a root
// that keeps nothing outside itself, once.
TEST(DocumentNodes, WhatAClassCannotKeepIsDroppedWithOneWarningPerElement) {
    ScopedListener listener(new RecordingListener);
    SmartPtr<Page> page(new Page);
    page->LoadFromString(
        u"<page xmlns='urn:corekit:test:nodes'><plain>a<!--x-->b<?p?></plain>\n"
        u"<plain><!--y--><![CDATA[c]]></plain></page>",
        nullptr, 0);
    EXPECT_EQ(Saved(*page),
              "<page xmlns=\"urn:corekit:test:nodes\"><plain>ab</plain>\n"
              "<plain><![CDATA[c]]></plain></page>");
    EXPECT_EQ(Warnings(*listener),
              (std::vector<std::string>{"#text (1,54):Comment inside 'lx:plain' is not kept.",
                                        "#text (2,16):Comment inside 'lx:plain' is not kept."}));

    listener->messages.clear();
    SmartPtr<nodes::Bare> bare(new nodes::Bare);
    bare->LoadFromString(u"<!DOCTYPE bare><!--a--><bare xmlns='urn:corekit:test:nodes'/><?z?>",
                         nullptr, 0);
    EXPECT_EQ(Warnings(*listener),
              (std::vector<std::string>{
                  "#text (1,15):Document type declaration outside the document element is not "
                  "kept."}));
}

// The elements of the document element's namespace are written with the
// prefix it was written with, whatever prefix their class has.
TEST(DocumentNodes, TheDocumentElementsPrefixIsKept) {
    const char* const documents[] = {
        "<page xmlns=\"urn:corekit:test:nodes\"><para>t</para></page>",
        "<p:page xmlns:p=\"urn:corekit:test:nodes\"><p:para>t<p:plain/></p:para></p:page>",
        "<lx:page xmlns:lx=\"urn:corekit:test:nodes\"><lx:para/></lx:page>",
        // A captured element keeps its own names; an inner default
        // namespace stays with it.
        ("<q:page xmlns:q=\"urn:corekit:test:nodes\"><q:para/><other xmlns=\"urn:o\"><q:x/>"
         "</other></q:page>"),
    };
    for (const char* document : documents) {
        SmartPtr<Page> page(new Page);
        page->LoadFromString(platform::ToUtf16(document).c_str(), nullptr, 0);
        EXPECT_EQ(Saved(*page), document);
    }
    // A tree made by code has no document element to follow.
    SmartPtr<Page> made(new Page);
    made->content.push_back(SmartPtr<XmlObject>(new nodes::Para));
    made->SetParent(nullptr);
    EXPECT_EQ(Saved(*made), "<lx:page xmlns:lx=\"urn:corekit:test:nodes\"><lx:para/></lx:page>");
}

// Text that a comment cannot hold fails the save instead of writing markup
// that reads back as something else.
TEST(DocumentNodes, ACommentThatCannotBeWrittenFailsTheSave) {
    SmartPtr<Page> page(new Page);
    SmartPtr<XmlComment> comment(new XmlComment);
    comment->text = u"a -- b";
    page->content.push_back(SmartPtr<XmlObject>(comment.Get()));
    page->SetParent(nullptr);
    System::String text(u"unchanged");
    EXPECT_ANY_THROW(page->SaveToString(text, 0));
    EXPECT_EQ(platform::ToUtf8(text.View()), "unchanged");
}

}  // namespace
