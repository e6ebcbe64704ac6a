// GalleryConfiguration: the level list of the gallery module, a configuration asset loaded by name
// ("Default Gallery Config", or "GalleryConfiguration" to override it) and handed to
// GalleryModule::SetConfiguration by the template root at start-up. Authored data with public fields;
// the only run-time change is GalleryModule rewriting each holder's Index to its position.
// Owned by the resource store (or by the test or tool that made it); the module keeps a Ref.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/assets/Asset.h"
#include "runtime/core/Object.h"
#include "runtime/render/Texture.h"

namespace kest {
class FieldRegistry;
class ResourceStore;
}

namespace KestTemplateNamespace {

class GalleryConfiguration : public kest::Asset {
public:
    struct LevelHolder {
        std::string ID;                 // progress is stored under it
        kest::Ref<kest::Sprite> Icon;   // the level's picture in the gallery menu
        int32_t Index = 0;              // position in m_levels, rewritten when installed

        LevelHolder() = default;
        LevelHolder(std::string id, kest::Ref<kest::Sprite> icon, int32_t index)
            : ID(std::move(id)), Icon(icon), Index(index) {}
    };

    std::vector<LevelHolder> m_levels;  // in play order
    // Length of one checkpoint cycle (a "stage"); below 2 behaves as 1.
    int32_t CheckpointsPerLevel = 0;
    // The last level of every group of CheckpointsPerLevel consecutive levels is a bonus level.
    bool HasBonusLevels = false;

    const std::vector<LevelHolder>& Levels() const { return m_levels; }
    // Whether the level at `index` closes a group of CheckpointsPerLevel levels as its bonus level.
    bool IsBonusLevel(int32_t index) const {
        return HasBonusLevels && CheckpointsPerLevel >= 2 && index >= 0 &&
               (index + 1) % CheckpointsPerLevel == 0;
    }

    // A configuration with one holder per ID, in order, each with the icon at the same position (none
    // where `levelIcons` is shorter) and Index = its position.
    static std::unique_ptr<GalleryConfiguration> CreateFrom(std::span<const std::string> levelIDs,
                                                            std::span<const kest::Ref<kest::Sprite>> levelIcons);

    // What makes this configuration unusable, naming the field, or nullopt when it can be installed.
    // Advancement assumes at least one level, and the bonus-level draw needs whole groups of at least
    // two checkpoints.
    std::optional<std::string> Validate() const;

    // How log messages name this asset: its resource name, or "(made in code)".
    std::string DisplayName() const;

    // Registers "GalleryConfiguration" and its level record with the field registry.
    static void RegisterFields(kest::FieldRegistry& registry);
};

// The gallery's registration list, for Runtime::RegisterTypes: the configuration and its level record.
void RegisterGalleryTypes(kest::ResourceStore& store);

}  // namespace KestTemplateNamespace
