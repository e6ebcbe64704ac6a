// A headless runtime with the UI event system, the haptics service and the template modules the UI
// module talks to (animation, audio, ads, analytics) on one kept-alive object, published through
// KestTemplate's accessors. Taps go through the pointer event system and the frame loop.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/KestTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIEventSystem.h"
#include "services/AdsModule.h"
#include "services/AnalyticsModule.h"
#include "services/AudioModule.h"
#include "ui/AnimationModule.h"
#include "ui/UIModule.h"

namespace kest::test {

class UIModuleFixture : public ::testing::Test {
protected:
    UIModuleFixture() {
        rt.screen.SetSize(1080, 1920);
        events = &rt.AddSystem(std::make_unique<UIEventSystem>());
        Haptics::Install(rt).Initialize(&rt.Preferences());
        modules = &rt.CreateObject("Modules");
        rt.KeepAlive(*modules);
        KestTemplate::Animation = &modules->AddComponent<KestTemplateNamespace::AnimationModule>();
        KestTemplate::Audio = &modules->AddComponent<KestTemplateNamespace::AudioModule>();
        KestTemplate::Analytics = &modules->AddComponent<KestTemplateNamespace::AnalyticsModule>();
        KestTemplate::Ads = &modules->AddComponent<KestTemplateNamespace::AdsModule>();
    }
    ~UIModuleFixture() override {
        KestTemplate::UI = nullptr;
        KestTemplate::Animation = nullptr;
        KestTemplate::Audio = nullptr;
        KestTemplate::Analytics = nullptr;
        KestTemplate::Ads = nullptr;
        KestTemplate::Gallery = nullptr;
        KestTemplate::Shop = nullptr;
    }

    // Frames of the fixed headless step until `seconds` of real time have passed.
    void RunSeconds(float seconds) {
        const int frames = static_cast<int>(seconds / rt.Options().headlessStep + 0.5f);
        rt.RunFrames(frames);
    }

    // A tap (down, then up a frame later) at the centre of the button as it was last laid out.
    void Tap(const Button& button) {
        events->UpdateLayout();
        const Rect r = button.GetRectTransform().ScreenRect();
        const Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
        events->Feed({0, p, true, true, false});
        rt.Step();
        events->Feed({0, p, false, false, true});
        rt.Step();
    }

    KestTemplateNamespace::AudioModule& Audio() { return *KestTemplate::Audio; }

    Runtime rt;
    UIEventSystem* events = nullptr;
    SceneObject* modules = nullptr;
};

}  // namespace kest::test
