/*
 * Registers the asset tests' types by name, so that JSON files can create them and fill their
 * fields, and implements the component that notes what it finds on waking. Registration pairs each
 * JSON field name with a member pointer, and a field left out here cannot be set from a file. A
 * fixture or test must call it on the registry before it loads a file that uses these types.
 */
#include "AssetTestTypes.h"

#include "runtime/core/SceneObject.h"

namespace assettest {

// Null means no recording; a test that wants the order of Awake calls points this at its own list
// and must reset it before that list goes away.
std::vector<std::string>* Probe::journal = nullptr;

// Copies what is visible at this moment into plain fields, so a test can later tell whether
// children, references and field values were already in place when Awake ran.
void Probe::Awake() {
    childCountAtAwake = GetTransform().ChildCount();
    moverResolvedAtAwake = static_cast<bool>(mover);
    // Without a mover the speed keeps its initial 0, which differs from the default of 1 in Mover.
    if (mover) moverSpeedAtAwake = mover->speed;
    if (journal) journal->push_back(id + ":Awake");
}

void RegisterTestTypes(kest::FieldRegistry& r) {
    using namespace kest;
    r.AddEnum<Kind>("Kind", {{"Left", Kind::Left}, {"Right", Kind::Right}, {"Sideways", Kind::Sideways}});
    r.AddRecordType<Range>("Range").Field("min", &Range::min).Field("max", &Range::max);
    // Reads a pair from one string such as "1.5:2", giving a = 1.5 and b = 2. Returning false
    // reports a value of the wrong form and leaves out untouched.
    r.RegisterValueType<Pair>("Pair", [](const nlohmann::json& j, Pair& out, DecodeContext&) {
        if (!j.is_string()) return false;
        const std::string s = j.get<std::string>();
        const size_t colon = s.find(':');
        if (colon == std::string::npos) return false;
        out = Pair{std::stof(s.substr(0, colon)), std::stof(s.substr(colon + 1))};
        return true;
    });
    r.AddComponentType<Mover>("Mover")
        .Field("speed", &Mover::speed)
        .Field("count", &Mover::count)
        .Field("big", &Mover::big)
        .Field("flag", &Mover::flag)
        .Field("label", &Mover::label)
        .Field("tint", &Mover::tint)
        .Field("offset", &Mover::offset)
        .Field("turn", &Mover::turn)
        .Field("numbers", &Mover::numbers)
        .Field("pair", &Mover::pair)
        .Field("kind", &Mover::kind)
        .Field("range", &Mover::range)
        .Field("ranges", &Mover::ranges)
        .Field("custom", &Mover::custom)
        .Field("target", &Mover::target)
        .Field("other", &Mover::other)
        .Field("peer", &Mover::peer)
        .Field("points", &Mover::points)
        .Field("spawn", &Mover::spawn)
        .Field("anything", &Mover::anything);
    r.AddComponentType<Probe>("Probe").Field("mover", &Probe::mover).Field("child", &Probe::child).Field("id", &Probe::id);
    r.AddComponentType<Weapon>("Weapon").Field("damage", &Weapon::damage);
    // Base makes the fields registered for Weapon, here damage, available to Gun as well, so
    // Weapon is registered before it.
    r.AddComponentType<Gun>("Gun").Base<Weapon>().Field("rounds", &Gun::rounds);
    r.AddAssetType<TestConfig>("TestConfig")
        .Field("levels", &TestConfig::levels)
        .Field("title", &TestConfig::title)
        .Field("mode", &TestConfig::mode)
        .Field("names", &TestConfig::names)
        .Field("level", &TestConfig::level)
        .Field("fallback", &TestConfig::fallback);
    r.AddAssetType<OtherConfig>("OtherConfig").Field("volume", &OtherConfig::volume);
}

}  // namespace assettest
