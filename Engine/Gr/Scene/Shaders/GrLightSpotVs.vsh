// The shared cone (apex at the origin, rim at z = 1) placed on a spot
// light: apex at its position (c4), rim across the two scaled cone axes
// (c6, c7) at its far distance along its direction (c5).
vs_3_0
def c10, 1, 0, 0, 0
dcl_position v0
dcl_position o0
mul r1.xyz, c5, c5.w
mad r0.xyz, v0.x, c6, c4
mad r0.xyz, v0.y, c7, r0
mad r0.xyz, v0.z, r1, r0
mov r0.w, c10.x
dp4 o0.x, r0, c0
dp4 o0.y, r0, c1
dp4 o0.z, r0, c2
dp4 o0.w, r0, c3
