// GalleryItem: one cell of the gallery menu's grid: the level's picture, its best score or a dash,
// and a padlock while the level cannot be played; optionally its number and a mark on a bonus level. Copied
// from the menu's cell template by GalleryModule at the first opening after a configuration is installed,
// refilled by Initialize at every change of its level's score, destroyed with the next configuration.
#pragma once

#include <string>

#include "gallery/GalleryConfiguration.h"
#include "runtime/core/Component.h"
#include "runtime/core/Object.h"

namespace kest {
class Button;
class FieldRegistry;
class Image;
class SceneObject;
class Text;
}

namespace KestTemplateNamespace {

class GalleryItem : public kest::Component {
public:
    kest::Ref<kest::Image> m_background;
    kest::Ref<kest::Image> icon;
    kest::Ref<kest::Text> highscoreText;
    kest::Ref<kest::SceneObject> lockIcon;
    kest::Ref<kest::Text> levelNumberText;   // optional: the level's number, counted from 1
    kest::Ref<kest::SceneObject> bonusMark;  // optional: shown on the gallery's bonus levels

    // Fills the cell; a highscore below 0 shows the level locked.
    void Initialize(const GalleryConfiguration::LevelHolder& level, int highscore);

    kest::Image* Background() const;
    const GalleryConfiguration::LevelHolder& Level() const { return level; }
    bool IsUnlocked() const { return isUnlocked; }
    // The cell's text, "Score: 85%" or "Score: -".
    static std::string ScoreText(int highscore);

    static void RegisterFields(kest::FieldRegistry& registry);

private:
    GalleryConfiguration::LevelHolder level;
    bool isUnlocked = false;
};

}  // namespace KestTemplateNamespace
