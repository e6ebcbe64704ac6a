#include "app/BrowserPage.h"

#ifdef KEST_WEB_PAGE
#include <emscripten.h>

#include "root/GameManager.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "ui/NotchCompensator.h"
#endif

namespace kest::BrowserPage {

#ifdef KEST_WEB_PAGE
namespace {

// Tells the page of each won level: follows the game scene's level flow controller (a new one comes
// with every scene load) and listens to its game-over event. Lives on a kept-alive object.
class LevelWonListener : public Component {
public:
    void Update() override {
        GameManager* flow = GameManager::Instance();
        if (!flow || followed == flow) return;
        followed = Ref<GameManager>(flow);
        flow->GameOverEvent.AddListener([](bool won) {
            if (!won) return;
            EM_ASM({
                if (Module.kestLevelWon) Module.kestLevelWon();
            });
        });
    }

private:
    Ref<GameManager> followed;
};

struct PageScreen {
    int generation = 0;  // of the page's safe area last read
    float top = 0, right = 0, bottom = 0, left = 0, cssWidth = 0, cssHeight = 0;
    int appliedWidth = 0, appliedHeight = 0, appliedGeneration = -1;
    int sleepTimeout = ScreenState::SystemSetting;
    bool sleepReported = false;
};
PageScreen& State() {
    static PageScreen state;
    return state;
}

double SafeAreaValue(int which) {
    return EM_ASM_DOUBLE(
        {
            const a = Module.kestSafeArea;
            if (!a) return 0;
            if ($0 == 0) return a.top;
            if ($0 == 1) return a.right;
            if ($0 == 2) return a.bottom;
            if ($0 == 3) return a.left;
            if ($0 == 4) return a.width;
            return a.height;
        },
        which);
}

}  // namespace

bool PausesInsteadOfQuitting() {
    return true;
}

void Attach(Runtime& rt) {
    SceneObject& host = rt.CreateObject("BrowserPage");
    rt.KeepAlive(host);
    host.AddComponent<LevelWonListener>();
}

void GraphicsUnavailable(const std::string& reason) {
    Log::Error(Str("No WebGL 2 context: ", reason));
    EM_ASM({
        if (Module.kestNoWebGL2) Module.kestNoWebGL2();
    });
}

void Pause() {
    Log::Info("Paused: the page shows \"tap to continue\"");
    EM_ASM({
        if (Module.kestPause) Module.kestPause();
    });
}

bool Paused() {
    return EM_ASM_INT({ return Module.kestPaused && Module.kestPaused() ? 1 : 0; }) != 0;
}

void SyncScreen(Runtime& rt) {
    PageScreen& s = State();
    const int generation = EM_ASM_INT({ return Module.kestSafeArea ? Module.kestSafeArea.generation : 0; });
    if (generation != s.generation) {
        s.generation = generation;
        s.top = static_cast<float>(SafeAreaValue(0));
        s.right = static_cast<float>(SafeAreaValue(1));
        s.bottom = static_cast<float>(SafeAreaValue(2));
        s.left = static_cast<float>(SafeAreaValue(3));
        s.cssWidth = static_cast<float>(SafeAreaValue(4));
        s.cssHeight = static_cast<float>(SafeAreaValue(5));
    }
    // A new screen size resets the safe area to the whole screen; the insets are laid on again.
    ScreenState& screen = rt.screen;
    if (s.generation != s.appliedGeneration || screen.width != s.appliedWidth ||
        screen.height != s.appliedHeight) {
        const float sx = s.cssWidth > 0 ? static_cast<float>(screen.width) / s.cssWidth : 1;
        const float sy = s.cssHeight > 0 ? static_cast<float>(screen.height) / s.cssHeight : 1;
        const Rect before = screen.safeArea;
        screen.SetSafeInsets(s.top * sy, s.right * sx, s.bottom * sy, s.left * sx);
        const bool changed = before.x != screen.safeArea.x || before.y != screen.safeArea.y ||
                             before.width != screen.safeArea.width || before.height != screen.safeArea.height;
        s.appliedGeneration = s.generation;
        s.appliedWidth = screen.width;
        s.appliedHeight = screen.height;
        if (changed)
            for (auto* compensator : rt.FindComponents<KestTemplateNamespace::NotchCompensator>())
                compensator->Refresh();
    }
    if (!s.sleepReported || screen.sleepTimeout != s.sleepTimeout) {
        s.sleepReported = true;
        s.sleepTimeout = screen.sleepTimeout;
        EM_ASM(
            {
                if (Module.kestKeepAwake) Module.kestKeepAwake($0 != 0);
            },
            screen.sleepTimeout == ScreenState::NeverSleep ? 1 : 0);
    }
}
#else
bool PausesInsteadOfQuitting() {
    return false;
}
void Attach(Runtime&) {}
void GraphicsUnavailable(const std::string&) {}
void Pause() {}
bool Paused() {
    return false;
}
void SyncScreen(Runtime&) {}
#endif

}  // namespace kest::BrowserPage
