#pragma once
// A stand-in for the map environment of the decal tests, the demo and the
// fuzz target: triangle soups (ground, slope, wall, faces turned away) that
// the collector hands out by the decal's square, objects that the target
// lists name (their triangles, loaded or not), and a scene that records
// what the grid asked of it. Material keys are derived as the map does it,
// from file ids: names become ids through a fake file table.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Core/Collections/Hash.h"
#include "Engine/Decal/Decal.h"
#include "Engine/Services/MaterialData.h"

class CDecalTestEnvironment final : public IDecalEnvironment {
public:
    // Squares of side step from (x0, y0) to (x1, y1), two triangles each,
    // at height z + slope·x, facing up.
    void AddGround(float x0, float y0, float x1, float y1, float step, float z = 0, float slope = 0) {
        for (float x = x0; x < x1; x += step)
            for (float y = y0; y < y1; y += step) {
                const Coord3f a = {x, y, z + slope * x}, b = {x + step, y, z + slope * (x + step)};
                const Coord3f c = {x + step, y + step, z + slope * (x + step)}, d = {x, y + step, z + slope * x};
                AddTriangle(a, b, c);
                AddTriangle(a, c, d);
            }
    }
    // The same squares facing down: turned away from a decal that looks up.
    void AddCeiling(float x0, float y0, float x1, float y1, float step, float z) {
        for (float x = x0; x < x1; x += step)
            for (float y = y0; y < y1; y += step) {
                const Coord3f a = {x, y, z}, b = {x + step, y, z}, c = {x + step, y + step, z}, d = {x, y + step, z};
                AddTriangle(a, c, b);
                AddTriangle(a, d, c);
            }
    }
    // A wall in the plane x = at, facing -x.
    void AddWall(float at, float y0, float y1, float z0, float z1) {
        const Coord3f a = {at, y0, z0}, b = {at, y1, z0}, c = {at, y1, z1}, d = {at, y0, z1};
        AddTriangle(a, c, b);
        AddTriangle(a, d, c);
    }
    // A triangle whose normal (c − b) × (a − b) is the side it faces.
    void AddTriangle(const Coord3f& a, const Coord3f& b, const Coord3f& c) {
        m_soup.push_back(a);
        m_soup.push_back(b);
        m_soup.push_back(c);
    }
    // An object the target lists can name; its triangles count only once loaded.
    void AddObject(uint64_t key, std::vector<Coord3f> triangles, bool loaded) {
        m_objects[key] = std::move(triangles);
        if (loaded)
            m_loaded.insert(key);
    }
    void Load(uint64_t key) { m_loaded.insert(key); }

    // The collector of the map: with a target list, the listed objects that
    // are loaded (0 when none is), then the terrain; else the terrain in the
    // square position ± (radius + 192).
    uint32_t CollectTriangles(const Coord3f& position, float radius, const Matrix43&,
                              const TArray<uint64_t>& targetFilter, uint32_t flags,
                              TArray<Coord3f>* triangles) override {
        ++m_collects;
        if (targetFilter.Count() && !(flags & DECAL_FLAG_IGNORE_TARGETS)) {
            bool any = false;
            for (uint64_t key : targetFilter)
                if (m_loaded.count(key)) {
                    for (const Coord3f& p : m_objects[key])
                        triangles->Add(p);
                    any = true;
                }
            if (!any)
                return 0;
        }
        if (!(flags & DECAL_FLAG_NO_TERRAIN)) {
            const float reach = radius + 192;
            for (size_t t = 0; t + 2 < m_soup.size(); t += 3) {
                float lo[2] = {m_soup[t].x, m_soup[t].y}, hi[2] = {lo[0], lo[1]};
                for (size_t k = t + 1; k < t + 3; ++k) {
                    lo[0] = std::min(lo[0], m_soup[k].x), hi[0] = std::max(hi[0], m_soup[k].x);
                    lo[1] = std::min(lo[1], m_soup[k].y), hi[1] = std::max(hi[1], m_soup[k].y);
                }
                if (lo[0] <= position.x + reach && hi[0] >= position.x - reach && lo[1] <= position.y + reach &&
                    hi[1] >= position.y - reach)
                    for (size_t k = t; k < t + 3; ++k)
                        triangles->Add(m_soup[k]);
            }
        }
        return 1;
    }
    GrScene* GetScene(uint32_t kind) override {
        m_sceneKinds.push_back(kind);
        return m_scene;
    }
    bool AcceptsRefresh(const TArray<uint64_t>& targetFilter) override {
        ++m_refreshAsks;
        for (uint64_t key : targetFilter)
            if (m_objects.count(key) && !m_loaded.count(key))
                return false;
        return true;
    }

    std::vector<Coord3f> m_soup;
    std::map<uint64_t, std::vector<Coord3f>> m_objects;
    std::set<uint64_t> m_loaded;
    GrScene* m_scene = nullptr;
    std::vector<uint32_t> m_sceneKinds;
    unsigned m_collects = 0;
    unsigned m_refreshAsks = 0;
};

// The map's file table stand-in: every name gets the next id on first sight.
inline uint32_t MapFileNameToId(const char16_t* name) {
    static std::map<std::u16string, uint32_t> ids;
    auto [it, added] = ids.emplace(name, 0x1000 + static_cast<uint32_t>(ids.size()));
    return it->second;
}

// The material key the map derives: the byte-table hash over the material
// file, every texture file, the shader tokens and values and flag bit 3;
// -1 without a material name.
inline int32_t DecalTestMaterialKey(const DecalArgs& args) {
    if (!args.materialName || !args.materialName[0])
        return DECAL_MATERIAL_KEY_NONE;
    MaterialDataSetNameToId(&MapFileNameToId);
    MaterialData data;
    data.SetMaterial(args.materialName);
    data.SetTextures(args.textureNames, args.textureCount);
    std::vector<uint8_t> bytes;
    auto put = [&](const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    };
    const uint32_t material = data.MaterialFileId();
    put(&material, 4);
    for (unsigned i = 0; i < data.TextureCount(); ++i)
        if (data.TextureIds()[i])
            put(&data.TextureIds()[i], 4);
    put(args.shaderTokens, 4 * size_t{args.shaderCount});
    put(args.shaderValues, 16 * size_t{args.shaderCount});
    const uint32_t bit3 = args.flags & DECAL_FLAG_NO_RENDER_FLAG;
    put(&bit3, 4);
    MaterialDataSetNameToId(nullptr);
    return static_cast<int32_t>(HashBytes(bytes.data(), static_cast<unsigned>(bytes.size())) & 0x7FFFFFFF);
}

// A decal looking down on the ground at (x, y): axes x and y, axis3 up.
inline DecalArgs DecalTestArgs(float x, float y, float half = 10, int32_t key = 1) {
    DecalArgs args;
    args.position = {x, y, 0};
    args.halfSize = {half, half, 5};
    args.materialKey = key;
    return args;
}
