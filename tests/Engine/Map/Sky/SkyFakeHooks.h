/*
 * Stands in for the renderer through a table of hooks, so tests can run the sky code without a
 * device. A handle given out is simply the address of a record, and the hooks find the active
 * Recorder through one global pointer because lambdas without captures are needed for plain
 * function pointers. Creating an object gives its maker one reference, materials and models add
 * references to what they use, and a release that reaches zero passes down to those. SkyTest
 * installs the table before a test body and removes it after.
 */
#pragma once
// A recording renderer for the sky objects: every texture, material, model
// and lens flare they make, what each model was given last, and the
// references still held (a test ends with none).

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Sky/SkyMaterials.h"

namespace skytest {

struct FakeTexture {
    std::u16string name;  // empty for a solid one
    uint32_t flags = 0;
    uint32_t colour = 0;
};
// Keeps one reference for each texture entry that is not null, given back when the material's own
// count reaches zero.
struct FakeMaterial {
    const MapSkyMaterial* builtin = nullptr;
    std::u16string file;
    std::vector<void*> textures;
    uint32_t flags = 0;
    unsigned sortOrder = 0;
};
// The vertex and index data are copied, because the pointers inside desc belong to the caller and
// may dangle after creation. The material here is the current one, while desc.material stays the
// one the model was made with.
struct FakeModel {
    MapSkyModelDesc desc = {};
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    void* material = nullptr;
    bool visible = true;
    std::array<float, 12> transform = {};
    std::map<uint32_t, std::array<float, 4>> constants;
    uint32_t renderState[2] = {};
    std::map<unsigned, uint32_t> sortKeys;
    std::map<unsigned, std::array<float, 8>> textureTransforms;
    std::array<float, 4> colourFactor = {};
    // Stays -1, the same answer as for a null model, until a test sets a count.
    int pixels = -1;
};
struct FakeFlare {
    std::vector<MapSkyFlareSprite> sprites;
    uint32_t flags = 0;
    float position[3] = {};
    float advanced = 0;
};

// Deques keep the address of an element fixed as more are appended, which is what lets an address
// serve as a handle. Records stay after their last release, so tests can still read them and no
// address is used twice.
struct Recorder {
    std::deque<FakeTexture> textures;
    std::deque<FakeMaterial> materials;
    std::deque<FakeModel> models;
    std::deque<FakeFlare> flares;
    std::map<void*, int> references;
    bool materialsLoaded = true;
    uint32_t renderWord = 0;
    // The answer to any metric query, whichever index is asked for.
    uint32_t metric = 2;
    bool postDrawsSun = false;
    uint32_t postFeatures = 0;
    float sunPosition[2] = {};
    bool haveViewProjection = false;
    float viewProjection[16] = {};

