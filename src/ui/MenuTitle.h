// MenuTitle: a game scene's own title on the shared main menu. The menus belong to the template's
// UI module, which outlives every scene and shows the title its template authors; a game built on the
// template puts one MenuTitle in its game scene to show its own name there instead. While the
// component lives the menu shows `title`; when it goes (the scene unloads) the authored title comes
// back, so a scene without one shows the template's. A scene with none changes nothing.
#pragma once

#include <optional>
#include <string>

#include "runtime/core/Component.h"

namespace kest {
class FieldRegistry;
}

namespace KestTemplateNamespace {

class MenuTitle : public kest::Component {
public:
    std::string title;

    void Awake() override;
    void OnDestroy() override;

    static void RegisterFields(kest::FieldRegistry& r);

private:
    std::optional<std::string> replaced;  // the title shown before this one
};

}  // namespace KestTemplateNamespace
