// GameManager: the level flow controller of the game scene (scene 0). It runs one level from the
// player's start tap to the request for the next one: at creation it hides every UI element; before
// its first frame it shows the main menu, installs its four click operations as the UI module's
// button callbacks, chooses the menu variants, asks for the top banner, shows the coin total and
// switches button click sounds off. A finish (from the game, or from any lifecycle listener) sends
// the analytics event, asks for an interstitial, plays a haptic and shows the level-end menu.
// It belongs to the template and names no game type: a game follows the level through
// GameStartedEvent and GameOverEvent and reports its winner through CompleteLevel / FailLevel.
//
// Two level flows, chosen on the game scene by levelFlow (the app's --flow overrides it).
// Plain (the default): a won level shows the level-completed menu alone, with its text, and asks for
// the next level by itself a second after it shows; no panel is requested, a win grants nothing
// (the game asks RewardsWins()), the gallery's play hook is left alone, so levels follow each other
// in the gallery's list order. Rewards: a won level shows the level-completed menu with its buttons
// and, beside it, the next-unlock panel's step towards the shop's next free item (the next button
// waits for it); a won bonus level of the gallery shows the bonus reward menu first, which leads to
// the level-completed menu; the game grants coins and a gallery score for a win, and the gallery's
// play button replays any level the player has reached.
//
// Lifetime: it lives with the game scene, so a fresh one (with empty event lists) is made on every
// scene load; Instance() reads none in between. It reaches the modules only through KestTemplate's
// accessors and tolerates a missing one (logged where the flow cannot go on without it).
#pragma once

#include <string_view>

#include "base/SingletonBehaviour.h"
#include "runtime/core/CallbackList.h"
#include "runtime/core/Math.h"
#include "runtime/core/Runtime.h"
#include "ui/UIElement.h"

namespace kest {
class FieldRegistry;
}

// The level flows a game scene can choose; see above.
enum class LevelFlowMode { Plain = 0, Rewards = 1 };

// "plain" / "rewards": the names the command line and the replay file use.
const char* LevelFlowModeName(LevelFlowMode mode);
// The mode named `name` ("plain" or "rewards"); false for anything else.
bool ParseLevelFlowMode(std::string_view name, LevelFlowMode& mode);

// Over the scene's own choice (the app's --flow, tests): sets the level flow controller of every
// scene loaded afterwards to `mode`, once the scene's objects are built and before their first frame,
// when the controller reads it. Install it on the runtime before scene 0 loads.
class LevelFlowOverride : public kest::FrameSystem {
public:
    explicit LevelFlowOverride(LevelFlowMode mode) : mode(mode) {}
    void SceneLoaded(kest::Scene&) override;

private:
    LevelFlowMode mode;
};

class GameManager : public SingletonBehaviour<GameManager> {
public:
    bool GameStarted = false;
    // Set by the gallery's play hook before it reloads the scene: the next controller starts its
    // level at once instead of waiting on the main menu.
    static inline bool startLevelAfterLoad = false;
    bool startLevelOnFirstUpdate = false;
    // Authored on the game scene, read before the first frame.
    LevelFlowMode levelFlow = LevelFlowMode::Plain;
    // Authored on the game scene: true keeps the menus' button clicks (positive, negative, neutral)
    // audible; by default the controller switches them off before its first frame.
    bool buttonClickSounds = false;
    kest::CallbackList<> GameStartedEvent;
    kest::CallbackList<bool> GameOverEvent;

    bool IsGamePlaying() const { return GameStarted; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnLevelFinished(bool success) override;
    void OnDestroy() override;

    void StartLevel();
    void CompleteLevel(float uiDelay = 0);
    void FailLevel(float uiDelay = 0);
    void SkipLevel();
    void LoadActiveLevel(bool levelRestarted = false);
    // x and y: the screen position in pixels where the coin burst starts.
    void IncrementCoin(kest::Vec3 screenPos);

    bool StartLevelClickEvent();
    bool NextLevelClickEvent();
    bool SkipLevelClickEvent();
    bool RestartLevelClickEvent();

    static void RegisterFields(kest::FieldRegistry& r);

    // True when a win of the level being played goes through the bonus reward menu.
    bool WinShowsBonusRewardMenu() const;
    // True when a won level grants its coins and gallery score (the rewarding flow).
    bool RewardsWins() const { return levelFlow == LevelFlowMode::Rewards; }

private:
    void EndLevel(bool success, float uiDelay);
    void OnUIElementShown(KestTemplateNamespace::UIElementType type);

    int uiElementShownListener = -1;
    bool nextUnlockStepTaken = false;   // one free-unlock step per won level
    bool installedGalleryHook = false;  // the rewarding flow's play hook, taken back at destruction
};
