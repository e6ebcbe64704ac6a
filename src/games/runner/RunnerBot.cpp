#include "games/runner/RunnerBot.h"

#include <cmath>
#include <cstdio>

#include "games/runner/RunnerLevel.h"
#include "kit/input/BotMenuTap.h"
#include "kit/runner/RunnerPieces.h"
#include "root/KestTemplate.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/Time.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIEventSystem.h"
#include "shop/ShopModule.h"
#include "ui/UIModule.h"

namespace {
// How far ahead the bot looks for a hazard, and how wide it takes one to be (metres).
constexpr float kLookAhead = 9.0f;
constexpr float kHazardHalfWidth = 1.2f;
constexpr int kSwipeFrames = 4;
}  // namespace

std::unique_ptr<kest::BotInputSource> RunnerBot::MakeSource(uint64_t /*seed*/) {
    auto bot = std::make_shared<RunnerBot>();
    return std::make_unique<kest::BotInputSource>(
        [bot](const kest::InputClock& clock, kest::BotPointer& pointer) { bot->Drive(clock, pointer); });
}

int RunnerBot::PlanSide() const {
    const RunnerLevel* level = RunnerLevel::instance.Get();
    const kest::Transform* player = level ? level->player.Get() : nullptr;
    if (!level || !level->Playing() || !player) return 0;
    const auto* movement = player->GetSceneObject().GetComponent<SimpleTransformMovement>();
    if (!movement) return 0;
    const kest::Vec3 at = player->Position();
    // The side the runner is heading for now (it keeps going until an edge), not the last swipe: a
    // fresh level starts in the middle.
    const float vx = movement->horizontalVelocity.x;
    const int heading = vx < 0 ? -1 : vx > 0 ? 1 : 0;
    // Where the runner ends up on each choice: an edge of its range, or where it is when it stays.
    auto landing = [&](int s) { return s < 0 ? movement->xRange.min : s > 0 ? movement->xRange.max : at.x; };
    const DamageOnCollision* next = nullptr;
    float nextZ = 1e9f;
    for (const DamageOnCollision* hazard : kest::Runtime::Current().FindComponents<DamageOnCollision>()) {
        const float z = hazard->GetTransform().Position().z;
        if (z > at.z && z < at.z + kLookAhead && z < nextZ) {
            nextZ = z;
            next = hazard;
        }
    }
    if (!next) return heading;
    const float hx = next->GetTransform().Position().x;
    auto clear = [&](int s) { return std::fabs(landing(s) - hx) > kHazardHalfWidth; };
    if (clear(heading)) return heading;
    return clear(-1) ? -1 : 1;
}

void RunnerBot::Drive(const kest::InputClock& clock, kest::BotPointer& pointer) {
    const double now = clock.realTime;
    if (phase == Phase::Tapping) {
        pointer.held = false;
        phase = Phase::Idle;
        nextAction = now + 0.3;
        return;
    }
    if (phase == Phase::Swiping) {
        ++step;
        pointer.position = from + (to - from) * (static_cast<float>(step) / kSwipeFrames);
        if (step >= kSwipeFrames) {
            pointer.held = false;
            phase = Phase::Idle;
            nextAction = now + 0.15;
        }
        return;
    }
    if (now < nextAction) return;
    if (PressMenuButton(pointer)) {
        phase = Phase::Tapping;
        ++taps;
        return;
    }
    const int wanted = PlanSide();
    const RunnerLevel* level = RunnerLevel::instance.Get();
    const kest::Transform* player = level ? level->player.Get() : nullptr;
    const auto* movement =
        player ? player->GetSceneObject().GetComponent<SimpleTransformMovement>() : nullptr;
    const float vx = movement ? movement->horizontalVelocity.x : 0.0f;
    const int heading = vx < 0 ? -1 : vx > 0 ? 1 : 0;
    if (wanted == heading || wanted == 0) return;
    const kest::ScreenState& screen = kest::Runtime::Current().screen;
    const kest::Vec2 middle{screen.width * 0.5f, screen.height * 0.4f};
    from = middle;
    to = middle + kest::Vec2(static_cast<float>(wanted) * screen.width * 0.25f, 0);
    pointer.position = from;
    pointer.held = true;
    phase = Phase::Swiping;
    step = 0;
}

std::string RunnerResult::Describe() const {
    char line[160];
    std::snprintf(line, sizeof line, "level %d: %s after %.1f s; crowd %d, coins %lld", levelNumber,
                  completed ? "completed" : "failed", gameSeconds, crowd, static_cast<long long>(coins));
    return line;
}

void RunnerRunMonitor::Poll() {
    RunnerLevel* level = RunnerLevel::instance.Get();
    if (!level || level == watched.Get()) return;
    watched = kest::Ref<RunnerLevel>(level);
    kest::Ref<RunnerLevel> ref(level);
    level->finishEvent.AddListener([this, ref](bool completed) {
        if (const RunnerLevel* l = ref.Get()) results.push_back(RunnerResult::Of(*l, completed));
    });
}

RunnerResult RunnerResult::Of(const RunnerLevel& level, bool completed) {
    RunnerResult r;
    r.levelNumber = level.levelNumber;
    r.completed = completed;
    r.gameSeconds = kest::Time::GameTime() - level.StartTime();
    if (const kest::Transform* player = level.player.Get())
        if (const auto* crowd = player->GetSceneObject().GetComponent<CrowdController>())
            r.crowd = crowd->Size();
    if (const KestTemplateNamespace::ShopModule* shop = KestTemplate::Shop.Get()) r.coins = shop->Coins();
    return r;
}
