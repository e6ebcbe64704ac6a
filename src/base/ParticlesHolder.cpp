#include "base/ParticlesHolder.h"

#include "runtime/core/Runtime.h"
#include "runtime/render/QualitySettings.h"

bool ParticlesHolder::IsPlaying() const {
    for (const auto& p : particles)
        if (p && p->IsAlive()) return true;
    return false;
}

void ParticlesHolder::Play() {
    for (const auto& p : particles)
        if (p) p->Play();
}

void ParticlesHolder::Emit(int count) {
    for (const auto& p : particles)
        if (p) p->Emit(count);
}

void ParticlesHolder::Stop(bool clearParticles) {
    for (const auto& p : particles)
        if (p) p->Stop(clearParticles);
}

void AutoQualityDecreaser::Update(float t) {
    if (!(t - _timestamp > _checkTime)) return;
    _timestamp = t;
    const float frameTime = kest::Runtime::Current().time.deltaTime;
    if (frameTime <= 0) return;  // no game time passed this frame: nothing to sample
    _totalFPS += 1.0f / frameTime;
    _addedFPS += 1;
    const float average = _totalFPS / static_cast<float>(_addedFPS);
    if (average < _lowFPSThreshold && _addedFPS > _totalCheckCount) {
        if (kest::QualitySettings* q = kest::QualitySettings::Current()) q->DecreaseLevel(true);
        _totalFPS = 0;
        _addedFPS = 0;
    }
}

void AutoQualityDecreaser::Reset() {
    _totalFPS = 0;
    _addedFPS = 0;
    _timestamp = 0;
}
