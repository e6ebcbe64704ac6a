// The windowed host (and its offscreen variant): an SDL window with the GL renderer, SDL_mixer sound
// and the window's mouse and touch input, booted like the headless host. Keys: Esc quits, F11 toggles
// desktop fullscreen, F12 writes a screenshot into the data folder, F5 keeps the run so far as a replay
// there when the run is recorded. While the window is minimised no
// frame runs and the sound is paused. Frames are paced by vsync and a sleeping limiter at the
// runtime's target frame rate; offscreen runs advance by the fixed headless step instead, so their
// screenshots repeat exactly. In the browser build the page's animation frames pace the loop: RunGl
// hands the start-up and the frame loop to the browser and returns at once (the start-up's steps run
// as tasks of their own, and the sound device opens at the first tap), and the loop frees itself
// when it ends;
// there Esc and the window's close pause the run behind the page's "tap to continue" screen instead
// of ending it, and the page's safe area and pause reach the loop through app/BrowserPage.h.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <chrono>
#include <cstdio>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "app/BrowserPage.h"
#include "app/Host.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/audio/DeferredAudioBackend.h"
#include "runtime/audio/mixer/MixerAudioBackend.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/WindowInputSource.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/gl/GlContext.h"
#include "runtime/render/gl/GlRenderBackend.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest {
namespace {

constexpr int kDefaultOffscreenFrames = 600;
constexpr float kLongestFrame = 0.25f;  // real seconds; a longer stall (a drag of the window) counts as this
// Real seconds of resource loading per step of the browser's start-up.
constexpr double kBrowserBootSliceSeconds = 0.008;

std::filesystem::path ScreenshotName(const std::filesystem::path& dataDir) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream name;
    name << "kest-paint-" << std::put_time(&local, "%Y%m%d-%H%M%S") << ".png";
    return dataDir / "screenshots" / name.str();
}

bool WriteScreenshot(GlRenderBackend& backend, const Runtime& rt, const std::filesystem::path& file) {
    const Screenshot shot = backend.ReadScreen(rt.screen.width, rt.screen.height);
    std::string error;
    if (!shot.WritePng(file, &error)) {
        Log::Error(Str("Screenshot not written: ", error));
        return false;
    }
    Log::Info(Str("Screenshot written to ", file.string()));
    return true;
}

struct WindowRun {
    GlContext& context;
    WindowInputSource* input = nullptr;
    MixerAudioBackend* mixer = nullptr;
    DeferredAudioBackend* deferredAudio = nullptr;  // the browser's: the device opens at the first tap
    GlRenderBackend* renderer = nullptr;
    bool quit = false;
    bool minimised = false;
    bool screenshotRequested = false;
    bool momentRequested = false;

