/*
 * Loads scenes by their index in the build list through a runtime that has been given a scene
 * builder, and inspects the active scene afterwards. Index 0 is a good scene, whose objects,
 * template copies and mutual references are checked; 1 is malformed and 2 has no file. The fixture
 * connects the builder to the store first, since the scene contains templates that come from
 * there.
 */
#include <gtest/gtest.h>

#include "AssetTestTypes.h"
#include "runtime/assets/SceneBuilder.h"
#include "runtime/core/Log.h"

using namespace kest;
using namespace assettest;

namespace {
class SceneBuilderTest : public AssetTest {
protected:
    // The constructor uses EXPECT_TRUE because the ASSERT macros return from the function, which a
    // constructor does not allow.
    SceneBuilderTest() {
        rt.SetSceneBuilder(MakeSceneBuilder(store));
        EXPECT_TRUE(rt.LoadBuildList());
    }
};
}  // namespace

TEST_F(SceneBuilderTest, BuildsTopLevelObjectsTemplatesAndCrossReferences) {
    std::vector<std::string> journal;
    // Attached before the load, as Awake runs inside LoadSceneNow, and detached right after it, so
    // the journal holds the calls of the load alone.
    Probe::journal = &journal;
    ASSERT_TRUE(rt.LoadSceneNow(0));
    Probe::journal = nullptr;

    const auto roots = rt.ActiveScene().RootObjects();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->Name(), "Camera");
    EXPECT_EQ(roots[1]->Name(), "Level");
    EXPECT_EQ(roots[2]->Name(), "Spawns");
    EXPECT_EQ(roots[1]->GetTransform().LocalPosition(), Vec3(0, 0, 4));

    SceneObject& hand = roots[1]->GetTransform().Find("Arm/Hand")->GetSceneObject();
    const Probe* camera = roots[0]->GetComponent<Probe>();
    // Camera comes before Level, so its reference can be resolved only once the later objects
    // exist too, yet it must be done before the first Awake.
    EXPECT_EQ(camera->mover.Get(), hand.GetComponent<Mover>()) << "a reference into a later template instance";
    EXPECT_TRUE(camera->moverResolvedAtAwake);
    EXPECT_EQ(camera->moverSpeedAtAwake, 7.0f);
    EXPECT_EQ(roots[1]->GetComponent<Mover>()->target.Get(), &hand.GetTransform()) << "the template's own references";

    const Mover* spawns = roots[2]->GetComponent<Mover>();
    ASSERT_EQ(spawns->points.size(), 2u);
    EXPECT_EQ(spawns->points[1]->Name(), "P2");
    EXPECT_EQ(spawns->other.Get(), roots[0]);
    // Roots wake in scene order and parents before children; the inactive Sleeping child of the
    // template is absent.
    EXPECT_EQ(journal, (std::vector<std::string>{"camera:Awake", "holder:Awake", "hand:Awake"}));
}

TEST_F(SceneBuilderTest, MalformedOrMissingSceneBuildsNothing) {
    {
        LogCapture cap;
        EXPECT_FALSE(rt.LoadSceneNow(1));
        EXPECT_TRUE(cap.Contains(LogLevel::Error, Str("Malformed file '", DataDir(), "/scenes/broken.json' at ",
                                                      "/objects/1/components/0/fields/speed: expected a number, ",
                                                      "found a string \"fast\"")));
        // The error lies in the second object, so a count of zero proves that the first one was
        // not left behind.
        EXPECT_EQ(rt.ActiveScene().ObjectCount(), 0u);
    }
    LogCapture cap;
    EXPECT_FALSE(rt.LoadSceneNow(2));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, Str("Scene file '", DataDir(), "/scenes/absent.json' is missing")));
}
