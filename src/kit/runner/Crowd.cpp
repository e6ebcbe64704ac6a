#include "kit/runner/Crowd.h"

#include <algorithm>
#include <cstdint>

void CrowdController::SetSize(int32_t value) {
    size = value;
    OnCrowdUpdate();
}

void CrowdController::Add(int32_t amount) {
    // Wraps like the kit's other 32-bit arithmetic instead of overflowing.
    SetSize(static_cast<int32_t>(static_cast<uint32_t>(size) + static_cast<uint32_t>(amount)));
}

void CrowdController::Remove(int32_t amount) {
    const int64_t left = static_cast<int64_t>(size) - amount;
    SetSize(static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX)));
}
