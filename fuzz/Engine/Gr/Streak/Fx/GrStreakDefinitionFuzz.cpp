// Streaks fed as the model runtime feeds them: a definition read from the
// input (every float as it comes: NaN, infinities, zero and negative
// spacings and scales), anchors with their flags, lifetimes and colours,
// removals, then frames of anchor placements, emitting changes, advances
// and draws. A streak is created or refused; nothing asserts, every draw
// writes exactly the published counts, and every index names a written
// vertex.
//
// Input: definition (sets, flags, anchor count bytes, eleven floats), per
// anchor flags, lifetime, falloff, texture v and a colour pair, a removal
// byte; then frames of step, scale, wind, emitting byte, per anchor a
// translation and a flag. Missing bytes read as zero.

#include <cstring>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Streak/Fx/GrStreakEffectInt.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"

namespace {

constexpr uint32_t MAX_FRAMES = 16;
constexpr uint32_t MAX_ANCHORS = 24;

using CReader = CFuzzReader;

void Draw(GrStreak* streak, uint8_t renderFlags) {
    GrDynaset* dynaset = GrStreakAsDynaset(streak);
    const uint32_t vertexCount = dynaset->GetVertexCount(), indexCount = dynaset->GetIndexCount();
    std::vector<uint8_t> vertices(size_t{vertexCount} * GrFvfCalcStride(dynaset->GetFvf()));
    std::vector<uint16_t> indices(indexCount);
    Matrix43 view;
    view.SetIdentity();
    uint32_t transformed = 0;
    const GrDynasetOutputArgs args{vertexCount, vertices.data(), dynaset->GetFvf(), indexCount, indices.data(),
                                   nullptr, 0, nullptr, &view, &transformed,
                                   (renderFlags & 1) ? GR_STREAK_BUILD_SORT_BITS : 0u, nullptr, true};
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

FuzzBytes SeedStreak(uint8_t flags, uint8_t anchors, float spawnDist, float jitter) {
    FuzzBytes s = {1, flags, anchors};
    for (float v : {0.0f, 0.0f, -1.0f, spawnDist, 1.0f, 0.5f, jitter, 1.0f, 0.0f, 0.0f, 1.0f})
        Put(&s, v);
    for (uint8_t a = 0; a < anchors; ++a) {
        s.push_back(a == 1 ? 1 : 4);
        Put(&s, 0.5f + 0.1f * a);
        Put(&s, 2.0f);
        Put(&s, 0.0f);
        Put(&s, 0xFF00FF00u);
        Put(&s, 0x80FFFFFFu);
    }
    s.push_back(0);
    for (uint32_t f = 0; f < 10; ++f) {
        Put(&s, 1.0f / 30);
        Put(&s, 1.0f);
        Put(&s, 0.5f);
        s.push_back(f < 7 ? 1 : 0);
        for (uint8_t a = 0; a < anchors; ++a) {
            Put(&s, f == 5 ? 5000.0f : static_cast<float>(f) * 0.4f);
            Put(&s, static_cast<float>(a));
            Put(&s, 0.0f);
            s.push_back(1);
        }
        s.push_back(f & 1);
    }
    return s;
}

}  // namespace

// Seeds: an open three-anchor streak with a jump, a closed loop with
// sub-streak centring and normals, and a jittery four-vertex-per-point one.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(SeedStreak(0, 3, 0.2f, 0));
        seeds.Add(SeedStreak(GR_STREAK_CLOSED_LOOP | GR_STREAK_CENTRE_SUBSTREAKS | GR_STREAK_NORMALS, 4, 0.1f, 0));
        seeds.Add(SeedStreak(GR_STREAK_FOUR_PER_POINT | GR_STREAK_NO_SCROLL, 2, 0.05f, 0.02f));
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
    GrStreakParams p{};
    p.texCoordSets = in.Get<uint8_t>() % 9;
    p.flags = in.Get<uint8_t>();
    const uint32_t anchors = in.Get<uint8_t>() % (MAX_ANCHORS + 1);
    p.anchorCount = anchors;
    p.acceleration = {in.Get<float>(), in.Get<float>(), in.Get<float>()};
    p.spawnDist = in.Get<float>();
    p.texScale = in.Get<float>();
    p.noise = in.Get<float>();
    p.jitter = in.Get<float>();
    p.wind = in.Get<float>();
    p.velocity = {in.Get<float>(), in.Get<float>(), in.Get<float>()};
    GrStreak* streak = GrStreakCreate(p);
    if (!streak)
        return 0;
    for (uint32_t a = 0; a < anchors; ++a) {
        const uint32_t flags = in.Get<uint8_t>();
        const float lifetime = in.Get<float>(), falloff = in.Get<float>(), texV = in.Get<float>();
        const uint32_t index = GrStreakAddAnchor(streak, flags, lifetime, falloff, texV, a + 1 == anchors);
        const uint32_t start = in.Get<uint32_t>();
        GrStreakSetAnchorColors(streak, index, start, in.Get<uint32_t>());
    }
    GrStreakRemoveAnchors(streak, in.Get<uint8_t>() % 4);
    for (uint32_t frame = 0; frame < MAX_FRAMES && in.More(); ++frame) {
        const float dt = in.Get<float>(), scale = in.Get<float>(), wind = in.Get<float>();
        GrStreakSetEmitting(streak, in.Get<uint8_t>() & 1);
        const uint32_t count = GrStreakGetAnchorCount(streak);
        for (uint32_t a = 0; a < count; ++a) {
            Matrix43 m;
            m.SetIdentity();
            m.m[0][3] = in.Get<float>();
            m.m[1][3] = in.Get<float>();
            m.m[2][3] = in.Get<float>();
            GrStreakSetAnchorTransform(streak, a, m, in.Get<uint8_t>() & 1);
        }
        GrStreakAdvance(streak, {wind, 0, 0}, dt, scale);
        Draw(streak, in.Get<uint8_t>());
    }
    GrStreakAsDynaset(streak)->Release();
    return 0;
}
