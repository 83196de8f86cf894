// Cloud discs: the disc vertex through the model's world rows (c4-c6), then
// ViewProjection (c0-c3). The texture scrolls by the layer's offset and
// repeats by its scale (c8); the colour is the layer's brightness (c8.w),
// its alpha the disc's edge fade (the vertex byte) times the density (c9.y).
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
mad oT0.xy, v2, c8.z, c8
mov r1, c8.w
mul r1.w, v1.w, c9.y
mov oD0, r1
