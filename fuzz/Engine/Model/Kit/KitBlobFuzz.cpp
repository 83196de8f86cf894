// Loads arbitrary bytes as a kit animation blob: the first byte picks the
// pointer width and how many of the following dwords form the pointer table;
// the rest is the blob. A loaded tree is walked to its last value.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Rebuilds a pointer table and a blob from the input, loads them as an animation and reads the
// curves and bone names of the result. The sums go into a volatile, so the compiler has to keep
// the reads. Seed writes the same layout that the entry point takes apart, so a change to one
// needs the same change in the other.
volatile float s_sink;

// A null curve is normal, as a track need not animate all its parts. The arrays are not tested, so
// a curve with a count above zero must come with its array.
void Curve(const KitCurve* curve) {
    if (!curve)
        return;
    for (uint32_t i = 0; i < curve->valueCount; ++i)
        s_sink = s_sink + curve->values[i];
    for (uint32_t i = 0; i < curve->knotCount; ++i)
        s_sink = s_sink + curve->knots[i];  // records and arrays start on four bytes
}

void Walk(const KitAnimation* animation) {
    for (uint32_t g = 0; g < animation->trackGroupCount; ++g) {
        const KitTrackGroup* group = KitTrackGroupAt(*animation, g);
        if (!group)
            continue;
        for (uint32_t i = 0; i < group->vectorTrackCount; ++i)
            Curve(group->vectorTracks[i].curve);
        for (uint32_t i = 0; i < group->transformTrackCount; ++i) {
            Curve(group->transformTracks[i].position);
            Curve(group->transformTracks[i].orientation);
            Curve(group->transformTracks[i].scaleShear);
            // A missing name counts as empty. A present one is read up to its terminator, which
            // must therefore lie inside the loaded data.
            s_sink = s_sink + static_cast<float>(std::strlen(group->transformTracks[i].boneName ? group->transformTracks[i].boneName : ""));
        }
    }
}

FuzzBytes Seed(unsigned width) {
    float knots[2] = {0.0f, 1.0f};
    float values[8] = {0, 0, 0, 1, 0, 0, 1, 0};
    // Four numbers for each of 2 knots give the 8 values.
    KitCurve curve = {KIT_CURVE_KEYED, 4, 2, knots, 8, values};
    KitTransformTrack track = {"Rig:Arm", nullptr, &curve, nullptr};
    KitTrackGroup group = {"g", 0, nullptr, 1, &track};
    KitTrackGroup* groups[] = {&group};
    const KitAnimation animation = {"a", 1.0f, 0.1f, 1, groups};
    TArray<uint8_t> bytes;
    TArray<uint32_t> pointers;
    KitAnimationWrite(animation, width, &bytes, &pointers);
    // The count shares its byte with the width flag, so it must stay below 128. Five pointers at
    // width 8 give 0x85.
    FuzzBytes out = {static_cast<uint8_t>((width == 8 ? 0x80 : 0) | pointers.Count())};
    for (uint32_t p : pointers)
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(p >> (8 * k)));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(4));
        seeds.Add(Seed(8));
    });
    ErrorSetHandler([](ErrorRecord*) -> bool { __builtin_trap(); }, nullptr, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 16))
        return 0;
    const unsigned width = data[0] & 0x80 ? 8 : 4;
    const uint32_t count = data[0] & 0x7F;
    // This also keeps the subtraction for the blob size from wrapping. A first byte of 0x85 needs
    // at least 21 bytes, and exactly 21 leaves an empty blob.
    if (size < 1 + 4 * size_t{count})
        return 0;
    std::vector<uint32_t> table(count);
    if (count)
        std::memcpy(table.data(), data + 1, 4 * size_t{count});
    // The blob starts on eight bytes, as arrays of a pack chunk do.
    const size_t bytes = size - 1 - 4 * size_t{count};
    // Rounded up to whole words: 13 bytes take two, and the three spare bytes stay zero.
    std::vector<uint64_t> storage((bytes + 7) / 8);
    if (bytes)
        std::memcpy(storage.data(), data + 1 + 4 * count, bytes);
    ModelKitBlob record = {static_cast<uint32_t>(bytes), bytes ? reinterpret_cast<uint8_t*>(storage.data()) : nullptr,
                           count, table.empty() ? nullptr : table.data()};
    void* owned = nullptr;
    if (const KitAnimation* animation = KitAnimationLoad(&record, width, &owned))
        Walk(animation);
    // Freed only after the walk, since the tree may lie in this memory.
    MEM_FREE(owned);
    return 0;
}
