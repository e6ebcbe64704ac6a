/*
 * Forces the numbers of a loaded gallery or shop record into their ranges, in place. Each overload
 * passes its fields to ClampField, which logs and corrects a value out of range, and returns
 * whether anything changed.
 */
#include "persistence/SaveRecordLimits.h"

#include "runtime/core/Log.h"

namespace KestTemplateNamespace {
namespace {

// A stage of -3 becomes 0 and one of 2000000 becomes 1000000. The warning comes before the
// assignment because it prints the old value.
template <typename T>
bool ClampField(T& value, T minimum, T maximum, std::string_view what, std::string_view field) {
    const T clamped = value < minimum ? minimum : (value > maximum ? maximum : value);
    if (clamped == value) return false;
    kest::Log::Warning(kest::Str("The ", what, " file holds ", field, " = ", value, ", outside ", minimum, " to ",
                                 maximum, "; using ", clamped));
    value = clamped;
    return true;
}

}  // namespace

bool ClampLoadedRecord(GallerySaveData& record, std::string_view what) {
    bool clamped = false;
    // Unlike ||, |= does not short-circuit, so later fields are still clamped after one has
    // changed.
    clamped |= ClampField<int32_t>(record.activeLevelIndex, 0, kMaxActiveLevelIndex, what, "activeLevelIndex");
    clamped |= ClampField<int32_t>(record.stage, 0, kMaxStage, what, "stage");
    clamped |= ClampField<int32_t>(record.checkpoint, 0, kMaxCheckpoint, what, "checkpoint");
    clamped |= ClampField<int32_t>(record.totalPlayedLevelCount, 0, kMaxPlayedLevelCount, what,
                                   "totalPlayedLevelCount");
    return clamped;
}

bool ClampLoadedRecord(ShopSaveData& record, std::string_view what) {
    bool clamped = false;
    // The balance is never negative, even when an edited file says otherwise.
    clamped |= ClampField<int64_t>(record.coins, 0, std::numeric_limits<int64_t>::max(), what, "coins");
    return clamped;
}

}  // namespace KestTemplateNamespace
