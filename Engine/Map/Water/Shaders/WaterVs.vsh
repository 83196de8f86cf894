// The sea surface: the world position through ViewProjection (c0-c3); the
// two bump layers' coordinates from world x, y times their tiles plus
// their scrolls (c5.xy tiles, c4 scrolls), the pattern's likewise (c6.x
// tile, c5.zw scroll); the normal (summed, not unit) normalised; the
// damping in the vertex alpha; the screen position for the refraction.
vs_2_0
def c12, 1, 0, 0.5, -0.5
dcl_position v0
dcl_normal v1
dcl_color0 v2
mov r0.xyz, v0
mov r0.w, c12.x
dp4 r1.x, r0, c0
dp4 r1.y, r0, c1
dp4 r1.z, r0, c2
dp4 r1.w, r0, c3
mov oPos, r1
mad oT0.xy, v0.xy, c5.x, c4.xy
mad oT1.xy, v0.xy, c5.y, c4.zw
mad oT2.xy, v0.xy, c6.x, c5.zw
nrm r2.xyz, v1
mov oT3.xyz, r2
mul r3.xy, r1.xy, c12.zw
mad oT4.xy, r1.w, c12.z, r3.xy
mov oT4.zw, r1.zw
mov oD0, v2
