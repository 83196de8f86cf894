// The shared unit box stretched over a light volume's expanded box: its
// minimum corner and largest edge (c4), its size over that edge (c5).
vs_3_0
def c10, 1, 0, 0, 0
dcl_position v0
dcl_position o0
mul r1.xyz, c5, c4.w
mad r0.xyz, v0, r1, c4
mov r0.w, c10.x
dp4 o0.x, r0, c0
dp4 o0.y, r0, c1
dp4 o0.z, r0, c2
dp4 o0.w, r0, c3
