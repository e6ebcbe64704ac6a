#include "runtime/audio/AudioTypes.h"

#include <filesystem>

#include "runtime/assets/ResourceStore.h"
#include "runtime/audio/SoundClip.h"
#include "runtime/audio/SoundSource.h"

namespace kest {
namespace {

void RegisterAudio(FieldRegistry& r) {
    r.AddEnum<RollOff>("RollOff", {{"Logarithmic", RollOff::Logarithmic}, {"Linear", RollOff::Linear}});
    r.AddComponentType<SoundSource>("SoundSource")
        .Field("clip", &SoundSource::clip)
        .Field("volume", &SoundSource::volume)
        .Field("pitch", &SoundSource::pitch)
        .Field("loop", &SoundSource::loop)
        .Field("playOnAwake", &SoundSource::playOnAwake)
        .Field("mute", &SoundSource::mute)
        .Field("spatialBlend", &SoundSource::spatialBlend)
        .Field("rolloffMode", &SoundSource::rolloffMode)
        .Field("minDistance", &SoundSource::minDistance)
        .Field("maxDistance", &SoundSource::maxDistance)
        .Method("Play", &SoundSource::Play);
    r.AddComponentType<AudioListener>("AudioListener");
}

}  // namespace

void RegisterAudioTypes(ResourceStore& store) {
    RegisterAudio(store.Registry());
    store.AddLoader("sounds/", [](ResourceStore& s, const std::string& name) -> std::unique_ptr<Asset> {
        // "sounds/click1" is sounds/click1.wav, else sounds/click1.ogg.
        for (const char* extension : {".wav", ".ogg"}) {
            const auto file = s.AssetFile(name + extension);
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) return SoundClip::LoadFromFile(file);
        }
        return nullptr;
    });
}

}  // namespace kest
