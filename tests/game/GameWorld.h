// A headless game world for the paint game's tests: a temporary asset folder holding a small level
// ("level-1", also as "level-5"), one player and one computer thrower template and the paint material,
// a runtime with every system the game uses and a scripted input source, and the game scene's own
// objects (camera rig, full-screen input area, HUD) built from a template. Tests may rewrite any file
// before Boot.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "TempDir.h"
#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/input/ScriptedInputSource.h"

namespace kest::test {

// Names and order matter here. The spawn references are paths such as "Spawns/Player", so renaming
// those children breaks them, and "Throwers" must remain the first child because Throwers() takes
// child 0. Both thrower indices are 0, matching the 0.json files written under player and ai.
inline constexpr const char* kTestLevel = R"({"type": "ObjectTemplate", "root": {
  "name": "Level",
  "components": [{"type": "Level", "fields": {
    "AIIndex": 0, "playerIndex": 0,
    "AIColor": [1, 0.6, 0, 1], "playerColor": [0, 0.4, 1, 1],
    "playerSpawnPosition": {"ref": "Spawns/Player"}, "aiSpawnPosition": {"ref": "Spawns/AI"},
    "cameraFOV": 52, "cameraXDistance": -0.3}}],
  "children": [
    {"name": "Throwers"},
    {"name": "Floor", "layer": 3, "components": [
      {"type": "GridFloor", "fields": {"layout": [
        "########",
        "########",
        "##o#####",
        "########",
        "########",
        "########",
        "########",
        "########"]}},
      {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"resource": "materials/paint"}]}},
      {"type": "PaintArea"}]},
    {"name": "Spawns", "children": [
      {"name": "Player", "position": [0, 0.6, -2]},
      {"name": "AI", "position": [0, 0.6, 2]}]}]}})";

// A player thrower template: the soft-body blob with its controller, aim line and brush, then the
// blob's `more` components (JSON objects) and, unless empty, its `children` (a JSON array).
inline std::string TestPlayer(const std::string& more, const std::string& children = "") {
    return R"({"type": "ObjectTemplate", "root": {
  "name": "Player",
  "children": [{"name": "Blob", "components": [
      {"type": "SoftBody", "fields": {"nodeCount": 64, "radii": [0.4, 0.4, 0.4]}},
      {"type": "PlayerControllerSoftbody", "fields": {"maxInputForce": 3, "forceDuplicator": 2}},
      {"type": "LineRenderer"},
      {"type": "Painter", "fields": {"brushTexture": {"resource": "textures/brush"}}},
      )" + more +
           "]" + (children.empty() ? std::string() : ",\n    \"children\": " + children) + "}]}}";
}

// The world's player: its blob sparkles and carries the "you" label.
inline const std::string kTestPlayer =
    TestPlayer(R"({"type": "ParticleEffect", "fields": {"playOnAwake": false}})",
               R"([{"name": "You", "components": [{"type": "Text", "fields": {"text": "you"}}]}])");

// Carries no line renderer and no label, so tests cannot expect those on the computer's side.
inline constexpr const char* kTestAI = R"({"type": "ObjectTemplate", "root": {
  "name": "AI",
  "children": [{"name": "Blob", "components": [
      {"type": "SoftBody", "fields": {"nodeCount": 64, "radii": [0.4, 0.4, 0.4]}},
      {"type": "AIController", "fields": {"forceDuplicator": 1}},
      {"type": "Painter", "fields": {"brushTexture": {"resource": "textures/brush"}}},
      {"type": "ParticleEffect", "fields": {"playOnAwake": false}}]}]}})";

