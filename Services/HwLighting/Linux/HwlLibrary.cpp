// The vendor ships no lighting library for Linux: the platform's loader
// always reports it absent.

#include "Services/HwLighting/HwlAlienFX.h"

namespace HwlDetail {

bool LoadPlatformLibrary(HwlFunctions*) { return false; }

}  // namespace HwlDetail
