// Time of the frame loop. Game time follows the time scale (0 stops it and the physics steps); real
// time does not. The Runtime writes these once per frame (and sets the fixed-step view during physics
// steps); everything else only reads them, through Runtime::Current().time or the Time:: helpers.
#pragma once

#include <cstdint>

namespace kest {

struct TimeState {
    double time = 0;             // game seconds since start-up (scaled)
    double unscaledTime = 0;     // real seconds since start-up
    float deltaTime = 0;         // this frame's game seconds (the fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0; // this frame's real seconds
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // cap on one frame's game time, so a hitch cannot explode physics
    double fixedTime = 0;
    int64_t frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

namespace Time {
// Shortcuts to the current runtime's clock.
double GameTime();
double RealTime();
float DeltaTime();
float UnscaledDeltaTime();
void SetTimeScale(float scale);
int64_t FrameCount();
}  // namespace Time

}  // namespace kest
