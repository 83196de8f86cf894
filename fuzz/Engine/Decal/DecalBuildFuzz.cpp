// Arbitrary decal arguments over an arbitrary triangle soup through the
// geometry build: clipping, the three projections, texture sets, and with
// frames on the weld. Whatever the numbers, the build must end, and every
// index must name one of the vertices it wrote.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Decal/DecalGeometry.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Every triangle of the soup, wherever the decal is.
class CSoup final : public IDecalEnvironment {
public:
    uint32_t CollectTriangles(const Coord3f&, float, const Matrix43&, const TArray<uint64_t>&, uint32_t,
                              TArray<Coord3f>* triangles) override {
        for (const Coord3f& p : m_points)
            triangles->Add(p);
        return m_answer;
    }
    GrScene* GetScene(uint32_t) override { return nullptr; }
    bool AcceptsRefresh(const TArray<uint64_t>&) override { return true; }

    std::vector<Coord3f> m_points;
    uint32_t m_answer = 1;
};

// The input: 20 floats of arguments (position, half size, axis 1, axis 2,
// two texture sets), a word of flags, a byte of projection, two bytes of
// base index, then triangles of nine floats each.
struct Header {
    float position[3], halfSize[3], axis1[3], axis2[3];
    float uvScale0[2], uvOffset0[2], uvScale1[2], uvOffset1[2];
    uint32_t flags;
    uint8_t projection;
    uint8_t answer;
    uint16_t baseIndex;
};
static_assert(sizeof(Header) == 88);

FuzzBytes Seed(const Header& header, const std::vector<float>& triangles) {
    FuzzBytes bytes(sizeof header + triangles.size() * 4);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, triangles.data(), triangles.size() * 4);
    return bytes;
}

}  // namespace

// Seeds: a planar decal over two ground triangles, one with frames and a
// weld over a wall, and a spherical one near the 16-bit limit.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        Header h{{0, 0, 0}, {10, 10, 5}, {1, 0, 0}, {0, 1, 0}, {1, 1}, {0, 0}, {1, 1}, {-1, 0}, 0, 0, 1, 0};
        const std::vector<float> ground = {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, -20, 0, 20, 20, 0, -20, 20, 0};
        seeds.Add(Seed(h, ground));
        h.flags = DECAL_FLAG_FRAMES;
        seeds.Add(Seed(h, {0, -20, -20, 0, 20, 20, 0, 20, -20, 0, -20, -20, 0, -20, 20, 0, 20, 20}));
        h.projection = 1;
        h.baseIndex = 65530;
        seeds.Add(Seed(h, ground));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Header h{};
    std::memcpy(&h, data, size < sizeof h ? size : sizeof h);
    CSoup soup;
    soup.m_answer = h.answer & 1;
    for (size_t at = sizeof h; at + 36 <= size; at += 36) {
        float p[9];
        std::memcpy(p, data + at, sizeof p);
        for (int i = 0; i < 9; i += 3)
            soup.m_points.push_back({p[i], p[i + 1], p[i + 2]});
    }
    DecalArgs args;
    args.position = {h.position[0], h.position[1], h.position[2]};
    args.halfSize = {h.halfSize[0], h.halfSize[1], h.halfSize[2]};
    args.axis1 = {h.axis1[0], h.axis1[1], h.axis1[2]};
    args.axis2 = {h.axis2[0], h.axis2[1], h.axis2[2]};
    args.uvScale0 = {h.uvScale0[0], h.uvScale0[1]};
    args.uvOffset0 = {h.uvOffset0[0], h.uvOffset0[1]};
    args.uvScale1 = {h.uvScale1[0], h.uvScale1[1]};
    args.uvOffset1 = {h.uvOffset1[0], h.uvOffset1[1]};
    args.flags = h.flags;
    args.projection = h.projection % 3;
    args.materialKey = 1;
    CDecal decal;
    decal.Fill(args, 1);
    TArray<DecalVertex> vertices{64};
    TArray<uint16_t> indices{64};
    DecalBounds bounds;
    const bool hit = DecalBuildGeometry(&decal, &soup, &vertices, &indices, h.baseIndex, &bounds);
    if (hit != (soup.m_answer != 0) || indices.Count() % 3 != 0)
        __builtin_trap();
    for (uint16_t index : indices)
        if (index < h.baseIndex || index - h.baseIndex >= vertices.Count())
            __builtin_trap();
    return 0;
}
