// FloorProbe: what the computer stand-ins for the player (PaintBot, HumanPlayer) look at when they
// choose where to throw: whether a spot of the level is floor, whether a landing or a straight slide
// is clear of holes and edges, what painting around a texture point is worth to the player, and how
// fast a blob must leave to slide a given distance.
// Lifetime: plain functions over the current physics world and a paint surface; nothing is kept.
#pragma once

#include "runtime/core/Math.h"

namespace kest {
class PhysicsWorld;
}
class PaintArea;

namespace FloorProbe {

// The sliding deceleration of a blob on the floor (world units per second squared), measured on the
// shipped blobs: a blob leaving at v slides v * v / (2 * SLIDE_DECELERATION).
constexpr float SLIDE_DECELERATION = 3.2f;

// True when a downward ray at (x, z) meets the paint surface first.
bool OnFloor(kest::PhysicsWorld& world, float x, float z);
// A blob's width of floor around the spot.
bool SafeLanding(kest::PhysicsWorld& world, kest::Vec2 p);
// Floor at six points along the straight line.
bool SafePath(kest::PhysicsWorld& world, kest::Vec2 from, kest::Vec2 to);
// Painting around texture point (px, py): empty pixels 1 each, the computer's more, the player's none.
float Worth(const PaintArea& area, int px, int py);
// The speed that slides a blob `distance` world units.
float LaunchSpeed(float distance);

}  // namespace FloorProbe
