#include "games/paint/HumanPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "games/paint/FloorProbe.h"
#include "games/paint/InputController.h"
#include "games/paint/Level.h"
#include "games/paint/PaintArea.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Renderer.h"
#include "ui/MenuTap.h"

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kEdgeMargin = 12;  // pixels a thumb keeps from the screen's edge

float* FieldNamed(HumanSettings& s, const std::string& name) {
    const std::map<std::string, float*> fields = {{"restSpeed", &s.restSpeed},
                                                  {"restWait", &s.restWait},
                                                  {"thinkMedian", &s.thinkMedian},
                                                  {"think", &s.thinkMedian},
                                                  {"thinkSpread", &s.thinkSpread},
                                                  {"glanceChance", &s.glanceChance},
                                                  {"glanceMin", &s.glanceMin},
                                                  {"glanceMax", &s.glanceMax},
                                                  {"dragMin", &s.dragMin},
                                                  {"dragMax", &s.dragMax},
                                                  {"holdMin", &s.holdMin},
                                                  {"holdMax", &s.holdMax},
                                                  {"comfortableReach", &s.comfortableReach},
                                                  {"maxReach", &s.maxReach},
                                                  {"reach", &s.maxReach},
                                                  {"pressScatter", &s.pressScatter},
                                                  {"aimBase", &s.aimBase},
                                                  {"aimPerLength", &s.aimPerLength},
                                                  {"strengthError", &s.strengthError},
                                                  {"pathBend", &s.pathBend},
                                                  {"forgetHolesChance", &s.forgetHolesChance},
                                                  {"menuMin", &s.menuMin},
                                                  {"menuMax", &s.menuMax}};
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : it->second;
}
}  // namespace

bool HumanSettings::Parse(const std::string& text, HumanSettings& out, std::string& error) {
    HumanSettings s = Casual();
    std::stringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        const std::string name = part.substr(0, eq);
        if (eq == std::string::npos) {
            error = "\"" + part + "\" is not name=value";
            return false;
        }
        const std::string value = part.substr(eq + 1);
        float number = 0;
        const char* end = kest::ParseFloat(value.data(), value.data() + value.size(), number);
        if (!end || end != value.data() + value.size() || !std::isfinite(number) || number < 0) {
            error = "\"" + name + "\" needs a number of at least 0 (got \"" + value + "\")";
            return false;
        }
        if (name == "spotsLooked") {
            s.spotsLooked = std::max(1, static_cast<int>(number));
            continue;
        }
        float* field = FieldNamed(s, name);
        if (!field) {
            error = "unknown setting \"" + name + "\"";
            return false;
        }
        *field = number;
    }
    if (s.dragMin > s.dragMax || s.holdMin > s.holdMax || s.glanceMin > s.glanceMax ||
        s.menuMin > s.menuMax || s.comfortableReach > s.maxReach) {
        error = "each ...Min must not exceed its ...Max, nor comfortableReach maxReach";
        return false;
    }
    out = s;
    return true;
}

HumanPlayer::HumanPlayer(uint64_t seed, HumanSettings s) : settings(s), rng(seed ^ 0x51ed2701c0ffee11ull) {}

std::unique_ptr<kest::BotInputSource> HumanPlayer::MakeSource(uint64_t seed, HumanSettings settings) {
    auto player = std::make_shared<HumanPlayer>(seed, settings);
    return std::make_unique<kest::BotInputSource>(
        [player](const kest::InputClock& clock, kest::BotPointer& pointer) {
            player->Drive(clock, pointer);
        });
}

bool HumanPlayer::BlobResting() const {
    const Level* level = Level::instance.Get();
    const auto* player = level ? level->player.As<PlayerControllerSoftbody>().Get() : nullptr;
    const kest::SoftBody* body = player ? player->softBody.Get() : nullptr;
    if (!body) return false;
    const kest::Vec3 v = body->Velocity();
    return std::hypot(v.x, v.z) < settings.restSpeed;
}

