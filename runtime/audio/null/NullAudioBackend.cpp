/*
 * Hands each playing source the frame's real time scaled by its pitch, counting negative pitch as
 * zero.
 */
#include "runtime/audio/null/NullAudioBackend.h"

#include <algorithm>

namespace kest {

void NullAudioBackend::Update(const std::vector<SoundSource*>& playing, Vec3, float, float realDelta) {
    for (SoundSource* s : playing) s->Advance(realDelta * std::max(s->pitch, 0.0f));
}

}  // namespace kest
