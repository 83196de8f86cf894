#pragma once
// Map files with a 'prp2' chunk made by the project's writer: static,
// animated and instance props, tool entries, and damaged records that the
// import leaves out (an id used twice, a broadphase id taken, an instance
// whose transforms and source ids differ in count, one whose source id
// repeats, a next broadphase id far past the records). Also an old chunk
// (version 20) for the upgrade. Shared by the tests and the fuzz target's
// seeds.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Engine/Map/Format/MapFormatProps.h"
#include "Engine/Map/Format/MapWriter.h"

namespace proptestchunk {

inline constexpr uint64_t GUID_ROCK = 100;
inline constexpr uint64_t GUID_TREE = 101;
inline constexpr uint64_t GUID_FAR = 102;
inline constexpr uint64_t GUID_MILL = 200;
inline constexpr uint64_t GUID_FENCE = 300;
inline constexpr uint64_t GUID_POST0 = 301;
inline constexpr uint64_t GUID_POST1 = 302;
inline constexpr uint64_t GUID_POST2 = 303;
inline constexpr uint64_t ANIM_TURN = 0x7475726E;
inline constexpr uint32_t NEXT_ID_HUGE = 0x7FFFFFF0;

inline PackMapPropObjV21 Prop(uint64_t guid, float x, float y, uint16_t broadId, uint32_t flags = 0) {
    PackMapPropObjV21 p = {};
    p.filename = u"props/rock.mdl";
    p.guid = guid;
    const float bounds[4] = {x - 50, y - 50, x + 50, y + 50};
    std::memcpy(p.bounds, bounds, sizeof(bounds));
    const float position[3] = {x, y, -20};
    std::memcpy(p.position, position, sizeof(position));
    const uint8_t color[4] = {0x80, 0x80, 0x80, 0xFF};
    std::memcpy(p.color, color, sizeof(color));
    p.scale = 1.0f;
    p.lod1 = 1000;
    p.lod2 = 2000;
    p.flags = flags;
    p.broadId = broadId;
    p.bucketId = MAP_PROP_NO_BUCKET;
    return p;
}

inline void WriteParams(CMapWriter* writer) {
    MapParam params = {{-8192, -8192, 8192, 8192}, 0, {}};
    writer->WriteParams(params);
}

inline std::vector<uint8_t> Bytes(CMapWriter* writer) {
    TArray<uint8_t> bytes;
    writer->WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint8_t> WritePropMap() {
    CMapWriter writer(1, 0);
    WriteParams(&writer);
    static const char16_t* const textures[9] = {u"t0.dds", u"t1.dds", u"t2.dds", u"t3.dds", u"t4.dds",
                                               u"t5.dds", u"t6.dds", u"t7.dds", u"t8.dds"};
    PackMapPropConstantV18 constant = {0x636F6C72, {1, 0.5f, 0.25f, 1}, 0};
    PackMapPropObjV21 props[5] = {Prop(GUID_ROCK, 100, 100, 1), Prop(GUID_TREE, 300, 100, 2, 0x100020),
                                  Prop(GUID_FAR, 6000, 6000, 3),
                                  Prop(GUID_ROCK, 500, 500, 9),   // id used twice
                                  Prop(400, 500, 500, 2)};        // broadphase id taken
    props[0].blitTextureCount = 9;
    props[0].blitTextures = const_cast<const char16_t**>(textures);
    props[0].constantCount = 1;
    props[0].constants = &constant;
    PackMapPropObjAnimSeqV21 anim = {};
    const PackMapPropObjV21 head = Prop(GUID_MILL, 200, 300, 4);
    std::memcpy(&anim, &head, sizeof(head));
    anim.animSequence = ANIM_TURN;
    PackMapPropTransformV21 transforms[3] = {
        {{1000, 1000, -10}, {0, 0, 0}, 1}, {{1100, 1000, -10}, {0, 0, 1.5f}, 2}, {{1200, 1000, -10}, {0, 0, 0}, 1}};
    uint64_t sources[3] = {GUID_POST0, GUID_POST1, GUID_POST2};
    uint64_t repeated[2] = {700, 700};
    PackMapPropObjInstanceV21 instances[3] = {};
    const PackMapPropObjV21 fence = Prop(GUID_FENCE, 1300, 1000, 5);
    const PackMapPropObjV21 broken = Prop(600, 1300, 2000, 6);
    const PackMapPropObjV21 twice = Prop(601, 1300, 3000, 7);
    std::memcpy(&instances[0], &fence, sizeof(fence));
    instances[0].transformCount = 3;
    instances[0].transforms = transforms;
    instances[0].origGuidCount = 3;
    instances[0].origGuidArray = sources;
    std::memcpy(&instances[1], &broken, sizeof(broken));
    instances[1].transformCount = 3;
    instances[1].transforms = transforms;
    instances[1].origGuidCount = 2;  // differs from the transforms
    instances[1].origGuidArray = sources;
    std::memcpy(&instances[2], &twice, sizeof(twice));
    instances[2].transformCount = 2;
    instances[2].transforms = transforms;
    instances[2].origGuidCount = 2;
    instances[2].origGuidArray = repeated;
    uint64_t children[1] = {GUID_ROCK};
    PackMapPropObjToolV21 tools[1] = {{900, 1, 2, 1, children}};
    PackMapPropV21 chunk = {};
    chunk.propCount = 5;
    chunk.propArray = props;
    chunk.propAnimCount = 1;
    chunk.propAnimArray = &anim;
    chunk.propInstanceCount = 3;
    chunk.propInstanceArray = instances;
    chunk.propToolCount = 1;
    chunk.propToolArray = tools;
    chunk.nextBroadId = NEXT_ID_HUGE;
    writer.WriteProps(chunk);
    return Bytes(&writer);
}

// A version-20 chunk (the layout of versions 15 to 20): two props and an
// animated one, upgraded to the current layout by the loader.
inline std::vector<uint8_t> WriteOldPropMap() {
    CMapWriter writer(1, 0);
    WriteParams(&writer);
    PackMapPropObjV14 props[3] = {};
    for (unsigned i = 0; i < 3; ++i) {
        PackMapPropObjV14& p = props[i];
        p.filename = u"props/old.mdl";
        p.guid = 10 + i;
        p.position[0] = 100.0f * static_cast<float>(i);
        p.scale = 1;
        p.lod2 = 500;
        p.flags = 0x200000;
        p.color = 0x11223344;
        p.broadId = static_cast<uint16_t>(i + 1);
        p.bucketId = MAP_PROP_NO_BUCKET;
    }
    PackMapPropV15 chunk = {2, props, 1, props + 2, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, {0, nullptr}, 4};
    writer.WriteChunk(MAP_CHUNK_PRP2, 20, PACK_MAP_PROP_V15, &chunk);
    return Bytes(&writer);
}

// Chunks of the oldest layouts (versions 5 and 11) with three props each,
// for the fuzz target's seeds.
inline std::vector<uint8_t> WriteOldestPropMap(unsigned version) {
    CMapWriter writer(1, 0);
    WriteParams(&writer);
    PackMapPropObjV3 v3[3] = {};
    PackMapPropObjV11 v11[3] = {};
    for (unsigned i = 0; i < 3; ++i) {
        v3[i].filename = v11[i].filename = u"props/old.mdl";
        v3[i].guid = v11[i].guid = 20 + i;
        v3[i].position[0] = v11[i].position[0] = 300.0f * static_cast<float>(i);
        v3[i].scale = v11[i].scale = 1;
        v3[i].lod2 = 30000;
        v11[i].lod2 = 0.5f;
        v11[i].broadId = static_cast<uint16_t>(i + 1);
    }
    if (version < 11) {
        const PackMapPropV3<PackMapPropObjV3> chunk = {2, v3, 1, v3 + 2, 0, nullptr};
        writer.WriteChunk(MAP_CHUNK_PRP2, version, PACK_MAP_PROP_V3, &chunk);
    } else {
        const PackMapPropV11 chunk = {2, v11, 1, v11 + 2, 0, nullptr, {0, nullptr}, 4};
        writer.WriteChunk(MAP_CHUNK_PRP2, version, PACK_MAP_PROP_V11, &chunk);
    }
    return Bytes(&writer);
}

}  // namespace proptestchunk
