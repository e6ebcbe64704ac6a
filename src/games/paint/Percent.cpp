#include "games/paint/Percent.h"

#include "runtime/assets/FieldRegistry.h"

void Percent::RegisterFields(kest::FieldRegistry& r) {
    r.AddEnum<Percent::Type>("Percent.Type",
                             {{"AI", Percent::Type::AI}, {"Player", Percent::Type::Player}, {"None", Percent::Type::None}});
    r.AddComponentType<Percent>("Percent").Field("currentType", &Percent::currentType);
}
