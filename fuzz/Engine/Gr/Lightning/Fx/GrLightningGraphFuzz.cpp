// Lightning systems fed as the model runtime feeds them: a vertex format,
// bolt kinds with every setter's value read from the input (NaN,
// infinities, huge segment counts and presets included), node graphs with
// arbitrary children (cycles, self loops, nodes of other kinds), then
// frames of node placements, updates and geometry copies. A system is
// created or refused; nothing asserts, nothing reads or writes out of
// bounds, and every index names a written vertex.
//
// Input: format byte, kind count byte, per kind its settings, node count
// byte and per node shape, radius, probability, flags, root and weight,
// child count and child numbers; then frames of step and node offsets.
// Missing bytes read as zero.

#include <cstring>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Lightning/Fx/GrLightningInt.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t MAX_FRAMES = 10;
constexpr uint32_t MAX_NODES = 40;

const uint32_t FORMATS[] = {
    GR_FVF_POSITION,
    GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET,
    GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TANGENT | GR_FVF_BITANGENT | 0x700,
    GR_FVF_POSITION | GR_FVF_GROUP,  // refused
};

using CReader = CFuzzReader;

void SetUpKind(GrLightningBolt* bolt, CReader& in) {
    GrLightningBoltSetFlags(bolt, in.Get<uint16_t>());
    GrLightningBoltSetNumSegments(bolt, in.Get<uint16_t>());
    GrLightningBoltSetInterval(bolt, in.Get<float>());
    const float lifeMin = in.Get<float>();
    GrLightningBoltSetLifetime(bolt, lifeMin, in.Get<float>());
    const float groupMin = in.Get<float>();
    GrLightningBoltSetGroup(bolt, groupMin, in.Get<float>());
    GrLightningBoltSetProbability(bolt, in.Get<float>());
    GrLightningBoltSetOpacityPreset(bolt, in.Get<uint8_t>());
    GrLightningBoltSetThicknessPreset(bolt, in.Get<uint8_t>());
    GrLightningBoltSetVariancePreset(bolt, in.Get<uint8_t>());
    GrLightningBoltSetType(bolt, in.Get<uint8_t>());
    const uint8_t options = in.Get<uint8_t>();
    if (options & 1) {
        const uint32_t columns = in.Get<uint8_t>(), start = in.Get<uint8_t>(), count = in.Get<uint8_t>();
        GrLightningBoltSetFlipbook(bolt, options & 2, columns, start, count, in.Get<float>());
    }
    if (options & 4) {
        GrLightningBoltSetNoise(bolt, in.Get<float>());
        GrLightningBoltSetVariance(bolt, in.Get<float>());
        GrLightningBoltSetFps(bolt, in.Get<float>());
        GrLightningBoltSetColorPeriod(bolt, in.Get<float>());
        const float low = in.Get<float>();
        GrLightningBoltSetColorFalloff(bolt, low, in.Get<float>());
        GrLightningBoltSetTexScale(bolt, in.Get<float>());
        GrLightningBoltSetTexSpeed(bolt, in.Get<float>());
        const float thin = in.Get<float>();
        GrLightningBoltSetThicknessRange(bolt, thin, in.Get<float>());
    }
    if (options & 8) {
        uint8_t begin[12], end[12];
        for (uint8_t& b : begin)
            b = in.Get<uint8_t>();
        for (uint8_t& b : end)
            b = in.Get<uint8_t>();
        GrLightningBoltSetColors(bolt, begin, end);
    }
}

void Copy(GrLightning* lightning) {
    GrDynaset* dynaset = GrLightningAsDynaset(lightning);
    const uint32_t vertexCount = dynaset->GetVertexCount(), indexCount = dynaset->GetIndexCount();
    std::vector<uint8_t> vertices(size_t{vertexCount} * GrFvfCalcStride(dynaset->GetFvf()));
    std::vector<uint16_t> indices(indexCount);
    Matrix43 view;
    view.SetIdentity();
    uint32_t transformed = 0;
    const GrDynasetOutputArgs args{vertexCount, vertices.data(), dynaset->GetFvf(), indexCount, indices.data(),
                                   nullptr, 0, nullptr, &view, &transformed, 0, nullptr, true};
    dynaset->Output(args);
    for (uint16_t index : indices)
        if (index >= vertexCount)
            __builtin_trap();
}

