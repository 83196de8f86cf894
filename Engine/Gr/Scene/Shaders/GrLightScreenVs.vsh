// A unit quad through the accumulator's orthographic set-up: position times
// WorldViewProjection in c0-c3 (its columns).
vs_3_0
dcl_position v0
dcl_position o0
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
