// One full frame of the GL renderer at 540 x 960 on SDL's offscreen driver (llvmpipe here): a paint
// floor whose drawing texture takes a stroke every frame, two soft blobs whose surfaces are rewritten
// every frame, a particle effect, and a UI canvas of 30 elements standing in for the menu and the HUD.
// Two cases: "play" (the HUD over the world) and "menu" (the menu panel shown as well).
// The figure that matters is overdraw: the fragments shaded in a frame (an occlusion query of
// GL_SAMPLES_PASSED around the whole frame) as a multiple of the screen's pixels. On a software
// rasteriser the frame's cost follows it, and unlike wall time it does not vary with the machine's
// load. Draw calls and the time per frame (real time, glFinish inside the measurement so the
// rasterisation counts) are printed beside it.
// Goals: at most 2.0x the screen in play and 2.5x under the menu, at most 23 draw calls.
// --png=FILE writes one more frame of the menu case after the measurement, to look at what was measured.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "FragmentCounter.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/ParticleEffect.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/gl/OffscreenGl.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UIEventSystem.h"

using namespace kest;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr double goalPlayOverdraw = 2.0, goalMenuOverdraw = 2.5;
constexpr int goalDrawCalls = 23;
int uiElements = 0;
std::string pngPath;  // --png=FILE: the last measured frame is written there, to look at

// What one case measured: fragments per screen pixel and draw calls of its last frame.
struct CaseResult {
    double overdraw = 0;
    int drawCalls = 0;
    double milliseconds = 0;  // the median over repetitions (or the one run)
};
CaseResult playResult, menuResult;

struct Scene {
    Texture drawing{512, 512, "Drawing"};
    Texture sprite{64, 64, "Button"};
    Material floor{"PaintSurface", "Floor"};
    Material player{"Lit", "Player"};
    Material ai{"Lit", "AI"};
    Material confetti{"Particles", "Confetti"};
    std::unique_ptr<Sprite> buttonSprite;
    std::vector<Mesh*> blobs;
    std::vector<Vec3> restPositions;
};

RectTransform& Place(SceneObject& o, Vec2 pos, Vec2 size) {
    RectTransform& r = o.AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = r.pivot = Vec2(0);
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

void BuildWorld(Runtime& rt, Scene& s) {
    SceneObject& cam = rt.CreateObject("Main Camera");
    cam.SetTag(Camera::MainCameraTag);
    cam.GetTransform().SetPosition({0, 14, -9});
    cam.GetTransform().LookAt({0, 0, 0});
    cam.AddComponent<Camera>();

    s.drawing.Fill(Color::Clear());
    s.floor.SetTexture("_DrawingTexture", &s.drawing);
    SceneObject& floor = rt.CreateObject("Floor");
    floor.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreatePlane(20, 20, 8, 8));
    floor.AddComponent<MeshRenderer>().SetSharedMaterial(&s.floor);

    s.player.color = {0.95f, 0.3f, 0.2f, 1};
    s.ai.color = {0.2f, 0.5f, 0.95f, 1};
    int i = 0;
    for (Material* m : {&s.player, &s.ai}) {
        SceneObject& blob = rt.CreateObject("Blob");
        blob.GetTransform().SetPosition({i == 0 ? -3.0f : 3.0f, 1, 0});
        Mesh& mesh = blob.AddComponent<MeshFilter>().SetOwnedMesh(Mesh::CreateSphere(1, 16, 12));
        mesh.dynamic = true;
        s.blobs.push_back(&mesh);
        s.restPositions = mesh.positions;
        blob.AddComponent<MeshRenderer>().SetSharedMaterial(m);
        ++i;
    }

    SceneObject& fx = rt.CreateObject("Confetti");
    fx.GetTransform().SetPosition({0, 2, 0});
    ParticleEffect& p = fx.AddComponent<ParticleEffect>();
    p.material = &s.confetti;
    p.emissionRate = 100;
    p.startLifetime = {2, 2};
    p.startSize = {0.2f, 0.3f};
    p.startSpeed = {3, 5};
    p.gravityModifier = 0.5f;
}

// A HUD (progress bar, two counters, a pause button) and a menu panel of 8 buttons with labels.
void BuildUi(Runtime& rt, Scene& s) {
    s.sprite.Fill(Color::White());
    s.buttonSprite = std::make_unique<Sprite>(s.sprite);
    s.buttonSprite->border = Vec4(16);
    SceneObject& root = rt.CreateObject("Canvas");
    root.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};

    auto add = [&](Transform& parent, Vec2 pos, Vec2 size) -> SceneObject& {
        SceneObject& o = rt.CreateObject("Element", &parent);
        Place(o, pos, size);
        ++uiElements;
        return o;
    };
    SceneObject& hud = add(root.GetTransform(), {0, 860}, {540, 100});
    hud.AddComponent<Image>().color = {0, 0, 0, 0.3f};
    Image& bar = add(hud.GetTransform(), {20, 20}, {300, 24}).AddComponent<Image>();
    bar.type = ImageType::Filled;
    bar.SetFillAmount(0.6f);
    add(hud.GetTransform(), {340, 10}, {90, 40}).AddComponent<Text>().SetText("42%");
    add(hud.GetTransform(), {340, 50}, {90, 40}).AddComponent<Text>().SetText("Level 7");
    SceneObject& pause = add(hud.GetTransform(), {460, 20}, {60, 60});
    pause.AddComponent<Image>().sprite = s.buttonSprite.get();
    pause.AddComponent<Button>();

    SceneObject& menu = add(root.GetTransform(), {60, 120}, {420, 680});
    menu.SetName("Menu");
    menu.AddComponent<CanvasGroup>().alpha = 0.9f;
    Image& panel = menu.AddComponent<Image>();
    panel.sprite = s.buttonSprite.get();
    panel.type = ImageType::Sliced;
    add(menu.GetTransform(), {20, 610}, {380, 60}).AddComponent<Text>().SetText("Shop");
    for (int b = 0; b < 8; ++b) {
        SceneObject& button =
            add(menu.GetTransform(), {20 + float(b % 2) * 195, 20 + float(b / 2) * 145}, {185, 135});
        Image& img = button.AddComponent<Image>();
        img.sprite = s.buttonSprite.get();
        img.type = ImageType::Sliced;
        button.AddComponent<Button>();
        add(button.GetTransform(), {10, 10}, {165, 40}).AddComponent<Text>().SetText("BUY 250");
        add(button.GetTransform(), {50, 60}, {85, 65}).AddComponent<Image>().color = {1, 0.8f, 0.1f, 1};
    }
}

