// QualitySettings: the list of rendering quality levels and the current one, as a runtime service
// (a frame system without hooks, installed once: QualitySettings::Install(runtime)). The low frame
// rate monitor lowers the level one step at a time. Levels are indexes into Names(), 0 the lowest.
// What a level costs is Options(): by steps below the top level, each step gives up a little more —
// first part of the particle budget (the effects step caps every effect's particles by it), then
// render resolution (the render system hands the scale to the backend, which draws the cameras at
// that fraction of the screen and stretches the image; the UI stays sharp), then smooth texture
// sampling. The top level changes nothing, so a machine that keeps up draws exactly as before.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"

namespace kest {

// What the renderer and the effects step give up at a quality level.
struct QualityOptions {
    float renderScale = 1;       // fraction of the screen's resolution the cameras are drawn at
    float particleBudget = 1;    // fraction of each effect's maxParticles that may live at once
    bool smoothTextures = true;  // false: world textures are sampled nearest, not bilinear
    friend bool operator==(const QualityOptions&, const QualityOptions&) = default;
};

class QualitySettings : public FrameSystem {
public:
    using ChangedListener = std::function<void(int level, bool applyExpensiveChanges)>;

    QualitySettings();
    // Adds the service to the runtime, or answers the one already there.
    static QualitySettings& Install(Runtime& runtime);
    // The current runtime's service, or nullptr when none is installed.
    static QualitySettings* Current();

    const std::vector<std::string>& Names() const { return names; }
    // Replaces the list; the level is clamped into it. An empty list is refused (logged).
    void SetNames(std::vector<std::string> levelNames);
    int Level() const { return level; }
    const std::string& LevelName() const { return names[static_cast<size_t>(level)]; }
    // Out-of-range levels are clamped. `applyExpensiveChanges` tells the backend to apply changes
    // that cost a hitch (anti-aliasing, shadow maps) at once rather than on its next reset.
    void SetLevel(int value, bool applyExpensiveChanges = true);
    // One step down or up; at the end of the list nothing changes.
    void DecreaseLevel(bool applyExpensiveChanges = false) { SetLevel(level - 1, applyExpensiveChanges); }
    void IncreaseLevel(bool applyExpensiveChanges = false) { SetLevel(level + 1, applyExpensiveChanges); }
    bool LastChangeAppliedExpensive() const { return lastApplyExpensive; }

    // The options of the current level, and of a level `steps` below the top one.
    QualityOptions Options() const { return OptionsBelowTop(static_cast<int>(names.size()) - 1 - level); }
    static QualityOptions OptionsBelowTop(int steps);

    // Called after each change of the level.
    int AddChangedListener(ChangedListener listener);
    void RemoveChangedListener(int id);

private:
    std::vector<std::string> names;
    int level;
    bool lastApplyExpensive = false;
    std::vector<std::pair<int, ChangedListener>> listeners;
    int nextListenerId = 1;
};

}  // namespace kest
