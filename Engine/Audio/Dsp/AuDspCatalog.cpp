/*
 * Answers questions about effect types and their parameters from constant tables. Each type has an
 * array of rows, and a row's position is the parameter's index. TYPES and CUSTOM tie a name to its
 * rows and their count, and Entry turns a type number into one of those records. Lookups by type
 * go through Entry and share its range checks, while the search by type name walks TYPES alone.
 */
#include "Engine/Audio/Dsp/AuDspCatalog.h"

#include "Core/Basics/Str.h"

namespace {

// count is the length of the array behind params, and it is the bound that the lookups check an
// index against.
struct TypeEntry {
    const char16_t* name;
    const AuDspParamInfo* params;
    int count;
};

// Fields run name, min, max, default, unit. Row order matters: AuDsp uses the index as the
// device's parameter number, so Delay must stay at index 4, and a row inserted before it would
// shift it.
constexpr AuDspParamInfo CHORUS[] = {
    {u"DryMix", 0, 1, 0.5f, u"%"},   {u"WetMix01", 0, 1, 0.5f, u"%"}, {u"WetMix02", 0, 1, 0.5f, u"%"},
    {u"WetMix03", 0, 1, 0.5f, u"%"}, {u"Delay", 0.1f, 100, 40, u"ms"}, {u"Rate", 0, 20, 0.8f, u"hz"},
    {u"Depth", 0, 1, 0.03f, u"%"},
};
constexpr AuDspParamInfo COMPRESSOR[] = {
    {u"Threshold", -60, 0, 0, u"dB"},
    {u"Attack", 10, 200, 50, u"ms"},
    {u"Release", 20, 1000, 50, u"ms"},
    {u"GainMakup", 0, 30, 0, u"dB"},
};
// Sixteen channel delays take indices 0 to 15, the first without a number in its name, so Chan15
// is index 15 and MaxDelay is 16.
constexpr AuDspParamInfo DELAY[] = {
    {u"Chan", 0, 10000, 0, u"ms"},   {u"Chan01", 0, 10000, 0, u"ms"}, {u"Chan02", 0, 10000, 0, u"ms"},
    {u"Chan03", 0, 10000, 0, u"ms"}, {u"Chan04", 0, 10000, 0, u"ms"}, {u"Chan05", 0, 10000, 0, u"ms"},
    {u"Chan06", 0, 10000, 0, u"ms"}, {u"Chan07", 0, 10000, 0, u"ms"}, {u"Chan08", 0, 10000, 0, u"ms"},
    {u"Chan09", 0, 10000, 0, u"ms"}, {u"Chan10", 0, 10000, 0, u"ms"}, {u"Chan11", 0, 10000, 0, u"ms"},
    {u"Chan12", 0, 10000, 0, u"ms"}, {u"Chan13", 0, 10000, 0, u"ms"}, {u"Chan14", 0, 10000, 0, u"ms"},
    {u"Chan15", 0, 10000, 0, u"ms"}, {u"MaxDelay", 0, 10000, 10, u"ms"},
};
constexpr AuDspParamInfo DISTORTION[] = {{u"Level", 0, 1, 0.5f, u"%"}};
constexpr AuDspParamInfo ECHO[] = {
    {u"Delay", 10, 5000, 50, u"ms"}, {u"DecayRatio", 0, 1, 0.5f, u"%"}, {u"MaxChannels", 0, 16, 0, u"#"},
    {u"DryMix", 0, 1, 1, u"%"},      {u"WetMix", 0, 1, 1, u"%"},
};
constexpr AuDspParamInfo FLANGE[] = {
    {u"DryMix", 0, 1, 0.45f, u"%"},
    {u"WetMix", 0, 1, 0.55f, u"%"},
    {u"Depth", 0.01f, 1, 1, u"%"},
    {u"Rate", 0, 20, 0.1f, u"hz"},
};
constexpr AuDspParamInfo HIGHPASS[] = {{u"Cutoff", 1, 22000, 5000, u"hz"}, {u"Resonance", 1, 10, 1, u"Q"}};
constexpr AuDspParamInfo HIGHPASS_SIMPLE[] = {{u"Cutoff", 10, 22000, 1000, u"hz"}};
// Levels in mB are hundredths of a decibel: the default of -10000 for Room and ReflectsLvl is -100
// dB, the bottom of their ranges.
constexpr AuDspParamInfo SFX_REVERB[] = {
    {u"DryLevel", -10000, 0, 0, u"mB"},         {u"Room", -10000, 0, -10000, u"mB"},
    {u"RoomHf", -10000, 0, 0, u"mB"},           {u"DecayTime", 0.1f, 20, 1, u"sec"},
    {u"DecayHfRatio", 0.1f, 2, 0.5f, u"hz"},    {u"ReflectsLvl", -10000, 1000, -10000, u"mB"},
    {u"ReflectsDel", 0, 0.4f, 0.02f, u"sec"},   {u"ReverbLevel", -10000, 2000, 0, u"mB"},
    {u"ReverbDelay", 0, 0.1f, 0.04f, u"sec"},   {u"Diffusion", 0, 100, 100, u"%"},
    {u"Density", 0, 100, 100, u"%"},            {u"HfReference", 20, 20000, 5000, u"hz"},
    {u"RoomLf", -10000, 0, 0, u"mB"},           {u"LfReference", 20, 1000, 250, u"hz"},
};
// These rows equal HIGHPASS, and the two simple filters match each other too, so an index or value
// for one fits its counterpart.
constexpr AuDspParamInfo LOWPASS[] = {{u"Cutoff", 1, 22000, 5000, u"hz"}, {u"Resonance", 1, 10, 1, u"Q"}};
constexpr AuDspParamInfo LOWPASS_SIMPLE[] = {{u"Cutoff", 10, 22000, 1000, u"hz"}};
constexpr AuDspParamInfo NORMALIZE[] = {
    {u"FadeTime", 0, 20000, 5000, u"ms"},
    {u"Threshold", 0, 1, 0.1f, u"%"},
    {u"MaxAmp", 1, 100000, 20, u"mB"},
};
constexpr AuDspParamInfo OSCILLATOR[] = {{u"Type", 0, 5, 0, u"type"}, {u"Rate", 1, 22000, 220, u"hz"}};
constexpr AuDspParamInfo PARAMEQ[] = {
    {u"Center", 20, 22000, 8000, u"hz"},
    {u"Bandwidth", 0.2f, 5, 1, u"oct"},
    {u"Gain", 0.05f, 3, 1, u"%"},
};
// Overlap can hold nothing but 0, yet its row has to stay: without it MaxChannels would move from
// index 3 to 2.
constexpr AuDspParamInfo PITCHSHIFT[] = {
    {u"Pitch", 0.5f, 2, 1, u"%"},
    {u"FFTSize", 0, 4, 3, u"enum"},
    {u"Overlap", 0, 0, 0, u"unused"},
    {u"MaxChannels", 0, 16, 0, u"num"},
};
constexpr AuDspParamInfo TREMOLO[] = {
    {u"Frequency", 0.1f, 20, 4, u"hz"}, {u"Depth", 0, 1, 0, u"%"},  {u"Shape", 0, 1, 0, u"tri-sin"},
    {u"Skew", -1, 1, 0, u""},           {u"Duty", 0, 1, 0.5f, u"on-time"}, {u"Square", 0, 1, 0, u"flatness"},
    {u"Phase", 0, 1, 0, u"%"},          {u"Spread", -1, 1, 0, u"auto-pan"},
};
// Matches what AuDspVoice::Reset stores. Init starts an own unit's ramps from its parameter words,
// not from this table.
constexpr AuDspParamInfo VOICE[] = {{u"Level", 0, 1, 0, u"%"}};
// AuDspEnvEcho::Reset stores the same defaults, 1, 0.5, 0.25 and 0.3, so change both together. The
// four rows use up the AU_DSP_CUSTOM_PARAMS words of a unit.
constexpr AuDspParamInfo ENV_ECHO[] = {
    {u"DryLevel", 0, 1, 1, u"%"},
    {u"WetLevel", 0, 1, 0.5f, u"%"},
    {u"Delay", 0, 1, 0.25f, u"sec"},
    {u"Feedback", 0, 1, 0.3f, u"%"},
};
// AuDspNoise compares the mode with exactly 0, 1 and 2.
constexpr AuDspParamInfo NOISE[] = {{u"Mode", 0, 2, 0, u"mode"}};

// The array's identifier becomes the public name and sizeof supplies the count: TREMOLO gives its
// own name and 8. Renaming an array therefore changes what name lookups accept.
#define VL_DSP_TYPE(name) {u## #name, name, static_cast<int>(sizeof(name) / sizeof(name[0]))}
// The position is the type number: CHORUS is 0, SFX_REVERB 8, TREMOLO 15. Entry and the name
// search count on sixteen entries.
constexpr TypeEntry TYPES[] = {
    VL_DSP_TYPE(CHORUS),   VL_DSP_TYPE(COMPRESSOR), VL_DSP_TYPE(DELAY),          VL_DSP_TYPE(DISTORTION),
    VL_DSP_TYPE(ECHO),     VL_DSP_TYPE(FLANGE),     VL_DSP_TYPE(HIGHPASS),       VL_DSP_TYPE(HIGHPASS_SIMPLE),
    VL_DSP_TYPE(SFX_REVERB), VL_DSP_TYPE(LOWPASS),  VL_DSP_TYPE(LOWPASS_SIMPLE), VL_DSP_TYPE(NORMALIZE),
    VL_DSP_TYPE(OSCILLATOR), VL_DSP_TYPE(PARAMEQ),  VL_DSP_TYPE(PITCHSHIFT),     VL_DSP_TYPE(TREMOLO),
};
constexpr TypeEntry CUSTOM[] = {VL_DSP_TYPE(VOICE), VL_DSP_TYPE(ENV_ECHO), VL_DSP_TYPE(NOISE)};
#undef VL_DSP_TYPE

// Maps 0 to 15 straight into TYPES and 128 to 130 into CUSTOM, so 129 gives CUSTOM[1], ENV_ECHO.
// Negative numbers, the gap between the ranges and 131 give null.
const TypeEntry* Entry(int type) {
    if (type >= 0 && type < 16)
        return &TYPES[type];
    if (type >= 128 && type <= 130)
        return &CUSTOM[type - 128];
    return nullptr;
}

}  // namespace

