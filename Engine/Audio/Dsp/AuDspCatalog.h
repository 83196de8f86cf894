#pragma once
// The catalogue of effect types that commands and presets name: the sixteen
// device effects (0 to 15) with their parameters (name, range, default,
// unit) and the engine's own units VOICE, ENV_ECHO and NOISE (128 to 130).
// Names compare without regard to ASCII case. Static data: any thread.

#include <cstdint>

constexpr int AU_DSP_CATALOG_UNKNOWN = 132;

struct AuDspParamInfo {
    const char16_t* name;
    float min;
    float max;
    float defaultValue;
    const char16_t* unit;
};

// 0 to 15 for a device effect, else AU_DSP_CATALOG_UNKNOWN.
int AuDspCatalogTypeFromName(const char16_t* name);
// "unknown" for any type the catalogue lacks.
const char16_t* AuDspCatalogTypeName(int type);
// 0 for a type the catalogue lacks.
int AuDspCatalogParamCount(int type);
// False past the count and for an unknown type.
bool AuDspCatalogParamInfo(int type, int index, AuDspParamInfo* out);
// The parameter's index, -1 for an unknown parameter of a known type.
int AuDspCatalogParamIndex(int type, const char16_t* parameterName);
