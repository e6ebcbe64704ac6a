// GalleryModule: the template's single source for the current level and the player's progress
// through the level list (passed levels, best scores, the checkpoint cycle). One instance lives on its
// own kept-alive object under the template root and is reached as KestTemplate::Gallery.
//
// Order: the record is loaded in Awake ("levels.dat" in the data folder, or a fresh record), before
// any configuration exists; the root then installs a GalleryConfiguration with SetConfiguration, which
// always runs SetActiveLevel and so writes the file once per installed configuration. Every change to
// the record is saved at once, synchronously; a failed save is logged and the in-memory record keeps
// the change for the next save.
//
// The gallery menu (GalleryMenu) belongs to the same component: its show hook OnGalleryOpening builds
// one GalleryItem cell per level at the first opening after a configuration is installed (later
// openings reuse them), re-colours the active level's cell and selects it; SubmitScore refreshes the
// cells whose score or lock it changed. The menu references are set in the template and optional:
// without a cell template or a grid the menu shows nothing but still switches back and forth.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gallery/GalleryConfiguration.h"
#include "gallery/GalleryItem.h"
#include "persistence/SaveRecords.h"
#include "runtime/core/Component.h"
#include "runtime/core/Math.h"
#include "runtime/core/Object.h"

namespace kest {
class Button;
class FieldRegistry;
class GridLayout;
class ObjectTemplate;
class RectTransform;
class ScrollView;
}

namespace KestTemplateNamespace {

class GalleryModule : public kest::Component {
public:
    using SaveData = GallerySaveData;
    using LevelHolder = GalleryConfiguration::LevelHolder;
    // The play button's hook: takes the chosen level, answers true when the game accepted it.
    using PlayButtonClickedDelegate = std::function<bool(const LevelHolder&)>;

    static constexpr const char* SAVE_FILE_NAME = "levels.dat";

    void Awake() override;

    // ---- read-only properties ----------------------------------------------------------------
    GalleryConfiguration* Configuration() const { return configuration.Get(); }
    int NumberOfLevels() const;
    // The active level's Index with a configuration installed, otherwise 0.
    int ActiveLevelIndex() const;
    // The holder at the record's activeLevelIndex; none without a configuration.
    const LevelHolder* ActiveLevel() const;
    // The holder at a position, or none outside the list.
    const LevelHolder* operator[](int index) const;
    // The first holder with exactly this ID, or none.
    const LevelHolder* operator[](std::string_view levelID) const;
    int CompletedLevelCount() const { return completedLevelCount; }
    int TotalPlayedLevelCount() const { return saveData.totalPlayedLevelCount; }
    int CheckpointsPerStage() const;
    bool PlayingBonusLevel() const;
    bool PlayingRandomLevels() const { return playingRandomLevels; }
    const SaveData& GetSaveData() const { return saveData; }
    static std::filesystem::path SavePath();

    // ---- operations --------------------------------------------------------------------------
    // Installs a level list. A configuration that fails GalleryConfiguration::Validate, or holds a
    // level whose resource (LevelResourceName) the resource store does not have, is refused with an
    // error naming the asset and the field or level ID, and the previous configuration stays.
    void SetConfiguration(kest::Ref<GalleryConfiguration> configuration);
    // Makes the level with this ID active (an unknown ID keeps the stored index, clamped); saves.
    void SetActiveLevel(std::string_view levelID);
    // Advances the checkpoint cycle and the active level (in order, or at random once every level
    // has been passed); saves.
    void IncrementActiveLevel();

    void GetCurrentProgress(int& stage, int& checkpoint) const;
    void GetCurrentProgress(int& level) const;
    void GetNextProgress(int& stage, int& checkpoint) const;
    void GetNextProgress(int& level) const;

