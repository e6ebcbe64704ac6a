// ShopTab: the component on one tab button of the shop menu. It only carries its three parts; the
// shop module sets the icon, binds the button and swaps the background between the active and the
// inactive sprite. Lives on a copy of the menu's tab template; the module keeps a Ref.
#pragma once

#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Button;
class Image;
}  // namespace kest

namespace KestTemplateNamespace {

class ShopTab : public kest::Component {
public:
    kest::Ref<kest::Image> m_icon;        // shows the tab's Icon
    kest::Ref<kest::Image> m_background;  // marks the tab active or inactive
    kest::Ref<kest::Button> m_button;     // selects the tab

    kest::Ref<kest::Image> Icon() const { return m_icon; }
    kest::Ref<kest::Image> Background() const { return m_background; }
    kest::Ref<kest::Button> Button() const { return m_button; }
};

}  // namespace KestTemplateNamespace