    void PollEvents() {
        SDL_Event e;
        bool tapped = false;
        while (SDL_PollEvent(&e)) {
            if (input) input->HandleEvent(e);
            // What a browser counts as the player's go-ahead for sound: a tap's end, a click, a key.
            tapped = tapped || e.type == SDL_FINGERUP || e.type == SDL_MOUSEBUTTONDOWN ||
                     e.type == SDL_MOUSEBUTTONUP || e.type == SDL_KEYDOWN;
            if (e.type == SDL_QUIT) RequestQuit();
            if (e.type == SDL_KEYDOWN && !e.key.repeat) {
                if (e.key.keysym.sym == SDLK_ESCAPE) RequestQuit();
                if (e.key.keysym.sym == SDLK_F11) context.SetFullscreen(!context.IsFullscreen());
                if (e.key.keysym.sym == SDLK_F12) screenshotRequested = true;
                if (e.key.keysym.sym == SDLK_F5) momentRequested = true;
            }
            if (e.type == SDL_WINDOWEVENT) {
                // (A browser tab that goes to the background reports itself hidden.)
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    SetMinimised(true);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN)
                    SetMinimised(false);
            }
        }
        if (tapped && deferredAudio && !deferredAudio->Tried()) OpenAudio();
    }

    void OpenAudio() {
        if (!deferredAudio->Open()) return;
        // The only backend the opener makes.
        mixer = static_cast<MixerAudioBackend*>(deferredAudio->Opened());
        if (minimised) mixer->PauseAll(true);
    }

    // A page has nowhere to quit to: there the run pauses until the player taps the page.
    void RequestQuit() {
        if (BrowserPage::PausesInsteadOfQuitting())
            BrowserPage::Pause();
        else
            quit = true;
    }

    void SetMinimised(bool value) {
        if (value == minimised) return;
        minimised = value;
        if (mixer) mixer->PauseAll(value);
    }

    // The screen record follows the drawable (pixels); the input source maps window units onto it. A
    // square or landscape window shows the portrait game letterboxed: a 9:16 column in the middle, the
    // game's screen, with bars beside it (LetterboxedGame).
    void UpdateScreen(Runtime& rt) {
        context.FollowCanvas();
        const PixelSize window = context.WindowSize(), drawable = context.DrawableSize();
        const PixelRect game = LetterboxedGame(drawable.width, drawable.height);
        if (input) {
            input->SetSizes(window.width, window.height, drawable.width, drawable.height);
            input->SetGameOrigin({static_cast<float>(game.x), static_cast<float>(game.y)});
        }
        if (renderer) renderer->SetScreenOrigin(game.x, game.y);
        if (game.width != rt.screen.width || game.height != rt.screen.height)
            rt.screen.SetSize(game.width, game.height);
        BrowserPage::SyncScreen(rt);
        rt.screen.dpi =
            96.0f * static_cast<float>(drawable.width) / static_cast<float>(std::max(window.width, 1));
    }
};

// The frame loop, one pass per Tick: the native host calls it in a while loop, the browser once per
// animation frame. Its state lives here so that both run the very same frame code.
struct FrameLoop {
    using Clock = std::chrono::steady_clock;
    enum class Step { Next, Done, Failed };  // Failed: the --screenshot could not be written

    WindowRun& run;
    GlContext& context;
    Engine& rt;
    RunSession* session;
    std::filesystem::path screenshotFile;
    bool offscreen;
    bool fixedStep;
    int frames;  // -1: until quit
    bool screenshotWritten;
    ScreenshotWriter screenshot;
    Clock::time_point last = Clock::now();
    int ran = 0;

    FrameLoop(WindowRun& run_, GlContext& context_, Engine& rt_, RunSession* session_,
              std::filesystem::path screenshotFile_, bool offscreen_, bool fixedStep_, int frames_)
        : run(run_), context(context_), rt(rt_), session(session_), screenshotFile(std::move(screenshotFile_)),
          offscreen(offscreen_), fixedStep(fixedStep_), frames(frames_), screenshotWritten(screenshotFile.empty()),
          screenshot([this](const std::filesystem::path& file) { return WriteScreenshot(*run.renderer, rt, file); }) {}
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    Step Tick() {
        if (!(frames < 0 || ran < frames)) return Step::Done;
        run.PollEvents();
        // The frame after a quit request is the last: it is drawn so a --screenshot can be taken of it.
        const bool lastFrame = run.quit || (frames >= 0 && ran + 1 == frames);
        if (run.quit && screenshotWritten) return Step::Done;
        if ((run.minimised || BrowserPage::Paused()) && !run.quit) {
#ifndef __EMSCRIPTEN__
            SDL_WaitEventTimeout(nullptr, 100);
#endif
            last = Clock::now();  // the pause is not game time
            return Step::Next;
        }
        const Clock::time_point start = Clock::now();
        run.UpdateScreen(rt);
        if (fixedStep) {
            rt.Step();
        } else {
            const float delta = std::chrono::duration<float>(start - last).count();
            rt.Frame(std::min(delta, kLongestFrame));
        }
        last = start;
        ++ran;
        if (lastFrame && !screenshotWritten) {
            if (!WriteScreenshot(*run.renderer, rt, screenshotFile)) return Step::Failed;
            screenshotWritten = true;
        }
        if (run.momentRequested) {
            if (!session || !session->KeepMoment(rt))
                Log::Warning("F5 keeps a replay only while the run is recorded (start with --record FILE)");
            run.momentRequested = false;
        }
        if (run.screenshotRequested) {
            WriteScreenshot(*run.renderer, rt, ScreenshotName(rt.DataDir()));
            run.screenshotRequested = false;
        }
        if (session && !session->AfterFrame(rt, screenshot)) run.quit = true;
        context.Swap();
        if (run.quit) return Step::Done;
#ifndef __EMSCRIPTEN__
        // Sleep off what is left of the frame at the target rate (vsync may already have paced it).
        // In the browser the animation frames pace the loop.
        const int target = rt.time.targetFrameRate;
        if (!offscreen && target > 0) {
            const auto budget = std::chrono::duration<double>(1.0 / target);
            const auto spent = Clock::now() - start;
            if (spent < budget)
                SDL_Delay(
                    static_cast<Uint32>(std::chrono::duration<double, std::milli>(budget - spent).count()));
        }
#endif
        return Step::Next;
    }
};

