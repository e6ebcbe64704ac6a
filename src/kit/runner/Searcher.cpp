#include "kit/runner/Searcher.h"

#include "kit/runner/Damage.h"

void SearcherBehavior::Awake() {
    if (!(SearchInterval > 0)) {
        kest::Log::Warning(kest::Str("SearcherBehavior on '", GetSceneObject().Name(), "': SearchInterval ",
                                     SearchInterval, " is not above 0; it never searches"));
    }
}

void ExampleSearcherBehavior::Awake() {
    SearcherBehavior::Awake();
    StartSearch<DamageableUnit>(
        [](const std::vector<DamageableUnit*>& units) {
            for (DamageableUnit* u : units) u->TakeDamage(100);
        },
        10);
}
