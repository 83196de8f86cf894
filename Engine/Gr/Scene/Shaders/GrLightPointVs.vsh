// The shared unit sphere placed on a point light: scaled by its far
// distance and moved to its position (c4), then through the camera's
// WorldViewProjection (c0-c3).
vs_3_0
def c10, 1, 0, 0, 0
dcl_position v0
dcl_position o0
mad r0.xyz, v0, c4.w, c4
mov r0.w, c10.x
dp4 o0.x, r0, c0
dp4 o0.y, r0, c1
dp4 o0.z, r0, c2
dp4 o0.w, r0, c3
