#include "runtime/input/BotInputSource.h"

#include "runtime/core/Log.h"

namespace kest {

void BotInputSource::Poll(const InputClock& clock, InputEvents& out) {
    if (!driver) return;
    const BotPointer before = state;
    try {
        driver(clock, state);
    } catch (const std::exception& e) {
        // A failing bot must not take the frame down; its pointer stays as it was.
        Log::Error(Str("Bot input driver failed: ", e.what()));
        state = before;
        return;
    }
    if (state.held && !before.held) {
        out.PointerDown(state.position);
    } else if (!state.held && before.held) {
        out.PointerUp(state.position);
    } else if (state.position != before.position) {
        out.PointerMove(state.position);
    }
}

}  // namespace kest
