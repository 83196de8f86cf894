#pragma once
// The pointer in the drawn world: the view and projection the world's last
// frame was drawn with, kept when the frame draws, turn a point of the
// screen into a ray through the world, and the ray finds the agent under
// the pointer. Rays are in the map's frame (game units, z down), as the
// collision scene and the agents take them. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"

class CCollideScene;
struct GrCamera;

// Keeps the camera's view and projection (the world's draw calls it each
// frame, after the map has set them).
void MainPickCapture(GrCamera* camera);
// Forgets them: no ray until the next frame is drawn.
void MainPickForget();
// A view of its own in place of a drawn frame's (tools and tests): the eye
// looking at the target, map up (-z) up, a 90-degree square projection from
// 1 to 100000 units.
void MainPickLookAt(const Coord3f& eye, const Coord3f& target);
// The ray under a screen point (normalised: -1 to 1 on both axes, y up),
// from the near plane to the far plane of the last frame; false before
// the first frame or when the view cannot be inverted.
bool MainPickRay(const Coord2f& screen, Coord3f* from, Coord3f* to);
// The screen point (normalised) a world point was drawn at; false behind
// the eye or before the first frame.
bool MainPickScreenPoint(const Coord3f& world, Coord2f* screen);
// The screen point (normalised) with the depth (the clip space w, positive
// in front of the eye) in z, behind the eye too; false before the first
// frame or for a point at the eye's plane.
bool MainPickProject(const Coord3f& world, Coord3f* screen);

// How far along the ray under a screen point the world lies (from the near
// plane, game units): the collision scene's surfaces, which the drawn
// terrain follows (the render scene's terrain models answer no picks).
// False when the ray meets nothing or before the first frame.
bool MainPickDepth(CCollideScene* scene, const Coord2f& screen, float* depth);

// An agent a ray may pick: its id, its place (feet, map frame) and radius.
struct MainPickAgent {
    uint32_t id;
    Coord3f position;
    float radius;
};
// Agents are picked as spheres of their radius (at least this) standing on
// their place.
constexpr float MAIN_PICK_MIN_RADIUS = 48.0f;
// The nearest agent along the ray whose sphere it passes through, before
// the ray's end; 0 without one.
uint32_t MainPickAgentOnRay(const Coord3f& from, const Coord3f& to, const MainPickAgent* agents, uint32_t count);
