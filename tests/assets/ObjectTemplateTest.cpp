/*
 * Instantiates templates and checks that every copy is wired to itself, placed as the chosen form
 * of Instantiate asks, and woken in the right order. Copies go into the runtime's active scene,
 * and a shared helper compares each reference of a sample/tree copy by address with the object it
 * should reach. Probe components write to a journal that the fixture owns, and they record what
 * they could see in Awake, so the later tests can tell when it ran as well as whether it ran.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "AssetTestTypes.h"
#include "runtime/core/Log.h"

using namespace kest;
using namespace assettest;

namespace {
// Probe::journal is static and points at this fixture's vector, so it is attached before each test
// and cleared afterwards; otherwise a Probe in a later test would write into a destroyed vector.
class ObjectTemplateTest : public AssetTest {
protected:
    void SetUp() override { Probe::journal = &journal; }
    void TearDown() override { Probe::journal = nullptr; }
    std::vector<std::string> journal;
};

bool Near(Vec3 a, Vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// Looks up a descendant by its slash-separated path relative to o, such as Arm/Hand. It returns a
// value, which rules out ASSERT_NE, as that macro works only in functions returning void.
SceneObject& Child(SceneObject& o, std::string_view path) {
    Transform* t = o.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->GetSceneObject();
}

// Every reference of a sample/tree copy points into that copy.
void ExpectTreeReferencesInto(SceneObject& holder) {
    SceneObject& arm = Child(holder, "Arm");
    SceneObject& hand = Child(holder, "Arm/Hand");
    const Mover* m = holder.GetComponent<Mover>();
    ASSERT_NE(m, nullptr);
    // Addresses are compared, not contents: a reference into another copy would reach an object
    // with equal values and still be wrong.
    EXPECT_EQ(m->target.Get(), &hand.GetTransform());
    EXPECT_EQ(m->other.Get(), &arm);
    EXPECT_EQ(m->peer.Get(), hand.GetComponent<Mover>());
    ASSERT_EQ(m->points.size(), 3u);
    EXPECT_EQ(m->points[0].Get(), &holder.GetTransform());
    EXPECT_EQ(m->points[1].Get(), &arm.GetTransform());
    // An empty entry keeps its slot, so the list still has three elements and the indexes of the
    // others do not shift.
    EXPECT_TRUE(m->points[2].IsNone());
    EXPECT_EQ(m->anything.Get(), hand.GetComponent<Probe>());
    EXPECT_EQ(hand.GetComponent<Mover>()->peer.Get(), m) << "\"\" is the copy's root";
    const Probe* p = holder.GetComponent<Probe>();
    EXPECT_EQ(p->mover.Get(), hand.GetComponent<Mover>());
    EXPECT_EQ(p->child.Get(), &arm.GetTransform());
}
}  // namespace

TEST_F(ObjectTemplateTest, ReferencesPointIntoEachNewCopy) {
    const ObjectTemplate& tpl = Template("sample/tree");
    SceneObject* first = tpl.Instantiate();
    SceneObject* second = tpl.Instantiate();
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    ExpectTreeReferencesInto(*first);
    ExpectTreeReferencesInto(*second);
    EXPECT_EQ(first->Name(), "Holder");
    EXPECT_EQ(first->Tag(), "Player");
    EXPECT_EQ(first->Layer(), 3);
    // Each copy adds four objects (Holder, Arm, Hand and Sleeping), so two copies give 8 and
    // nothing else is left in the scene.
    EXPECT_EQ(rt.ActiveScene().ObjectCount(), 8u);
}

TEST_F(ObjectTemplateTest, NestedTemplatesResolveTheirOwnReferencesAndTheOuterOnes) {
    const ObjectTemplate& outer = Template("sample/outer");
    // The second round shows that the first left nothing behind in the template, such as
    // references resolved to the first copy's objects.
    for (int copy = 0; copy < 2; ++copy) {
        SceneObject* root = outer.Instantiate();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->GetTransform().ChildCount(), 2);
        SceneObject& inner = Child(*root, "Inner");
        // This child is fetched by index because it keeps the name Holder, while its sibling was
        // renamed to Inner by the nesting entry.
        SceneObject& plain = root->GetTransform().GetChild(1)->GetSceneObject();
        EXPECT_EQ(plain.Name(), "Holder") << "a nested root without a name override keeps its own";
        EXPECT_EQ(plain.Tag(), "Player");
        EXPECT_EQ(inner.Tag(), "Untagged") << "overridden in the nesting entry";
        // Only what the nesting entry names is replaced: the tag changes, while the layer still
        // comes from sample/tree.
        EXPECT_EQ(inner.Layer(), 3);
        EXPECT_TRUE(Near(inner.GetTransform().LocalPosition(), Vec3(0, 2, 0)));
        ExpectTreeReferencesInto(inner);
        ExpectTreeReferencesInto(plain);
        const Mover* m = root->GetComponent<Mover>();
        // The outer template's own component reaches through the nested root into its descendants,
        // so outer references have to be resolved against the complete tree.
        EXPECT_EQ(m->target.Get(), &Child(*root, "Inner/Arm/Hand").GetTransform());
        EXPECT_EQ(m->peer.Get(), inner.GetComponent<Mover>());
    }
}

TEST_F(ObjectTemplateTest, TheThreeFormsPlaceTheRoot) {
    const ObjectTemplate& tpl = Template("sample/placed");
    // The parent is moved and turned by 180 degrees about Y, which negates local x and z in world
    // space. World and local placement therefore give clearly different numbers in the checks
    // below.
    SceneObject& parent = rt.CreateObject("Parent");
    parent.GetTransform().SetPosition(Vec3(10, 0, 0));
    parent.GetTransform().SetEulerAngles(Vec3(0, 180, 0));

    // Own placement, top-level.
    SceneObject* own = tpl.Instantiate();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(Near(own->GetTransform().Position(), Vec3(1, 2, 3)));
    EXPECT_TRUE(Near(own->GetTransform().LocalScale(), Vec3(2)));
    EXPECT_TRUE(Near(Child(*own, "Tip").GetTransform().Position(), Vec3(1 + 2, 2, 3))) << "child: rotated 90 and scaled 2";

    // World position and rotation, under a parent.
    SceneObject* world = tpl.Instantiate(Vec3(5, 0, 5), QuatFromEulerDegrees(Vec3(0, 0, 0)), &parent.GetTransform());
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_TRUE(Near(world->GetTransform().Position(), Vec3(5, 0, 5)));
    // The parent faces -Z, so a world forward of +Z proves that the given rotation was not
    // combined with the parent's.
    EXPECT_TRUE(Near(world->GetTransform().Forward(), Vec3(0, 0, 1)));
    // Undoing the parent: (5, 0, 5) minus (10, 0, 0) is (-5, 0, 5), and the half turn makes it (5,
    // 0, -5).
    EXPECT_TRUE(Near(world->GetTransform().LocalPosition(), Vec3(5, 0, -5)));

    // World placement without a parent is top-level.
    SceneObject* loose = tpl.Instantiate(Vec3(0, 1, 0), QuatFromEulerDegrees(Vec3(0, 90, 0)));
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(Near(loose->GetTransform().Position(), Vec3(0, 1, 0)));

    // Under a parent keeping the authored placement as local coordinates.
    SceneObject* local = tpl.Instantiate(&parent.GetTransform());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->GetTransform().Parent(), &parent.GetTransform());
    EXPECT_TRUE(Near(local->GetTransform().LocalPosition(), Vec3(1, 2, 3)));
    // The half turn makes (1, 2, 3) into (-1, 2, -3), and adding the parent's position gives (9,
    // 2, -3).
    EXPECT_TRUE(Near(local->GetTransform().Position(), Vec3(10 - 1, 2, -3)));
    // The authored 90 degree turn faces local +X, which the parent's half turn points to -X.
    EXPECT_TRUE(Near(local->GetTransform().Forward(), Vec3(-1, 0, 0)));
}

TEST_F(ObjectTemplateTest, AwakeRunsOnceTheTreeIsCompleteParentsFirst) {
    SceneObject* root = Template("sample/tree").Instantiate();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"holder:Awake", "hand:Awake"})) << "inactive child stays asleep";
    const Probe* p = root->GetComponent<Probe>();
    // The two direct children are Arm and Sleeping; an inactive child is already attached when the
    // root wakes.
    EXPECT_EQ(p->childCountAtAwake, 2);
    EXPECT_TRUE(p->moverResolvedAtAwake);
    EXPECT_EQ(p->moverSpeedAtAwake, 7.0f) << "fields of a child are set before the parent's Awake";
    SceneObject& sleeping = Child(*root, "Sleeping");
    EXPECT_FALSE(sleeping.ActiveSelf());
    EXPECT_FALSE(sleeping.GetComponent<Probe>()->HasAwoken());

    // Emptied so that the next comparison sees only what activation adds; holder and hand must not
    // wake a second time.
    journal.clear();
    // Activation runs Awake within this call, so no frame has to be stepped before the journal is
    // read.
    sleeping.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"sleeping:Awake"}));
}

TEST_F(ObjectTemplateTest, InstantiateUnderAnInactiveParentWaitsForActivation) {
    SceneObject& parent = rt.CreateObject("Parent");
    parent.SetActive(false);
    SceneObject* copy = Template("sample/tree").Instantiate(&parent.GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(journal.empty());
    parent.SetActive(true);
    // Activating the parent wakes the copy in the usual order, but Sleeping stays out because its
    // own active flag is still off.
    EXPECT_EQ(journal, (std::vector<std::string>{"holder:Awake", "hand:Awake"}));
}
