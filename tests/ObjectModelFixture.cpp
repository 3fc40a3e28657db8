/*
 * Describes to the XML object model how each fixture class maps onto the test namespace: which
 * members are attributes (some with ids, inheritance, styling or defaults), which are attribute
 * groups, lists of children, a single child or text. Paint is embedded as a group by Outer, Box
 * and Gauge, and Holder embeds Outer, so groups nest two levels deep. Node is described as
 * abstract. Box and Small derive from it and add to its description; Small describes "size" again
 * under the same id, with a default of 1 instead of Node's 10.
 */
#include "ObjectModelFixture.h"

namespace fixture {

XmlNamespace& TestNamespace() {
    // A function-local static is built on its first call, so every description below gets the same
    // constructed namespace whichever of them runs first.
    static XmlNamespace ns(u"t", kTestUri);
    return ns;
}

COREKIT_DESCRIBE_XML_GROUP(Paint, TestNamespace()) {
    c.Attribute(&Paint::color, u"color", kColorId).Inherited().Default(u"black");
    c.Attribute(&Paint::weight, u"weight", kWeightId).Inherited();
}

COREKIT_DESCRIBE_XML_GROUP(Outer, TestNamespace()) {
    c.Attribute(&Outer::label, u"label");
    c.Group(&Outer::paint, u"paint");
}

COREKIT_DESCRIBE_XML_ABSTRACT(Node, TestNamespace()) {
    c.Attribute(&Node::size, u"size", kSizeId).Inherited().Default(10);
    c.Attribute(&Node::name, u"name");
    c.Children(&Node::children, TestNamespace(), {u"box", u"leaf", u"small"});
    c.AnyChild(&Node::children);
}

COREKIT_DESCRIBE_XML_ELEMENT(Box, TestNamespace(), u"box") {
    c.Attribute(&Box::depth, u"depth", kDepthId).Inherited();
    c.Attribute(&Box::visible, u"visible").Styled();
    c.Attribute(&Box::ratio, u"ratio");
    c.Attribute(&Box::scale, u"scale");
    c.Attribute(&Box::big, u"big");
    c.Group(&Box::paint, u"paint");
    c.Text(&Box::text);
}

COREKIT_DESCRIBE_XML_ELEMENT(Small, TestNamespace(), u"small") {
    c.Attribute(&Small::size, u"size", kSizeId).Inherited().Default(1);
}

COREKIT_DESCRIBE_XML_ELEMENT(Leaf, TestNamespace(), u"leaf") {
    c.Attribute(&Leaf::size, u"size", kSizeId).Inherited();
    c.Text(&Leaf::text);
}

COREKIT_DESCRIBE_XML_ELEMENT(Holder, TestNamespace(), u"holder") {
    c.Child(&Holder::leaf, TestNamespace(), u"leaf");
    c.Group(&Holder::outer, u"outer");
}

COREKIT_DESCRIBE_XML_ELEMENT(Gauge, TestNamespace(), u"gauge") {
    c.Attribute(&Gauge::id, u"id");
    c.Attribute(&Gauge::count, u"count");
    c.Attribute(&Gauge::total, u"total");
    c.Attribute(&Gauge::on, u"on");
    c.Attribute(&Gauge::level, u"level");
    c.Attribute(&Gauge::gain, u"gain");
    c.Attribute(&Gauge::label, u"label");
    c.Group(&Gauge::paint, u"paint");
    c.OtherAttributes(&Gauge::others);
    c.Children(&Gauge::children, TestNamespace(), {u"gauge", u"box", u"small"});
}

}  // namespace fixture
