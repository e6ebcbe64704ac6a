// The gallery menu half of GalleryModule: building and refreshing the level cells, the selection and
// the play and close buttons. The progression half is GalleryModule.cpp.
#include <string>

#include "base/DelayManager.h"
#include "gallery/GalleryModule.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/core/Log.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/services/Haptics.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/ScrollView.h"
#include "services/AudioModule.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {

// Silent when there is no audio module, so callers need no check of their own.
void PlayClick(AudioModule::ButtonState state) {
    if (AudioModule* audio = KestTemplate::Audio.Get()) audio->PlayButtonClickAudio(state);
}

// A refused tap: the button flashes, the device warns, the negative click sounds.
void Refuse(kest::Button* button) {
    // Each kind of feedback is tried separately: a missing button or haptics service skips only
    // its own part, and the negative click is still requested.
    if (button) ExtensionFunctions::ButtonNotFunctionalFeedback(*button);
    if (kest::Haptics* haptics = kest::Haptics::Current()) haptics->Play(kest::HapticKind::Warning);
    PlayClick(AudioModule::ButtonState::Negative);
}

void SetInteractable(const kest::Ref<kest::Button>& button, bool value) {
    if (kest::Button* b = button.Get()) b->interactable = value;
}

}  // namespace

GalleryItem* GalleryModule::Item(int index) const {
    // A position inside the list can still give null, because the entries stay empty until
    // BuildMenuItems fills them.
    if (index < 0 || static_cast<size_t>(index) >= galleryItems.size()) return nullptr;
    return galleryItems[static_cast<size_t>(index)].Get();
}

// Scores are looked up by ID in levelHighscores. With levels A, B and C and only A passed, at 85,
// the cells get 85, 0 and -1: B is open because A has a score, C stays locked.
int GalleryModule::CellScore(int index) const {
    const LevelHolder* level = (*this)[index];
    if (!level) return -1;
    if (auto it = levelHighscores.find(level->ID); it != levelHighscores.end()) return it->second;
    if (index == 0) return 0;
    const LevelHolder* previous = (*this)[index - 1];
    return previous && levelHighscores.contains(previous->ID) ? 0 : -1;
}

void GalleryModule::OnGalleryOpening() {
    UIModule* ui = KestTemplate::UI.Get();
    if (!configuration) {
        kest::Log::Error("Call SetConfiguration before displaying the Gallery!");
        if (ui) {
            ui->Hide(UIElementType::GalleryMenu, 0, 0);
            ui->Show(UIElementType::MainMenu, 0, 0, 0);
        }
        return;
    }
    if (!initialized) {
        initialized = true;
        const kest::Vec2 cell(itemWidth, itemWidth * itemAspectRatio);
        if (kest::GridLayout* grid = itemsHolder.Get()) grid->cellSize = cell;
        if (kest::RectTransform* highlight = selectedItemHighlight.Get()) highlight->SetSize(cell);
        BuildMenuItems();
        if (kest::ScrollView* scroll = itemsScrollView.Get()) scroll->SetVerticalNormalizedPosition(1);
    }
    SetInteractable(playButton, true);
    SetInteractable(closeButton, true);
    for (size_t i = 0; i < galleryItems.size(); ++i)
        if (GalleryItem* item = galleryItems[i].Get())
            if (kest::Image* background = item->Background())
                background->color = static_cast<int>(i) == saveData.activeLevelIndex ? activeItemBackgroundColor
                                                                                      : kest::Color{1, 1, 1, 1};
    OnGalleryItemClicked(Item(saveData.activeLevelIndex));
}

