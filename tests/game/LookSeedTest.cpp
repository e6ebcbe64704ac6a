// A blob's look seed follows where it stands, not how many objects were made before it: an extra
// object in the scene (another name, anywhere) leaves every seed as it was.
#include <gtest/gtest.h>

#include <string>

#include "games/paint/LookSeed.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"

using namespace kest;

namespace {

// A level holding a player and two computer throwers of the same name; `extra` adds unrelated
// objects before, beside and inside it, as a new template object would.
struct Throwers {
    uint64_t player = 0, first = 0, second = 0;
    std::string firstPath, secondPath;
};

Throwers Build(bool extra, const std::string& levelName = "Level 1", uint64_t runSeed = 7) {
    Runtime rt;
    if (extra) rt.CreateObject("Template Root");
    Transform& level = rt.CreateObject(levelName).GetTransform();
    Transform& throwers = rt.CreateObject("Throwers", &level).GetTransform();
    if (extra) rt.CreateObject("Helper", &throwers);
    SceneObject& player = rt.CreateObject("Blob", &rt.CreateObject("Player", &throwers).GetTransform());
    if (extra) rt.CreateObject("Decoration", &throwers);
    SceneObject& first = rt.CreateObject("Blob", &rt.CreateObject("AI", &throwers).GetTransform());
    SceneObject& second = rt.CreateObject("Blob", &rt.CreateObject("AI", &throwers).GetTransform());
    if (extra) rt.CreateObject("Late Effect", &second.GetTransform());
    return {LookSeed(player, runSeed), LookSeed(first, runSeed), LookSeed(second, runSeed), LookPath(first),
            LookPath(second)};
}

}  // namespace

TEST(LookSeed, AnUnrelatedObjectChangesNoSeedWhileNamesakesLevelsAndRunsDiffer) {
    const Throwers plain = Build(false), extra = Build(true);
    EXPECT_EQ(plain.player, extra.player);
    EXPECT_EQ(plain.first, extra.first);
    EXPECT_EQ(plain.second, extra.second);

    // Two throwers of the same name under one parent are still told apart.
    EXPECT_NE(plain.firstPath, plain.secondPath);
    EXPECT_NE(plain.first, plain.second);
    EXPECT_NE(plain.player, plain.first);

    // Another level or another run's seed gives the same blob another look.
    EXPECT_NE(Build(false, "Level 2").player, plain.player);
    EXPECT_NE(Build(false, "Level 1", 8).player, plain.player);
}
