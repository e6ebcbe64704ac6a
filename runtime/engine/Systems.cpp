#include "runtime/engine/Systems.h"

#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Runtime.h"
#include "runtime/input/Input.h"
#include "runtime/input/InputSource.h"
#include "runtime/physics/PhysicsWorld.h"
#include "runtime/render/RenderBackend.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest {

void InstallRuntimeSystems(Runtime& rt, SystemBackends backends) {
    Input::Install(rt, std::move(backends.input));
    UIEventSystem& ui = rt.AddSystem(std::make_unique<UIEventSystem>());
    // The primary pointer drives the UI; it is mouse or first finger, whichever the input layer follows.
    ui.SetPointerSource([](std::vector<PointerState>& out) {
        const Input& in = Input::Current();
        if (!in.PointerHeld() && !in.PointerDown() && !in.PointerUp() && in.WheelScroll() == 0) return;
        PointerState s;
        s.pointerId = 0;
        s.position = in.PointerPosition();
        s.down = in.PointerDown();
        s.held = in.PointerHeld();
        s.up = in.PointerUp();
        s.scroll = in.WheelScroll();
        out.push_back(s);
    });
    rt.AddSystem(std::make_unique<PhysicsWorld>());
    RenderSystem::Install(rt, std::move(backends.render));
    AudioSystem::Install(rt, std::move(backends.audio));
    Haptics::Install(rt);
}

}  // namespace kest
