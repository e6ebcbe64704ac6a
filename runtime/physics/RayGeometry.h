// RayGeometry: the exact ray tests the physics queries answer with, in double precision and without
// Bullet: a ray against a box, a sphere, a capsule and a triangle, each in the shape's own frame, and
// the clip of a ray to an axis-aligned box (the broadphase test and the mesh's triangle window).
// PhysicsWorld's queries and trigger tests call these after moving the ray into a collider's frame;
// tests call them directly. Directions are unit vectors; nothing here keeps state.
#pragma once

#include <glm/glm.hpp>

namespace kest::ray {

using DVec3 = glm::dvec3;

struct Hit {
    double t = 0;      // distance along the ray
    DVec3 normal{0};   // unit surface normal at the hit, in the shape's frame
};

// Entry of a ray into a sphere around `centre`; false when missed or when the ray starts inside.
bool Sphere(DVec3 origin, DVec3 dir, DVec3 centre, double radius, double maxT, Hit& hit);
// Entry into a box of half extents `half` around the origin; false when missed or started inside.
bool Box(DVec3 origin, DVec3 dir, DVec3 half, double maxT, Hit& hit);
// Entry into the capsule around the segment p0-p1; false when missed or started inside.
bool Capsule(DVec3 origin, DVec3 dir, DVec3 p0, DVec3 p1, double radius, double maxT, Hit& hit);
// Squared distance from p to the segment a-b.
double SegmentDistance2(DVec3 p, DVec3 a, DVec3 b);

struct TriangleHit {
    double t = 0;
    DVec3 barycentric{0};  // weights of v0, v1, v2 at the hit
};
// A ray meeting triangle v0 v1 v2 (either side) within [0, maxT]. Points on an edge or a corner
// belong to the triangle, so a ray down an edge two triangles share still hits. A ray parallel to
// the triangle, or a degenerate triangle, is missed.
bool Triangle(DVec3 origin, DVec3 dir, DVec3 v0, DVec3 v1, DVec3 v2, double maxT, TriangleHit& hit);
// The triangle's unit normal, turned to face the ray.
DVec3 TriangleNormal(DVec3 dir, DVec3 v0, DVec3 v1, DVec3 v2);

// Clips the ray's part [0, reach] to the box lo-hi grown by `pad` on every side: false when the ray
// misses it, else [t0, t1] is the part inside.
bool ClipToBox(DVec3 origin, DVec3 dir, double reach, DVec3 lo, DVec3 hi, double pad, double& t0, double& t1);

}  // namespace kest::ray
