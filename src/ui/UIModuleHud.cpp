// UIModule: the stage bar, the HUD labels and the tutorials' positions.
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "ui/IntegerTextLabel.h"
#include "ui/UIModule.h"

namespace KestTemplateNamespace {
namespace {

// Drives the HUD's stage bar and stage numbers, reads and writes its text labels, and moves
// tutorial elements vertically. SetProgress picks the bar's look, either at once or, after a
// completed stage, through a routine that holds the full bar for a moment. Both paths share
// WriteStageTexts and SetSlotsResting, so the resting look is defined in one place. Missing labels
// and slots are skipped silently, whereas a tutorial element that cannot be found is logged as an
// error.
std::string_view LabelOf(const kest::Ref<kest::Text>& text) {
    const kest::Text* t = text.Get();
    return t ? t->GetText() : std::string_view();
}

void SetLabel(const kest::Ref<kest::Text>& text, std::string_view value) {
    if (kest::Text* t = text.Get()) t->SetText(value);
}

}  // namespace

void UIModule::SetProgress(int currentStage, int currentCheckpoint, bool immediately) {
    const int n = static_cast<int>(progressbarSlots.size());
    // A positive checkpoint wins over the immediately flag. Slots are reset first, so a lower
    // checkpoint also clears slots lit earlier. With 4 slots and checkpoint 2, the first two turn
    // active, the third is inactive and the fourth keeps the bonus look; a checkpoint beyond the
    // slot count just fills the bar.
    if (currentCheckpoint > 0) {
        SetSlotsResting();
        for (int j = 0; j < currentCheckpoint && j < n; ++j)
            if (kest::Image* slot = progressbarSlots[static_cast<size_t>(j)].Get()) slot->sprite = progressbarActive;
        WriteStageTexts(currentStage);
        return;
    }
    if (immediately) {
        SetSlotsResting();
        WriteStageTexts(currentStage);
        return;
    }
    // A stage was just completed: the full bar shows for a moment before the next stage's look.
    for (auto& slotRef : progressbarSlots)
        if (kest::Image* slot = slotRef.Get()) slot->sprite = progressbarActive;
    // The stage numbers still show their previous values here; the routine changes them together
    // with the slots.
    StartRoutine(UpdateHUDStageTextsRoutine(currentStage));
}

kest::Routine UIModule::UpdateHUDStageTextsRoutine(int currentStage) {
    // Real seconds, so the switch also happens while game time is paused.
    co_await kest::WaitRealSeconds{1.3f};
    WriteStageTexts(currentStage);
    SetSlotsResting();
}

void UIModule::WriteStageTexts(int currentStage) {
    if (kest::Text* t = currentStageText.Get()) IntegerTextLabel::SetText(*t, static_cast<int32_t>(currentStage));
    if (kest::Text* t = nextStageText.Get()) IntegerTextLabel::SetText(*t, static_cast<int32_t>(currentStage + 1));
}

void UIModule::SetSlotsResting() {
    const size_t n = progressbarSlots.size();
    // The last slot rests with the bonus sprite, even when it is the only one; an empty list does
    // nothing.
    for (size_t j = 0; j < n; ++j)
        if (kest::Image* slot = progressbarSlots[j].Get())
            slot->sprite = j + 1 == n ? progressbarInactiveBonus : progressbarInactive;
}

std::string_view UIModule::SwipeTutorialLabel() const { return LabelOf(swipeTutorialText); }
void UIModule::SetSwipeTutorialLabel(std::string_view value) { SetLabel(swipeTutorialText, value); }
std::string_view UIModule::TapToDoStuffTutorialLabel() const { return LabelOf(tapToDoStuffTutorialText); }
void UIModule::SetTapToDoStuffTutorialLabel(std::string_view value) { SetLabel(tapToDoStuffTutorialText, value); }
std::string_view UIModule::TopCurrentLevelLabel() const { return LabelOf(topCurrentLevelText); }
void UIModule::SetTopCurrentLevelLabel(std::string_view value) { SetLabel(topCurrentLevelText, value); }
std::string_view UIModule::CalloutLabel() const { return LabelOf(calloutText); }
void UIModule::SetCalloutLabel(std::string_view value) {
    SetLabel(calloutText, value);
}

std::string_view UIModule::LevelEndDetailLabel() const {
    for (const kest::Ref<kest::Text>& t : levelEndDetailTexts)
        if (t) return LabelOf(t);
    return {};
}

void UIModule::SetLevelEndDetailLabel(std::string_view value) {
    for (kest::Ref<kest::Text>& t : levelEndDetailTexts)
        if (t) SetLabel(t, value);
}

float UIModule::TutorialYPosition(UIElementType type) const {
    // The position belongs to the scene object that carries the element's navigation handler, so
    // the lookup goes from type to element to handler to rectangle, and a gap at any step ends in
    // the error below.
    const UIElement* element = Find(type);
    const kest::Component* handler = element ? element->NavigationHandler() : nullptr;
    const kest::RectTransform* rect = handler ? kest::RectTransform::Of(handler->GetSceneObject()) : nullptr;
    if (!rect) {
        kest::Log::Error("UIModule: the tutorial element is not registered or has no rectangle");
        // 0 is also a valid position, so a caller can tell a failure only by the log.
        return 0;
    }
    return rect->anchoredPosition.y;
}

void UIModule::SetTutorialYPosition(UIElementType type, float y) {
    const UIElement* element = Find(type);
    kest::Component* handler = element ? element->NavigationHandler() : nullptr;
    kest::RectTransform* rect = handler ? kest::RectTransform::Of(handler->GetSceneObject()) : nullptr;
    if (!rect) {
        kest::Log::Error("UIModule: the tutorial element is not registered or has no rectangle");
        return;
    }
    // Only y changes; x is written back as it was.
    rect->SetAnchoredPosition({rect->anchoredPosition.x, y});
}

}  // namespace KestTemplateNamespace
