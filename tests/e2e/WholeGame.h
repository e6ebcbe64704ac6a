// Whole-game test helpers: boot the shipped game in an Engine as the app does, and tap a UI element
// through the pointer events a player's finger makes. Each test owns its Engine (a fresh data folder);
// call BootWholeGame under ASSERT_NO_FATAL_FAILURE, it stops at the first step that fails.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "games/paint/GameTypes.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Component.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest::test {

// Runtime systems, the build list, the template's then the game's types, the template root, the
// first scene and the template's set-up; no frame has run yet. With `flow`, every game scene plays
// that level flow, as --flow makes it; without, the scene's own (the plain flow).
inline void BootWholeGame(kest::Engine& rt, std::optional<LevelFlowMode> flow = std::nullopt) {
    kest::InstallRuntimeSystems(rt);
    if (flow) rt.AddSystem(std::make_unique<LevelFlowOverride>(*flow));
    ASSERT_TRUE(rt.LoadBuildList());
    rt.RegisterTypes(&RegisterTemplateTypes);
    rt.RegisterTypes(&RegisterGameTypes);
    ASSERT_TRUE(KestTemplate::Initialize());
    ASSERT_TRUE(rt.LoadSceneNow(0));
    KestTemplateSetup::Setup();
}

// A press and a release at the centre of `rect`, a frame each, then `framesAfter` frames (the menus'
// fades).
inline void TapCentre(kest::Engine& rt, const kest::RectTransform& rect, int framesAfter) {
    kest::UIEventSystem& events = *kest::UIEventSystem::Current();
    events.UpdateLayout();
    const kest::Rect r = rect.ScreenRect();
    const kest::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
    events.Feed({0, p, true, true, false});
    rt.Step();
    events.Feed({0, p, false, false, true});
    rt.Step();
    rt.RunFrames(framesAfter);
}

inline void TapCentre(kest::Engine& rt, const kest::Component& c, int framesAfter) {
    const kest::RectTransform* rect = kest::RectTransform::Of(c.GetSceneObject());
    ASSERT_NE(rect, nullptr) << c.GetSceneObject().Name() << " has no rect to tap";
    TapCentre(rt, *rect, framesAfter);
}

}  // namespace kest::test
