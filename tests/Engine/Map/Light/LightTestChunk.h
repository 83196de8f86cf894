#pragma once
// A map file with a 'lght' chunk made by the project's writer: one good
// light of each kind and damaged records that the import leaves out (a
// point light with one group, one whose id is taken, one past the highest
// id, a portal with one fade record). Shared by the tests and the fuzz
// target's seeds.

#include <cstdint>
#include <vector>

#include "Engine/Map/Format/MapFormatLights.h"
#include "Engine/Map/Format/MapWriter.h"

namespace lighttestchunk {

inline PackMapSpotLight Spot(float intensity, uint32_t flags, const char16_t* texture) {
    PackMapSpotLight s = {};
    s.color[2] = 255;  // red
    s.intensity = intensity;
    s.nearDistance = 1;
    s.farDistance = 50;
    s.flags = flags;
    s.direction[2] = 1;
    s.innerAngle = 0.2f;
    s.outerAngle = 0.4f;
    s.textureName = texture;
    return s;
}

inline std::vector<uint8_t> WriteLightMap() {
    PackMapLight pointGroups[2] = {{{100, 0, 0}, {1, 2, 3}, 1, 1, 20, 0}, {{0, 0, 0}, {4, 5, 6}, 2, 1, 20, 0}};
    PackMapCurve curve = {0.5f, 1, 0.25f, 1, 0, 1, 0x8};
    PackMapPointLightgroups points[4] = {{11, 2, pointGroups, 1, &curve, 1},
                                         {12, 1, pointGroups, 1, &curve, 2},    // one group
                                         {13, 2, pointGroups, 1, &curve, 1},    // id taken
                                         {14, 2, pointGroups, 1, &curve, 40}};  // past the highest id
    PackMapSpotShadow shadow = {u"shadow.dds"};
    PackMapSpotLight spotGroups[2] = {Spot(1, 0, u"a.dds"), Spot(1, 0, nullptr)};
    spotGroups[0].shadowData = &shadow;
    PackMapSpotLightgroups spots[1] = {{21, 2, spotGroups, 1, &curve, 3}};
    float portalPoints[4][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    PackMapPortalData portalData[2] = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 0.6f, 0.7f, 0.8f}};
    PackMapPortalLight portals[2] = {{31, 4, portalPoints, 2, portalData, 4},
                                     {32, 4, portalPoints, 1, portalData, 0}};  // one fade record
    uint8_t bits[8 * 8 * 4] = {};
    PackMapVolumeImage images[4] = {};
    for (PackMapVolumeImage& image : images)
        image = {nullptr, {8, 8}, PackFourCC("RGBA"), 0, nullptr};
    images[1] = {u"volume.dds", {8, 8}, PackFourCC("DXT5"), 0, nullptr};
    images[2] = {nullptr, {8, 8}, PackFourCC("RGBA"), sizeof(bits), bits};
    float flood[1][3] = {{0, 0, 0}};
    PackMapVolumeLight volumes[1] = {};
    volumes[0].guid = 41;
    volumes[0].extents[0] = volumes[0].extents[1] = volumes[0].extents[2] = 5;
    volumes[0].intensities[0] = 1;
    volumes[0].intensities[1] = 2;
    volumes[0].name = u"volume";
    volumes[0].floodPointCount = 1;
    volumes[0].floodPoints = flood;
    volumes[0].imageCount = 4;
    volumes[0].images = images;
    volumes[0].broadId = 5;
    PackMapLights chunk = {4, points, 2, portals, 1, spots, 1, volumes, {0, nullptr}, 6};
    CMapWriter writer(1, 0);
    writer.WriteLights(chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A chunk of version 11 (broadphase ids, 32-bit guids), which the upgrades
// bring to the current layout.
inline std::vector<uint8_t> WriteOldLightMap() {
    PackMapLightV4 lights[2] = {{{5, 5, 0}, {9, 9, 9}, 1, 1, 30, 0x4}, {{5, 5, 0}, {9, 9, 9}, 1, 1, 30, 0x4}};
    PackMapLightCurveV4 curve = {0, 0, 0, 1, 0, 1, 1};
    PackMapLightEntryV11 point = {3, 2, lights, 1, &curve, 1};
    PackMapLightEntryV11 spot = point;  // the same guid: kinds were numbered apart
    PackMapLightPortalV5 portal = {1, 2, 3, 4};
    PackMapLightsV11 chunk = {};
    chunk.pointLightCount = 1;
    chunk.pointLights = &point;
    chunk.spotLightCount = 1;
    chunk.spotLights = &spot;
    chunk.portalLightCount = 1;
    chunk.portalLights = &portal;
    chunk.maxBroadId = 2;
    CMapWriter writer(1, 0);
    writer.WriteChunk(MAP_CHUNK_LGHT, 11, PACK_MAP_LIGHTS_V11, &chunk);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace lighttestchunk