    // Starts the count at 1, the reference that the maker has to release.
    void* Made(void* handle) {
        references[handle] = 1;
        return handle;
    }
    // The cast is unchecked, so the handle has to be of the matching kind; the same goes for the
    // next two.
    FakeModel& Model(void* handle) { return *static_cast<FakeModel*>(handle); }
    FakeMaterial& Material(void* handle) { return *static_cast<FakeMaterial*>(handle); }
    FakeTexture& Texture(void* handle) { return *static_cast<FakeTexture*>(handle); }
    // The texture names of a model's material.
    std::vector<std::u16string> TextureNames(void* model) {
        std::vector<std::u16string> names;
        for (void* t : Material(Model(model).material).textures)
            names.push_back(t ? Texture(t).name : u"(null)");
        return names;
    }
    // Counts the handles still held, not the references: one texture held three times adds 1.
    int Live() const {
        int live = 0;
        for (const auto& [handle, count] : references)
            live += count > 0;
        return live;
    }
    // Throws if the token was never set on the model, so a missing constant fails the test instead
    // of reading as zero.
    const std::array<float, 4>& Constant(void* model, uint32_t token) { return Model(model).constants.at(token); }
};

// Set only between SetUp and TearDown; the hooks use it without a null check.
inline Recorder* g_rec = nullptr;

// One reference less; what a dead material or model held goes with it.
inline void Drop(void* handle) {
    // An unknown handle gets a new entry of 0 here, so it fails the check below just like a second
    // release.
    int& count = g_rec->references[handle];
    ASSERT_GT(count, 0) << "a reference released twice";
    if (--count > 0)
        return;
    // The handle has no type, so its kind is found by comparing addresses. A texture or flare
    // matches neither list and ends here, as it holds nothing further.
    for (FakeMaterial& m : g_rec->materials)
        if (&m == handle)
            for (void* t : m.textures)
                if (t)
                    Drop(t);
    for (FakeModel& m : g_rec->models)
        if (&m == handle) {
            // Releases the current material, since skyModelSetMaterial has already given back any
            // earlier one.
            if (m.material)
                Drop(m.material);
            if (m.desc.flare)
                Drop(m.desc.flare);
        }
}

// Fills in the hooks the sky code uses and leaves the rest zeroed.
inline MapHooks RecordingHooks() {
    MapHooks h = {};
    h.skyTextureCreateFromFile = [](const char16_t* name, uint32_t flags) -> void* {
        FakeTexture& t = g_rec->textures.emplace_back();
        t.name = name;
        t.flags = flags;
        return g_rec->Made(&t);
    };
    h.skyTextureCreateSolid = [](uint32_t colour) -> void* {
        FakeTexture& t = g_rec->textures.emplace_back();
        t.colour = colour;
        return g_rec->Made(&t);
    };
    h.skyMaterialCreate = [](const MapSkyMaterial* builtin, const char16_t* file, unsigned count, void* const* textures,
                             uint32_t flags, unsigned sortOrder) -> void* {
        FakeMaterial& m = g_rec->materials.emplace_back();
        m.builtin = builtin;
        m.file = file ? file : u"";
        m.textures.assign(textures, textures + count);
        // A texture listed twice is counted twice, which matches the loop in Drop.
        for (void* t : m.textures)
            if (t)
                ++g_rec->references[t];
        m.flags = flags;
        m.sortOrder = sortOrder;
        return g_rec->Made(&m);
    };
    h.skyMaterialIsLoaded = [](void*) { return g_rec->materialsLoaded; };
    h.skyModelCreate = [](const MapSkyModelDesc& desc) -> void* {
        FakeModel& m = g_rec->models.emplace_back();
        m.desc = desc;
        if (desc.vertices) {
            const auto* bytes = static_cast<const uint8_t*>(desc.vertices);
            // The count is widened to size_t first, so the product is computed at that width.
            m.vertices.assign(bytes, bytes + size_t{desc.vertexCount} * desc.vertexBytes);
            m.indices.assign(desc.indices, desc.indices + desc.indexCount);
        }
        m.material = desc.material;
        // The model's own reference lets the maker release the material straight after creation.
        if (desc.material)
            ++g_rec->references[desc.material];
        if (desc.flare)
            ++g_rec->references[desc.flare];
        return g_rec->Made(&m);
    };
    h.skyModelSetVisible = [](void* model, bool visible) { g_rec->Model(model).visible = visible; };
    h.skyModelSetTransform = [](void* model, const float m[12]) {
        std::memcpy(g_rec->Model(model).transform.data(), m, sizeof(float) * 12);
    };
    h.skyModelSetConstant = [](void* model, uint32_t token, const float v[4]) {
        g_rec->Model(model).constants[token] = {v[0], v[1], v[2], v[3]};
    };
    h.skyModelSetMaterial = [](void* model, void* material) {
        FakeModel& m = g_rec->Model(model);
        // Adds the new reference before dropping the old one. If the same material is set again
        // with a count of 1, the other order would reach zero and release its textures.
        ++g_rec->references[material];
        if (m.material)
            Drop(m.material);
        m.material = material;
    };
    h.skyModelSetRenderState = [](void* model, uint32_t a, uint32_t b) {
        g_rec->Model(model).renderState[0] = a;
        g_rec->Model(model).renderState[1] = b;
    };
    h.skyModelSetSortKey = [](void* model, unsigned submodel, uint32_t key) { g_rec->Model(model).sortKeys[submodel] = key; };
    h.skyModelSetTextureTransform = [](void* model, unsigned input, const float rows[8]) {
        std::array<float, 8> r;
        std::memcpy(r.data(), rows, sizeof(float) * 8);
        g_rec->Model(model).textureTransforms[input] = r;
    };
    h.skyModelSetColorFactor = [](void* model, const float c[4]) {
        g_rec->Model(model).colourFactor = {c[0], c[1], c[2], c[3]};
    };
    h.skyModelOcclusionPixels = [](void* model) { return model ? g_rec->Model(model).pixels : -1; };
    h.skyHandleRelease = [](void* handle) { Drop(handle); };
    h.skyRenderSettingWord = [] { return g_rec->renderWord; };
    h.deviceGetMetric = [](unsigned) { return g_rec->metric; };
    // The matrix is copied in either case; the result tells the caller whether to use it.
    h.skyViewProjection = [](float m[16]) {
        std::memcpy(m, g_rec->viewProjection, sizeof(g_rec->viewProjection));
        return g_rec->haveViewProjection;
    };
    h.skyPostDrawsSun = [] { return g_rec->postDrawsSun; };
    h.skyPostFeatures = [] { return g_rec->postFeatures; };
    h.skyPostSunPosition = [](float x, float y) {
        g_rec->sunPosition[0] = x;
        g_rec->sunPosition[1] = y;
    };
    h.skyFlareCreate = [](const MapSkyFlareSprite* sprites, unsigned count, uint32_t flags) -> void* {
        FakeFlare& f = g_rec->flares.emplace_back();
        f.sprites.assign(sprites, sprites + count);
        f.flags = flags;
        return g_rec->Made(&f);
    };
    h.skyFlareAdvance = [](void* flare, float dt) { static_cast<FakeFlare*>(flare)->advanced += dt; };
    h.skyFlareMove = [](void* flare, const float p[3]) {
        std::memcpy(static_cast<FakeFlare*>(flare)->position, p, sizeof(float) * 3);
    };
    return h;
}

// Installs the recorder; at the end every reference must have been given back.
class SkyTest : public ::testing::Test {
protected:
    // A fixture that overrides this must call it before any sky object is made.
    void SetUp() override {
        g_rec = &m_rec;
        m_hooks = RecordingHooks();
        MapHooksSet(&m_hooks);
    }
    // Objects local to the test body are gone by now, but members of a derived fixture are
    // destroyed after this, when the hooks are already removed, so they must not hold handles at
    // that point.
    void TearDown() override {
        MapHooksSet(nullptr);
        g_rec = nullptr;
    }
    // Call after the objects are gone.
    void ExpectAllReleased() { EXPECT_EQ(m_rec.Live(), 0); }
    Recorder m_rec;
    MapHooks m_hooks = {};
};

}  // namespace skytest
