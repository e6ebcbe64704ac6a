/*
 * Drives on-screen helpers from the pointer and from saved state: a finger picture that follows
 * the pointer, a touch trail, a tutorial overlay and a few action and example components. The
 * finger and the trail poll the input in Update, while the tutorial polls for a dismissing press
 * in a routine that lives as long as its overlay is showing. Whether a tutorial was shown is kept
 * in the preferences, so it carries over between runs. Button and event driven pieces act through
 * listeners and event assets instead of polling. The registration at the end exposes their fields
 * and methods to templates.
 */
#include "kit/screen/ScreenUtilities.h"

#include <algorithm>
#include <cmath>

#include "kit/KitChecks.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Time.h"
#include "runtime/engine/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/storage/PreferenceStore.h"
#include "runtime/tween/TweenService.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScreenPlacement.h"

// ---- finger ---------------------------------------------------------------------------------------

void FingerMonitor::FadeTo(float alpha) {
    kest::Image* img = image.Get();
    if (!img) return;
    // The tween can outlast the image, so both callbacks go through a reference: once the image is
    // gone, the getter gives 0 and the setter does nothing. Because the getter reads the current
    // alpha, a fade that begins at 0.4 goes on from 0.4 without a jump.
    kest::Ref<kest::Image> ref(img);
    kest::Engine::Current()
        .Tweens()
        .To<float>([ref] { return ref ? ref->color.a : 0.0f; },
                   [ref](float a) {
                       if (ref) ref->color.a = a;
                   },
                   alpha, 1.0f)
        .SetTarget(kest::Ref<kest::Object>(img));
}

void FingerMonitor::Update() {
    kest::Image* img = image.Get();
    if (!img) return;
    kest::SceneObject& shown = img->GetSceneObject();
    if (shown.ActiveSelf() != Enabled) shown.SetActive(Enabled);
    // While switched off, the idle time and the last pointer position stay frozen at their old
    // values.
    if (!Enabled) return;
    const kest::Input& input = kest::Input::Current();
    const kest::Vec2 pointer = input.PointerPosition();
    const float dt = kest::Time::DeltaTime();
    img->sprite = input.PointerHeld() ? TappedFinger : NormalFinger;

    const kest::Vec3 p(pointer.x, pointer.y, 0);
    const kest::Vec3 moved = p - _lastMousePosition;
    // Compares squared length, so 1e-10 stands for a move of less than 0.00001 units: in effect, a
    // pointer at rest.
    if (glm::dot(moved, moved) < 1e-10f)
        _invisibleDuration += dt;
    else
        _invisibleDuration = 0;
    // _faded makes each change start one fade instead of a new one every frame. With
    // InvisibleDuration 2 and frames of 0.25 s, the eighth still frame starts the fade out, and
    // the first frame with movement resets the time to 0 and starts the fade in.
    if (_invisibleDuration >= InvisibleDuration && !_faded) {
        _faded = true;
        FadeTo(0);
    } else if (_faded && _invisibleDuration < InvisibleDuration) {
        _faded = false;
        FadeTo(1);  // colours are 0..1 here: full opacity
    }

    kest::RectTransform& rect = kest::RectTransform::Ensure(shown);
    // The lean has to be worked out before the picture is moved: after MovePivotToScreenPoint the
    // pivot sits on the pointer and no direction would be left.
    const kest::Vec2 at = kest::PivotScreenPoint(rect);
    const kest::Vec2 toward = pointer - at;
    const float distance = glm::length(toward);
    // The sideways share of the direction, from -1 to 1; the threshold avoids dividing by zero and
    // lets a resting finger turn back upright. For a move of (3, 4) the distance is 5 and nx is
    // 0.6, so a RotateAmount of 30 gives a goal of -18 degrees.
    const float nx = distance > 0.00001f ? toward.x / distance : 0.0f;
    const kest::Quat goal = kest::QuatFromEulerDegrees(kest::Vec3(0, 0, -(nx * RotateAmount)));
    // The share of the remaining turn made in this frame: LerpModifier 10 and a frame of 0.02 s
    // give 0.2. The upper limit of 1 keeps a long frame from turning past the goal.
    const float t = std::clamp(LerpModifier * dt, 0.0f, 1.0f);
    shown.GetTransform().SetLocalRotation(glm::slerp(shown.GetTransform().LocalRotation(), goal, t));
    kest::MovePivotToScreenPoint(rect, pointer);
    _lastMousePosition = p;
}

