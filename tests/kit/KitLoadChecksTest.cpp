// Bad input in authored kit components: a missing reference, an unusable number or a wrong type is
// reported at load with the file, the JSON path of the object and the field; the level still loads
// (or, for a wrong type, the file is refused) and nothing crashes.
#include <gtest/gtest.h>

#include "KitFixture.h"
#include "kit/effects/CharacterEffects.h"
#include "kit/runner/RunnerMovement.h"
#include "kit/runner/Shooting.h"
#include "runtime/core/SceneObject.h"

using namespace kest;

namespace {

// Uses the fixture's engine, temporary asset folder and log capture as they are. Each test gets
// new ones, so a report logged by one test cannot satisfy another.
class KitLoadChecksTest : public test::KitFixture {};

TEST_F(KitLoadChecksTest, MissingReferencesAndNegativeNumbersAreReportedAndTheLevelStillLoads) {
    // Six faults are planted: Sign has no target and a negative duration, Runner has no
    // inputManager, and Gun lacks directionSource, shootRaycast and a usable delay. Gun's
    // shootingSource names its own object and resolves, so no report is expected for it.
    Write("level", R"({"type": "ObjectTemplate", "root": {"name": "Level", "children": [
        {"name": "Sign", "components": [{"type": "SwingAnimation", "fields": {"duration": -1}}]},
        {"name": "Runner", "components": [{"type": "RunnerController"}]},
        {"name": "Gun", "components": [{"type": "DamageRaycast", "fields": {"shootingSource": {"ref": "Gun"}}},
                                       {"type": "ShootRaycastSequence", "fields": {"preShootAnimDelay": -0.5}}]}
    ]}})");
    SceneObject* level = Spawn("level");
    ASSERT_NE(level, nullptr);
    // Each fragment starts at the file name, because the folder before it is temporary and differs
    // between runs. Indexes in the JSON path count from 0, so /root/children/2/components/1 is the
    // second component of Gun, the ShootRaycastSequence.
    const char* expected[] = {
        "level.json' at /root/children/0/components/0/fields/target: field target: missing reference; "
        "nothing swings",
        "level.json' at /root/children/0/components/0/fields/duration: field duration: -1 is below 0; "
        "nothing swings",
        "level.json' at /root/children/1/components/0/fields/inputManager: field inputManager: missing "
        "reference; "
        "swipes do not steer the runner",
        "level.json' at /root/children/2/components/0/fields/directionSource: field directionSource: missing "
        "reference; the shot goes nowhere",
        "level.json' at /root/children/2/components/1/fields/shootRaycast: field shootRaycast: missing "
        "reference; the "
        "sequence plays without shooting",
        "level.json' at /root/children/2/components/1/fields/preShootAnimDelay: field preShootAnimDelay: "
        "-0.5 is below "
        "0; no wait is made",
    };
    for (const char* message : expected)
        EXPECT_TRUE(log.ContainsFragment(LogLevel::Warning, message)) << message;
    // These faults must stay warnings; an error is what accompanies a refused file in the tests
    // below.
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // At the fixture's step of 1/60 s this is two seconds of play, in which the components run
    // with their references still null.
    rt.RunFrames(120);  // every inert piece keeps quiet
    auto* gun = level->GetComponentInChildren<ShootRaycastSequence>();
    ASSERT_NE(gun, nullptr);
    EXPECT_FALSE(gun->Enabled()) << "the shot sequence ran (without waits or a gun) and finished";
}

TEST_F(KitLoadChecksTest, AWrongTypeRefusesTheFileWithThePathAndField) {
    Write("wrong", R"({"type": "ObjectTemplate", "root": {"name": "Level", "components": [
        {"type": "SimpleTransformMovement", "fields": {"speed": "fast"}}]}})");
    // Spawn returns null only after Load or Instantiate gives nothing, so no partly built level
    // reaches the caller.
    EXPECT_EQ(Spawn("wrong"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Error,
                                     "wrong.json' at /root/components/0/fields/speed: expected a number"));
}

TEST_F(KitLoadChecksTest, AWrongComponentKindForAReferenceIsRefused) {
    // NotInput exists and does carry a TapDetector, so the lookup itself can succeed. What fails
    // is the match with the field's declared type, which is why the reported path ends at the
    // reference's component key.
    Write("kind", R"({"type": "ObjectTemplate", "root": {"name": "Level", "children": [
        {"name": "NotInput", "components": [{"type": "TapDetector"}]},
        {"name": "Runner", "components": [{"type": "RunnerController", "fields": {
            "inputManager": {"ref": "NotInput", "component": "TapDetector"}}}]}]}})");
    EXPECT_EQ(Spawn("kind"), nullptr);
    EXPECT_TRUE(log.ContainsFragment(LogLevel::Error,
                                     "fields/inputManager/component: expected a component that is a "
                                     "InputManager; a TapDetector is not"));
}

}  // namespace
