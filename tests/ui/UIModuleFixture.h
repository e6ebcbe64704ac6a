// A headless runtime with the UI event system, the haptics service and the template modules the UI
// module talks to (animation, audio, ads, analytics) on one kept-alive object, published through
// KestTemplate's accessors. Taps go through the pointer event system and the frame loop.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/audio/SoundSource.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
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
        auto& audio = modules->AddComponent<KestTemplateNamespace::AudioModule>();
        KestTemplate::Audio = &audio;
        // Long clicks, so that what played is still playing when a test looks.
        for (int i = 0; i < 3; ++i)
            clicks[i] = std::make_unique<SoundClip>("click" + std::to_string(i), 1000, 1, std::vector<int16_t>(10000));
        audio.neutralButtonClick = clicks[0].get();
        audio.positiveButtonClick = clicks[1].get();
        audio.negativeButtonClick = clicks[2].get();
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

    // The shipped UI module, made from "UI/UIModule" the way the template root places it, kept alive and
    // published as KestTemplate::UI; nullptr when the template cannot be read.
    KestTemplateNamespace::UIModule* LoadShippedUIModule() {
        rt.RegisterTypes(&RegisterTemplateTypes);
        auto* source = rt.Resources().Load<ObjectTemplate>("UI/UIModule");
        SceneObject* root = source ? source->Instantiate() : nullptr;
        if (!root) return nullptr;
        rt.KeepAlive(*root);
        auto* module = root->GetComponent<KestTemplateNamespace::UIModule>();
        KestTemplate::UI = module;
        return module;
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

    // The button clicks playing now, by kind (neutral, positive, negative).
    std::array<int, 3> ClicksPlaying() {
        std::array<int, 3> counts{};
        for (SoundSource* s : rt.FindComponents<SoundSource>(true))
            for (int i = 0; i < 3; ++i)
                if (s->IsPlaying() && s->clip.Get() == clicks[i].get()) ++counts[i];
        return counts;
    }

    Engine rt;
    std::array<std::unique_ptr<SoundClip>, 3> clicks;
    UIEventSystem* events = nullptr;
    SceneObject* modules = nullptr;
};

}  // namespace kest::test
