// CurrencyIconHolder: marks a UI image that shows the coin icon. Every live holder is in one static
// list; writing Icon shows the new sprite in all of them, in registration order, and a holder made
// later picks up the current icon at creation. Nothing in this game writes Icon, so coins keep their
// authored picture.
#pragma once

#include <vector>

#include "runtime/render/Texture.h"
#include "runtime/ui/RectTransform.h"

namespace kest {
class Image;
class FieldRegistry;
}  // namespace kest

namespace KestTemplateNamespace {

class CurrencyIconHolder : public kest::UIBehaviour {
public:
    static kest::Sprite* Icon() { return m_icon.Get(); }
    static void SetIcon(kest::Sprite* icon);
    static const std::vector<CurrencyIconHolder*>& Instances() { return instances; }

    static void RegisterFields(kest::FieldRegistry& r);

protected:
    void OnUIAwake() override;
    void OnUIDestroy() override;

private:
    void Apply(kest::Sprite* icon);
    kest::Ref<kest::Image> image;
    static inline std::vector<CurrencyIconHolder*> instances;
    static inline kest::Ref<kest::Sprite> m_icon;
};

}  // namespace KestTemplateNamespace
