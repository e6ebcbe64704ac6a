// Encodes and decodes the shop and gallery save records (SaveRecords.h) as the binary object-graph
// streams of "configuration.dat" and "levels.dat". Called by the shop and gallery modules with the
// bytes they read or will write (file access is theirs), and by the `save dump` tool. Stateless and
// free of runtime dependencies; decoding never throws and treats its input as untrusted: a failure
// yields no record at all, only an error naming the fault and its byte offset, and the caller then
// falls back to a fresh record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "src/persistence/SaveRecords.h"

namespace KestTemplateNamespace {

template <typename Record>
struct DecodeResult {
    std::optional<Record> record;  // set exactly when decoding succeeded
    std::string error;             // what was wrong and at which byte, when it failed
    bool Ok() const { return record.has_value(); }
};

enum class SaveKind { Shop, Gallery };

std::vector<uint8_t> EncodeShop(const ShopSaveData& record);
std::vector<uint8_t> EncodeGallery(const GallerySaveData& record);

DecodeResult<ShopSaveData> DecodeShop(std::span<const uint8_t> data);
DecodeResult<GallerySaveData> DecodeGallery(std::span<const uint8_t> data);

// Which record a stream holds, from its root class name (the stream must parse; the members are not
// checked). Returns nullopt with `error` set otherwise.
std::optional<SaveKind> DetectSaveKind(std::span<const uint8_t> data, std::string& error);

}  // namespace KestTemplateNamespace
