/*
 * Tests SmartPtr's reference counting over three counted bases: RefObject, RefObject16 (which has
 * a kMaxReferences limit) and System::Object. The destructors append an id to g_destroyed. The
 * fixture points that at its own vector for the length of each test, so tests can check when
 * objects die and in what order. The cases cover copies, self-assignment, access through an empty
 * pointer, release by Vector, and a count at its limit. At the limit, a further reference raises
 * ECoreException and leaves both the count and the holder unchanged.
 */
#include "xml/model/SmartPtr.h"

#include <gtest/gtest.h>

#include <vector>

#include "modules/system/Object.h"
#include "services/ECoreException.h"
#include "xml/model/RefObject.h"
#include "xml/model/RefObject16.h"
#include "xml/model/Vector.h"

namespace {

// Records the order in which objects are destroyed.
std::vector<int>* g_destroyed = nullptr;

// Records its id when destroyed, but only while g_destroyed is set, so an object dying outside a
// test writes nothing.
class Counted : public RefObject {
public:
    explicit Counted(int id) : id(id) {}
    ~Counted() override {
        if (g_destroyed)
            g_destroyed->push_back(id);
    }
    int id;
};

class Base {
public:
    virtual ~Base() = default;
    int padding = 0;
};

// The counted base second, as element objects have it.
class Element : public Base, public RefObject16 {
public:
    explicit Element(int id) : id(id) {}
    ~Element() override {
        if (g_destroyed)
            g_destroyed->push_back(id);
    }
    int id;
};

// Records -1 when destroyed, since it carries no id.
class SystemCounted : public System::Object {
public:
    ~SystemCounted() override {
        if (g_destroyed)
            g_destroyed->push_back(-1);
    }
};

class SmartPtrTest : public testing::Test {
protected:
    // TearDown clears the pointer again, because destroyed goes away with the fixture.
    void SetUp() override { g_destroyed = &destroyed; }
    void TearDown() override { g_destroyed = nullptr; }
    std::vector<int> destroyed;
};

// At the end of the block, holders are released in reverse order of declaration: c (-1), then b2
// and b, then a. Element 2 dies only when its second holder lets go, which gives {-1, 2, 1}.
TEST_F(SmartPtrTest, HoldsAndReleasesEachKindOfCountedObject) {
    {
        SmartPtr<Counted> a(new Counted(1));
        SmartPtr<Element> b(new Element(2));
        SmartPtr<SystemCounted> c(new SystemCounted);
        EXPECT_EQ(a->GetRefCount(), 1);
        EXPECT_EQ(b->GetRefCount(), 1);
        EXPECT_EQ(c->GetRefCount(), 1);
        // Copying adds a reference to the same object instead of making a new one, so the count
        // goes to 2.
        SmartPtr<Element> b2 = b;
        EXPECT_EQ(b->GetRefCount(), 2);
        // The element pointer and its counted base are different addresses.
        EXPECT_NE(static_cast<void*>(b.Get()),
                  static_cast<void*>(static_cast<RefObject16*>(b.Get())));
    }
    EXPECT_EQ(destroyed, (std::vector<int>{-1, 2, 1}));
}

// Assigning a pointer to the object it already holds must add the new reference before dropping
// the old one. If the order were reversed, the count would reach zero and the object would be
// deleted. The test checks that the count stays at 1 and that nothing is destroyed.
TEST_F(SmartPtrTest, AssignmentOrderKeepsSelfAssignmentAlive) {
    SmartPtr<Counted> p(new Counted(1));
    const SmartPtr<Counted>& same = p;  // a self-assignment the compiler does not see as such
    p = same;
    p = p.Get();
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(p->GetRefCount(), 1);
    // Assigning a new object releases the old one, so Counted 1 dies here. Reset then releases
    // Counted 2.
    p = new Counted(2);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    p.Reset();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST_F(SmartPtrTest, CopyingAnEmptyPointerTouchesNothing) {
    SmartPtr<Counted> empty;
    SmartPtr<Counted> copy = empty;
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_TRUE(copy == nullptr);
}

// Both -> (form 0) and * (form 1) raise NullPointerException before any member is read, with the
// source file given as "SmartPtr".
TEST_F(SmartPtrTest, AccessThroughAnEmptyPointerRaises) {
    SmartPtr<Element> empty;
    for (int form = 0; form < 2; ++form) {
        try {
            if (form == 0)
                (void)empty->id;
            else
                (void)(*empty).id;
            FAIL();
        } catch (const System::NullPointerException& e) {
            EXPECT_EQ(e.GetMessageText(), u"Null pointer exception");
            EXPECT_STREQ(e.GetSourceFile(), "SmartPtr");
        }
    }
    // Still usable afterwards.
    empty = new Element(5);
    EXPECT_EQ(empty->id, 5);
}

// Vector releases its elements in index order, both when it goes out of scope (1 to 4) and on
// Clear (7, then 8).
TEST_F(SmartPtrTest, VectorReleasesElementsFirstToLast) {
    {
        Vector<SmartPtr<Element>> list;
        EXPECT_EQ(list.Count(), 0u);
        for (int i = 1; i <= 4; ++i)
            list.Append(SmartPtr<Element>(new Element(i)));
        EXPECT_EQ(list.Count(), 4u);
        EXPECT_EQ(list[2]->GetRefCount(), 1);
    }
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3, 4}));
    destroyed.clear();
    Vector<SmartPtr<Counted>> list;
    list.Append(SmartPtr<Counted>(new Counted(7)));
    list.Append(SmartPtr<Counted>(new Counted(8)));
    list.Clear();
    EXPECT_EQ(destroyed, (std::vector<int>{7, 8}));
}

// Fills the element's count up to kMaxReferences, then tries one more reference, first through the
// constructor and then through assignment.
TEST_F(SmartPtrTest, SixteenBitCountRaisesInsteadOfWrapping) {
    auto* element = new Element(9);
    std::vector<SmartPtr<Element>> holders;
    holders.reserve(RefObject16::kMaxReferences);
    for (int i = 0; i < RefObject16::kMaxReferences; ++i)
        holders.emplace_back(element);
    EXPECT_EQ(element->GetRefCount(), RefObject16::kMaxReferences);
    EXPECT_THROW(SmartPtr<Element> one_too_many(element), ECoreException);
    EXPECT_EQ(element->GetRefCount(), RefObject16::kMaxReferences);
    // An assignment that would overflow leaves the holder as it was.
    SmartPtr<Element> other(new Element(10));
    // The failed assignment leaves other still holding Element 10 with a count of 1, and the count
    // of element unchanged.
    EXPECT_THROW(other = element, ECoreException);
    EXPECT_EQ(other->id, 10);
    EXPECT_EQ(other->GetRefCount(), 1);
    EXPECT_EQ(element->GetRefCount(), RefObject16::kMaxReferences);
    // Releasing all the holders destroys Element 9 exactly once.
    holders.clear();
    EXPECT_EQ(destroyed, (std::vector<int>{9}));
}

}  // namespace