// The game scene's own objects: the camera rig, the input area under a canvas, and the HUD.
inline constexpr const char* kTestScene = R"({"type": "ObjectTemplate", "root": {
  "name": "Scene",
  "children": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 10, -8], "rotation": [50, 0, 0],
     "components": [{"type": "Camera"}, {"type": "CameraController"}]},
    {"name": "Input", "components": [{"type": "Canvas", "fields": {"sortingOrder": -10}}],
     "children": [{"name": "Area", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        {"type": "EmptyGraphic"}, {"type": "InputController"}]}]},
    {"name": "HUD", "components": [
        {"type": "Canvas"},
        {"type": "UIManager", "fields": {"playerFill": {"ref": "HUD/PlayerFill"}, "AIFill": {"ref": "HUD/AIFill"},
                                         "pointer": {"ref": "HUD/Pointer"}}}],
     "children": [
        {"name": "PlayerFill", "components": [{"type": "Image", "fields": {"type": "Filled", "raycastTarget": false}}]},
        {"name": "AIFill", "components": [{"type": "Image", "fields": {"type": "Filled", "raycastTarget": false}}]},
        {"name": "Pointer", "components": [{"type": "Image", "fields": {"raycastTarget": false}}]}]}]}})";

class GameWorld {
public:
    GameWorld() {
        Write("resources/level-1.json", kTestLevel);
        Write("resources/level-5.json", kTestLevel);
        Write("resources/player/0.json", kTestPlayer);
        Write("resources/ai/0.json", kTestAI);
        Write("resources/scene.json", kTestScene);
        Write("materials/paint.json", R"({"shader": "PaintSurface"})");
        std::filesystem::create_directories(dir.path / "textures");
        std::filesystem::copy_file(
            std::filesystem::path(KEST_TEST_DATA_DIR) / ".." / ".." / "assets" / "textures" / "brush.png",
            dir.path / "textures" / "brush.png");
    }

    void Write(const std::string& relative, const std::string& text) {
        const auto file = dir.path / relative;
        std::filesystem::create_directories(file.parent_path());
        // Opening the stream truncates, so writing the same path again replaces the earlier text.
        // The unnamed stream closes at the end of the statement, and the file is complete when
        // Write returns.
        std::ofstream(file) << text;
    }

    // The runtime with its systems and the scene objects; the level comes with the first frame.
    void Boot(int currentLevel = 1) {
        RuntimeOptions o;
        o.assetDir = dir.path;
        rt = std::make_unique<Engine>(o);
        auto source = std::make_unique<ScriptedInputSource>();
        // The plain pointer is taken before ownership moves on to the backends. Moving the
        // unique_ptr does not move the object, so tests can go on feeding input through `script`.
        script = source.get();
        SystemBackends backends;
        backends.input = std::move(source);
        InstallRuntimeSystems(*rt, std::move(backends));
        // Both registrations must come before the scene is loaded, since its template names
        // component types such as CameraController and InputController.
        rt->RegisterTypes(&RegisterTemplateTypes);
        rt->RegisterTypes(&RegisterGameTypes);
        auto* scene = rt->Resources().Load<ObjectTemplate>("scene");
        // A failed ASSERT leaves only Boot, not the calling test, which would go on without a
        // level manager.
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(scene->Instantiate(), nullptr);
        SceneObject& manager = rt->CreateObject("Level Manager");
        // Set before any frame runs, because the level is started from this number in the first
        // one.
        manager.AddComponent<LevelManager>().currentLevel = currentLevel;
    }

    // Dereferences the current level directly, so at least one frame must have run since Boot.
    Level& TheLevel() { return *Level::instance.Get(); }
    Transform& Throwers() { return *TheLevel().GetTransform().GetChild(0); }
    // Counts 60 frames to the second and rounds to the nearest: 0.33 s is 19.8, plus 0.5 gives
    // 20.3 and so 20 frames, where plain truncation would give 19.
    void Seconds(float s) { rt->RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    // Declared before the engine and so destroyed after it: the asset folder outlives the engine
    // that reads from it.
    TempDir dir;
    std::unique_ptr<Engine> rt;
    // Not owned here, and null until Boot has run.
    ScriptedInputSource* script = nullptr;
};

}  // namespace kest::test
