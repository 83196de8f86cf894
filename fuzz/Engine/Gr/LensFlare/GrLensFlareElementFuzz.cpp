// Lens flares made from element lists as the map environment reads them
// (sheet sizes up to 2^32, NaN and infinite sizes, spins and times), then
// frames of time, intensity, light position and builds from cameras that
// may look anywhere. A flare writes its four vertices and six indices per
// element; nothing asserts, and every index names a written vertex.
//
// Input: flags byte, element count byte, per element its fields as the
// structure holds them; then frames of time, intensity, light position
// and view direction. Missing bytes read as zero.

#include <cstring>
#include <vector>

#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/LensFlare/GrLensFlare.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t MAX_FRAMES = 8;
constexpr uint32_t MAX_ELEMENTS = 16;

using CReader = CFuzzReader;

template <class V>
void Put(FuzzBytes* bytes, V value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

}  // namespace

// Seed: three elements (a plain glow, a 4 × 2 sheet at 12 frames a second,
// a spinning one beyond the centre) over frames that sweep the light.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        LensFlareElement elements[3];
        elements[1].columns = 4;
        elements[1].rows = 2;
        elements[1].fps = 12;
        elements[1].position = 0.5f;
        elements[2].position = 1.2f;
        elements[2].spin = 1;
        FuzzBytes bytes = {GR_LENS_FLARE_GROW, 3};
        const auto* raw = reinterpret_cast<const uint8_t*>(elements);
        bytes.insert(bytes.end(), raw, raw + sizeof elements);
        for (uint32_t f = 0; f < 6; ++f) {
            Put(&bytes, 1.0f / 30);
            Put(&bytes, 0.8f);
            for (float v : {static_cast<float>(f) * 10 - 30, 100.0f, 20.0f, 0.0f, 1.0f, 0.0f})
                Put(&bytes, v);
        }
        seeds.Add(bytes);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        GrIdStartup();
        started = true;
    }
    CReader in(data, size);
    const uint32_t flags = in.Get<uint8_t>();
    const uint32_t count = in.Get<uint8_t>() % (MAX_ELEMENTS + 1);
    std::vector<LensFlareElement> elements(count);
    for (LensFlareElement& e : elements)
        in.Bytes(&e, sizeof e);
    GrLensFlare* flare = GrLensFlareCreate(elements.data(), count, flags);
    std::vector<uint8_t> vertices(40 * 4 * size_t{count});
    std::vector<uint16_t> indices(6 * size_t{count});
    for (uint32_t frame = 0; frame < MAX_FRAMES && in.More(); ++frame) {
        GrLensFlareAddTime(flare, in.Get<float>());
        GrLensFlareSetIntensity(flare, in.Get<float>());
        const Coord3f light{in.Get<float>(), in.Get<float>(), in.Get<float>()};
        GrLensFlareSetLightPosition(flare, light);
        const Coord3f dir{in.Get<float>(), in.Get<float>(), in.Get<float>()};
        GrLensFlareBuild(flare, vertices.data(), indices.data(), {0, 0, 0}, dir);
        for (uint16_t index : indices)
            if (index >= 4 * count)
                __builtin_trap();
    }
    GrLensFlareAsDynaset(flare)->Release();
    return 0;
}
