// Tests' access to the menus of a UI module: Menu<MainMenuUI>(ui).startLevelButton. A module without
// that menu fails the test with the menu's class named, instead of dereferencing null.
#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "gallery/GalleryMenuUI.h"
#include "base/PointerEventListener.h"
#include "runtime/anim/Animator.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "shop/ShopMenuUI.h"
#include "ui/BonusLevelRewardMenuUI.h"
#include "ui/DialogUI.h"
#include "ui/LevelCompletedMenuUI.h"
#include "ui/LevelFailedMenuUI.h"
#include "ui/MainMenuUI.h"
#include "ui/NextUnlockPanelUI.h"
#include "ui/TopBarButtonUI.h"
#include "ui/UIModule.h"

namespace kest::test {

template <typename M>
M& Menu(const KestTemplateNamespace::UIModule& ui) {
    if (M* menu = ui.FindMenu<M>()) return *menu;
    throw std::runtime_error(std::string("the UI module has no menu of class ") + typeid(M).name());
}

}  // namespace kest::test
