#include "gallery/GalleryModule.h"

#include <algorithm>

#include "persistence/SaveCodec.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveRecordLimits.h"
#include "runtime/assets/ContentRefusal.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/engine/Engine.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/GridLayout.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace KestTemplateNamespace {
namespace {

constexpr std::string_view kRecordName = "level progress";

// A uniform whole number in 0 .. count - 1; 0 for an empty range.
int DrawBelow(int count) {
    if (count <= 0) return 0;
    return kest::Runtime::Current().random.Range(0, count);
}

// A modulo that stays in 0 .. divisor - 1 even for a negative value read from an old or edited file.
int Wrap(int value, int divisor) {
    // In C++ the remainder takes the sign of the dividend: for value -1 and divisor 5, m is -1 and
    // the result is 4. The divisor must be positive.
    int m = value % divisor;
    return m < 0 ? m + divisor : m;
}

}  // namespace

void GalleryModule::Awake() {
    // The buttons are bound before the record is loaded, so they work whatever the record holds.
    if (kest::Button* b = playButton.Get()) b->onClick.AddListener([this] { OnPlayButtonClicked(); });
    if (kest::Button* b = closeButton.Get()) b->onClick.AddListener([this] { OnCloseButtonClicked(); });
    // No configuration exists yet, so this fills only the record and the score lookup; the derived
    // counts wait for SetConfiguration.
    LoadSettings();
}

// ---- properties --------------------------------------------------------------------------------

int GalleryModule::NumberOfLevels() const {
    const GalleryConfiguration* config = configuration.Get();
    return config ? static_cast<int>(config->m_levels.size()) : 0;
}

// Goes through ActiveLevel, so a stored index outside the list reads as 0 instead of being
// returned raw.
int GalleryModule::ActiveLevelIndex() const {
    const LevelHolder* level = ActiveLevel();
    return level ? level->Index : 0;
}

const GalleryModule::LevelHolder* GalleryModule::ActiveLevel() const { return (*this)[saveData.activeLevelIndex]; }

const GalleryModule::LevelHolder* GalleryModule::operator[](int index) const {
    const GalleryConfiguration* config = configuration.Get();
    if (!config || index < 0 || static_cast<size_t>(index) >= config->m_levels.size()) return nullptr;
    return &config->m_levels[static_cast<size_t>(index)];
}

const GalleryModule::LevelHolder* GalleryModule::operator[](std::string_view levelID) const {
    const GalleryConfiguration* config = configuration.Get();
    if (!config) return nullptr;
    for (const LevelHolder& level : config->m_levels)
        if (level.ID == levelID) return &level;
    return nullptr;
}

int GalleryModule::CheckpointsPerStage() const {
    const GalleryConfiguration* config = configuration.Get();
    return config ? config->CheckpointsPerLevel : 0;
}

// True on the last checkpoint of a cycle: with 5 checkpoints per level, when checkpoint is 4. The
// random draw picks a bonus level at that same checkpoint, so the test does not need the level's
// index.
bool GalleryModule::PlayingBonusLevel() const {
    const GalleryConfiguration* config = configuration.Get();
    return config && config->HasBonusLevels && config->CheckpointsPerLevel == saveData.checkpoint + 1;
}

std::filesystem::path GalleryModule::SavePath() { return kest::Runtime::Current().DataDir() / SAVE_FILE_NAME; }

// ---- configuration and the active level --------------------------------------------------------

void GalleryModule::SetConfiguration(kest::Ref<GalleryConfiguration> newConfiguration) {
    GalleryConfiguration* config = newConfiguration.Get();
    if (!config || config == configuration.Get()) return;
    // A configuration that cannot be installed is content that cannot play as authored: logged, and
    // recorded so the host can end the run (the previous configuration stays meanwhile).
    std::optional<std::string> problem = config->Validate();
    if (!problem) problem = MissingLevelResource(*config);
    if (problem) {
        const std::string message =
            kest::Str("GalleryConfiguration \"", config->DisplayName(), "\" was not installed: ", *problem);
        kest::Log::Error(message);
        kest::RecordContentRefusal(message);
        return;
    }

    DestroyMenuItems();
    initialized = false;

    configuration = newConfiguration;
    for (size_t i = 0; i < config->m_levels.size(); ++i) config->m_levels[i].Index = static_cast<int32_t>(i);

    if (const kest::Sprite* icon = config->m_levels.front().Icon.Get(); icon && icon->PixelWidth() > 0)
        itemAspectRatio = icon->PixelHeight() / icon->PixelWidth();

    galleryItems.assign(config->m_levels.size(), kest::Ref<GalleryItem>());

    // Runs while playingRandomLevels still holds its value from before this call, which decides
    // whether the checkpoint follows the level's position.
    ActivateLevel(saveData.activeLevelID ? &*saveData.activeLevelID : nullptr);

    completedLevelCount = 0;
    for (const LevelHolder& level : config->m_levels)
        if (std::find(saveData.passedLevels.begin(), saveData.passedLevels.end(), level.ID) !=
            saveData.passedLevels.end())
            ++completedLevelCount;
    playingRandomLevels = completedLevelCount >= static_cast<int>(config->m_levels.size());
}

