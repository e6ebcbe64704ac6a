// Level: the root component of every level object template ("level-N"). At creation it finds the
// paint surface, spawns the computer's and the player's throwers ("ai/" + AIIndex, "player/" +
// playerIndex) at the template's spawn points under the root's first child, and sets the main camera's
// field of view and the camera rig's offsets. Before its first frame it colours the surface, both
// throwers and the HUD bars, and subscribes to the level flow's start. Every frame it turns the
// surface's pixel counts into the two fill bars and the pointer, and reports a winner through
// `finishEvent` on every frame a bar is above FINISH_FILL (the level flow acts on the first report).
// In the rewarding flow the first finish the level flow takes, when it is the player's, grants the
// coin burst from the player's blob (its screen position through the main camera) and submits the
// player's share of the floor, in percent, as the level's score to the gallery; the plain flow grants
// nothing. In both flows the first finish writes what decided it into the level-end menus' detail line
// (UIModule::SetLevelEndDetailLabel), and the bars' labels show each bar in whole percent. Throwers that
// fell into a hole call SpawnPlayer /
// SpawnAI for their replacement. The level talks to
// its throwers through Thrower alone, so a player template may use either player variant.
// Lifetime: lives from the scene load that created it to the next; `instance` is a Ref, so it reads
// none once this level is gone and the next level takes its place.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/core/CallbackList.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"

namespace kest {
class FieldRegistry;
class SceneObject;
class Transform;
}  // namespace kest

namespace kest {
class Image;
class Text;
}  // namespace kest
class PaintArea;
class UIManager;
class Thrower;

class Level : public kest::Component {
public:
    // A bar above this share of the surface decides the level.
    static constexpr float FINISH_FILL = 0.85f;
    // HUD units the pointer moves for a lead of the whole surface.
    static constexpr float POINTER_RANGE = 430.0f;

    static inline kest::Ref<Level> instance;

    int32_t AIIndex = 0;
    int32_t playerIndex = 0;
    kest::Color AIColor{1, 0.55f, 0, 1};
    kest::Color playerColor{0, 0.45f, 1, 1};
    kest::Ref<kest::Transform> playerSpawnPosition;
    kest::Ref<kest::Transform> aiSpawnPosition;
    int32_t cameraFOV = 40;
    float cameraXDistance = -0.15f;

    kest::Ref<PaintArea> area;
    kest::Ref<UIManager> ui;
    // The throwers, whatever their variant (soft body, rigid body, computer): the first Thrower in
    // each spawned copy.
    kest::Ref<Thrower> player;
    kest::Ref<Thrower> ai;
    // true: the player's bar passed FINISH_FILL; false: the computer's did. Bindable in the level
    // template (calls on components of the level), which receive every raise, as the level does.
    kest::CallbackList<bool> finishEvent;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SpawnPlayer();
    void SpawnAI();
    void OnGameStarted();
    void OnGameFinish(bool value);
    void UpdateFills();
    void ConstructColors();

    static void RegisterFields(kest::FieldRegistry& r);

    // The player's share of the whole floor, in percent, rounded: the score of a won level in the
    // rewarding flow. (The bar at the decision is always just past the mark, so it would read the same
    // for every level; the share tells how much of the floor the player took.)
    int PlayerScore() const;

    // What decided the level, for the level-end menus: "You covered 85% first: 86% to 14%" or "The
    // computer covered 85% first: 88% to 12%" (the winner's bar, then the other's, both as shown, in
    // whole percent adding up to 100).
    static std::string LevelEndLine(bool playerWon, float playerShown, float aiShown);

private:
    // The coins and the score of a won level (see the header comment).
    void RewardWin();
    // The gallery ID of the level being played: the one LevelManager loaded, else the active one;
    // empty without a gallery.
    static std::string GalleryLevelID();

    // Where this level's content came from, for error messages (LevelContent::SourceOf at creation).
    std::string source;
    // Both clamped bars of the last UpdateFills.
    float playerShown = 0.5f;
    float aiShown = 0.5f;
    // The percentages the HUD's labels show, so a label is written only when its number changes.
    int playerPercentShown = -1;
    int aiPercentShown = -1;

    // Gives a win mark and the labels below it a darker shade of the side's colour.
    static void ColorMark(const kest::Ref<kest::Image>& mark, kest::Color c);
    // Writes `bar` in whole percent into the label when the number differs from `shown`.
    static void WritePercent(const kest::Ref<kest::Text>& label, float bar, int& shown);
    // A copy of the named thrower template at `spawn` (one of the two spawn fields) under the root's
    // first child; null (logged) when the template is missing, the level has no spawn point or
    // container, or the spawn point is refused (not finite, or too far out).
    kest::SceneObject* SpawnThrower(const std::string& resource, const kest::Ref<kest::Transform>& spawn);
    // The first Thrower in a spawned copy; none for no copy.
    static kest::Ref<Thrower> ThrowerIn(kest::SceneObject* copy);
};
