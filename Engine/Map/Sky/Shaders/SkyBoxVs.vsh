// Sky box faces: the face position through the model's world rows (c4-c6),
// then ViewProjection (c0-c3). The faces' brightness (c9.w) goes to the
// colour; the haze values (c8) and the sun (c9.xyz, c10) are there for the
// pixel stage's use.
vs_2_0
def c7, 1, 0, 0, 0
dcl_position v0
dcl_texcoord0 v1
dp4 r0.x, v0, c4
dp4 r0.y, v0, c5
dp4 r0.z, v0, c6
mov r0.w, c7.x
dp4 oPos.x, r0, c0
dp4 oPos.y, r0, c1
dp4 oPos.z, r0, c2
dp4 oPos.w, r0, c3
mov r1, c9.w
mov r1.w, c7.x
mov oD0, r1
mov oT0.xy, v1