template <class V>
void Put(FuzzBytes* bytes, V value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

// A kind that repeats every 0.05 s with lifetimes 0.2..0.5 and its nodes.
FuzzBytes SeedKind(uint16_t flags, uint16_t segments, uint8_t nodes, uint8_t options) {
    FuzzBytes k;
    Put(&k, flags);
    Put(&k, segments);
    for (float v : {0.05f, 0.2f, 0.5f, 1.0f, 2.0f, 100.0f})
        Put(&k, v);
    for (uint8_t v : {1, 2, 3, 1})
        k.push_back(v);
    k.push_back(options);
    if (options & 1) {
        for (uint8_t v : {8, 2, 4})
            k.push_back(v);
        Put(&k, 10.0f);
    }
    k.push_back(nodes);
    for (uint8_t n = 0; n < nodes; ++n) {
        k.push_back(n % 3);
        Put(&k, 0.0f);
        Put(&k, 0.5f);
        Put(&k, 100.0f);
        k.push_back(0);
        k.push_back(n == 0);
        Put(&k, n % 2 ? 0.5f : 1.0f);
        k.push_back(n + 1 < nodes ? 2 : 1);
        k.push_back(static_cast<uint8_t>(n + 1));
        k.push_back(0);  // back to the root: a cycle
    }
    return k;
}

}  // namespace

// Seeds: a repeating four-node chain with a cycle back to its root, a
// flipbook kind with blending along the arc, and a single shot of many
// segments.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes frames;
        for (uint32_t f = 0; f < 6; ++f) {
            Put(&frames, 1.0f / 30);
            Put(&frames, static_cast<float>(f));
        }
        FuzzBytes chain = {1, 1};
        const FuzzBytes kind = SeedKind(0, 8, 4, 0);
        chain.insert(chain.end(), kind.begin(), kind.end());
        chain.insert(chain.end(), frames.begin(), frames.end());
        seeds.Add(chain);
        FuzzBytes book = {2, 2};
        for (const FuzzBytes& k : {SeedKind(GR_LIGHTNING_FLIPBOOK_BLEND | GR_LIGHTNING_TEX_ALONG_ARC, 40, 3, 1 | 2),
                                   SeedKind(GR_LIGHTNING_SINGLE_SHOT, 3000, 2, 0)})
            book.insert(book.end(), k.begin(), k.end());
        book.insert(book.end(), frames.begin(), frames.end());
        seeds.Add(book);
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
    const uint8_t fvfChoice = in.Get<uint8_t>();
    const uint32_t fvf = fvfChoice < sizeof FORMATS / sizeof FORMATS[0] ? FORMATS[fvfChoice] : fvfChoice * 0x101u;
    const uint32_t kinds = 1 + in.Get<uint8_t>() % 4;
    GrLightning* lightning = GrLightningCreate(kinds, fvf, 7);
    if (!lightning)
        return 0;
    std::vector<GrLightningBolt*> bolts;
    std::vector<GrLightningNode*> nodes;
    for (uint32_t k = 0; k < kinds; ++k) {
        GrLightningBolt* bolt = GrLightningAddBolt(lightning);
        bolts.push_back(bolt);
        SetUpKind(bolt, in);
        const size_t first = nodes.size();
        const uint32_t count = in.Get<uint8_t>() % (MAX_NODES + 1);
        for (uint32_t n = 0; n < count; ++n)
            nodes.push_back(GrLightningBoltAddNode(bolt));
        for (uint32_t n = 0; n < count; ++n) {
            GrLightningNode* node = nodes[first + n];
            GrLightningNodeSetShape(node, in.Get<uint8_t>());
            const float rMin = in.Get<float>();
            GrLightningNodeSetRadius(node, rMin, in.Get<float>());
            GrLightningNodeSetProbability(node, in.Get<float>());
            GrLightningNodeSetFlags(node, in.Get<uint8_t>());
            GrLightningNodeSetRoot(node, in.Get<uint8_t>() & 1);
            GrLightningNodeSetUpdatePos(node, in.Get<float>());
            const uint32_t children = in.Get<uint8_t>() % 9;
            for (uint32_t c = 0; c < children; ++c) {
                // Any node so far: other kinds' nodes are refused.
                const uint32_t pick = in.Get<uint8_t>();
                GrLightningNodeAddChild(node, nodes[(first + pick) % nodes.size()]);
            }
        }
    }
    GrLightningRecount(lightning);
    for (uint32_t frame = 0; frame < MAX_FRAMES && in.More(); ++frame) {
        const float dt = in.Get<float>();
        const float x = in.Get<float>();
        for (size_t n = 0; n < nodes.size(); ++n) {
            const float m[12] = {1, 0, 0, x + static_cast<float>(n), 0, 1, 0, 0, 0, 0, 1, static_cast<float>(n % 3)};
            GrLightningNodeSetTransform(nodes[n], m);
        }
        GrLightningUpdate(lightning, dt);
        Copy(lightning);
    }
    for (GrLightningNode* node : nodes)
        GrLightningNodeRelease(node);
    for (GrLightningBolt* bolt : bolts)
        GrLightningBoltRelease(bolt);
    GrDynaset* dynaset = GrLightningAsDynaset(lightning);
    dynaset->Release();
    return 0;
}