std::optional<std::string> GalleryModule::MissingLevelResource(const GalleryConfiguration& config) {
    if (!LevelResourceName || !kest::Engine::HasCurrent()) return std::nullopt;
    const kest::ResourceStore& store = kest::Engine::Current().Resources();
    // Existence only: loading every level template here would build their whole decoded trees.
    for (size_t i = 0; i < config.m_levels.size(); ++i) {
        const std::string resource = LevelResourceName(static_cast<int>(i));
        if (!store.Exists(resource))
            return kest::Str("m_levels holds ", config.m_levels.size(),
                             " entries, but there is no level template \"", resource,
                             "\" for the entry at position ", i,
                             " (level templates are taken by position, not by the entry's ID \"",
                             config.m_levels[i].ID, "\")");
    }
    return std::nullopt;
}

void GalleryModule::DestroyMenuItems() {
    // The selection frame rides on a cell: bring it home before the cells go.
    if (kest::RectTransform* highlight = selectedItemHighlight.Get()) {
        highlight->GetSceneObject().SetActive(false);
        // Moved to the grid's parent, not the grid itself, which would lay the frame out as if it
        // were a cell.
        if (kest::GridLayout* grid = itemsHolder.Get())
            highlight->GetSceneObject().GetTransform().SetParent(grid->GetSceneObject().GetTransform().Parent(), false);
    }
    for (const kest::Ref<GalleryItem>& item : galleryItems)
        if (GalleryItem* cell = item.Get()) kest::Runtime::Current().Destroy(cell->GetSceneObject());
    galleryItems.clear();
    selectedItem.Reset();
}

void GalleryModule::SetActiveLevel(std::string_view levelID) {
    // ActivateLevel takes a pointer to a string so that null can mean "no ID"; the view is copied
    // to give it one.
    const std::string id(levelID);
    ActivateLevel(&id);
}

void GalleryModule::ActivateLevel(const std::string* levelID) {
    const GalleryConfiguration* config = configuration.Get();
    if (!config) return;
    const LevelHolder* level = levelID ? (*this)[*levelID] : nullptr;
    if (!level) {
        const int last = static_cast<int>(config->m_levels.size()) - 1;
        // Reached with no ID or an unknown one. A stored index of 12 in a list of 10 levels
        // becomes 9; the clamp needs a list that is not empty, which Validate ensures.
        level = &config->m_levels[static_cast<size_t>(std::clamp(saveData.activeLevelIndex, 0, last))];
    }
    saveData.activeLevelIndex = level->Index;
    // levelID may point at this very string, so it must not be read after this assignment. Storing
    // the ID beside the index lets the active level keep its identity when a later list has
    // another order.
    saveData.activeLevelID = level->ID;

    const int c = config->CheckpointsPerLevel;
    const int m = level->Index % std::max(c, 1);
    // In ordered play the checkpoint follows the position: with 5 per cycle, index 7 gives 2. In
    // random mode the stored checkpoint is kept, except on a bonus level, which has to sit at the
    // last checkpoint.
    if ((m == c - 1 && config->HasBonusLevels) || !playingRandomLevels) saveData.checkpoint = m;
    SaveSettings();
}