void GalleryModule::BuildMenuItems() {
    kest::ObjectTemplate* cellTemplate = galleryItemTemplate.Get();
    kest::GridLayout* grid = itemsHolder.Get();
    if (!cellTemplate || !grid) {
        kest::Log::Error("GalleryModule: the gallery menu has no cell template or no grid; it shows no levels");
        return;
    }
    // Sized to the whole list first, so an early return below leaves the remaining entries empty
    // and Item still answers null for them.
    galleryItems.assign(configuration->m_levels.size(), kest::Ref<GalleryItem>());
    for (size_t i = 0; i < galleryItems.size(); ++i) {
        kest::SceneObject* copy = cellTemplate->Instantiate(&grid->GetSceneObject().GetTransform());
        GalleryItem* item = copy ? copy->GetComponent<GalleryItem>() : nullptr;
        if (!item) {
            kest::Log::Error("GalleryModule: the gallery cell template has no GalleryItem component");
            if (copy) kest::Runtime::Current().Destroy(*copy);
            return;
        }
        copy->SetName("Level " + std::to_string(i + 1));
        // The listener holds a Ref and resolves it at each click; an empty one reaches
        // OnGalleryItemClicked as null and clears the selection. It also captures this, so the
        // module must outlive the cell's button.
        if (kest::Button* button = copy->GetComponent<kest::Button>()) {
            kest::Ref<GalleryItem> cell(item);
            button->onClick.AddListener([this, cell] {
                OnGalleryItemClicked(cell.Get());
                PlayClick(AudioModule::ButtonState::Neutral);
            });
        }
        // Stored before RefreshItem, which finds the cell through Item and would otherwise do
        // nothing.
        galleryItems[i] = kest::Ref<GalleryItem>(item);
        RefreshItem(static_cast<int>(i));
    }
    // One rebuild after the last cell, and before OnGalleryOpening sets the scroll position.
    grid->RebuildNow();
}

void GalleryModule::RefreshItem(int index) {
    GalleryItem* item = Item(index);
    const LevelHolder* level = (*this)[index];
    // A position outside the list or a cell not yet built is skipped, so callers may pass the last
    // level's Index + 1.
    if (item && level) item->Initialize(*level, CellScore(index));
}

void GalleryModule::OnGalleryItemClicked(GalleryItem* item) {
    kest::RectTransform* highlight = selectedItemHighlight.Get();
    if (!item) {
        selectedItem.Reset();
        if (highlight) highlight->GetSceneObject().SetActive(false);
        return;
    }
    // Recorded even when there is no frame to move, since the play button reads the selection.
    selectedItem = kest::Ref<GalleryItem>(item);
    if (!highlight) return;
    // The frame rides on the cell itself, drawn after the cell's own parts, so it follows the cell
    // through the grid's layout and the scrolling without being placed by the grid.
    highlight->GetSceneObject().SetActive(true);
    highlight->GetSceneObject().GetTransform().SetParent(&item->GetSceneObject().GetTransform(), false);
    highlight->GetSceneObject().GetTransform().SetSiblingIndex(item->GetSceneObject().GetTransform().ChildCount());
}

void GalleryModule::OnPlayButtonClicked() {
    GalleryItem* item = selectedItem.Get();
    if (!item || !item->IsUnlocked()) {
        Refuse(playButton.Get());
        return;
    }
    // With no hook set the press ends here, without feedback and with both buttons still on.
    if (!OnGalleryPlayButtonClicked) return;
    // A false answer is treated like a locked level: the press is refused and the menu stays
    // usable.
    if (!OnGalleryPlayButtonClicked(item->Level())) {
        Refuse(playButton.Get());
        return;
    }
    // Once the level is accepted, both buttons go off so that a further press cannot ask for it
    // again or close the menu.
    SetInteractable(playButton, false);
    SetInteractable(closeButton, false);
    PlayClick(AudioModule::ButtonState::Positive);
}

void GalleryModule::OnCloseButtonClicked() {
    UIModule* ui = KestTemplate::UI.Get();
    // A press that arrives while the menu is not visible must not bring up the main menu.
    if (!ui || !ui->IsVisible(UIElementType::GalleryMenu)) return;
    ui->Hide(UIElementType::GalleryMenu, -0.25f, 0);
    ui->Show(UIElementType::MainMenu, -0.25f, 0.25f, 0);
    PlayClick(AudioModule::ButtonState::Neutral);
}

void GalleryModule::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<GalleryModule>("GalleryModule")
        .Field("galleryItemTemplate", &GalleryModule::galleryItemTemplate)
        .Field("itemsScrollView", &GalleryModule::itemsScrollView)
        .Field("itemsHolder", &GalleryModule::itemsHolder)
        .Field("closeButton", &GalleryModule::closeButton)
        .Field("playButton", &GalleryModule::playButton)
        .Field("selectedItemHighlight", &GalleryModule::selectedItemHighlight)
        .Field("m_lockedItemColor", &GalleryModule::m_lockedItemColor)
        .Field("activeItemBackgroundColor", &GalleryModule::activeItemBackgroundColor)
        .Field("itemWidth", &GalleryModule::itemWidth);
    GalleryItem::RegisterFields(r);
}

}  // namespace KestTemplateNamespace
