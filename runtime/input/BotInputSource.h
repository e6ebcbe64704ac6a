// BotInputSource: input for a computer-driven player. Each poll it calls the driver with the clock and
// the pointer as the driver last left it; the driver sets where the pointer is and whether it is held,
// and the source reports the difference as events (a press when it becomes held, moves while the
// position changes, a release when it lets go). The paint game's bot aims and throws this way, through
// exactly the path a person's pointer takes.
#pragma once

#include <functional>

#include "runtime/input/InputSource.h"

namespace kest {

struct BotPointer {
    bool held = false;
    Vec2 position{0};
};

class BotInputSource : public InputSource {
public:
    using Driver = std::function<void(const InputClock& clock, BotPointer& pointer)>;
    explicit BotInputSource(Driver driver) : driver(std::move(driver)) {}

    void Poll(const InputClock& clock, InputEvents& out) override;
    const BotPointer& Pointer() const { return state; }

private:
    Driver driver;
    BotPointer state;
};

}  // namespace kest
