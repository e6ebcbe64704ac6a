// The Bullet-free ray tests, shape by shape: hit or miss, distance and normal, including rays that
// start inside (no hit), graze an edge, or stop short of the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "runtime/physics/RayGeometry.h"

using kest::ray::DVec3;

namespace {

// t and normal are compared only when hit is true, so misses leave them as 0 and {}. dir may have
// any length above zero, since Check normalizes it; maxT and t are therefore distances.
struct Case {
    std::string name;
    DVec3 origin, dir;
    double maxT;
    bool hit;
    double t;
    DVec3 normal;
};

void Check(const Case& c, const std::function<bool(DVec3, DVec3, double, kest::ray::Hit&)>& cast) {
    SCOPED_TRACE(c.name);
    kest::ray::Hit h;
    // No case expects a negative distance, so -7 surviving shows that a miss wrote nothing to t.
    h.t = -7;
    const bool found = cast(c.origin, glm::normalize(c.dir), c.maxT, h);
    // A fatal assertion returns from Check alone, so the caller's loop still runs the remaining
    // cases.
    ASSERT_EQ(found, c.hit);
    if (!c.hit) {
        EXPECT_EQ(h.t, -7) << "a miss leaves the hit as it was";
        return;
    }
    EXPECT_NEAR(h.t, c.t, 1e-9);
    EXPECT_NEAR(glm::length(h.normal - c.normal), 0, 1e-9);
}

constexpr double Inf = INFINITY;

TEST(RayGeometryTest, Box) {
    // Half extents: the box spans -1..1, -2..2 and -3..3. The diagonal ray goes 2 along both x and
    // z to reach x = -1 at z = -2.5, still on the face, so t is the square root of 8. The short
    // ray's 7.9 ends just before the top at 8.
    const DVec3 half(1, 2, 3);
    const Case cases[] = {
        {"down onto the top", {0, 10, 0}, {0, -1, 0}, Inf, true, 8, {0, 1, 0}},
        {"into the -x face", {-5, 0.5, 0.5}, {1, 0, 0}, Inf, true, 4, {-1, 0, 0}},
        {"onto a face along a diagonal", {-3, 0, -4.5}, {1, 0, 1}, Inf, true, std::sqrt(8.0), {-1, 0, 0}},
        {"stops short", {0, 10, 0}, {0, -1, 0}, 7.9, false, 0, {}},
        {"passes beside", {1.5, 10, 0}, {0, -1, 0}, Inf, false, 0, {}},
        {"points away", {0, 10, 0}, {0, 1, 0}, Inf, false, 0, {}},
        {"starts inside", {0, 0, 0}, {0, 1, 0}, Inf, false, 0, {}},
    };
    for (const Case& c : cases)
        Check(c, [&](DVec3 o, DVec3 d, double maxT, kest::ray::Hit& h) { return kest::ray::Box(o, d, half, maxT, h); });
}

TEST(RayGeometryTest, Sphere) {
    const DVec3 centre(1, 0, 0);
    // The radius is 2. The off-centre ray passes 1 above the centre, so half its chord is sqrt(4 -
    // 1). It enters at x = 1 - sqrt(3), which is 6 - sqrt(3) from x = -5, and the normal is the
    // offset (-sqrt(3), 1, 0) divided by 2.
    const Case cases[] = {
        {"straight at the centre", {1, 5, 0}, {0, -1, 0}, Inf, true, 3, {0, 1, 0}},
        {"off centre", {-5, 1, 0}, {1, 0, 0}, Inf, true, 6 - std::sqrt(3.0), {-std::sqrt(3.0) / 2, 0.5, 0}},
        {"stops short", {1, 5, 0}, {0, -1, 0}, 2.5, false, 0, {}},
        {"passes beside", {3.5, 5, 0}, {0, -1, 0}, Inf, false, 0, {}},
        {"behind the origin", {1, 5, 0}, {0, 1, 0}, Inf, false, 0, {}},
        {"starts inside", {1, 0.5, 0}, {0, 1, 0}, Inf, false, 0, {}},
    };
    for (const Case& c : cases)
        Check(c, [&](DVec3 o, DVec3 d, double maxT, kest::ray::Hit& h) { return kest::ray::Sphere(o, d, centre, 2, maxT, h); });
}

TEST(RayGeometryTest, Capsule) {
    // Along y: caps centred at y = -1 and y = 1, radius 0.5.
    const DVec3 p0(0, -1, 0), p1(0, 1, 0);
    // At y = -1.3 the ray is 0.3 below the lower cap's centre, so it enters at x = -sqrt(0.25 -
    // 0.09) = -0.4. That gives t = 3.6 and the normal (-0.4, -0.3, 0) / 0.5. The inside case
    // starts 0.2 above the upper cap's centre, within the cap and not the cylinder.
    const Case cases[] = {
        {"onto the top cap", {0, 5, 0}, {0, -1, 0}, Inf, true, 3.5, {0, 1, 0}},
        {"onto the side", {-4, 0.25, 0}, {1, 0, 0}, Inf, true, 3.5, {-1, 0, 0}},
        {"onto the lower cap from the side", {-4, -1.3, 0}, {1, 0, 0}, Inf, true, 4 - 0.4, {-0.8, -0.6, 0}},
        {"stops short", {-4, 0, 0}, {1, 0, 0}, 3.4, false, 0, {}},
        {"passes beside", {-4, 0, 0.6}, {1, 0, 0}, Inf, false, 0, {}},
        {"starts inside", {0, 1.2, 0}, {1, 0, 0}, Inf, false, 0, {}},
    };
    for (const Case& c : cases)
        Check(c, [&](DVec3 o, DVec3 d, double maxT, kest::ray::Hit& h) { return kest::ray::Capsule(o, d, p0, p1, 0.5, maxT, h); });
}

TEST(RayGeometryTest, MeshTriangles) {
    // A unit quad at y = 0 as two triangles sharing the diagonal (0,0,0)-(1,0,1).
    const DVec3 v[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // Both triangles start at corner 0 and contain corner 2. Barycentric weights follow the order
    // of these indices.
    const int tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
    struct MeshCase {
        std::string name;
        DVec3 origin, dir;
        double maxT;
        int triangle;  // nearest triangle hit, -1 for a miss
        double t;
        DVec3 barycentric;
    };
    // For the first case, 0.25 * v0 + 0.5 * v1 + 0.25 * v2 gives (0.75, 0, 0.25), the point under
    // the origin. These directions are passed on without normalizing, so they must be unit length
    // for t to be a distance.
    const MeshCase cases[] = {
        {"inside the first", {0.75, 2, 0.25}, {0, -1, 0}, Inf, 0, 2, {0.25, 0.5, 0.25}},
        {"inside the second", {0.25, 3, 0.75}, {0, -1, 0}, Inf, 1, 3, {0.25, 0.25, 0.5}},
        {"down the shared edge", {0.5, 1, 0.5}, {0, -1, 0}, Inf, 0, 1, {0.5, 0, 0.5}},
        {"from below", {0.75, -2, 0.25}, {0, 1, 0}, Inf, 0, 2, {0.25, 0.5, 0.25}},
        {"at a corner", {1, 1, 0}, {0, -1, 0}, Inf, 0, 1, {0, 1, 0}},
        {"stops short", {0.75, 2, 0.25}, {0, -1, 0}, 1.9, -1, 0, {}},
        {"outside the quad", {1.2, 2, 0.5}, {0, -1, 0}, Inf, -1, 0, {}},
        {"parallel to the quad", {0.5, 0, -1}, {0, 0, 1}, Inf, -1, 0, {}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        int best = -1;
        kest::ray::TriangleHit bestHit;
        for (int i = 0; i < 2; ++i) {
            kest::ray::TriangleHit h;
            // The strict comparison keeps the earlier triangle on a tie, which is why the ray down
            // the shared edge expects triangle 0.
            if (kest::ray::Triangle(c.origin, c.dir, v[tris[i][0]], v[tris[i][1]], v[tris[i][2]], c.maxT, h) &&
                (best < 0 || h.t < bestHit.t))
                best = i, bestHit = h;
        }
        ASSERT_EQ(best, c.triangle);
        // A miss has no distance, weights or triangle to check, and best would index tris with -1.
        if (best < 0) continue;
        EXPECT_NEAR(bestHit.t, c.t, 1e-12);
        EXPECT_NEAR(glm::length(bestHit.barycentric - c.barycentric), 0, 1e-12);
        const DVec3 n = kest::ray::TriangleNormal(c.dir, v[tris[best][0]], v[tris[best][1]], v[tris[best][2]]);
        // The rays that hit are vertical, so the expected normal is the reversed direction: up for
        // a ray going down, and down for the one from below.
        EXPECT_NEAR(glm::length(n - DVec3(0, -c.dir.y, 0)), 0, 1e-12) << "the normal faces the ray";
    }
}

TEST(RayGeometryTest, ClipToBox) {
    double t0 = -1, t1 = -1;
    // The ray enters the unit box at x = 0 and leaves at x = 1, so starting from x = -5 gives 5
    // and 6. A reach of 4.9 ends before the entry.
    ASSERT_TRUE(kest::ray::ClipToBox({-5, 0.5, 0.5}, {1, 0, 0}, 100, {0, 0, 0}, {1, 1, 1}, 0, t0, t1));
    EXPECT_DOUBLE_EQ(t0, 5);
    EXPECT_DOUBLE_EQ(t1, 6);
    EXPECT_FALSE(kest::ray::ClipToBox({-5, 0.5, 0.5}, {1, 0, 0}, 4.9, {0, 0, 0}, {1, 1, 1}, 0, t0, t1)) << "reach short";
    // A flat box (a floor's bounds) is met by a ray along its plane only through the pad.
    EXPECT_FALSE(kest::ray::ClipToBox({-5, 1e-3, 0.5}, {1, 0, 0}, 100, {0, 0, 0}, {1, 0, 1}, 1e-4, t0, t1));
    // The pad widens the flat box to 1e-4 on either side of y = 0: a height of 5e-5 falls within
    // it, while 1e-3 above does not.
    EXPECT_TRUE(kest::ray::ClipToBox({-5, 5e-5, 0.5}, {1, 0, 0}, 100, {0, 0, 0}, {1, 0, 1}, 1e-4, t0, t1));
}

}  // namespace