    // The best score of a passed level, or -1.
    int GetHighscore(std::string_view levelID) const;
    // Records a pass and a best score; saves unless the score does not beat the stored one.
    void SubmitScore(std::string_view levelID, int score);
    // Marks every configured level passed with score 100; saves. The derived counts follow at the
    // next SetConfiguration.
    void UnlockAllLevels();

    void SaveSettings();
    void LoadSettings();
    // Deletes the save file and loads again (a fresh record).
    void ResetSettings();
    // False (logged) when the file could not be written; the previous file is then left whole.
    static bool SaveSettingsInternal(const SaveData& saveData);
    static SaveData LoadSettingsInternal();

    // ---- the gallery menu ----------------------------------------------------------------------
    kest::Ref<kest::ObjectTemplate> galleryItemTemplate;  // copied once per level
    kest::Ref<kest::ScrollView> itemsScrollView;
    kest::Ref<kest::GridLayout> itemsHolder;  // parent of the cells
    kest::Ref<kest::Button> closeButton;      // optional
    kest::Ref<kest::Button> playButton;
    kest::Ref<kest::RectTransform> selectedItemHighlight;
    kest::Color m_lockedItemColor{0.35f, 0.35f, 0.4f, 1};
    kest::Color activeItemBackgroundColor{1.0f, 0.8f, 0.25f, 1};
    // Width of a level cell in UI units; its height follows the first level picture's proportions
    // (itemAspectRatio), and the selection frame takes the same size. Set at the first opening.
    float itemWidth = 100;

    // The GalleryMenu show hook: builds the cells once, refreshes them and selects the active level.
    void OnGalleryOpening();
    // Selects a cell; none clears the selection. The active level does not change.
    void OnGalleryItemClicked(GalleryItem* item);
    kest::Color LockedItemColor() const { return m_lockedItemColor; }
    float ItemAspectRatio() const { return itemAspectRatio; }
    // The cell of level `index`, or none before the menu has been built.
    GalleryItem* Item(int index) const;
    GalleryItem* SelectedItem() const { return selectedItem.Get(); }
    // What a cell shows for level `index`: its best score, 0 when it is playable without one (the
    // first level, or the level before it has a score), -1 when it is locked.
    int CellScore(int index) const;

    // Menu hook (set by a game built on the template).
    PlayButtonClickedDelegate OnGalleryPlayButtonClicked;

    // The resource that holds the level at a position of the list (a game's level templates, such as
    // "level-" + (position + 1)), for SetConfiguration's check that every configured level exists.
    // Set once by a game's registration list, before any configuration is installed; empty (the
    // template alone) skips the check.
    using LevelResourceNamer = std::function<std::string(int position)>;
    static inline LevelResourceNamer LevelResourceName;
    static void RegisterFields(kest::FieldRegistry& registry);

private:
    // The first configured level whose resource the store lacks, described for the refusal; none
    // when all exist or nothing names the resources.
    static std::optional<std::string> MissingLevelResource(const GalleryConfiguration& config);
    // Applies SetActiveLevel's rules; `levelID` none means "no ID" (a fresh record).
    void ActivateLevel(const std::string* levelID);
    int NextRandomIndex() const;
    bool CanDrawOtherIndex() const;
    void DestroyMenuItems();
    void BuildMenuItems();
    // Refills the cell of level `index` from the stored scores (nothing before the menu is built).
    void RefreshItem(int index);
    void OnPlayButtonClicked();
    void OnCloseButtonClicked();

    // Menu state: the cells are built by the menu at its first opening.
    bool initialized = false;
    float itemAspectRatio = 1;
    int32_t completedLevelCount = 0;
    bool playingRandomLevels = false;
    kest::Ref<GalleryConfiguration> configuration;
    // Menu state: one cell per level (none until built) and the selected cell.
    std::vector<kest::Ref<GalleryItem>> galleryItems;
    kest::Ref<GalleryItem> selectedItem;
    SaveData saveData;
    std::unordered_map<std::string, int32_t> levelHighscores;
};

}  // namespace KestTemplateNamespace
