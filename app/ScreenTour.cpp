#include "app/ScreenTour.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "app/Host.h"
#include "root/GameManager.h"
#include "root/KestTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/render/gl/OffscreenGl.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"
#include "ui/UIModule.h"

namespace kest {
namespace {

using KestTemplateNamespace::UIElementType;

// The active object whose own name is `name` and whose parent is called `parent` (empty: any).
SceneObject* FindActive(Runtime& rt, std::string_view parent, std::string_view name) {
    for (Scene* s : {&rt.ActiveScene(), &rt.KeptAliveScene()})
        for (const auto& o : s->Objects()) {
            if (o->Name() != name || !o->ActiveInHierarchy()) continue;
            const Transform* p = o->GetTransform().Parent();
            if (parent.empty() || (p && p->GetSceneObject().Name() == parent)) return o.get();
        }
    return nullptr;
}

struct Tour {
    Engine& rt;
    std::string* error;

    bool Tap(std::string_view parent, std::string_view name) {
        SceneObject* o = FindActive(rt, parent, name);
        const RectTransform* rect = o ? RectTransform::Of(*o) : nullptr;
        UIEventSystem* events = UIEventSystem::Current();
        if (!rect || !events) {
            if (error) *error = Str("the screen tour found no active ", parent, "/", name, " to tap");
            return false;
        }
        events->UpdateLayout();
        const Rect r = rect->ScreenRect();
        const Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
        events->Feed({0, p, true, true, false});
        rt.Step();
        events->Feed({0, p, false, false, true});
        rt.Step();
        return true;
    }

    // Frames until `type` is visible (then `settle` more); false after `limit` frames.
    bool WaitVisible(UIElementType type, int limit, int settle) {
        for (int i = 0; i < limit; ++i) {
            const auto* ui = KestTemplate::UI.Get();
            if (ui && ui->IsVisible(type)) {
                rt.RunFrames(settle);
                return true;
            }
            rt.Step();
        }
        if (error) *error = Str("the screen tour waited in vain for UI element ", static_cast<int>(type));
        return false;
    }