// ---- trail ----------------------------------------------------------------------------------------

void ScreenTrailForTouch::Switch(bool on) {
    if (!_enabling) return;
    kest::TrailRenderer* trail = Effect.Get();
    if (!trail) return;
    // Drops the points of the last stroke, which would otherwise be joined to the new one by a
    // line across the screen.
    trail->Clear();
    trail->GetSceneObject().SetActive(on);
}

void ScreenTrailForTouch::Update() {
    const kest::Input& input = kest::Input::Current();
    kest::TrailRenderer* trail = Effect.Get();
    if (trail && input.PointerHeld())
        if (const kest::Camera* camera = kest::Camera::Main()) {
            const kest::Vec2 p = input.PointerPosition();
            trail->GetTransform().SetPosition(
                camera->ScreenToWorldPoint(kest::Vec3(p.x, p.y, MousePositionZ)));
        }
    // Handled after the move above, so the trail is cleared and shown when it is already at the
    // pressed point.
    if (input.PointerDown()) Switch(true);
    if (input.PointerUp()) Switch(false);
}

void ScreenTrailForTouch::ChangeEnabling(bool value) {
    // Must come before the assignment: with _enabling already false, Switch would return early and
    // leave a visible trail on screen.
    Switch(false);
    _enabling = value;
}

// ---- tutorial -------------------------------------------------------------------------------------

bool Tutorial::IsItShown() const {
    return kest::Engine::Current().Preferences().GetInt(PrefsKey(), 0) != 0;
}

bool Tutorial::Showing() const {
    const kest::SceneObject* overlay = UI.Get();
    // Reads the overlay's own flag, so an overlay under an inactive parent still counts as
    // showing.
    return overlay && overlay->ActiveSelf();
}

void Tutorial::OnEnable() {
    if (!UI) {
        kest::Log::Warning(kest::Str("Tutorial '", NameForSave, "' on '", GetSceneObject().Name(),
                                     "': no overlay (UI) set; nothing is shown"));
        return;
    }
    // An overlay saved as active in the template would otherwise be visible even when Show decides
    // against it.
    Hide();
    if (StartOnAwake) Show();
}

void Tutorial::Show() {
    kest::SceneObject* overlay = UI.Get();
    if (!overlay) return;
    if (IsItShown() && !ShowAlways) return;
    overlay->SetActive(true);
    // Started after the overlay is active, because the watcher's loop ends as soon as Showing() is
    // false.
    if (MouseButtonDownChecker) StartRoutine(DismissWatcher());
    // The tutorial counts as shown once it appears, not once it is dismissed. With ShowAlways the
    // record is still written but does not prevent the next showing.
    SaveAsShown();
}

void Tutorial::Hide() {
    if (kest::SceneObject* overlay = UI.Get()) overlay->SetActive(false);
}

void Tutorial::SaveAsShown() {
    kest::PreferenceStore& prefs = kest::Engine::Current().Preferences();
    prefs.SetInt(PrefsKey(), 1);
    prefs.Save();  // at once: a crash later in the run must not show the tutorial again
}

kest::Routine Tutorial::DismissWatcher() {
    // Presses within the first second are taken as the tap that led here, not as a dismissal.
    const double armedAt = kest::Time::RealTime() + 1.0;
    while (Showing()) {
        // For an overlay shown at 10.0 s, a press at 10.6 s is dropped and not remembered, while
        // one at 11.0 s hides it. The loop also ends when Hide is called from elsewhere.
        if (kest::Time::RealTime() >= armedAt && kest::Input::Current().PointerDown()) {
            Hide();
            break;
        }
        co_await kest::NextFrame{};
    }
}

// ---- actions and examples -------------------------------------------------------------------------

std::filesystem::path TakeScreenshot::storageFolderPath() const {
    // Builds the path without creating the folder. An absolute storageFolderName replaces the data
    // directory, as the path operator / defines it.
    return kest::Runtime::Current().DataDir() / storageFolderName;
}

void ExecuteOnButtonClick::Awake() {
    btn = kest::Ref<kest::Button>(GetComponent<kest::Button>());
    kest::Button* b = btn.Get();
    if (!b) {
        kest::Log::Warning(
            kest::Str("ExecuteOnButtonClick on '", GetSceneObject().Name(), "': no Button on the object"));
        return;
    }
    // The button may call its listeners after this component is gone, so the listener holds a
    // reference and tests it before Execute.
    kest::Ref<ExecuteOnButtonClick> self(this);
    subscription = b->onClick.AddListener([self] {
        if (self) self->Execute();
    });
}

