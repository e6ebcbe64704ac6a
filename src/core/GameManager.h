// GameManager: the level flow controller of the game scene (scene 0). It runs one level from the
// player's start tap to the request for the next one: at creation it hides every UI element; before
// its first frame it shows the main menu, installs its four click operations as the UI module's
// button callbacks, chooses the menu variants, asks for the top banner, shows the coin total and
// switches button click sounds off. A finish (from the game, or from any lifecycle listener) sends
// the analytics event, asks for an interstitial, plays a haptic and shows the level-end menu.
// It belongs to the template and names no game type: a game follows the level through
// GameStartedEvent and GameOverEvent and reports its winner through CompleteLevel / FailLevel.
//
// Two level ends, chosen on the game scene by plainLevelFlow. The panel flow (the default): a won
// level shows the level-completed menu with its buttons and, beside it, the next-unlock panel's step
// towards the shop's next free item (the next button waits for it); a won bonus level of the gallery
// shows the bonus reward menu first, which leads to the level-completed menu. The plain flow: the
// level-completed menu alone, which asks for the next level by itself a second after it shows.
//
// Lifetime: it lives with the game scene, so a fresh one (with empty event lists) is made on every
// scene load; Instance() reads none in between. It reaches the modules only through KestTemplate's
// accessors and tolerates a missing one (logged where the flow cannot go on without it).
#pragma once

#include "core/SingletonBehaviour.h"
#include "runtime/core/Math.h"
#include "runtime/core/CallbackList.h"
#include "ui/UIElement.h"

namespace kest {
class FieldRegistry;
}

class GameManager : public SingletonBehaviour<GameManager> {
public:
    bool GameStarted = false;
    // Set by the gallery's play hook before it reloads the scene: the next controller starts its
    // level at once instead of waiting on the main menu.
    static inline bool startLevelAfterLoad = false;
    bool startLevelOnFirstUpdate = false;
    // Authored on the game scene: true turns the bonus reward menu and the next-unlock panel off.
    bool plainLevelFlow = false;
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

private:
    void EndLevel(bool success, float uiDelay);
    void OnUIElementShown(KestTemplateNamespace::UIElementType type);

    int uiElementShownListener = -1;
    bool nextUnlockStepTaken = false;  // one free-unlock step per won level
};
