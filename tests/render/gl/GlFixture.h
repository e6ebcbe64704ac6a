// A GL test fixture: one offscreen GL context for the whole suite (SDL's offscreen driver on Mesa),
// and per test a fresh runtime with the UI event system and the GL render backend, plus helpers that
// build cameras, planes and UI and read back pixels. Tests skip with the reason when no GL context can
// be made on the machine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LeakCheck.h"
#include "runtime/core/Runtime.h"
#include "runtime/core/SceneObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/gl/GlContext.h"
#include "runtime/render/gl/GlRenderBackend.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest::test {

class GlFixture : public ::testing::Test {
protected:
    static constexpr int Width = 270;
    static constexpr int Height = 480;

    static void SetUpTestSuite() {
        GlContextOptions o;
        o.width = Width;
        o.height = Height;
        o.offscreen = true;
        context() = GlContext::Create(o, &contextError());
        if (context()) PinGlDriver();
    }
    static void TearDownTestSuite() { context().reset(); }

    void SetUp() override {
        if (!context()) GTEST_SKIP() << "No OpenGL 3.3 context can be made here: " << contextError();
        rt = std::make_unique<Runtime>();
        rt->screen.SetSize(Width, Height);
        ui = &rt->AddSystem(std::make_unique<UIEventSystem>());
        auto made = GlRenderBackend::Create();
        ASSERT_NE(made, nullptr);
        backend = made.get();
        RenderSystem::Install(*rt, std::move(made));
    }
    void TearDown() override { rt.reset(); }

    // One frame, then the picture it drew.
    Screenshot Frame() {
        rt->Step();
        return backend->ReadScreen(Width, Height);
    }

    Camera& MakeCamera(const std::string& name, Vec3 position, Vec3 target,
                       Color background = Color::Black()) {
        SceneObject& o = rt->CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().LookAt(target, Vec3(0, 0, 1));
        Camera& c = o.AddComponent<Camera>();
        c.backgroundColor = background;
        return c;
    }

    // A root canvas in screen pixels.
    Canvas& MakeCanvas() {
        SceneObject& o = rt->CreateObject("Canvas");
        Canvas& c = o.AddComponent<Canvas>();
        c.scaleMode = CanvasScaleMode::ConstantPixelSize;
        return c;
    }

    // A rectangle by its bottom-left corner and size in its parent's units.
    RectTransform& MakeRect(const std::string& name, Transform& parent, Rect r) {
        SceneObject& o = rt->CreateObject(name, &parent);
        RectTransform& rect = o.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0);
        rect.anchoredPosition = {r.x, r.y};
        rect.sizeDelta = {r.width, r.height};
        return rect;
    }

    // A rectangle stretched over its whole parent.
    RectTransform& MakeFullRect(const std::string& name, Transform& parent) {
        RectTransform& rect = MakeRect(name, parent, {0, 0, 0, 0});
        rect.anchorMax = Vec2(1);
        return rect;
    }

    static bool Near(float a, float b) { return std::abs(a - b) <= 3.0f / 255.0f; }
    static bool Near(const Color& a, const Color& b) {
        return Near(a.r, b.r) && Near(a.g, b.g) && Near(a.b, b.b);
    }

    std::unique_ptr<Runtime> rt;
    UIEventSystem* ui = nullptr;
    GlRenderBackend* backend = nullptr;

private:
    static std::unique_ptr<GlContext>& context() {
        static std::unique_ptr<GlContext> c;
        return c;
    }
    static std::string& contextError() {
        static std::string e;
        return e;
    }
};

}  // namespace kest::test
