#include "games/paint/PaintBot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "games/paint/FloorProbe.h"
#include "games/paint/InputController.h"
#include "games/paint/Level.h"
#include "games/paint/PaintArea.h"
#include "games/paint/PlayerControllerSoftbody.h"
#include "kit/input/BotMenuTap.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/physics/SoftBody.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/UIEventSystem.h"

#include "root/KestTemplate.h"
#include "ui/UIModule.h"

namespace {
// Where on the screen the bot pulls from: the middle band, clear of the top bar and the menus' edges.
constexpr float kPressMinY = 0.3f, kPressMaxY = 0.55f;
using FloorProbe::SafeLanding;
using FloorProbe::SafePath;
using FloorProbe::Worth;
}  // namespace

PaintBot::PaintBot(uint64_t seed, float s)
    : rng(seed ^ 0x9e3779b97f4a7c15ull), skill(std::isnan(s) ? DEFAULT_SKILL : std::clamp(s, 0.0f, 1.0f)) {}

std::unique_ptr<kest::BotInputSource> PaintBot::MakeSource(uint64_t seed, float skill) {
    auto bot = std::make_shared<PaintBot>(seed, skill);
    return std::make_unique<kest::BotInputSource>(
        [bot](const kest::InputClock& clock, kest::BotPointer& pointer) { bot->Drive(clock, pointer); });
}

bool PaintBot::PlanPull(kest::Vec2& out) {
    const Level* level = Level::instance.Get();
    const PlayerControllerSoftbody* player =
        level ? level->player.As<PlayerControllerSoftbody>().Get() : nullptr;
    const PaintArea* area = level ? level->area.Get() : nullptr;
    const InputController* input = InputController::instance.Get();
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    if (!player || !player->move || !area || !input || !world || !player->softBody) return false;
    const kest::SoftBody& body = *player->softBody.Get();
    const kest::Vec3 at3 = player->GetTransform().Position();
    const kest::Vec2 at{at3.x, at3.z};
    if (at3.y < -0.2f) return false;  // falling already

    // Texture coordinates map onto the floor mesh's bounds (the grid floors span them exactly).
    const auto* filter = area->GetComponent<kest::MeshFilter>();
    const kest::Mesh* mesh = filter ? filter->GetMesh() : nullptr;
    if (!mesh) return false;
    const kest::Bounds bounds = mesh->ComputeBounds();
    const kest::Transform& floor = area->GetTransform();

    float bestScore = -1e9f;
    kest::Vec2 best = at;
    // A careless throw goes for the first spot far enough away, safe or not.
    const bool careless = Uniform(0, 1) < BySkill(0.5f, 0.0f);
    for (int i = 0; i < 28; ++i) {
        const float u = Uniform(0.02f, 0.98f), v = Uniform(0.02f, 0.98f);
        const kest::Vec3 local(bounds.min.x + u * (bounds.max.x - bounds.min.x), 0,
                               bounds.min.z + v * (bounds.max.z - bounds.min.z));
        const kest::Vec3 w = floor.TransformPoint(local);
        const kest::Vec2 spot{w.x, w.z};
        const float distance = glm::length(spot - at);
        if (distance < 0.6f) continue;
        if (careless) {
            bestScore = 0;
            best = spot;
            break;
        }
        if (!SafeLanding(*world, spot) || !SafePath(*world, at, spot)) continue;
        const int px = static_cast<int>(u * static_cast<float>(area->textureWidth()));
        const int py = static_cast<int>(v * static_cast<float>(area->textureHeight()));
        const float score = Worth(*area, px, py) - 0.35f * distance + Uniform(0, 0.8f);
        if (score > bestScore) {
            bestScore = score;
            best = spot;
        }
    }
    if (bestScore < -1e8f) {
        // Nowhere safe found: nudge back toward the middle of the floor.
        const kest::Vec3 c = floor.TransformPoint(bounds.Center());
        best = at + 0.3f * (kest::Vec2(c.x, c.z) - at);
    }

    // The velocity that slides the blob there, less the one it already has, as an impulse.
    kest::Vec2 d = best - at;
    const float distance = glm::length(d);
    if (distance < 1e-3f) return false;
    const float aimError = BySkill(35, 9);
    const float angle = glm::radians(Uniform(-aimError, aimError));
    d = kest::Vec2(d.x * std::cos(angle) - d.y * std::sin(angle),
                   d.x * std::sin(angle) + d.y * std::cos(angle));
    const float speed =
        FloorProbe::LaunchSpeed(distance) * Uniform(BySkill(0.6f, 0.85f), BySkill(1.4f, 1.1f));
    const kest::Vec3 current = body.Velocity();
    const kest::Vec2 impulse =
        (glm::normalize(d) * speed - kest::Vec2(current.x, current.z)) * body.totalMass;
    kest::Vec2 wanted = impulse / std::max(player->forceDuplicator, 1e-3f);
    wanted = glm::clamp(wanted, kest::Vec2(-player->maxInputForce), kest::Vec2(player->maxInputForce));
    // input = (press - finger) / pixels per unit, so the finger goes the other way.
    out = -wanted * input->PixelsPerUnit();
    return true;
}

void PaintBot::Drive(const kest::InputClock& clock, kest::BotPointer& pointer) {
    const double now = clock.realTime;
    switch (phase) {
        case Phase::Tapping:
            pointer.held = false;
            phase = Phase::Idle;
            nextAction = now + Uniform(0.4f, 0.8f);
            return;
        case Phase::Pulling:
            ++step;
            pointer.position = pressAt + pull * (static_cast<float>(step) / static_cast<float>(steps));
            if (step >= steps) {
                phase = Phase::Holding;
                step = 0;
            }
            return;
        case Phase::Holding:
            // Still for a few frames, so the measured pull is the whole pull.
            if (++step < 3) return;
            pointer.held = false;
            phase = Phase::Idle;
            // A careful player throws again within a second; a casual one looks around first.
            nextAction = now + Uniform(BySkill(1.5f, 0.45f), BySkill(3.0f, 1.2f));
            return;
        case Phase::Idle:
            break;
    }
    if (now < nextAction) return;
    if (PressMenuButton(pointer)) {
        phase = Phase::Tapping;
        ++taps;
        return;
    }
    if (!PlanPull(pull)) {
        nextAction = now + 0.1;
        return;
    }
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    const auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    pressAt = {Uniform(0.35f, 0.65f) * w, Uniform(kPressMinY, kPressMaxY) * h};
    // Keep the whole pull on the screen by starting where it has room.
    pressAt = glm::clamp(pressAt, -pull + kest::Vec2(20), kest::Vec2(w, h) - pull - kest::Vec2(20));
    pressAt = glm::clamp(pressAt, kest::Vec2(20), kest::Vec2(w, h) - kest::Vec2(20));
    pointer.position = pressAt;
    pointer.held = true;
    phase = Phase::Pulling;
    step = 0;
    steps = 14 + static_cast<int>(Uniform(0, 12));  // a person takes a quarter to half a second
}
