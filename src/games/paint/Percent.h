// Percent: a marker that level templates may put on objects to say which side they stand for. Nothing
// in the game reads it; it only carries the author's note, so templates that use it load.
#pragma once

#include <cstdint>

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
}

class Percent : public kest::Component {
public:
    enum class Type : int32_t { AI = 0, Player = 1, None = 2 };

    Type currentType = Type::None;

    static void RegisterFields(kest::FieldRegistry& r);
};
