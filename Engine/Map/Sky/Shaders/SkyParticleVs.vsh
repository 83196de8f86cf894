// Particle fields: each particle's place in the unit cube, taken relative
// to the field's origin (c8.xyz, in extents) and wrapped into the cube, is
// scaled by the extent (c9.x) and lifted by the altitude (c9.w); its corner
// (the colour's green and red bytes) spreads the sprite by its width and
// height (texcoord 0 x and y). The colour's alpha byte is the particle's
// opacity, times the field's visibility weight (c9.y).
vs_2_0
def c7, 1, 0, 0.5, 0
dcl_position v0
dcl_color0 v1
dcl_texcoord0 v2
dcl_texcoord1 v3
add r0.xyz, v0, -c8
frc r0.xyz, r0
add r0.xyz, r0, c8
mul r0.xyz, r0, c9.x
add r0.z, r0.z, c9.w
add r1.x, v1.y, -c7.z
add r1.y, v1.x, -c7.z
mad r0.x, r1.x, v2.x, r0.x
mad r0.y, r1.y, v2.y, r0.y
mov r0.w, c7.x
dp4 oPos.x, r0, c0
dp4 oPos.y, r0, c1
dp4 oPos.z, r0, c2
dp4 oPos.w, r0, c3
mov r2, c7.x
mul r2.w, v1.w, c9.y
mov oD0, r2
mov oT0.x, v1.y
mov oT0.y, v1.x
