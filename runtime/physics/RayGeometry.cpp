/*
 * Finds where a ray first enters a sphere, box or capsule, meets a triangle, or passes through an
 * axis-aligned box. The solid tests turn away an origin strictly inside, then take the nearer
 * crossing and keep it only between 0 and maxT. Capsule relies on SegmentDistance2 for its inside
 * test and on Sphere for its round ends. Directions must have unit length, because Sphere leaves
 * the squared term's factor out and t is read as a distance.
 */
#include "runtime/physics/RayGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kest::ray {

bool Sphere(DVec3 o, DVec3 d, DVec3 c, double r, double maxT, Hit& hit) {
    const DVec3 oc = o - c;
    const double b = glm::dot(oc, d);
    const double cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return false;  // starts inside: no hit
    const double disc = b * b - cc;
    if (disc < 0) return false;
    // Smaller root of t² + 2bt + cc = 0: aimed at the centre from 5 away with radius 1, b = -5, cc
    // = 24, disc = 1 and t = 4.
    const double t = -b - std::sqrt(disc);
    if (t < 0 || t > maxT) return false;
    hit.t = t;
    hit.normal = r > 0 ? (o + d * t - c) / r : -d;
    return true;
}

bool Box(DVec3 o, DVec3 d, DVec3 h, double maxT, Hit& hit) {
    if (std::abs(o.x) < h.x && std::abs(o.y) < h.y && std::abs(o.z) < h.z) return false;
    double tmin = -std::numeric_limits<double>::infinity(), tmax = std::numeric_limits<double>::infinity();
    int axis = -1;
    double sign = 0;
    for (int i = 0; i < 3; ++i) {
        // Dividing by a zero component could give NaN. A ray parallel to this slab misses if it
        // starts outside it; otherwise the slab sets no limit.
        if (std::abs(d[i]) < 1e-300) {
            if (std::abs(o[i]) > h[i]) return false;
            continue;
        }
        double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        // The ray is inside only once it has passed the near face on every axis, so the latest
        // near crossing is the entry and its axis gives the normal.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = d[i] > 0 ? -1.0 : 1.0;
        }
        tmax = std::min(tmax, t2);
    }
    if (axis < 0 || tmin > tmax || tmin < 0 || tmin > maxT) return false;
    hit.t = tmin;
    hit.normal = DVec3(0);
    hit.normal[axis] = sign;
    return true;
}

double SegmentDistance2(DVec3 p, DVec3 a, DVec3 b) {
    const DVec3 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    // Clamping keeps the nearest point on the segment: for a = 0, b = (4,0,0), p = (6,1,0), 24/16
    // clamps to 1 and the result is 5.
    const double s = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    const DVec3 q = a + ab * s;
    return glm::dot(p - q, p - q);
}

bool Capsule(DVec3 o, DVec3 d, DVec3 p0, DVec3 p1, double r, double maxT, Hit& hit) {
    if (SegmentDistance2(o, p0, p1) < r * r) return false;
    bool found = false;
    Hit best;
    best.t = std::numeric_limits<double>::infinity();
    Hit h;
    if (Sphere(o, d, p0, r, maxT, h) && h.t < best.t) best = h, found = true;
    if (Sphere(o, d, p1, r, maxT, h) && h.t < best.t) best = h, found = true;
    const DVec3 axisVec = p1 - p0;
    const double len = glm::length(axisVec);
    if (len > 0) {
        const DVec3 a = axisVec / len;
        const DVec3 w = o - p0;
        // Removing the parts along the axis leaves a ray against a circle. dd may be shorter than
        // a unit, so A stays in the quadratic; at A near 0 only the end spheres can be hit.
        const DVec3 dd = d - a * glm::dot(d, a);
        const DVec3 ww = w - a * glm::dot(w, a);
        const double A = glm::dot(dd, dd), B = 2 * glm::dot(dd, ww), C = glm::dot(ww, ww) - r * r;
        const double disc = B * B - 4 * A * C;
        if (A > 1e-300 && disc >= 0) {
            const double t = (-B - std::sqrt(disc)) / (2 * A);
            const double along = glm::dot(w + d * t, a);
            if (t >= 0 && t <= maxT && along >= 0 && along <= len && t < best.t) {
                best.t = t;
                best.normal = ((o + d * t) - (p0 + a * along)) / r;
                found = true;
            }
        }
    }
    if (found) hit = best;
    return found;
}

bool Triangle(DVec3 o, DVec3 d, DVec3 v0, DVec3 v1, DVec3 v2, double maxT, TriangleHit& hit) {
    const DVec3 e1 = v1 - v0, e2 = v2 - v0;
    const DVec3 p = glm::cross(d, e2);
    const double det = glm::dot(e1, p);
    const double scale = glm::length(e1) * glm::length(e2);
    // Scaling by the edge lengths makes the tolerance independent of triangle size; <= also
    // rejects a zero-length edge, where both sides are 0.
    if (std::abs(det) <= 1e-14 * scale) return false;  // parallel to the triangle or degenerate
    const double inv = 1.0 / det;
    const DVec3 s = o - v0;
    const double u = glm::dot(s, p) * inv;
    const DVec3 q = glm::cross(s, e1);
    const double v = glm::dot(d, q) * inv;
    // This slack means a hit on a shared edge is not lost to rounding in both triangles, so a
    // weight can come out slightly negative.
    constexpr double eps = 1e-9;
    if (u < -eps || v < -eps || u + v > 1 + eps) return false;
    const double t = glm::dot(e2, q) * inv;
    if (t < 0 || t > maxT) return false;
    hit.t = t;
    hit.barycentric = DVec3(1 - u - v, u, v);
    return true;
}

// Needs a triangle with area, since a zero cross product cannot be normalised.
DVec3 TriangleNormal(DVec3 d, DVec3 v0, DVec3 v1, DVec3 v2) {
    DVec3 n = glm::normalize(glm::cross(v1 - v0, v2 - v0));
    if (glm::dot(n, d) > 0) n = -n;
    return n;
}

// Unlike Box, an origin inside counts, with t0 = 0. With reach 10, x from 2 to 4 and pad 0.5, a
// ray along x from 0 gets [1.5, 4.5]. t0 and t1 are overwritten even when the answer is false.
bool ClipToBox(DVec3 o, DVec3 d, double reach, DVec3 lo, DVec3 hi, double pad, double& t0, double& t1) {
    t0 = 0;
    t1 = reach;
    for (int i = 0; i < 3; ++i) {
        const double mn = lo[i] - pad, mx = hi[i] + pad;
        if (std::abs(d[i]) < 1e-300) {
            if (o[i] < mn || o[i] > mx) return false;
            continue;
        }
        double a = (mn - o[i]) / d[i], b = (mx - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace kest::ray
