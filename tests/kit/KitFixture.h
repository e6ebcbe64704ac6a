// A headless engine whose asset folder is a temporary one the test writes templates into, with the
// template's (and so the kit's) types registered, and a log capture for the load-time reports.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "TempDir.h"
#include "root/TemplateTypes.h"
#include "runtime/assets/ObjectTemplate.h"
#include "runtime/assets/ResourceStore.h"
#include "runtime/core/Log.h"
#include "runtime/engine/Engine.h"

namespace kest::test {

inline RuntimeOptions OptionsFor(const TempDir& assets, float step = 1.0f / 60.0f) {
    RuntimeOptions o;
    o.assetDir = assets.path;
    o.headlessStep = step;
    return o;
}

class KitFixture : public ::testing::Test {
protected:
    KitFixture() {
        std::filesystem::create_directories(assets.path / "resources");
        rt.RegisterTypes(&RegisterTemplateTypes);
    }

    // Writes resources/NAME.json.
    void Write(const std::string& name, const std::string& json) {
        const auto file = assets.path / "resources" / (name + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << json;
    }
    // Loads and copies an object template written with Write; null when it did not load.
    SceneObject* Spawn(const std::string& name) {
        auto* t = rt.Resources().Load<ObjectTemplate>(name);
        return t ? t->Instantiate() : nullptr;
    }

    TempDir assets;
    LogCapture log;
    Engine rt{OptionsFor(assets)};
};

}  // namespace kest::test
