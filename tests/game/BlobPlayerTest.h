// The fixture of the tests of the player's blob as it looks and sounds: the game world whose player
// blob has a body mesh to tint (and a skin where asked), with the shipped asset files a test needs
// copied in, booted and settled for 30 frames; the player's thrower and its look are found.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "games/paint/ThrowerLook.h"

namespace kest::test {

class BlobPlayerTest : public ::testing::Test {
protected:
    // Called from a test's SetUp, which returns when it failed (HasFatalFailure). `skin`: a
    // SoftBodySkin draws the blob; `assets`: files of assets/, such as "sounds/throw.wav"; `afterBoot`
    // runs before the frames of settling (systems, modules).
    void Start(bool skin, const std::vector<std::string>& assets,
               const std::function<void()>& afterBoot = {}) {
        std::string body =
            R"({"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": "materials/blob"}]}})";
        if (skin) body += R"(, {"type": "SoftBodySkin"})";
        world.Write("resources/player/0.json", TestPlayer(body));
        world.Write("materials/blob.json", R"({"shader": "Lit"})");
        const std::filesystem::path shipped =
            std::filesystem::path(KEST_TEST_DATA_DIR) / ".." / ".." / "assets";
        for (const std::string& name : assets) {
            std::filesystem::create_directories((world.dir.path / name).parent_path());
            std::filesystem::copy_file(shipped / name, world.dir.path / name);
        }
        world.Boot();
        if (afterBoot) afterBoot();
        world.rt->RunFrames(30);  // the level is built and the blobs settle
        player = world.TheLevel().player.As<PlayerControllerSoftbody>().Get();
        ASSERT_NE(player, nullptr);
        look = player->GetComponent<ThrowerLook>();
        ASSERT_NE(look, nullptr);
    }

    // A pull of `pixels` to the left, held for a few frames, then released: a throw to +x.
    void Pull(float pixels, bool release = true) {
        const int64_t now = world.rt->time.frameCount;
        world.script->Press(ScriptedInputSource::When::Frame(now), {540, 900});
        for (int i = 1; i <= 6; ++i)
            world.script->Move(ScriptedInputSource::When::Frame(now + i), {540.0f - pixels / 6 * i, 900});
        if (release) world.script->Release(ScriptedInputSource::When::Frame(now + 9), {540 - pixels, 900});
        world.rt->RunFrames(release ? 10 : 8);
    }

    GameWorld world;
    PlayerControllerSoftbody* player = nullptr;
    ThrowerLook* look = nullptr;
};

}  // namespace kest::test
