// A headless runtime with the UI event system and helpers to build canvases and rectangles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/core/Runtime.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UIEventSystem.h"

namespace kest::test {

class UITestScene : public ::testing::Test {
protected:
    UITestScene() {
        rt.screen.SetSize(1080, 1920);
        events = &rt.AddSystem(std::make_unique<UIEventSystem>());
    }

    Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0, Transform* parent = nullptr) {
        SceneObject& o = rt.CreateObject(name, parent);
        Canvas& c = o.AddComponent<Canvas>();
        c.sortingOrder = sortingOrder;
        c.referenceResolution = {1080, 1920};
        return c;
    }

    // A rectangle placed by its bottom-left corner and size in the parent's units, anchored bottom left.
    RectTransform& MakeRect(const std::string& name, Transform& parent, Rect r) {
        SceneObject& o = rt.CreateObject(name, &parent);
        RectTransform& rect = o.AddComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = rect.pivot = Vec2(0);
        rect.anchoredPosition = {r.x, r.y};
        rect.sizeDelta = {r.width, r.height};
        return rect;
    }

    Image& MakeImage(const std::string& name, Transform& parent, Rect r) {
        RectTransform& rect = MakeRect(name, parent, r);
        return rect.GetSceneObject().AddComponent<Image>();
    }

    // One frame with one pointer state.
    void Frame(Vec2 position, bool down, bool held, bool up, int pointerId = 0) {
        events->Feed({pointerId, position, down, held, up});
        rt.Step();
    }
    void Press(Vec2 p) { Frame(p, true, true, false); }
    void Hold(Vec2 p) { Frame(p, false, true, false); }
    void Release(Vec2 p) { Frame(p, false, false, true); }

    std::string HitName(Vec2 p) {
        events->UpdateLayout();
        UIRaycastHit hit;
        return events->Raycast(p, hit) ? hit.object->Name() : std::string("none");
    }

    Runtime rt;
    UIEventSystem* events = nullptr;
};

}  // namespace kest::test
