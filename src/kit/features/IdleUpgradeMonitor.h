// IdleUpgradeMonitor: a button panel that sells successive levels of an upgrade (health or power)
// for coins, at prices from the remote-configurable list "IDLE_UPGRADES_COST_ORDER" (default
// [100,200,400,600]; the last price repeats for every later level), and falls back to a rewarded ad
// when coins are short. The level lives in the preference store under "IdleUpgradeMonitor_" + the
// upgrade's number and only grows. The panel refreshes on every coin change while enabled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Component.h"

namespace kest {
class Animator;
class FieldRegistry;
class Text;
}  // namespace kest

enum class IdleUpgradeType { Health = 0, Power = 1 };

class IdleUpgradeMonitor : public kest::Component {
public:
    IdleUpgradeType UpgradeType = IdleUpgradeType::Health;
    kest::Ref<kest::Text> Text_Level;
    kest::Ref<kest::Text> Text_Cost;
    kest::Ref<kest::Text> Text_UpgradeButton;
    kest::Ref<kest::SceneObject> Image_UpgradeAdIcon;

    static constexpr const char* DEFAULT_COST_ORDER = "[100,200,400,600]";
    // The price list from a remote text: brackets dropped, split at commas, a piece that does not
    // parse as a 32-bit integer becomes 100.
    static std::vector<int32_t> ParseCostOrder(std::string_view text);

    std::string PREFS_SAVE_NAME() const {
        return "IdleUpgradeMonitor_" + std::to_string(static_cast<int>(UpgradeType));
    }
    int32_t CurrentLevel() const;
    int32_t UpgradeCost() const;
    bool IsCoinEnough() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void PrepareUI();
    void ButtonUpgrade();

private:
    void Upgrade();
    kest::Ref<kest::Animator> _animator;
    int32_t ANIMATOR_TRIGGER_UPGRADE = 0;
    std::vector<int32_t> _costOrder;
    int subscription = 0;
};

void RegisterIdleUpgradeTypes(kest::FieldRegistry& r);