// The window host's start-up, in steps: the renderer (its shaders); the sound and the input; the
// runtime in RuntimeBoot's steps (the engine, the types, the template's resources in slices, the
// template root, scene 0); the UI font's atlas. Natively they run one after another; in the browser
// each is a task of its own with the browser's turn between them (its input, a paint when one is
// due), so the page is never held in one long task.
struct GlBoot {
    enum class Step { Next, Done, Failed };

    const AppOptions& o;
    GlContext& context;
    RunSession* session;
    WindowRun& run;
    std::unique_ptr<GlRenderBackend> renderer;
    std::unique_ptr<RuntimeBoot> runtimeBoot;
    std::unique_ptr<Engine> rt;
    int exitCode = 0;
    int stage = 0;

    GlBoot(const AppOptions& o_, GlContext& context_, RunSession* session_, WindowRun& run_)
        : o(o_), context(context_), session(session_), run(run_) {}

    Step Next() {
        switch (stage) {
            case 0:
                ++stage;
                return MakeRenderer();
            case 1:
                ++stage;
                return MakeBackends();
            case 2: {
                const RuntimeBoot::Step step = runtimeBoot->Next();
                if (step == RuntimeBoot::Step::Next) return Step::Next;
                ++stage;
                exitCode = runtimeBoot->ExitCode();
                if (step == RuntimeBoot::Step::Failed) return Step::Failed;
                rt = runtimeBoot->TakeEngine();
                runtimeBoot.reset();
                return Attach();
            }
            case 3:
                ++stage;
                // The UI font's atlas, which the first frame would otherwise rasterise.
                if (UIEventSystem* ui = UIEventSystem::Current()) ui->Geometry().EnsureFont();
                return Step::Done;
            default:
                return Step::Done;
        }
    }

    Step MakeRenderer() {
        std::string error;
        renderer = GlRenderBackend::Create(&error);
        if (!renderer) {
            std::fprintf(stderr, "kest-paint: %s\n", error.c_str());
            exitCode = 5;
            return Step::Failed;
        }
        Log::Info(Str("OpenGL: ", context.Description()));
        return Step::Next;
    }

    std::unique_ptr<AudioBackend> MakeAudio() {
        if (o.mute) return nullptr;
        if (BrowserPage::PausesInsteadOfQuitting()) {
            // A page plays no sound before the player's first tap or key, and opening the browser's
            // audio device is one of the costliest steps of the start-up: it opens at that tap.
            auto deferred = std::make_unique<DeferredAudioBackend>(
                [](std::string* error) -> std::unique_ptr<AudioBackend> {
                    return MixerAudioBackend::Create(error);
                });
            run.deferredAudio = deferred.get();
            return deferred;
        }
        std::string error;
        auto m = MixerAudioBackend::Create(&error);
        if (!m) {
            Log::Warning(Str("No sound: ", error, "; running silent"));
            return nullptr;
        }
        run.mixer = m.get();
        return m;
    }