int AuDspCatalogTypeFromName(const char16_t* name) {
    if (!name)
        return AU_DSP_CATALOG_UNKNOWN;
    // VOICE, ENV_ECHO and NOISE are not searched, so their names come back as unknown although
    // Entry knows their numbers.
    for (int type = 0; type < 16; ++type)
        if (StrCmpI(name, TYPES[type].name) == 0)
            return type;
    return AU_DSP_CATALOG_UNKNOWN;
}

const char16_t* AuDspCatalogTypeName(int type) {
    const TypeEntry* entry = Entry(type);
    // The result is never null, so DspNarrowTypeName reads it without a check.
    return entry ? entry->name : u"unknown";
}

int AuDspCatalogParamCount(int type) {
    const TypeEntry* entry = Entry(type);
    return entry ? entry->count : 0;
}

bool AuDspCatalogParamInfo(int type, int index, AuDspParamInfo* out) {
    const TypeEntry* entry = Entry(type);
    // On failure out is left untouched; test the result before reading it, as AuDsp::Init does.
    if (!entry || index < 0 || index >= entry->count)
        return false;
    *out = entry->params[index];
    return true;
}

int AuDspCatalogParamIndex(int type, const char16_t* parameterName) {
    const TypeEntry* entry = Entry(type);
    // An unknown type and a null name give -1 as well, the same answer as an unknown parameter.
    if (!entry || !parameterName)
        return -1;
    for (int i = 0; i < entry->count; ++i)
        if (StrCmpI(parameterName, entry->params[i].name) == 0)
            return i;
    return -1;
}
