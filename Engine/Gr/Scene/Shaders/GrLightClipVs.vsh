// The full-screen triangle: its positions are already clip coordinates.
vs_3_0
def c10, 0, 1, 0, 0
dcl_position v0
dcl_position o0
mov o0.xy, v0
mov o0.z, c10.x
mov o0.w, c10.y
