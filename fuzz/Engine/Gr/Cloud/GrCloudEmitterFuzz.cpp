// Clouds fed as the model runtime feeds them: a vertex format, emitter
// definitions read field by field from the input (every float as it comes:
// NaN, infinities, negative periods), flipbooks, curves and presets, then
// frames of transforms, advances and geometry output. A cloud is created
// or refused; nothing asserts, nothing reads or writes out of bounds.
//
// Input: format byte, emitter count byte, per emitter the definition's
// bytes, a flipbook flag with columns, rows, start, count (16-bit each)
// and fps, a curve mode, key count and keys, two preset bytes; then frames
// of step, activity byte, translation, wind speed and render-flag byte.
// Missing bytes read as zero.

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Gr/Cloud/GrCloudInt.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Model/GrModel.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Runs a particle cloud from a byte string that CReader hands out piece by piece.
// LLVMFuzzerTestOneInput picks the format and the emitter count and creates the cloud, AddEmitter
// configures each emitter, and each frame then sets the transforms, advances the cloud and passes
// it to Output, which checks the indices. No length is checked up front, since a short input reads
// on as zeros. The order of the reads is the input format: adding or moving one changes the
// meaning of the bytes after it.
constexpr size_t DEFINITION_BYTES = offsetof(GrCloudEmitterData, transform);
constexpr uint32_t MAX_FRAMES = 12;

const uint32_t FORMATS[] = {
    GR_FVF_POSITION,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | 0x700,
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TANGENT | GR_FVF_BITANGENT | 0x300,
    GR_FVF_POSITION | GR_FVF_GROUP,  // refused
    GR_FVF_POSITION | GR_FVF_TANGENT,  // refused
};

using CReader = CFuzzReader;

void AddEmitter(GrCloud* cloud, CReader& in, const Matrix43& bone) {
    GrCloudEmitterData d;
    std::memset(&d, 0, sizeof d);
    // Stops short of the transform pointer, so that input bytes never become an address. The
    // pointer is set below, to bone or to null.
    in.Bytes(&d, DEFINITION_BYTES);
    // Bits: 1 bone transform, 2 flipbook, 4 the flag passed to the flipbook, 8 curve, 16 opacity
    // curve instead of scale curve, 32 scale preset, 64 emitter properties. The opacity preset
    // byte is read whatever the bits say.
    const uint8_t options = in.Get<uint8_t>();
    d.transform = (options & 1) ? &bone : nullptr;
    const uint32_t index = GrCloudAddEmitter(cloud, d);
    if (options & 2) {
        const uint16_t columns = in.Get<uint16_t>(), rows = in.Get<uint16_t>();
        const uint16_t start = in.Get<uint16_t>(), count = in.Get<uint16_t>();
        GrCloudSetFlipbook(cloud, index, options & 4, columns, rows, start, count, in.Get<float>());
    }
    if (options & 8) {
        const uint8_t mode = in.Get<uint8_t>();
        GrCloudCurveKey keys[8];
        // The remainder is 0 to 8, so the keys fit the array: 8 stays 8 and 9 becomes 0.
        const uint8_t count = in.Get<uint8_t>() % 9;
        in.Bytes(keys, sizeof(GrCloudCurveKey) * count);
        if (options & 16)
            GrCloudSetOpacityCurve(cloud, index, mode, count, keys);
        else
            GrCloudSetScaleCurve(cloud, index, mode, count, keys);
    }
    GrCloudSetOpacityPreset(cloud, index, in.Get<uint8_t>());
    if (options & 32)
        GrCloudSetScalePreset(cloud, index, in.Get<uint8_t>());
    if (options & 64) {
        GrCloudEmitterProperties properties{};
        const float values[4] = {in.Get<float>(), in.Get<float>(), in.Get<float>(), in.Get<float>()};
        properties.red = &values[0];
        properties.spawnPeriod = &values[1];
        properties.spawnRadiusMax = &values[2];
        properties.sizeMultiplier = &values[3];
        GrCloudSetEmitterProperties(cloud, index, properties);
    }
}

