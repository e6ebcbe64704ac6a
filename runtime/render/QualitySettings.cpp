/*
 * Keeps a list of named quality levels with a current index, and maps that index to rendering
 * options. SetNames and SetLevel both clamp the index, and an empty list is refused, so names can
 * be indexed by level without a check. Options counts from the top of the list, so a list of
 * another length can change the options even when the index stays the same.
 */
#include "runtime/render/QualitySettings.h"

#include <algorithm>
#include <iterator>

#include "runtime/core/Log.h"

namespace kest {

// The level is computed from names, which works because names is declared first and so initialised
// first.
QualitySettings::QualitySettings()
    : names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"},
      level(static_cast<int>(names.size()) - 1) {}

QualitySettings& QualitySettings::Install(Runtime& runtime) {
    if (auto* existing = runtime.GetSystem<QualitySettings>()) return *existing;
    return runtime.AddSystem(std::make_unique<QualitySettings>());
}

QualitySettings* QualitySettings::Current() {
    return Runtime::HasCurrent() ? Runtime::Current().GetSystem<QualitySettings>() : nullptr;
}

QualityOptions QualitySettings::OptionsBelowTop(int steps) {
    // One row per step down; the last row holds for every step beyond it.
    static constexpr QualityOptions kSteps[] = {
        {1.0f, 1.0f, true},   {1.0f, 0.75f, true}, {0.85f, 0.6f, true},
        {0.75f, 0.45f, true}, {0.6f, 0.3f, false}, {0.5f, 0.2f, false},
    };
    constexpr int last = static_cast<int>(std::size(kSteps)) - 1;
    // With six names, level 3 is two steps down and gives scale 0.85 and budget 0.6.
    return kSteps[std::clamp(steps, 0, last)];
}

void QualitySettings::SetNames(std::vector<std::string> levelNames) {
    if (levelNames.empty()) {
        Log::Error("QualitySettings.SetNames: the list of quality levels cannot be empty");
        return;
    }
    names = std::move(levelNames);
    level = std::clamp(level, 0, static_cast<int>(names.size()) - 1);
}

void QualitySettings::SetLevel(int value, bool applyExpensiveChanges) {
    value = std::clamp(value, 0, static_cast<int>(names.size()) - 1);
    // Compared after clamping, so a step past either end neither logs nor calls listeners.
    if (value == level) return;
    level = value;
    lastApplyExpensive = applyExpensiveChanges;
    Log::Info(Str("Quality level: ", names[static_cast<size_t>(level)]));
    // A copy, so a listener may add or remove listeners.
    auto current = listeners;
    // A listener removed during this loop is still called; one added waits for the next change.
    for (auto& [id, listener] : current) listener(level, applyExpensiveChanges);
}

int QualitySettings::AddChangedListener(ChangedListener listener) {
    listeners.emplace_back(nextListenerId, std::move(listener));
    return nextListenerId++;
}

void QualitySettings::RemoveChangedListener(int id) {
    std::erase_if(listeners, [&](const auto& entry) { return entry.first == id; });
}

}  // namespace kest