    Step MakeBackends() {
        run.renderer = renderer.get();
        HostBackends backends;
        backends.systems.audio = MakeAudio();
        if (o.bot) {
            // The bot plays the player's side; mouse and touch are not read.
            backends.systems.input = BotPlayerSource(o);
        } else {
            auto input = std::make_unique<WindowInputSource>();
            run.input = input.get();
            backends.systems.input = std::move(input);
        }
        if (session) backends.systems.input = session->Input(std::move(backends.systems.input));
        backends.systems.render = std::move(renderer);
        context.FollowCanvas();
        const PixelSize drawable = context.DrawableSize();
        const PixelRect game = LetterboxedGame(drawable.width, drawable.height);
        backends.screenWidth = game.width;
        backends.screenHeight = game.height;
        // The browser's start-up loads the template's resources in slices short enough that no task
        // of the page runs long; natively there is nobody to yield to.
        const double slice = BrowserPage::PausesInsteadOfQuitting() ? kBrowserBootSliceSeconds : 0.0;
        runtimeBoot = std::make_unique<RuntimeBoot>(o, std::move(backends), slice);
        return Step::Next;
    }

    Step Attach() {
        // The UI builds its own text quads from this font.
        if (UIEventSystem* ui = UIEventSystem::Current()) ui->Geometry().fontFile = o.fontFile;
        BrowserPage::Attach(*rt);
        if (session && !session->Booted(*rt)) {
            exitCode = session->Finish(*rt, kExitFailed);
            rt.reset();
            return Step::Failed;
        }
        return Step::Next;
    }
};

// How many frames the loop runs: --frames, else all of an offscreen run's default or until quit; a
// session may say otherwise.
int FramesToRun(const AppOptions& o, bool offscreen, RunSession* session) {
    int frames = o.frames >= 0 ? o.frames : (offscreen ? kDefaultOffscreenFrames : -1);
    if (session && session->Frames() >= 0) frames = static_cast<int>(session->Frames());
    if (session && session->RunsUntilDone()) frames = o.frames;
    return frames;
}

#ifdef __EMSCRIPTEN__
// What the browser's frames use once RunGl has returned; freed when the loop ends. The first calls
// boot (one step each), the rest run the game.
struct BrowserRun {
    AppOptions options;
    std::unique_ptr<GlContext> context;
    WindowRun run;
    GlBoot boot;
    std::unique_ptr<FrameLoop> loop;

    BrowserRun(const AppOptions& o, std::unique_ptr<GlContext> c)
        : options(o), context(std::move(c)), run{*context}, boot{options, *context, nullptr, run} {}
};

void BrowserFrame(void* arg) {
    auto* browser = static_cast<BrowserRun*>(arg);
    if (!browser->loop) {
        const double started = emscripten_get_now();
        const GlBoot::Step step = browser->boot.Next();
        // The page keeps each step's time (kestPage.bootSteps), for whoever tunes the start-up.
        EM_ASM(
            {
                if (Module.kestBootStep) Module.kestBootStep($0);
            },
            emscripten_get_now() - started);
        if (step == GlBoot::Step::Next) return;
        if (step == GlBoot::Step::Failed) {
            // The page shows what stopped it (the log says why) instead of a loading screen forever.
            emscripten_cancel_main_loop();
            EM_ASM(
                {
                    if (Module.onAbort) Module.onAbort("the game could not start (exit code " + $0 + ")");
                },
                browser->boot.exitCode);
            delete browser;
            return;
        }
        const bool offscreen = browser->context->Offscreen();
        // The game's frames follow the browser's animation frames.
        emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
        browser->loop = std::make_unique<FrameLoop>(
            browser->run, *browser->context, *browser->boot.rt, nullptr, browser->options.screenshot,
            offscreen, offscreen, FramesToRun(browser->options, offscreen, nullptr));
        return;  // the game's first frame is the next animation frame's
    }
    const FrameLoop::Step step = browser->loop->Tick();
    // The page counts frames (its loading screen goes at the first one) and is told how many ran
    // (none while the run is paused or the tab hidden).
    EM_ASM(
        {
            if (Module.kestFrame) Module.kestFrame($0);
        },
        browser->loop->ran);
    if (step == FrameLoop::Step::Next) return;
    emscripten_cancel_main_loop();
    Log::Info(Str("Ran ", browser->loop->ran, " frames in the browser; game time ",
                  browser->boot.rt->time.time, " s"));
    browser->loop.reset();
    browser->boot.rt.reset();  // GPU objects go while the context is still current
    delete browser;
}
#endif