void Output(GrCloud* cloud, uint8_t renderFlags) {
    GrDynaset* dynaset = GrCloudAsDynaset(cloud);
    // The buffers are sized to exactly these counts, so a write past the end leaves the
    // allocation, where a memory checker can see it.
    const uint32_t vertexCount = dynaset->GetVertexCount(), indexCount = dynaset->GetIndexCount();
    std::vector<uint8_t> vertices(size_t{vertexCount} * GrFvfCalcStride(dynaset->GetFvf()));
    std::vector<uint16_t> indices(indexCount);
    Matrix43 view;
    view.SetIdentity();
    view.m[2][3] = -5;
    const Coord3f corners[5] = {{0, 0, 5}};
    uint32_t transformed = 0;
    const GrDynasetOutputArgs args{vertexCount, vertices.data(), dynaset->GetFvf(), indexCount, indices.data(),
                                   nullptr, 0, nullptr, &view, &transformed,
                                   (renderFlags & 1) ? GR_CLOUD_RENDER_SORT_BITS : 0u, corners,
                                   (renderFlags & 2) != 0};
    dynaset->Output(args);
    // Indices left unwritten are zero and pass while there is at least one vertex. With no
    // vertices any index traps.
    for (uint16_t index : indices) {
        if (index >= vertexCount)
            __builtin_trap();
    }
}

