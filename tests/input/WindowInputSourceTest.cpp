#include <gtest/gtest.h>

#include <SDL.h>

#include "runtime/input/Input.h"
#include "runtime/input/WindowInputSource.h"

using namespace kest;

namespace {

// SDL_Event is a union, so the member filled in has to match the type: motion events are read from
// `motion`, button events from `button`.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.which = which;
    } else {
        e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
    }
    return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x, e.tfinger.y = y;
    return e;
}

std::vector<InputEvent> Polled(WindowInputSource& s) {
    InputEvents out;
    s.Poll({}, out);
    return out.Events();
}

// A HiDPI window: 540 x 960 window units over a 1080 x 1920 drawable.
class WindowInput : public ::testing::Test {
protected:
    WindowInput() { source.SetSizes(540, 960, 1080, 1920); }
    WindowInputSource source;
};

// Each axis is scaled by 2, then y is flipped against the height of 1920: (100, 0) becomes (200,
// 1920), and (270, 480) becomes (540, 1920 - 960).
TEST_F(WindowInput, MouseBecomesThePointerInDrawablePixelsWithYUp) {
    source.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 100, 0));
    source.HandleEvent(Mouse(SDL_MOUSEMOTION, 270, 480));
    source.HandleEvent(Mouse(SDL_MOUSEBUTTONUP, 540, 960));
    const auto events = Polled(source);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
    EXPECT_EQ(events[0].position, Vec2(200, 1920));  // the window's top edge
    EXPECT_EQ(events[1].position, Vec2(540, 960));
    EXPECT_EQ(events[2].kind, InputEvent::Kind::PointerUp);
    EXPECT_EQ(events[2].position, Vec2(1080, 0));
    EXPECT_TRUE(Polled(source).empty()) << "a poll takes the events";
}

// Wheel notches become scroll in drawable pixels (up positive, a flipped wheel turned back); the
// input layer sums a frame's wheel and forgets it at the next frame.
TEST_F(WindowInput, WheelNotchesScrollSixtyWindowUnitsForOneFrame) {
    const auto wheel = [](int y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    };
    EXPECT_TRUE(source.HandleEvent(wheel(2, SDL_MOUSEWHEEL_NORMAL)));
    EXPECT_TRUE(source.HandleEvent(wheel(1, SDL_MOUSEWHEEL_FLIPPED)));
    EXPECT_FALSE(source.HandleEvent(wheel(0, SDL_MOUSEWHEEL_NORMAL))) << "a sideways-only wheel";
    InputEvents events;
    source.Poll({}, events);
    ASSERT_EQ(events.Events().size(), 2u);
    EXPECT_EQ(events.Events()[0].kind, InputEvent::Kind::Wheel);
    EXPECT_FLOAT_EQ(events.Events()[0].position.y, 240);  // 2 x 60 units x 2 pixels a unit
    EXPECT_FLOAT_EQ(events.Events()[1].position.y, -120);
    Input input;
    input.BeginFrame();
    input.Apply(events);
    EXPECT_FLOAT_EQ(input.WheelScroll(), 120);
    input.BeginFrame();
    EXPECT_FLOAT_EQ(input.WheelScroll(), 0);
}

TEST_F(WindowInput, TouchesDriveTouchesAndTheirMouseEchoesAreDropped) {
    source.HandleEvent(Finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f));
    // The same spot as the finger, since 135 / 540 = 0.25 and 720 / 960 = 0.75. Only
    // SDL_TOUCH_MOUSEID marks it as an echo; let through, it would report one touch twice.
    EXPECT_FALSE(source.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID)));
    source.HandleEvent(Finger(SDL_FINGERDOWN, 91, 0.5f, 0.5f));
    source.HandleEvent(Finger(SDL_FINGERUP, 77, 0.25f, 0.75f));
    // SDL's ids 77 and 91 were mapped to 0 and 1, and lifting 77 freed 0 for the next finger.
    source.HandleEvent(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f));  // reuses the freed id 0
    const auto events = Polled(source);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, InputEvent::Kind::TouchDown);
    EXPECT_EQ(events[0].fingerId, 0);
    EXPECT_EQ(events[0].position, Vec2(270, 480));
    EXPECT_EQ(events[1].fingerId, 1);
    EXPECT_EQ(events[2].kind, InputEvent::Kind::TouchUp);
    EXPECT_EQ(events[3].fingerId, 0);
}

TEST_F(WindowInput, LosingFocusReleasesTheMouseAndCancelsTouches) {
    Runtime rt;
    auto owned = std::make_unique<WindowInputSource>();
    // Kept because the source belongs to Input after the install, while the test still has to pass
    // it events.
    WindowInputSource& s = *owned;
    s.SetSizes(540, 960, 1080, 1920);
    Input::Install(rt, std::move(owned));
    s.HandleEvent(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    s.HandleEvent(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    rt.Step();
    EXPECT_TRUE(Input::Current().PointerHeld());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No button or finger release follows, so the source itself has to end both. Otherwise the
    // pointer would stay held after the window lost focus.
    s.HandleEvent(focus);
    rt.Step();
    EXPECT_TRUE(Input::Current().PointerUp());
    ASSERT_EQ(Input::Current().TouchCount(), 1);
    EXPECT_EQ(Input::Current().GetTouch(0).phase, TouchPhase::Canceled);
}

}  // namespace
