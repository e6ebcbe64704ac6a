#include "runtime/render/QualitySettings.h"

#include <algorithm>

#include "runtime/core/Log.h"

namespace kest {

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
    if (value == level) return;
    level = value;
    lastApplyExpensive = applyExpensiveChanges;
    Log::Info(Str("Quality level: ", names[static_cast<size_t>(level)]));
    // A copy, so a listener may add or remove listeners.
    auto current = listeners;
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