FuzzBytes Seed(uint32_t fvfChoice, const GrCloudEmitterData& d, uint8_t options, const FuzzBytes& tail) {
    FuzzBytes bytes = {static_cast<uint8_t>(fvfChoice), 1};
    const auto* raw = reinterpret_cast<const uint8_t*>(&d);
    bytes.insert(bytes.end(), raw, raw + DEFINITION_BYTES);
    bytes.push_back(options);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The type of the argument sets how many bytes go in, hence the casts to uint8_t for the one-byte
// fields of the seeds.
template <class V>
void Put(FuzzBytes* bytes, V value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

GrCloudEmitterData SeedEmitter() {
    GrCloudEmitterData d;
    // Fields not set below stay zero, transform included, and each seed then overrides just what
    // sets it apart.
    std::memset(&d, 0, sizeof d);
    d.spawnGroupSize = {1, 3};
    d.spawnPeriod = 0.05f;
    d.spawnProbability = 100;
    d.spawnRadius = {0.5f, 1};
    d.spawnShape = GR_CLOUD_SPAWN_SPHERE;
    d.lifetime = {0.5f, 1};
    d.scaleInitial[0] = d.scaleInitial[1] = {1, 2};
    d.velocity[2] = {1, 1};
    d.velocity[3] = {1, 2};
    d.colorBegin[3] = d.colorEnd[3] = 1;
    d.texCoordRect[2] = d.texCoordRect[3] = 1;
    d.colorPeriod = 0.5f;
    d.colorFalloff = {0, 1};
    d.curl = 1;
    d.vortexSize = 2;
    d.fieldScale = 1;
    return d;
}

}  // namespace

// Seeds: a flipbook emitter with blending, a curved velocity-aligned one
// with a scale curve, and a burst with a kill plane.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes frames;
        // One frame record is 22 bytes: step, activity, three floats of translation, wind speed
        // and render flags. f % 4 goes through all four combinations of the two render bits.
        for (uint32_t f = 0; f < 6; ++f) {
            Put(&frames, 1.0f / 30);
            Put(&frames, static_cast<uint8_t>(0xF));
            Put(&frames, static_cast<float>(f));
            Put(&frames, 0.0f);
            Put(&frames, 1.0f);
            Put(&frames, 2.0f);
            Put(&frames, static_cast<uint8_t>(f % 4));
        }
        GrCloudEmitterData book = SeedEmitter();
        book.flags = GR_CLOUD_PARTICLE_FLIPBOOK_BLEND | GR_CLOUD_PARTICLE_RANDOM_SPIN;
        FuzzBytes tail;
        // Four columns by two rows, from cell 0 with a count of 8, which covers the whole sheet.
        for (uint16_t v : {4, 2, 0, 8})
            Put(&tail, v);
        Put(&tail, 10.0f);
        Put(&tail, static_cast<uint8_t>(3));
        tail.insert(tail.end(), frames.begin(), frames.end());
        seeds.Add(Seed(2, book, 2 | 4, tail));

        GrCloudEmitterData curved = SeedEmitter();
        curved.alignmentType = GR_CLOUD_ALIGN_VELOCITY;
        curved.flags = GR_CLOUD_PARTICLE_LOCAL_SPACE | GR_CLOUD_PARTICLE_FLAT_NORMALS;
        // The curve mode and key count come first, then three keys of two floats each, then the
        // opacity preset and, for option 32, the scale preset.
        tail = {GR_CLOUD_CURVE_CATMULL_ROM, 3};
        for (float v : {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 0.2f})
            Put(&tail, v);
        tail.push_back(9);
        tail.push_back(1);
        tail.insert(tail.end(), frames.begin(), frames.end());
        seeds.Add(Seed(3, curved, 1 | 8 | 32, tail));

        GrCloudEmitterData burst = SeedEmitter();
        burst.emitterFlags = GR_CLOUD_EMITTER_BURST | GR_CLOUD_EMITTER_KILL_AT_OR_BELOW_ZERO;
        burst.spawnGroupSize = {5, 5};
        tail = {0};
        tail.insert(tail.end(), frames.begin(), frames.end());
        seeds.Add(Seed(1, burst, 0, tail));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        GrIdStartup();
        GrModelStartup();
        started = true;
    }
    CReader in(data, size);
    const uint8_t fvfChoice = in.Get<uint8_t>();
    // Choices 0 to 5 use the table. A higher one repeats its byte in both halves of a 16-bit
    // value, so 6 gives 0x606, which reaches formats the table does not list.
    const uint32_t fvf = fvfChoice < sizeof FORMATS / sizeof FORMATS[0] ? FORMATS[fvfChoice] : fvfChoice * 0x101u;
    const uint32_t emitters = 1 + in.Get<uint8_t>() % 4;
    GrCloud* cloud = GrCloudCreate({0, 0, -1}, {0.5f, 0, 0}, 0.1f, fvf, emitters);
    if (!cloud)
        return 0;
    // Emitters may be given a pointer to bone, so it is declared outside the loops and stays in
    // scope until after the release.
    Matrix43 bone;
    bone.SetIdentity();
    bone.m[2][3] = 1;
    for (uint32_t e = 0; e < emitters; ++e)
        AddEmitter(cloud, in, bone);
    // A frame begins if there is input left, and a partial one is filled up with zeros. The cap
    // bounds the time a long input can take.
    for (uint32_t frame = 0; frame < MAX_FRAMES && in.More(); ++frame) {
        const float dt = in.Get<float>();
        const uint8_t activity = in.Get<uint8_t>();
        const Matrix43 at = [&] {
            Matrix43 m;
            m.SetIdentity();
            m.m[0][3] = in.Get<float>();
            m.m[1][3] = in.Get<float>();
            m.m[2][3] = in.Get<float>();
            return m;
        }();
        const float windSpeed = in.Get<float>();
        for (uint32_t e = 0; e < emitters; ++e)
            GrCloudSetEmitterTransform(cloud, e, at, activity);
        GrCloudAdvance(cloud, nullptr, dt, {1, 0, 0}, windSpeed, 0, nullptr, nullptr, nullptr);
        Output(cloud, in.Get<uint8_t>());
    }
    // The flush follows the release within the same run, so that a cloud whose destruction is put
    // off does not carry over into the next input.
    cloud->Release();
    GrCloudFlushReleased();
    return 0;
}
