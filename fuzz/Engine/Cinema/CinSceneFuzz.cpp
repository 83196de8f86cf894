// Scene files of every version, made by the writer and mutated, opened and
// brought to the current version: no assertion, and every array, string and
// lookup of what opens can be read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Cinema/CinSceneFormat.h"
#include "Services/Packfile/Packfile.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Opens the input as a scene and has Walk visit its sequences, track groups, resources and
// lookups, with the Touch overloads reading texts and groups. What is read is added to this sink,
// which is volatile so that the compiler cannot drop the reads. The seeds are one scene, holding
// something for nearly every loop in Walk, written at several format versions.
volatile uint32_t g_sink;

// A text of the file may start at any byte: it is read as a reader must.
void Touch(const char16_t* text) {
    // Stops at the first zero unit and reads nothing for a null text. There is no length limit, so
    // the loop relies on opening to have ensured that every text ends inside the file.
    for (size_t i = 0; text && PackTextUnit(text, i); ++i)
        g_sink = g_sink + PackTextUnit(text, i);
}

// A float of the file as its bits: any value, none out of a cast's range.
uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void Touch(const CinTrackGroupData& group) {
    g_sink = g_sink + group.type + group.flags;
    for (uint32_t p = 0; p < group.propCount; ++p) {
        g_sink = g_sink + group.prop[p].type;
        Touch(group.prop[p].pathVal);
    }
    for (uint32_t t = 0; t < group.trackCount; ++t) {
        const CinTrackData& track = group.track[t];
        // Each kind of key has its own count, and one field of every key is read, so a count
        // larger than its array leads to a read past the end.
        for (uint32_t k = 0; k < track.curveKeyCount; ++k)
            g_sink = g_sink + Bits(track.curveKey[k].value);
        for (uint32_t k = 0; k < track.flagKeyCount; ++k)
            g_sink = g_sink + Bits(track.flagKey[k].time);
        for (uint32_t k = 0; k < track.triggerKeyCount; ++k)
            g_sink = g_sink + track.triggerKey[k].flags3;
    }
}

void Walk(const CinSceneData& scene) {
    for (uint32_t s = 0; s < scene.sequenceCount; ++s) {
        const CinSequenceData& sequence = scene.sequence[s];
        Touch(sequence.environmentMap);
        Touch(sequence.map);
        Touch(sequence.clientMap);
        for (uint32_t g = 0; g < sequence.trackGroupCount; ++g)
            Touch(sequence.trackGroup[g]);
    }
    // The scene's own group is a single optional pointer, unlike the counted groups of a sequence.
    if (scene.trackGroup)
        Touch(*scene.trackGroup);
    const CinResourceData& r = scene.resources;
    for (uint32_t i = 0; i < r.textResourceCount; ++i)
        for (uint32_t e = 0; e < r.textResource[i].textEntryCount; ++e)
            Touch(r.textResource[i].textEntry[e].text);
    for (uint32_t i = 0; i < r.fileNameRefCount; ++i)
        Touch(r.fileNameRef[i].fileName);
    // Reading the last byte is enough to test the stated length: a count of 3 reads index 2. An
    // empty script is skipped, because 0 - 1 would wrap to a huge index.
    for (uint32_t i = 0; i < r.scriptCount; ++i)
        g_sink = g_sink + (r.script[i].byteCodeCount ? r.script[i].byteCode[r.script[i].byteCodeCount - 1] : 0);
    // These ids are the ones Seeds gives its script, text, file name and species, so an intact
    // seed can find them and a mutated file can also miss. Each result adds 0 or 1.
    g_sink = g_sink + (CinSceneFindScript(r, 0x901) != nullptr) + (CinSceneFindText(r, 0x801) != nullptr) +
             (CinSceneFindFileName(r, 0x701) != nullptr) + (CinSceneFindSpecies(r, 0xA01) != nullptr);
}

void Seeds(CFuzzSeeds& seeds) {
    CinCurveKeyData curve[2] = {{0, 1, 0, 0}, {2, 3, 0.5f, 0.5f}};
    CinTriggerKeyData trigger[1] = {{1.5f, 1, 2, 3, 4, 77, 78, 0.25f, 0.5f, 0.75f, 1}};
    CinPropertyData props[1] = {{0x1234, u"models/hero.mdl", 3}};
    CinTrackData tracks[2] = {{0x51, 2, curve, 0, nullptr, 0, nullptr, 2}, {0x52, 0, nullptr, 0, nullptr, 1, trigger, 3}};
    CinTrackGroupData groups[1] = {{0x61, 2, 1, props, 2, tracks, 1}};
    // Belongs to the scene itself, not to a sequence, so that Walk's optional branch is covered.
    CinTrackGroupData own = {0x63, 4, 0, nullptr, 0, nullptr, 7};
    CinSequenceData sequences[1] = {{0x101, 0x201, 0x202, u"env/dawn.dds", u"Vale", u"ValeClient", 12.5f, 3, 1, groups}};
    uint8_t code[3] = {1, 2, 3};
    CinScriptData scripts[1] = {{0x901, 3, code}};
    CinFileNameRefData files[1] = {{0x701, u"sounds/wind.wav"}};
    CinTextEntryData entries[1] = {{u"Hello", 0}};
    CinTextResourceData texts[1] = {{0x801, 40, 8, 1, entries}};
    CinSpeciesResourceData species[1] = {{{1, 2, 3}, 0xA01, 0xA02, 0xA03}};
    CinAmbientLightData ambient[1] = {{{0.5f, {1, 2, 3}}, {0.25f, {4, 5, 6}}, {1, {7, 8, 9}}, {2, {10, 11, 12}}, 0xB01}};
    CinSceneData scene = {0x101, 1, sequences, {1, ambient, 1, files, 1, scripts, 1, texts, 1, species}, &own};
    // The same scene is written at each version, and a version the writer refuses adds no seed.
    for (unsigned version : {0u, 5u, 6u, 12u, 13u, 17u, 23u, 29u, 30u, 34u, 36u}) {
        TArray<uint8_t> bytes;
        if (CinSceneWrite(scene, version, &bytes))
            seeds.Add(FuzzBytes(bytes.begin(), bytes.end()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(Seeds);
    PackfileStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    // Starts as null because CinSceneClose is called even when opening fails. The scene is walked
    // before the close, while its pack is still open.
    IPackFile* pack = nullptr;
    if (const CinSceneData* scene = CinSceneOpen(static_cast<uint32_t>(size), data, &pack))
        Walk(*scene);
    CinSceneClose(pack);
    return 0;
}