bool HumanPlayer::PlanPull(kest::Vec2& press, kest::Vec2& out) {
    const Level* level = Level::instance.Get();
    const auto* player = level ? level->player.As<PlayerControllerSoftbody>().Get() : nullptr;
    const PaintArea* area = level ? level->area.Get() : nullptr;
    const InputController* input = InputController::instance.Get();
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    const kest::Camera* camera = kest::Camera::Main();
    if (!player || !player->move || !area || !input || !world || !camera || !player->softBody) return false;
    const kest::Vec3 at3 = player->GetTransform().Position();
    if (at3.y < -0.2f) return false;  // falling: nothing to throw
    const kest::Vec2 at{at3.x, at3.z};
    const auto* filter = area->GetComponent<kest::MeshFilter>();
    const kest::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    if (!mesh) return false;
    const kest::Bounds bounds = mesh->ComputeBounds();
    const kest::Transform& floor = area->GetTransform();
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    const auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const float pixelsPerUnit = input->PixelsPerUnit();
    const float mass = player->softBody->totalMass;
    const float perUnit = std::max(player->forceDuplicator, 1e-3f);
    // The pull (pixels) that would slide the blob from rest to a spot.
    auto pullFor = [&](kest::Vec2 spot) {
        const kest::Vec2 d = spot - at;
        const float distance = glm::length(d);
        if (distance < 1e-3f) return kest::Vec2(0);
        const kest::Vec2 wanted = glm::normalize(d) * FloorProbe::LaunchSpeed(distance) * mass / perUnit;
        return -glm::clamp(wanted, kest::Vec2(-player->maxInputForce), kest::Vec2(player->maxInputForce)) *
               pixelsPerUnit;
    };

    const bool forgetHoles = Uniform(0, 1) < settings.forgetHolesChance;
    float bestScore = -1e9f;
    kest::Vec2 best = at;
    for (int i = 0; i < settings.spotsLooked * 3 && i < 60; ++i) {
        const float u = Uniform(0.03f, 0.97f), v = Uniform(0.03f, 0.97f);
        const kest::Vec3 w3 = floor.TransformPoint({bounds.min.x + u * (bounds.max.x - bounds.min.x), 0,
                                                    bounds.min.z + v * (bounds.max.z - bounds.min.z)});
        const kest::Vec2 spot{w3.x, w3.z};
        const float distance = glm::length(spot - at);
        if (distance < 0.8f) continue;
        // What a person sees: a spot on the floor; the holes only when they remember them.
        if (!FloorProbe::OnFloor(*world, spot.x, spot.y)) continue;
        if (!forgetHoles &&
            (!FloorProbe::SafeLanding(*world, spot) || !FloorProbe::SafePath(*world, at, spot)))
            continue;
        const int px = static_cast<int>(u * static_cast<float>(area->textureWidth()));
        const int py = static_cast<int>(v * static_cast<float>(area->textureHeight()));
        // A pull longer than comfortable is less attractive; one past the thumb's reach is cut short.
        const float reach = glm::length(pullFor(spot)) / h;
        const float strain = std::max(0.0f, reach - settings.comfortableReach) * 12;
        const float score = FloorProbe::Worth(*area, px, py) - 0.25f * distance - strain + Uniform(0, 1.5f);
        if (score > bestScore) {
            bestScore = score;
            best = spot;
        }
        if (i + 1 >= settings.spotsLooked && bestScore > -1e8f) break;
    }
    if (bestScore < -1e8f) {
        const kest::Vec3 c = floor.TransformPoint(bounds.Center());
        best = at + 0.4f * (kest::Vec2(c.x, c.z) - at);
    }
    kest::Vec2 p = pullFor(best);
    float length = glm::length(p);
    if (length < 1) return false;
    // The thumb's execution: strength off by a relative error, the direction off by a sideways error
    // that grows with the pull, and never longer than the thumb reaches.
    const kest::Vec2 dir = p / length;
    length *= std::exp(Normal(settings.strengthError));
    length = std::min(length, settings.maxReach * h);
    const float sideways = Normal((settings.aimBase + settings.aimPerLength * length / h) * h);
    const float angle = std::atan2(sideways, length);
    const kest::Vec2 turned{dir.x * std::cos(angle) - dir.y * std::sin(angle),
                            dir.x * std::sin(angle) + dir.y * std::cos(angle)};
    out = turned * length;

    // The thumb goes down on its blob, then pulls; where the pull would leave the screen the thumb
    // starts further in.
    const kest::Vec3 blobOnScreen = camera->WorldToScreenPoint(at3);
    press = kest::Vec2(blobOnScreen.x, blobOnScreen.y) +
            kest::Vec2(Normal(settings.pressScatter * h), Normal(settings.pressScatter * h));
    const kest::Vec2 lo(kEdgeMargin), hi(w - kEdgeMargin, h - kEdgeMargin);
    press = glm::clamp(press, glm::max(lo, lo - out), glm::min(hi, hi - out));
    press = glm::clamp(press, lo, hi);
    out = glm::clamp(press + out, lo, hi) - press;
    return glm::length(out) >= 1;
}