void GalleryModule::IncrementActiveLevel() {
    const GalleryConfiguration* config = configuration.Get();
    if (!config) {
        kest::Log::Error("Call SetConfiguration before IncrementActiveLevel!");
        return;
    }
    const int n = static_cast<int>(config->m_levels.size());
    // With 3 checkpoints the cycle runs 0, 1, 2, 0, and the return to 0 starts a new stage. Values
    // below 2 give a divisor of 1, so each call starts a stage. This comes before the level is
    // chosen because NextRandomIndex reads the new checkpoint.
    saveData.checkpoint = Wrap(saveData.checkpoint + 1, std::max(config->CheckpointsPerLevel, 1));
    if (saveData.checkpoint == 0) saveData.stage = SaturatingIncrement(saveData.stage, kMaxStage);

    // After the last level ordered play returns to the first; the random mode replaces this value.
    int next = Wrap(saveData.activeLevelIndex + 1, n);
    if (playingRandomLevels) {
        // With no index other than the active one to draw, the redraw loop could never end: stay.
        next = CanDrawOtherIndex() ? NextRandomIndex() : saveData.activeLevelIndex;
    }
    saveData.activeLevelIndex = next;
    // The ID must move with the index, since SetConfiguration looks the level up by ID first and
    // would otherwise go back to the old one.
    saveData.activeLevelID = config->m_levels[static_cast<size_t>(next)].ID;
    saveData.totalPlayedLevelCount = SaturatingIncrement(saveData.totalPlayedLevelCount, kMaxPlayedLevelCount);
    SaveSettings();
}

// The draw of the random mode, repeated until it differs from the active index. Only called when
// CanDrawOtherIndex, so the loop ends.
int GalleryModule::NextRandomIndex() const {
    const GalleryConfiguration& config = *configuration.Get();
    const int n = static_cast<int>(config.m_levels.size());
    const int c = config.CheckpointsPerLevel;
    int next;
    do {
        if (config.HasBonusLevels) {
            // Only whole groups take part: with 11 levels and 5 checkpoints there are 2 groups,
            // and index 10 is not drawn in this mode.
            const int group = DrawBelow(n / c);
            // With c = 5 and group 1, the last checkpoint gives index 9, the group's bonus level;
            // any other checkpoint gives one of 5 to 8.
            next = saveData.checkpoint == c - 1 ? group * c + c - 1 : group * c + DrawBelow(c - 1);
        } else {
            next = DrawBelow(n);
        }
    } while (next == saveData.activeLevelIndex);
    return next;
}

// Mirrors the cases of NextRandomIndex and must change together with it: a wrong true would leave
// that loop without an end.
bool GalleryModule::CanDrawOtherIndex() const {
    const GalleryConfiguration& config = *configuration.Get();
    const int n = static_cast<int>(config.m_levels.size());
    const int active = saveData.activeLevelIndex;
    // With a single level the draw can only give 0, which differs from the active index only if
    // that is not 0.
    if (!config.HasBonusLevels) return n > 1 || active != 0;
    // Validate guarantees at least one whole group of at least two levels.
    const int c = config.CheckpointsPerLevel;
    const int groups = n / c;
    // Each group offers one bonus level, so a single group of 5 can only give index 4.
    if (saveData.checkpoint == c - 1) return groups > 1 || active != c - 1;
    // The ordinary levels of all groups. One group of two leaves one candidate, index 0.
    const int candidates = groups * (c - 1);
    return candidates > 1 || active != 0;
}

// ---- progress queries --------------------------------------------------------------------------

void GalleryModule::GetCurrentProgress(int& stage, int& checkpoint) const {
    stage = saveData.stage;
    checkpoint = saveData.checkpoint;
}

void GalleryModule::GetCurrentProgress(int& level) const {
    // Flattens the cycle into one running number from 0: stage 2, checkpoint 1 with 5 per stage
    // gives 11.
    level = saveData.checkpoint + CheckpointsPerStage() * saveData.stage;
}

void GalleryModule::GetNextProgress(int& stage, int& checkpoint) const {
    // With 3 checkpoints, stage 2 and checkpoint 1 lead to stage 2, checkpoint 2, and from there
    // to stage 3, checkpoint 0. Only the answer is computed; the record does not move.
    if (saveData.checkpoint + 1 < CheckpointsPerStage()) {
        stage = saveData.stage;
        checkpoint = saveData.checkpoint + 1;
    } else {
        stage = saveData.stage + 1;
        checkpoint = 0;
    }
}

void GalleryModule::GetNextProgress(int& level) const {
    level = saveData.checkpoint + CheckpointsPerStage() * saveData.stage + 1;
}

