#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryMenuUI.h"

#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"

namespace KestTemplateNamespace {

// Makes one level per ID. With 3 IDs and 2 icons, the level at index 2 gets an empty icon and a
// warning is logged; surplus icons are ignored without one. No IDs give an empty configuration,
// which Validate rejects.
std::unique_ptr<GalleryConfiguration> GalleryConfiguration::CreateFrom(
    std::span<const std::string> levelIDs, std::span<const kest::Ref<kest::Sprite>> levelIcons) {
    if (levelIcons.size() < levelIDs.size())
        kest::Log::Warning(kest::Str("GalleryConfiguration.CreateFrom: ", levelIDs.size(), " level IDs but only ",
                                     levelIcons.size(), " icons; the remaining levels have no icon"));
    auto configuration = std::make_unique<GalleryConfiguration>();
    configuration->m_levels.reserve(levelIDs.size());
    for (size_t i = 0; i < levelIDs.size(); ++i) {
        kest::Ref<kest::Sprite> icon = i < levelIcons.size() ? levelIcons[i] : kest::Ref<kest::Sprite>();
        configuration->m_levels.emplace_back(levelIDs[i], icon, static_cast<int32_t>(i));
    }
    return configuration;
}

// Returns the first problem found, or nullopt when there is none. The checkpoint rules apply only
// with bonus levels on.
std::optional<std::string> GalleryConfiguration::Validate() const {
    if (m_levels.empty()) return std::string("m_levels holds no level");
    if (!HasBonusLevels) return std::nullopt;
    if (CheckpointsPerLevel < 2)
        return kest::Str("HasBonusLevels is set but CheckpointsPerLevel is ", CheckpointsPerLevel,
                         "; bonus levels need at least 2 checkpoints per level");
    // The check above has ruled out negative values, which this cast would turn into huge ones.
    // With 5 checkpoints per level, 4 levels are refused and 5 pass.
    if (m_levels.size() < static_cast<size_t>(CheckpointsPerLevel))
        return kest::Str("HasBonusLevels is set but m_levels holds ", m_levels.size(),
                         " levels, fewer than one group of CheckpointsPerLevel (", CheckpointsPerLevel, ")");
    return std::nullopt;
}

std::string GalleryConfiguration::DisplayName() const {
    return ResourceName().empty() ? std::string("(made in code)") : ResourceName();
}

void GalleryConfiguration::RegisterFields(kest::FieldRegistry& registry) {
    registry.AddRecordType<LevelHolder>("GalleryConfiguration.LevelHolder")
        .Field("ID", &LevelHolder::ID)
        .Field("Icon", &LevelHolder::Icon)
        .Field("Index", &LevelHolder::Index);
    registry.AddAssetType<GalleryConfiguration>("GalleryConfiguration")
        .Field("m_levels", &GalleryConfiguration::m_levels)
        .Field("CheckpointsPerLevel", &GalleryConfiguration::CheckpointsPerLevel)
        .Field("HasBonusLevels", &GalleryConfiguration::HasBonusLevels);
}

void RegisterGalleryTypes(kest::ResourceStore& store) {
    GalleryConfiguration::RegisterFields(store.Registry());
    GalleryMenuUI::RegisterFields(store.Registry());
}

}  // namespace KestTemplateNamespace
