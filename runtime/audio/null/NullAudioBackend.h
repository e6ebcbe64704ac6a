// The headless audio backend: no sound, but playing sources advance by the frame's real time times
// their pitch, so non-looping sources stop at their clip's end exactly as they would when heard.
#pragma once

#include "runtime/audio/AudioSystem.h"

namespace kest {

class NullAudioBackend : public AudioBackend {
public:
    std::string_view Name() const override { return "null"; }
    void Update(const std::vector<SoundSource*>& playing, Vec3 listener, float masterVolume,
                float realDelta) override;
};

}  // namespace kest
