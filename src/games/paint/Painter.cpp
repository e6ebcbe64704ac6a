#include "games/paint/Painter.h"

#include "games/paint/PaintArea.h"
#include "runtime/assets/FieldRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsWorld.h"

bool Painter::RaycastDown(bool t) {
    hits.clear();
    kest::PhysicsWorld* world = kest::PhysicsWorld::Current();
    if (!world) return false;
    world->RaycastAll(GetTransform().Position(), {0, -1, 0}, hits);  // reuses the vector's capacity
    return PaintFirstHit(t);
}

bool Painter::PaintFirstHit(bool t) {
    if (hits.empty()) return false;
    const kest::RaycastHit& hit = hits.front();
    kest::Collider* collider = hit.GetCollider();
    if (!collider || hit.layer != PaintArea::PAINT_LAYER) return false;
    auto* area = collider->GetComponent<PaintArea>();
    if (!area) return false;
    const kest::Texture* brush = brushTexture.Get();
    if (!brush) {
        // Logged once: the thrower calls every frame, and the fault is in its template.
        if (!warnedNoBrush)
            kest::Log::Error(
                kest::Str("Painter on \"", Name(), "\" has no brush texture; it paints nothing"));
        warnedNoBrush = true;
        return false;
    }
    if (type == Type::painter) {
        area->PaintOn(hit.textureCoord, brush, brushColor, t);
    } else {
        area->RemoveOn(hit.textureCoord, brush);
    }
    return true;
}

void Painter::RegisterFields(kest::FieldRegistry& r) {
    r.AddEnum<Painter::Type>("Painter.Type",
                             {{"painter", Painter::Type::painter}, {"easer", Painter::Type::easer}});
    r.AddComponentType<Painter>("Painter")
        .Field("type", &Painter::type)
        .Field("brushTexture", &Painter::brushTexture)
        .Field("brushColor", &Painter::brushColor);
}