void HumanPlayer::Drive(const kest::InputClock& clock, kest::BotPointer& pointer) {
    const double now = clock.realTime;
    if (phaseStarted < 0) phaseStarted = now;
    const float h = static_cast<float>(kest::Runtime::Current().screen.height);
    switch (phase) {
        case Phase::Tapping:
            pointer.held = false;
            phase = Phase::Watching;
            phaseStarted = now;
            return;
        case Phase::Pulling: {
            const double t = std::min(1.0, (now - phaseStarted) / std::max(dragSeconds, 1e-3));
            const float s = static_cast<float>(t * t * (3 - 2 * t));  // speeds up, then slows to a stop
            const kest::Vec2 side(-pull.y, pull.x);
            pointer.position = pressAt + pull * s + side * (bend * std::sin(kPi * s));
            if (t >= 1) {
                pointer.position = pressAt + pull;
                phase = Phase::Holding;
                phaseStarted = now;
            }
            return;
        }
        case Phase::Holding:
            if (now - phaseStarted < holdSeconds) return;
            pointer.held = false;
            throws.push_back({now, glm::length(pull) / std::max(h, 1.0f)});
            phase = Phase::Watching;
            phaseStarted = now;
            return;
        case Phase::Watching:
        case Phase::Thinking:
            break;
    }

    kest::Vec2 button;
    if (KestTemplateNamespace::FindMenuButtonTap(button)) {
        // A menu is up: read it for a moment, then tap its button.
        if (menuAt < 0) menuAt = now + Uniform(settings.menuMin, settings.menuMax);
        if (now < menuAt) return;
        menuAt = -1;
        pointer.position = button;
        pointer.held = true;
        phase = Phase::Tapping;
        return;
    }
    menuAt = -1;
    if (phase == Phase::Watching) {
        if (!BlobResting() && now - phaseStarted < settings.restWait) return;
        phase = Phase::Thinking;
        phaseStarted = now;
        nextAction = now + std::exp(std::log(settings.thinkMedian) + Normal(settings.thinkSpread));
        if (Uniform(0, 1) < settings.glanceChance)
            nextAction += Uniform(settings.glanceMin, settings.glanceMax);
        return;
    }
    if (now < nextAction) return;
    if (!PlanPull(pressAt, pull)) {
        nextAction = now + 0.2;
        return;
    }
    pointer.position = pressAt;
    pointer.held = true;
    phase = Phase::Pulling;
    phaseStarted = now;
    bend = Normal(settings.pathBend);
    dragSeconds = Uniform(settings.dragMin, settings.dragMax);
    holdSeconds = Uniform(settings.holdMin, settings.holdMax);
}
