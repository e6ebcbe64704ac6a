#include "runtime/core/Time.h"

#include "runtime/core/Routine.h"
#include "runtime/core/Runtime.h"

namespace kest {
namespace Time {
double GameTime() { return Runtime::Current().time.time; }
double RealTime() { return Runtime::Current().time.unscaledTime; }
float DeltaTime() { return Runtime::Current().time.deltaTime; }
float UnscaledDeltaTime() { return Runtime::Current().time.unscaledDeltaTime; }
void SetTimeScale(float scale) { Runtime::Current().time.timeScale = scale < 0 ? 0 : scale; }
int64_t FrameCount() { return Runtime::Current().time.frameCount; }
}  // namespace Time

namespace detail {
double NowGameTime() { return Runtime::Current().time.time; }
double NowRealTime() { return Runtime::Current().time.unscaledTime; }
}  // namespace detail

}  // namespace kest
