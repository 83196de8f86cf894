// Star sprites: the corner through the model's world rows (c4-c6), then
// ViewProjection (c0-c3); the star's colour with its alpha scaled by the
// sky's star density (c8.w).
vs_2_0
def c7, 1, 0, 0, 0
dcl_position v0
dcl_color0 v1
dcl_texcoord0 v2
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
mov r0.w, c7.x
dp4 oPos.x, r0, c0
dp4 oPos.y, r0, c1
dp4 oPos.z, r0, c2
dp4 oPos.w, r0, c3
mov r1, v1
mul r1.w, v1.w, c8.w
mov oD0, r1
mov oT0.xy, v2
