// Animated ground cover that characters bend: the sway of the animated
// variant plus the push of the morph region (c7.xy, strength in c7.z)
// scaled by the vertex's height in the model.
vs_2_0
def c4, 1, 0, 0, 0
dcl_position v0
dcl_texcoord0 v1
dcl_texcoord1 v2
dcl_texcoord2 v3
dcl_texcoord3 v4
dcl_color0 v5
dp4 r0.x, v0, v2
dp4 r0.y, v0, v3
dp4 r0.z, v0, v4
mov r0.w, c4.x
mad r0.xy, c6.xy, v1.y, r0.xy
mul r1.x, v1.y, c7.z
mad r0.xy, c7.xy, r1.x, r0.xy
dp4 oPos.x, r0, c0
dp4 oPos.y, r0, c1
dp4 oPos.z, r0, c2
dp4 oPos.w, r0, c3
mul oD0, v5, c5
mov oT0.xy, v1
