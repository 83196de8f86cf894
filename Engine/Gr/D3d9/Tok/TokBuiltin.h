#pragma once
// The device's own shaders (depth-only, transform, lines, depth copies, the
// full-screen pass), assembled from Engine/Gr/D3d9/Tok/Builtin at build
// time: D3D9_BUILTIN_TABLE[D3D9_BUILTIN_<NAME>] has the name, the words
// (through the end token) and their count.

#include "Engine/Gr/D3d9/Tok/TokBuiltinData.h"
