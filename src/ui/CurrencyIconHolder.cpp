/*
 * Spreads one shared sprite over a static list of raw holder pointers, which each holder joins on
 * awake and leaves on destroy.
 */
#include "ui/CurrencyIconHolder.h"

#include <algorithm>

#include "runtime/assets/FieldRegistry.h"
#include "runtime/ui/Image.h"

namespace KestTemplateNamespace {

void CurrencyIconHolder::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<CurrencyIconHolder>("CurrencyIconHolder");
}

void CurrencyIconHolder::OnUIAwake() {
    image = kest::Ref<kest::Image>(GetSceneObject().GetComponent<kest::Image>());
    if (instances.capacity() < 64) instances.reserve(64);
    instances.push_back(this);
    // With no shared icon set, the image keeps the sprite it already has.
    if (kest::Sprite* icon = m_icon.Get()) Apply(icon);
}

// Without this removal, SetIcon would call Apply through a dangling pointer.
void CurrencyIconHolder::OnUIDestroy() { std::erase(instances, this); }

void CurrencyIconHolder::SetIcon(kest::Sprite* icon) {
    // Setting the same icon again skips the walk over the holders.
    if (m_icon.Get() == icon) return;
    m_icon = kest::Ref<kest::Sprite>(icon);
    for (CurrencyIconHolder* holder : instances) holder->Apply(icon);
}

void CurrencyIconHolder::Apply(kest::Sprite* icon) {
    if (kest::Image* i = image.Get()) i->sprite = kest::Ref<kest::Sprite>(icon);
}

}  // namespace KestTemplateNamespace
