// The meaningful ranges of the numbers in the two save records, applied when a record is loaded.
// A file edited by hand, damaged in a way the decoder cannot see, or written by a future version may
// carry any 32- or 64-bit value; the modules do arithmetic on these (level numbers, the checkpoint
// cycle, the coin balance) that must neither overflow nor show a negative balance. The gallery and the
// shop call ClampLoadedRecord right after loading; each clamped field is logged with the old and new
// value. Increments of these fields saturate at the same limits (SaturatingIncrement).
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "persistence/SaveRecords.h"

namespace KestTemplateNamespace {

// Stage and checkpoint: a million checkpoint cycles is far beyond any real play (years of levels back
// to back), and keeps checkpoint + perStage * stage (the level number) well inside 32 bits.
inline constexpr int32_t kMaxStage = 1'000'000;
inline constexpr int32_t kMaxCheckpoint = 1'000'000;
// Counts and indexes stay one below the 32-bit limit, so "count + 1" (the next level's number, the
// next index before wrapping) is always representable.
inline constexpr int32_t kMaxPlayedLevelCount = std::numeric_limits<int32_t>::max() - 1;
inline constexpr int32_t kMaxActiveLevelIndex = std::numeric_limits<int32_t>::max() - 1;

// Clamps every field to its range, logging each change (naming `what`, the record). True when
// anything was clamped.
bool ClampLoadedRecord(GallerySaveData& record, std::string_view what);
bool ClampLoadedRecord(ShopSaveData& record, std::string_view what);

// value + 1, but not above `maximum`.
inline int32_t SaturatingIncrement(int32_t value, int32_t maximum) { return value < maximum ? value + 1 : maximum; }

}  // namespace KestTemplateNamespace
