#include "games/paint/UIManager.h"

#include "runtime/assets/FieldRegistry.h"

void UIManager::Awake() {
    if (!instance) instance = kest::Ref<UIManager>(this);
}

void UIManager::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<UIManager>("UIManager")
        .Field("playerFill", &UIManager::playerFill)
        .Field("AIFill", &UIManager::AIFill)
        .Field("pointer", &UIManager::pointer)
        .Field("playerPercent", &UIManager::playerPercent)
        .Field("AIPercent", &UIManager::AIPercent)
        .Field("playerWinMark", &UIManager::playerWinMark)
        .Field("AIWinMark", &UIManager::AIWinMark);
}
