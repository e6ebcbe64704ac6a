// The two persisted records of the template: the shop's wallet and wardrobe and the gallery's level
// progress. Plain data only; the shop and gallery modules own one each (as ShopModule::SaveData and
// GalleryModule::SaveData) and hand it to SaveCodec to write or read. A default-constructed record is
// the fresh record a first start (or an unreadable file) gives. Member order matches the order in the
// save file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KestTemplateNamespace {

struct ShopSaveData {
    int64_t coins = 0;
    std::vector<std::string> unlockedItems;
    std::vector<std::string> equippedItems;
    // Null (no promised item) and an empty ID are different values in the file, so this is optional.
    std::optional<std::string> nextFreeUnlock;
    int32_t nextFreeUnlockProgress = 0;

    bool operator==(const ShopSaveData&) const = default;
};

struct GallerySaveData {
    std::vector<std::string> passedLevels;
    // Parallel to passedLevels; a file may hold lists of different lengths, which readers must tolerate.
    std::vector<int32_t> highscores;
    int32_t activeLevelIndex = 0;
    // Null until a configuration has named the active level.
    std::optional<std::string> activeLevelID;
    int32_t stage = 0;
    int32_t checkpoint = 0;
    int32_t totalPlayedLevelCount = 0;

    bool operator==(const GallerySaveData&) const = default;
};

}  // namespace KestTemplateNamespace
