// A full-screen pass from positions in 0-1: clip position (2x - 1, 2y - 1,
// z, 1), texture coordinate (x + c0.x, (1 - y) + c0.y) with ScreenDims in c0.
vs_2_0
def c1, 2, -1, 1, 0
dcl_position v0
mad oPos.xy, v0, c1.x, c1.y
mov oPos.z, v0.z
mov oPos.w, c1.z
add oT0.x, v0.x, c0.x
add r0.y, c1.z, -v0.y
add oT0.y, r0.y, c0.y
