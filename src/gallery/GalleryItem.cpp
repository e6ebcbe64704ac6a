#include "gallery/GalleryItem.h"

#include "gallery/GalleryModule.h"
#include "root/KestTemplate.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/SceneObject.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"

namespace KestTemplateNamespace {

kest::Image* GalleryItem::Background() const { return m_background.Get(); }

std::string GalleryItem::ScoreText(int highscore) {
    return highscore < 0 ? std::string("Score: -") : "Score: " + std::to_string(highscore) + "%";
}

void GalleryItem::Initialize(const GalleryConfiguration::LevelHolder& value, int highscore) {
    level = value;
    isUnlocked = highscore >= 0;
    const GalleryModule* gallery = KestTemplate::Gallery.Get();
    if (kest::Image* picture = icon.Get()) {
        picture->sprite = level.Icon;
        picture->color = isUnlocked || !gallery ? kest::Color{1, 1, 1, 1} : gallery->LockedItemColor();
    }
    if (kest::Text* text = highscoreText.Get()) text->text = ScoreText(highscore);
    if (kest::SceneObject* lock = lockIcon.Get()) lock->SetActive(!isUnlocked);
    if (kest::Text* number = levelNumberText.Get()) number->SetText(std::to_string(level.Index + 1));
    if (kest::SceneObject* mark = bonusMark.Get()) {
        const GalleryConfiguration* config = gallery ? gallery->Configuration() : nullptr;
        mark->SetActive(config && config->IsBonusLevel(level.Index));
    }
}

void GalleryItem::RegisterFields(kest::FieldRegistry& r) {
    r.AddComponentType<GalleryItem>("GalleryItem")
        .Field("m_background", &GalleryItem::m_background)
        .Field("icon", &GalleryItem::icon)
        .Field("highscoreText", &GalleryItem::highscoreText)
        .Field("lockIcon", &GalleryItem::lockIcon)
        .Field("levelNumberText", &GalleryItem::levelNumberText)
        .Field("bonusMark", &GalleryItem::bonusMark);
}

}  // namespace KestTemplateNamespace