    GameManager* Flow() {
        GameManager* g = GameManager::Instance();
        if (!g && error) *error = "the screen tour found no GameManager in the game scene";
        return g;
    }
};

}  // namespace

const std::vector<std::string>& TourScreenNames() {
    static const std::vector<std::string> names = {"main menu",    "settings",    "shop",
                                                   "gallery",      "play",        "level completed",
                                                   "level failed", "bonus reward"};
    return names;
}

bool TourScreens(const AppOptions& options, int width, int height, const ScreenVisitor& visit,
                 std::string* error) {
    std::string why;
    OffscreenGl gl = OffscreenGl::Create(width, height, &why);
    if (!gl) {
        if (error) *error = Str("cannot render offscreen: ", why);
        return false;
    }
    GlRenderBackend& backend = *gl.backend;

    // A data folder of its own: the tour opens the shop and plays levels, which saves.
    std::mt19937_64 unique(
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path dataDir =
        std::filesystem::temp_directory_path() / Str("kest-screen-tour-", unique() % 100000000);
    AppOptions o = options;
    o.dataDir = dataDir;
    o.game.clear();  // the game table's first
    o.offscreen = true;
    o.mute = true;
    HostBackends backends;
    backends.systems.render = std::move(gl.backend);
    gl.context->FollowCanvas();
    const PixelSize drawable = gl.context->DrawableSize();
    backends.screenWidth = drawable.width;
    backends.screenHeight = drawable.height;
    int exitCode = 0;
    auto rt = BootRuntime(o, std::move(backends), exitCode);
    bool ok = rt != nullptr;
    if (!ok && error) *error = "the game did not start for the screen tour";
    if (ok) {
        if (UIEventSystem* ui = UIEventSystem::Current()) ui->Geometry().fontFile = o.fontFile;
        Tour t{*rt, error};
        auto shot = [&](const char* name) { visit(name, *rt, backend); };
        auto* ui = KestTemplate::UI.Get();
        ok = ui && t.WaitVisible(UIElementType::MainMenu, 120, 45);
        if (ok) shot("main menu");
        ok = ok && t.Tap("TopBar", "SettingsButton");
        if (ok) {
            rt->RunFrames(25);
            shot("settings");
        }
        ok = ok && t.Tap("TopBar", "SettingsButton") && t.Tap("MainMenu", "ShopButton") &&
             t.WaitVisible(UIElementType::ShopMenu, 60, 40);
        if (ok) shot("shop");
        if (ok) {
            ui->Hide(UIElementType::ShopMenu, 0);
            ui->Show(UIElementType::MainMenu, 0);
            rt->RunFrames(2);
        }
        ok = ok && t.Tap("MainMenu", "GalleryButton") && t.WaitVisible(UIElementType::GalleryMenu, 60, 40);
        if (ok) shot("gallery");
        if (ok) {
            ui->Hide(UIElementType::GalleryMenu, 0);
            ui->Show(UIElementType::MainMenu, 0);
            rt->RunFrames(2);
        }
        ok = ok && t.Tap("MainMenu", "StartButton");
        if (ok) {
            rt->RunFrames(150);
            shot("play");
        }
        GameManager* flow = ok ? t.Flow() : nullptr;
        ok = flow != nullptr;
        if (ok) flow->CompleteLevel();
        ok = ok && t.WaitVisible(UIElementType::LevelCompletedMenu, 240, 60);
        if (ok) shot("level completed");
        flow = ok ? t.Flow() : nullptr;
        ok = flow != nullptr;
        if (ok) flow->LoadActiveLevel(true);
        ok = ok && t.WaitVisible(UIElementType::MainMenu, 300, 5) && t.Tap("MainMenu", "StartButton");
        if (ok) rt->RunFrames(30);
        flow = ok ? t.Flow() : nullptr;
        ok = flow != nullptr;
        if (ok) flow->FailLevel();
        ok = ok && t.WaitVisible(UIElementType::LevelFailedMenu, 240, 50);
        if (ok) shot("level failed");
        if (ok) {
            ui->HideAllMenus(0);
            ui->Show(UIElementType::BonusLevelRewardMenu, 0);
            rt->RunFrames(40);
            shot("bonus reward");
        }
    }
    rt.reset();  // GPU objects go while the context is still current
    gl.context.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return ok;
}

int WriteContactSheet(const AppOptions& options, const std::filesystem::path& file) {
    // Each screen scaled into a tile of one size, whatever it was rendered at, with a gap between.
    constexpr int kTileW = 360, kTileH = 640, kGap = 8;
    constexpr int kSizes[][2] = {{540, 960}, {1080, 1920}};
    const int columns = static_cast<int>(TourScreenNames().size());
    Screenshot sheet;
    sheet.width = columns * (kTileW + kGap) + kGap;
    sheet.height = 2 * (kTileH + kGap) + kGap;
    sheet.rgba.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 40);
    for (size_t i = 3; i < sheet.rgba.size(); i += 4) sheet.rgba[i] = 255;

    for (int row = 0; row < 2; ++row) {
        int column = 0;
        const auto place = [&](const std::string&, Engine& rt, GlRenderBackend& backend) {
            const Screenshot shot = backend.ReadScreen(rt.screen.width, rt.screen.height);
            const int ox = kGap + column * (kTileW + kGap), oy = kGap + (1 - row) * (kTileH + kGap);
            ++column;
            if (shot.Empty()) return;
            // A box filter: each tile pixel averages the screen pixels it covers.
            for (int y = 0; y < kTileH; ++y)
                for (int x = 0; x < kTileW; ++x) {
                    const int x0 = x * shot.width / kTileW,
                              x1 = std::max(x0 + 1, (x + 1) * shot.width / kTileW);
                    const int y0 = y * shot.height / kTileH,
                              y1 = std::max(y0 + 1, (y + 1) * shot.height / kTileH);
                    unsigned sum[3] = {0, 0, 0}, n = 0;
                    for (int sy = y0; sy < y1; ++sy)
                        for (int sx = x0; sx < x1; ++sx, ++n)
                            for (int c = 0; c < 3; ++c)
                                sum[c] += shot.rgba[(static_cast<size_t>(sy) * shot.width + sx) * 4 + c];
                    uint8_t* out = &sheet.rgba[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 4];
                    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(sum[c] / n);
                }
        };
        std::string error;
        if (!TourScreens(options, kSizes[row][0], kSizes[row][1], place, &error)) {
            Log::Error(Str("Contact sheet at ", kSizes[row][0], "x", kSizes[row][1], ": ", error));
            return kExitFailed;
        }
    }
    std::string error;
    if (!sheet.WritePng(file, &error)) {
        Log::Error(Str("Contact sheet not written: ", error));
        return kExitFailed;
    }
    Log::Info(
        Str("Contact sheet of ", columns, " screens at 540x960 and 1080x1920 written to ", file.string()));
    return kExitOk;
}

}  // namespace kest
