// JSON views of the two save records, for the developer commands `kest-paint save dump FILE` (print
// a save file as JSON, whichever record it holds) and `kest-paint save write shop|gallery JSON OUT`
// (encode a record from JSON). Field names are the record's member names. When reading JSON a
// missing field keeps its fresh value, so `{"coins": 500}` is a whole shop record; an unknown or
// mistyped field is an error naming the field and what was expected. Never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/persistence/SaveRecords.h"

namespace KestTemplateNamespace {

nlohmann::json ShopToJson(const ShopSaveData& record);
nlohmann::json GalleryToJson(const GallerySaveData& record);
std::optional<ShopSaveData> ShopFromJson(const nlohmann::json& json, std::string& error);
std::optional<GallerySaveData> GalleryFromJson(const nlohmann::json& json, std::string& error);

// Decodes a save file of either kind (told apart by its root class) and returns it as indented JSON;
// texts that are not valid UTF-8 are shown with replacement characters.
std::optional<std::string> DumpSaveFileAsJson(std::span<const uint8_t> data, std::string& error);

// kind is "shop" or "gallery".
std::optional<std::vector<uint8_t>> EncodeSaveFromJson(std::string_view kind, const nlohmann::json& json,
                                                       std::string& error);

}  // namespace KestTemplateNamespace
