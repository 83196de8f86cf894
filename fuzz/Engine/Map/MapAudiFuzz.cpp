// Arbitrary map files through the audio module's copy of its chunk: every
// old version is upgraded on the way, the copy is written and read back, and
// what it holds is walked to the last name and point.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Engine/Map/Audio/MapAudioManager.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatAudioRivers.h"
#include "Engine/Map/Format/MapWriter.h"
#include "fuzz/Engine/Map/MapFuzzPack.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// The result is a copy that no longer depends on the writer, so callers may let the writer and the
// records it was given go out of scope.
FuzzBytes Written(CMapWriter* writer) {
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes);
    return FuzzBytes(bytes.begin(), bytes.end());
}

void AddSeeds(CFuzzSeeds& seeds) {
    // Every seed region with a point count of 3 shares this array, which therefore has to outlive
    // all the blocks below.
    float points[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, -5}};
    {
        const MapAudioV0 audio = {u"amb.scr", u"mus.scr"};
        CMapWriter writer(1, 0);
        writer.WriteChunk(MAP_CHUNK_AUDI, 0, MAP_AUDIO_V0, &audio);
        seeds.Add(Written(&writer));
    }
    {
        // The second region is the sparse case beside the full one: null names, and no points with
        // a null array.
        PackMapAudioRegionV1 regions[2] = {{2, 1, u"s", u"a", u"m", 3, points, {1, 2, 3}, {0, 0, 1}, 4, 5, 6},
                                           {4, 0, nullptr, u"b", nullptr, 0, nullptr, {}, {}, 8, 9, 10}};
        const MapAudioV2 audio = {u"amb", u"mus", u"uw", u"muw", 2, regions};
        CMapWriter writer(1, 0);
        writer.WriteChunk(MAP_CHUNK_AUDI, 2, MAP_AUDIO_V2, &audio);
        seeds.Add(Written(&writer));
    }
    {
        PackMapAudioRegionV3 region = {1, 2, u"s", u"a", u"m", u"sn", u"an", u"mn", 3, points, {}, {}, 4, 5, 6};
        const MapAudioV3<PackMapAudioRegionV3> audio = {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", 1, &region};
        CMapWriter writer(1, 0);
        writer.WriteChunk(MAP_CHUNK_AUDI, 3, MAP_AUDIO_V3, &audio);
        seeds.Add(Written(&writer));
    }
    {
        PackMapAudioRegionV5 region = {6, 1, u"s", u"a", u"sn", u"an", 3, points, {}, {}, 4, 5, 6, 9, 2};
        const MapAudioV5<PackMapAudioRegionV5> audio = {u"a", u"b", u"c", u"d", 1, &region};
        CMapWriter writer(1, 0);
        writer.WriteChunk(MAP_CHUNK_AUDI, 5, MAP_AUDIO_V5, &audio);
        seeds.Add(Written(&writer));
    }
    {
        // The current layout carries one tool record and one dependency. The tool record gives the
        // check for a zero tool count after the copy something to catch.
        PackMapAudioRegion region = {4, 1, u"s", u"a", u"sn", u"an", u"in", 0.5f, 3, 3, points, {}, {}, 4, 5, 6, 7, 2};
        PackMapAudioRegionTool tool = {u"note"};
        PackMapAudioDep dep = {u"dep.scr", 1};
        const MapAudio audio = {u"a", u"b", u"c", u"d", 1, &region, 1, &tool, 1, &dep};
        CMapWriter writer(1, 0);
        writer.WriteAudio(audio);
        seeds.Add(Written(&writer));
    }
}

// Reads every byte a name or point array of the copy covers.
uint32_t Touch(const char16_t* name) {
    uint32_t sum = 0;
    if (!name)
        return 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    // The name is read byte by byte because it may lie at an odd address, where a char16_t load
    // would not be allowed. Both bytes of a unit must be zero to end it: 0x0100 has a zero low
    // byte but goes on, since its high byte is 1.
    for (size_t i = 0; bytes[2 * i] | bytes[2 * i + 1]; ++i)
        sum += bytes[2 * i];
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(AddSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IPackFile* source = MapFuzzOpenPack(data, size, 0x1000000, 1);
    if (!source)
        return 0;
    IPackFile* destination = PackFileCreateEmpty(MapFileType(1, 0));
    const uint32_t record[1] = {1};
    // Once a pack has opened, the copy has to report success whatever its audio chunk holds; a
    // false return counts as a failure of the run.
    if (!MapAudioModuleCopy(record, source, destination))
        __builtin_trap();
    // The source goes before the destination is serialized, so a pointer still leading from the
    // destination into the source would show up as a read of freed memory.
    source->Release();
    TArray<uint8_t> bytes;
    // The result is kept in a flag so that the destination is released on both paths. A failed
    // write ends the run without a trap.
    const bool written = destination->WriteToBuffer(&bytes, PACK_BITNESS_32);
    destination->Release();
    if (!written)
        return 0;
    // The buffer is declared outside and outlives the opened copy, so the copy may refer to it
    // until its release.
    IPackFile* copy = MapFuzzOpenPack(bytes.Data(), bytes.Count(), 0x4000000, 1);
    if (!copy)
        return 0;
    // A copy without a usable audio chunk is accepted, and the walk is simply skipped.
    if (const void* chunk = MapLockChunk(copy, MAP_CHUNK_AUDI, MAP_AUDI_VERSION, sizeof(MapAudio))) {
        MapAudio audio;
        // Records are copied into locals with memcpy, which needs no alignment, before any field
        // is used. Their names and arrays still point into the chunk.
        std::memcpy(&audio, chunk, sizeof(audio));
        if (audio.audioRegionToolCount != 0)
            __builtin_trap();  // annotations never travel
        uint32_t sum = Touch(audio.filenameAmbientDaySurface) + Touch(audio.filenameAmbientNightUnderwater);
        for (uint32_t i = 0; i < audio.audioRegionCount; ++i) {
            PackMapAudioRegion region;
            std::memcpy(&region, &audio.audioRegions[i], sizeof(region));
            sum += Touch(region.filenameSourceDay) + Touch(region.filenameInterior);
            for (uint32_t p = 0; p < region.pointCount; ++p) {
                float point[3];
                std::memcpy(point, region.points[p], sizeof(point));
                // The comparison is true only for NaN, so it adds 0 or 1. Converting the float
                // itself to an integer would be undefined for NaN or for values out of range.
                sum += point[0] != point[0];
            }
        }
        for (uint32_t i = 0; i < audio.audioDepCount; ++i) {
            PackMapAudioDep dep;
            std::memcpy(&dep, &audio.audioDepArray[i], sizeof(dep));
            sum += Touch(dep.dependency);
        }
        // The unlock waits until the walk is over, because the local records hold pointers into
        // the locked chunk.
        copy->UnlockChunk(MAP_CHUNK_AUDI);
        (void)sum;
    }
    copy->Release();
    return 0;
}