void ExecuteOnButtonClick::OnDestroy() {
    // btn is empty when Awake found no button, so subscription is used only after it has been set.
    if (kest::Button* b = btn.Get()) b->onClick.RemoveListener(subscription);
}

void ExampleGameplayElement::OnGameStarted(Void) {
    kest::Log::Info("Example Gameplay Element acknowleged game start.");
}

void ExampleGameplayElement::OnGameFinished(bool success) {
    kest::Log::Info(
        kest::Str("Example Gameplay Element acknowleged game finished. ", success ? "True" : "False"));
}

void ExampleUIPanel::Awake() {
    // Raises a failed finish here and a successful one in Start, so both results pass through the
    // event as the panel comes up.
    if (BoolEvent* e = OnGameFinished.Get()) e->Raise(false);
}

void ExampleUIPanel::Start() {
    if (BoolEvent* e = OnGameFinished.Get()) e->Raise(true);
}

void ExampleUIPanel::StartGame() {
    if (VoidEvent* e = OnGameStarted.Get()) e->Raise();
}

void RegisterScreenUtilityTypes(kest::FieldRegistry& r) {
    r.AddComponentType<FingerMonitor>("FingerMonitor")
        .Field("Enabled", &FingerMonitor::Enabled)
        .Field("NormalFinger", &FingerMonitor::NormalFinger)
        .Field("TappedFinger", &FingerMonitor::TappedFinger)
        .Field("image", &FingerMonitor::image)
        .Field("RotateAmount", &FingerMonitor::RotateAmount)
        .Field("LerpModifier", &FingerMonitor::LerpModifier)
        .Field("InvisibleDuration", &FingerMonitor::InvisibleDuration)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "image", "no finger is shown");
            kitcheck::NonNegative(f, ctx, "InvisibleDuration", "the finger fades at once");
        });
    r.AddComponentType<ScreenTrailForTouch>("ScreenTrailForTouch")
        .Field("Effect", &ScreenTrailForTouch::Effect)
        .Field("MousePositionZ", &ScreenTrailForTouch::MousePositionZ)
        .Method("ChangeEnabling", &ScreenTrailForTouch::ChangeEnabling)
        // Bound to an event without a value, it turns the trail on.
        .Method<>("ChangeEnabling", [](ScreenTrailForTouch& t) { t.ChangeEnabling(true); })
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "Effect", "no trail is drawn");
        });
    r.AddComponentType<Tutorial>("Tutorial")
        .Field("UI", &Tutorial::UI)
        .Field("StartOnAwake", &Tutorial::StartOnAwake)
        .Field("NameForSave", &Tutorial::NameForSave)
        .Field("MouseButtonDownChecker", &Tutorial::MouseButtonDownChecker)
        .Field("ShowAlways", &Tutorial::ShowAlways)
        .Method("Show", &Tutorial::Show)
        .Method("Hide", &Tutorial::Hide)
        .Check([](const nlohmann::json& f, kest::DecodeContext& ctx) {
            kitcheck::Required(f, ctx, "UI", "the tutorial shows nothing");
        });
    r.AddComponentType<TakeScreenshot>("TakeScreenshot")
        .Field("actionKey", &TakeScreenshot::actionKey)
        .Field("storageFolderName", &TakeScreenshot::storageFolderName);
    r.AddComponentType<MonoAction>("MonoAction");
    r.AddAssetType<SOAction>("SOAction");
    // OnGameStarted takes a Void argument, so the wrapper supplies an empty one and lets an event
    // without a value call it.
    r.AddComponentType<ExampleGameplayElement>("ExampleGameplayElement")
        .Method<>("OnGameStarted", [](ExampleGameplayElement& e) { e.OnGameStarted({}); })
        .Method("OnGameFinished", &ExampleGameplayElement::OnGameFinished)
        // Bound to an event without a value, it reports a failed game.
        .Method<>("OnGameFinished", [](ExampleGameplayElement& e) { e.OnGameFinished(false); });
    r.AddComponentType<ExampleUIPanel>("ExampleUIPanel")
        .Field("OnGameStarted", &ExampleUIPanel::OnGameStarted)
        .Field("OnGameFinished", &ExampleUIPanel::OnGameFinished)
        .Method("StartGame", &ExampleUIPanel::StartGame);
}