// What the game does to the scene each frame: a brush stroke on the floor, the blobs' surfaces moved.
void Animate(Scene& s, int frame) {
    const int x = (frame * 7) % 480, y = (frame * 3) % 480;
    for (int yy = y; yy < y + 24; ++yy)
        for (int xx = x; xx < x + 24; ++xx) s.drawing.SetPixel(xx, yy, {0.95f, 0.3f, 0.2f, 1});
    s.drawing.Apply();
    const float wobble = 1 + 0.05f * std::sin(float(frame) * 0.3f);
    for (Mesh* m : s.blobs) {
        for (size_t i = 0; i < m->positions.size(); ++i)
            m->positions[i] = s.restPositions[i] * Vec3(wobble, 1 / wobble, wobble);
        m->RecalculateNormals();
        m->MarkChanged();
    }
}

void RunCase(benchmark::State& state, bool showMenu, CaseResult& result) {
    std::string error;
    OffscreenGl gl = OffscreenGl::Create(kWidth, kHeight, &error);
    if (!gl) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        Runtime rt;
        rt.screen.SetSize(kWidth, kHeight);
        rt.AddSystem(std::make_unique<UIEventSystem>());
        GlRenderBackend* backend = gl.backend.get();
        RenderSystem::Install(rt, std::move(gl.backend));
        Scene scene;
        uiElements = 0;
        BuildWorld(rt, scene);
        BuildUi(rt, scene);
        if (SceneObject* menu = rt.FindObject("Menu")) menu->SetActive(showMenu);
        for (int i = 0; i < 60; ++i) rt.Step();  // particles reach a steady count
        FragmentCounter counter;
        int frame = 0;
        uint64_t fragments = 0;
        for (auto _ : state) {
            Animate(scene, frame++);
            counter.Begin();
            rt.Step();
            fragments = counter.End();  // waits for the frame, like glFinish
            gl.context->Swap();
        }
        result.drawCalls = backend->LastFrame().drawCalls;
        result.overdraw = static_cast<double>(fragments) / (double(kWidth) * kHeight);
        if (showMenu && !pngPath.empty()) {
            Animate(scene, frame);
            rt.Step();
            std::string writeError;
            if (!backend->ReadScreen(kWidth, kHeight).WritePng(pngPath, &writeError))
                std::fprintf(stderr, "gl_frame: %s\n", writeError.c_str());
        }
        state.counters["draw_calls"] = result.drawCalls;
        state.counters["overdraw"] = result.overdraw;
        state.counters["ui_elements"] = uiElements;
    }
}

void BM_GlFramePlay(benchmark::State& state) {
    RunCase(state, false, playResult);
}
void BM_GlFrameMenu(benchmark::State& state) {
    RunCase(state, true, menuResult);
}
// Real time: the frame's cost is the GPU's (here llvmpipe's threads), which CPU time misses, and a
// minimum in CPU time would make one repetition run for tens of seconds.
BENCHMARK(BM_GlFramePlay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GlFrameMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Keeps each case's time: the median when the benchmark is repeated (the last rows are then the
// aggregates), else its one run.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            CaseResult* result = run.run_name.function_name == "BM_GlFramePlay"   ? &playResult
                                 : run.run_name.function_name == "BM_GlFrameMenu" ? &menuResult
                                                                                  : nullptr;
            if (!result) continue;
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") result->milliseconds = run.GetAdjustedRealTime();
            } else if (run.repetitions <= 1) {
                result->milliseconds = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintCase(const char* name, const CaseResult& r, double goalOverdraw) {
    std::printf(
        "gl_frame %s: %.2fx the screen's pixels shaded (goal <= %.1fx): %s; %d draw calls (goal <= %d): "
        "%s; %.2f ms per frame\n",
        name, r.overdraw, goalOverdraw, r.overdraw <= goalOverdraw ? "met" : "MISSED", r.drawCalls,
        goalDrawCalls, r.drawCalls <= goalDrawCalls ? "met" : "MISSED", r.milliseconds);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--png=")) {
            pngPath = argv[i] + 6;
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintCase("play", playResult, goalPlayOverdraw);
    PrintCase("menu", menuResult, goalMenuOverdraw);
    return 0;
}