// ---- scores ------------------------------------------------------------------------------------

int GalleryModule::GetHighscore(std::string_view levelID) const {
    const auto& passed = saveData.passedLevels;
    const auto it = std::find(passed.begin(), passed.end(), levelID);
    const size_t position = static_cast<size_t>(it - passed.begin());
    // A file may carry a shorter score list; a pass without its score reads as not passed.
    if (it == passed.end() || position >= saveData.highscores.size()) return -1;
    return saveData.highscores[position];
}

void GalleryModule::SubmitScore(std::string_view levelID, int score) {
    auto& passed = saveData.passedLevels;
    auto& scores = saveData.highscores;
    const auto it = std::find(passed.begin(), passed.end(), levelID);
    if (it == passed.end()) {
        // Keep the two lists parallel even when a file gave them different lengths.
        scores.resize(passed.size(), 0);
        // The score list was just brought to the old length of the pass list, so the new ID and
        // its score land at the same position.
        passed.emplace_back(levelID);
        scores.push_back(score);
        ++completedLevelCount;
        // The last missing pass turns the random mode on at once, so the next IncrementActiveLevel
        // already draws.
        if (completedLevelCount >= NumberOfLevels()) playingRandomLevels = true;
    } else {
        const size_t position = static_cast<size_t>(it - passed.begin());
        // A pass loaded without its score gets one here; the gap is filled with 0, so only a score
        // above 0 is stored for it.
        if (position >= scores.size()) scores.resize(position + 1, 0);
        // An equal or lower score leaves before the save and the cell refresh.
        if (scores[position] >= score) return;
        scores[position] = score;
    }
    // Updated before the refresh below, because CellScore reads this lookup and not the record's
    // lists.
    levelHighscores[std::string(levelID)] = score;
    SaveSettings();
    // The level's own cell shows the new score, and the next level's cell may have become playable.
    if (const LevelHolder* level = (*this)[levelID]) {
        RefreshItem(level->Index);
        // For the last level this position does not exist, and RefreshItem ignores it.
        RefreshItem(level->Index + 1);
    }
}

void GalleryModule::UnlockAllLevels() {
    const GalleryConfiguration* config = configuration.Get();
    if (!config) {
        // Without a level list this would only erase the stored passes.
        kest::Log::Error("Call SetConfiguration before UnlockAllLevels!");
        return;
    }
    // Both lists are rebuilt from the configuration, so passes of levels outside it are dropped
    // and the lists come out equally long.
    saveData.passedLevels.clear();
    saveData.highscores.clear();
    for (const LevelHolder& level : config->m_levels) {
        saveData.passedLevels.push_back(level.ID);
        saveData.highscores.push_back(100);
    }
    SaveSettings();
}

// ---- save file ---------------------------------------------------------------------------------

void GalleryModule::SaveSettings() { SaveSettingsInternal(saveData); }

void GalleryModule::LoadSettings() {
    saveData = LoadSettingsInternal();
    // Limits the loaded values before anything else in the module reads them.
    ClampLoadedRecord(saveData, kRecordName);
    // Only pairs with both halves count: 5 passes with 3 scores give 3 entries, the same cut that
    // GetHighscore makes.
    const size_t count = std::min(saveData.passedLevels.size(), saveData.highscores.size());
    if (levelHighscores.empty()) levelHighscores.reserve(32);
    for (size_t i = 0; i < count; ++i) levelHighscores[saveData.passedLevels[i]] = saveData.highscores[i];
}

void GalleryModule::ResetSettings() {
    DeleteSaveFile(SavePath(), kRecordName);
    // Loading after the delete replaces the record in memory too; otherwise the next save would
    // write the old progress back.
    LoadSettings();
}

bool GalleryModule::SaveSettingsInternal(const SaveData& record) {
    // The whole record is encoded in memory before the file is touched.
    const std::vector<uint8_t> bytes = EncodeGallery(record);
    return StoreSaveFile(SavePath(), kRecordName, bytes);
}

GalleryModule::SaveData GalleryModule::LoadSettingsInternal() {
    // DecodeGallery is the counterpart of EncodeGallery above, so a change to the record's layout
    // concerns both.
    return LoadSaveRecord<SaveData>(SavePath(), kRecordName, &DecodeGallery);
}

}  // namespace KestTemplateNamespace
