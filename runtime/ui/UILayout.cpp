#include "runtime/ui/UILayout.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "runtime/core/Runtime.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Canvas.h"

namespace kest {

// What a parent hands its children during the walk.
struct LayoutFrame {
    Mat4 world{1};  // parent local space to screen pixels
    Vec2 size{0};   // the parent rectangle
    Vec2 pivot{0.5f};
    CanvasGroupState group;
    bool clipped = false;
    Rect clip;
    int sortingOrder = 0;
};

struct LayoutWalk {
    std::vector<UIDrawItem>* drawList = nullptr;

    static Mat4 LocalMatrix(const Transform& t) {
        Mat4 m = glm::translate(Mat4(1), t.LocalPosition());
        m = m * glm::mat4_cast(t.LocalRotation());
        return glm::scale(m, t.LocalScale());
    }

    static Rect Bounds(const Vec2 (&p)[4]) {
        Vec2 lo = p[0], hi = p[0];
        for (int i = 1; i < 4; ++i) lo = glm::min(lo, p[i]), hi = glm::max(hi, p[i]);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    static Rect Intersect(const Rect& a, const Rect& b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    // Caches the matrix to screen pixels, its 2D inverse and the screen bounds.
    static void Finish(RectTransform& r, const Mat4& toScreen) {
        r.toScreen = toScreen;
        // An overlay canvas is drawn orthographically, so the x and y rows of the first two columns are
        // exactly the 2D mapping, tilted rectangles included.
        const Vec2 a(toScreen[0]), b(toScreen[1]), t(toScreen[3]);
        const float det = a.x * b.y - b.x * a.y;
        if (std::fabs(det) < 1e-12f) {
            r.inverseLinear[0] = r.inverseLinear[1] = Vec2(0);
            r.inverseOffset = Vec2(1e30f);  // nothing maps inside
        } else {
            r.inverseLinear[0] = Vec2(b.y, -a.y) / det;
            r.inverseLinear[1] = Vec2(-b.x, a.x) / det;
            r.inverseOffset = -t;
        }
        const Rect lr = r.LocalRect();
        const Vec2 corners[4] = {
            Vec2(toScreen * Vec4(lr.x, lr.y, 0, 1)), Vec2(toScreen * Vec4(lr.x, lr.yMax(), 0, 1)),
            Vec2(toScreen * Vec4(lr.xMax(), lr.yMax(), 0, 1)), Vec2(toScreen * Vec4(lr.xMax(), lr.y, 0, 1))};
        r.screenRect = Bounds(corners);
    }

    // Places a rectangle inside its parent's and writes the Transform's local x and y.
    static Mat4 Place(RectTransform& r, const LayoutFrame& parent) {
        const Vec2 parentMin = -parent.pivot * parent.size;
        const Vec2 aMin = parentMin + r.anchorMin * parent.size;
        const Vec2 aMax = parentMin + r.anchorMax * parent.size;
        r.size = (aMax - aMin) + r.sizeDelta;
        const Vec2 reference = aMin + (aMax - aMin) * r.pivot;

        Transform& t = r.GetTransform();
        Vec3 lp = t.LocalPosition();
        // The Transform was moved directly since the last layout: that move becomes the anchored position.
        if (r.laidOut && (lp.x != r.writtenLocalPosition.x || lp.y != r.writtenLocalPosition.y))
            r.anchoredPosition = Vec2(lp) - r.anchorReference;
        lp.x = reference.x + r.anchoredPosition.x;
        lp.y = reference.y + r.anchoredPosition.y;
        t.SetLocalPosition(lp);
        r.writtenLocalPosition = lp;
        r.anchorReference = reference;
        r.laidOut = true;
        const Mat4 toScreen = parent.world * LocalMatrix(t);
        Finish(r, toScreen);
        return toScreen;
    }

    // The root canvas covers the screen; its units are pixels divided by its scale factor.
    static LayoutFrame PlaceRoot(Canvas& canvas, RectTransform& r, Vec2 screen) {
        const float scale = canvas.ScaleFactorFor(screen);
        r.anchorMin = r.anchorMax = Vec2(0);
        r.pivot = Vec2(0.5f);
        r.size = r.sizeDelta = screen / scale;
        r.anchoredPosition = screen * 0.5f;
        r.anchorReference = Vec2(0);
        const Mat4 toScreen =
            glm::scale(glm::translate(Mat4(1), Vec3(screen * 0.5f, 0)), Vec3(scale, scale, 1));

        // Keep the Transform in step so that world positions of UI objects read as screen pixels.
        Transform& t = r.GetTransform();
        if (Transform* p = t.Parent()) {
            const Vec3 local = p->InverseTransformPoint(Vec3(screen * 0.5f, 0));
            const Vec3 ps = p->LossyScale();
            t.SetLocalPosition(local);
            t.SetLocalScale({ps.x ? scale / ps.x : scale, ps.y ? scale / ps.y : scale, 1});
        } else {
            t.SetLocalPosition(Vec3(screen * 0.5f, 0));
            t.SetLocalScale({scale, scale, 1});
        }
        t.SetLocalRotation(Quat(1, 0, 0, 0));
        r.writtenLocalPosition = t.LocalPosition();
        r.laidOut = true;
        Finish(r, toScreen);

        LayoutFrame frame;
        frame.world = toScreen;
        frame.size = r.size;
        frame.pivot = r.pivot;
        frame.sortingOrder = canvas.sortingOrder;
        return frame;
    }

    void Emit(RectTransform& r, Graphic& g, const LayoutFrame& frame) {
        if (!drawList || !g.Enabled()) return;
        UIDrawItem item;
        item.graphic = &g;
        item.rect = &r;
        item.alpha = frame.group.alpha;
        item.blocksRaycasts = frame.group.blocksRaycasts;
        item.sortingOrder = frame.sortingOrder;
        item.clipped = frame.clipped;
        item.clip = frame.clip;
        item.screenBounds = r.screenRect;
        item.localRect = r.LocalRect();
        item.inverseLinear[0] = r.inverseLinear[0];
        item.inverseLinear[1] = r.inverseLinear[1];
        item.inverseOffset = r.inverseOffset;
        item.degenerate = r.inverseLinear[0] == Vec2(0) && r.inverseLinear[1] == Vec2(0);
        drawList->push_back(item);
    }

    // Lays out one object and its subtree; `isRoot` for the root canvas, whose parent frame is the screen.
    void Visit(SceneObject& object, const LayoutFrame& parent, bool isRoot) {
        RectTransform* r = RectTransform::Of(object);
        if (!r) {
            // No rectangle: hand the parent's rectangle on, moved by this object's Transform.
            LayoutFrame frame = parent;
            frame.world = parent.world * LocalMatrix(object.GetTransform());
            VisitChildren(object, frame);
            return;
        }
        if (!r->componentsScanned) r->ScanComponents();
        Canvas* canvas = r->canvas.Get();
        if (canvas && !canvas->Enabled()) return;

        LayoutFrame frame = parent;
        if (isRoot && canvas) {
            frame = PlaceRoot(*canvas, *r, parent.size);
        } else {
            frame.world = Place(*r, parent);
            frame.size = r->size;
            frame.pivot = r->pivot;
            if (canvas && canvas->overrideSorting) frame.sortingOrder = canvas->sortingOrder;
        }
        if (CanvasGroup* g = r->group.Get(); g && g->Enabled()) frame.group = g->Combine(frame.group);

        // Hooks may change this rectangle's size (a grid fitting its rows): place it again if so.
        if (!r->layoutHooks.empty()) {
            const Vec2 before = r->sizeDelta;
            for (const auto& hook : r->layoutHooks)
                if (UIBehaviour* b = hook.Get()) b->OnLayoutPass(*r, frame.group.interactable);
            if (r->sizeDelta != before && !isRoot) {
                frame.world = Place(*r, parent);
                frame.size = r->size;
            }
        }

        if (Graphic* g = r->graphic.Get()) Emit(*r, *g, frame);
        if (RectMask* m = r->mask.Get(); m && m->Enabled()) {
            frame.clip = frame.clipped ? Intersect(frame.clip, r->screenRect) : r->screenRect;
            frame.clipped = true;
        }
        VisitChildren(object, frame);
    }

    void VisitChildren(SceneObject& object, const LayoutFrame& frame) {
        const auto& children = object.GetTransform().Children();
        for (size_t i = 0; i < children.size(); ++i) {
            SceneObject& child = children[i]->GetSceneObject();
            if (child.ActiveInHierarchy()) Visit(child, frame, false);
        }
    }
};

void UILayout::LayoutCanvas(Canvas& root, Vec2 screenSize, std::vector<UIDrawItem>* drawList) {
    LayoutWalk walk;
    walk.drawList = drawList;
    LayoutFrame screen;
    screen.size = screenSize;
    walk.Visit(root.GetSceneObject(), screen, true);
}

Vec2 UILayout::ScreenSize() {
    if (!Runtime::HasCurrent()) return {0, 0};
    const ScreenState& s = Runtime::Current().screen;
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

void UILayout::Refresh(RectTransform& target) {
    // The chain from the root canvas down to the target, placed without the rest of the tree. The
    // buffer is reused (main thread only, never re-entered), so a scroll reset or a grid rebuild made
    // every time a menu opens does not allocate.
    static std::vector<SceneObject*> chain;
    chain.clear();
    Canvas* root = nullptr;
    for (SceneObject* o = &target.GetSceneObject(); o;) {
        chain.push_back(o);
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;  // the last one found is the topmost
        Transform* p = o->GetTransform().Parent();
        o = p ? &p->GetSceneObject() : nullptr;
    }
    if (!root) return;
    while (!chain.empty() && chain.back() != &root->GetSceneObject()) chain.pop_back();
    if (chain.empty()) return;

    LayoutWalk walk;
    LayoutFrame frame;
    frame.size = ScreenSize();
    for (size_t i = chain.size(); i-- > 1;) {
        SceneObject& o = *chain[i];
        RectTransform* r = RectTransform::Of(o);
        if (!r) {
            frame.world = frame.world * LayoutWalk::LocalMatrix(o.GetTransform());
            continue;
        }
        if (i == chain.size() - 1) {
            frame = LayoutWalk::PlaceRoot(*root, *r, frame.size);
        } else {
            frame.world = LayoutWalk::Place(*r, frame);
            frame.size = r->size;
            frame.pivot = r->pivot;
        }
    }
    walk.Visit(target.GetSceneObject(), frame, chain.size() == 1);
}

}  // namespace kest
