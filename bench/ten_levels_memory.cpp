// Peak resident memory of a headless run that plays the ten shipped levels one after another with the
// bot on the player's side: the template root and its modules, scene 0 reloaded for every level, both
// throwers, the paint surface and the bars. Each level is started as the level flow would start it and
// the next one is loaded as soon as a side has won (or after 150 s of play). Prints the peak from
// getrusage and the goal.
// Goal: at most 40 MB peak resident.
#include <sys/resource.h>

#include <cstdio>
#include <memory>

#include "games/paint/GameTypes.h"
#include "games/paint/Level.h"
#include "games/paint/LevelManager.h"
#include "games/paint/LevelRunMonitor.h"
#include "games/paint/PaintBot.h"
#include "root/KestTemplate.h"
#include "root/TemplateTypes.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/engine/Engine.h"
#include "runtime/engine/Systems.h"
#include "ui/AnimationSystem.h"
#include "ui/UIModule.h"

int main() {
    kest::Log::SetStderrLevel(kest::LogLevel::Warning);
    kest::RuntimeOptions o;
    o.seed = 2024;
    kest::Engine rt(o);
    kest::SystemBackends backends;
    backends.input = PaintBot::MakeSource(2024);
    kest::InstallRuntimeSystems(rt, std::move(backends));
    rt.RegisterTypes(&RegisterTemplateTypes);
    rt.RegisterTypes(&RegisterGameTypes);
    if (!rt.LoadBuildList() || !KestTemplate::Initialize()) return 2;
    LevelRunMonitor monitor;
    bool setUp = false;
    for (int n = 1; n <= 10; ++n) {
        // The menu the last level's finish asked for comes after a delay from the kept-alive UI; left
        // pending it would pop up in this level and the bot would tap its "next level", replaying
        // the gallery's level in place of this one.
        if (auto* jobs = KestTemplateNamespace::AnimationSystem<KestTemplateNamespace::UIModule::UIElementSetVisibilityJob>::Instance())
            jobs->Clear(false, false);
        if (KestTemplateNamespace::UIModule* ui = KestTemplate::UI.Get()) ui->HideAllUIElements(0);
        if (!rt.LoadSceneNow(0)) return 2;
        if (!setUp) KestTemplateSetup::Setup();
        setUp = true;
        rt.FindComponent<LevelManager>()->currentLevel = n;
        rt.Step();
        monitor.Poll();
        if (Level* level = Level::instance.Get()) level->OnGameStarted();
        const size_t before = monitor.Results().size();
        for (int frame = 0; frame < 150 * 60 && monitor.Results().size() == before; ++frame) {
            rt.Step();
            monitor.Poll();
        }
        if (monitor.Results().size() > before)
            std::printf("%s\n", monitor.Results().back().Describe().c_str());
        else
            std::printf("level %d: undecided after 150 s\n", n);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
    std::printf("\nTen levels headless: peak resident %.1f MB (goal: at most 40 MB) -- %s\n", peakMb,
                peakMb <= 40 ? "goal met" : "goal NOT met");
    return 0;
}