int RunGl(const AppOptions& o, std::unique_ptr<GlContext> context, RunSession* session) {
#ifdef __EMSCRIPTEN__
    if (session) {
        Log::Error("Recordings and replays run in the native game only");
        return kExitUsage;
    }
    // The browser owns the loop: each call runs one boot step, then one pass of the game per frame,
    // and this function returns to main at once (the runtime stays alive after main). Everything the
    // frames use lives on the heap.
    emscripten_set_main_loop_arg(BrowserFrame, new BrowserRun(o, std::move(context)), 0, false);
    // The start-up's steps follow one another as soon as the browser has had its turn (its input, a
    // paint when one is due), not an animation frame apart.
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
#else
    WindowRun run{*context};
    GlBoot boot{o, *context, session, run};
    GlBoot::Step booting = GlBoot::Step::Next;
    while (booting == GlBoot::Step::Next) booting = boot.Next();
    if (booting == GlBoot::Step::Failed) return boot.exitCode;
    std::unique_ptr<Engine>& rt = boot.rt;

    const bool offscreen = context->Offscreen();
    // A recorded or replayed run advances by the fixed step in a window too, so it plays the same.
    const bool fixedStep = offscreen || (session && session->FixedStep());
    FrameLoop loop(run, *context, *rt, session, o.screenshot, offscreen, fixedStep,
                   FramesToRun(o, offscreen, session));
    FrameLoop::Step step = FrameLoop::Step::Next;
    int refused = RefusedContentExit();
    while (step == FrameLoop::Step::Next && refused == 0) {
        step = loop.Tick();
        refused = RefusedContentExit();
    }
    if (refused != 0) {
        const int code = session ? session->Finish(*rt, refused) : refused;
        rt.reset();
        return code;
    }
    if (step == FrameLoop::Step::Failed) return 1;
    Log::Info(Str("Ran ", loop.ran, offscreen ? " frames offscreen" : " frames in a window", "; game time ",
                  rt->time.time, " s"));
    const int code = session ? session->Finish(*rt, 0) : 0;
    rt.reset();  // GPU objects go while the context is still current
    return code;
#endif
}

}  // namespace

PixelRect LetterboxedGame(int drawableWidth, int drawableHeight) {
    const int w = std::max(drawableWidth, 0), h = std::max(drawableHeight, 0);
    // Up to 3:4 the menus' anchors absorb the extra width; wider (a square or landscape window) gets a
    // column of the full height, as wide as 9:16 allows.
    if (static_cast<int64_t>(w) * 4 <= static_cast<int64_t>(h) * 3) return {0, 0, w, h};
    const int column = static_cast<int>((static_cast<int64_t>(h) * 9 + 8) / 16);
    return {(w - column) / 2, 0, column, h};
}

int RunWindowed(const AppOptions& o, RunSession* session) {
    GlContextOptions co;
    co.width = o.windowWidth;
    co.height = o.windowHeight;
    co.fullscreen = o.fullscreen;
    co.offscreen = o.offscreen;
    std::string error;
    auto context = GlContext::Create(co, &error);
    if (!context && BrowserPage::PausesInsteadOfQuitting()) {
        // A page without WebGL 2 has no headless game to fall back to: the page says so.
        BrowserPage::GraphicsUnavailable(error);
        return 4;
    }
    if (!context) {
        if (o.offscreen) {
            Log::Error(Str("Cannot render offscreen: ", error));
            return kExitCannotStart;
        }
        Log::Warning(Str("No display (", error, "); running headless"));
        return RunHeadless(o, session);
    }
    if (!o.offscreen && !context->HasDisplay()) {
        context.reset();
        Log::Warning("No display; running headless");
        return RunHeadless(o, session);
    }
    return RunGl(o, std::move(context), session);
}

}  // namespace kest
