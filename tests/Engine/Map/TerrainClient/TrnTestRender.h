/*
 * Constructing a CRender fills a MapHooks table with its static functions and installs it, so code
 * that asks the map hooks for render objects gets pointers to Handle records instead. The create
 * functions go through Make, which appends a record to one deque and returns its address, and
 * later hook calls cast that pointer back and write to the record. Releasing only lowers a count,
 * so a test can still read a record after its last reference is gone. The hooks carry no context
 * pointer, so they find the instance through a static pointer that the constructor sets and the
 * destructor clears.
 */
#pragma once
// A recording render code behind the map hooks for the terrain client:
// every geometry, texture, material, paged image and model it hands out is
// a counted record that keeps what it was made from (vertex and index
// bytes, file names, colours, model descriptions) and the calls made on it.
// One instance is installed at a time.

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Map/MapHooks.h"

namespace trntest {

enum class Kind { Geometry, Texture, Material, Image, Model };

// One struct serves all kinds; fields that do not belong to a record's kind keep their defaults.
struct Handle {
    Kind kind = Kind::Geometry;
    // Starts at 1 because the create call itself hands its caller a reference.
    int refs = 1;
    // Geometry.
    uint32_t fvf = 0;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    float bounds[7] = {};
    bool projected = false;
    float set1Scale = 0;
    // Texture and material.
    std::u16string fileName;
    uint32_t colour = 0;  // solid ones
    // For a material its creation flags, for a paged image the open option, for a texture taken
    // from a paged image the layer number.
    uint32_t flags = 0;
    // Borrowed pointers: creating a material does not raise the textures' counts.
    std::vector<Handle*> textures;
    uint32_t loadState = 0;
    // Model.
    MapTerrainModelDesc desc{};
    // Starts as the description's level and follows later changes, while desc keeps the level
    // given at creation.
    unsigned renderLevel = 0;
    float texTransform[8] = {};
    // ~0u means that no texture transform has been set yet.
    unsigned texTransformIndex = ~0u;
    unsigned texTransformCalls = 0;
    // In call order, so the last entry with a token is its current value.
    std::vector<std::pair<uint32_t, std::vector<float>>> constants;
    bool ready = true;
    // Paged image.
    std::vector<unsigned> layerRequests;  // layer, width, height, wait
};

class CRender {
public:
    CRender() {
        s_current = this;
        MapHooks h{};
        h.terrainGeometryCreate = &GeometryCreate;
        h.terrainGeometryRelease = &Release;
        h.terrainHandleAddRef = &AddRef;
        h.terrainHandleRelease = &Release;
        h.terrainTextureCreateFromFile = &TextureFromFile;
        h.terrainTextureCreateSolid = &TextureSolid;
        h.terrainMaterialCreate = &MaterialCreate;
        h.terrainMaterialCreateSolid = &MaterialSolid;
        h.terrainMaterialLoadState = [](void* m) { return static_cast<Handle*>(m)->loadState; };
        h.setShaderConstant = &ShaderConstant;
        h.pagedImageOpen = &ImageOpen;
        // One flag answers for all images, whichever handle is asked about.
        h.pagedImageIsReady = [](void*) { return s_current->imageReady; };
        h.pagedImageRequestLayer = &ImageRequest;
        h.pagedImageGetLayer = &ImageLayer;
        h.pagedImageAdvance = [] { ++s_current->imageAdvances; };
        h.terrainGeometryCreateProjected = &GeometryProjected;
        h.terrainModelCreate = &ModelCreate;
        // Swaps the pointer only; neither the old nor the new geometry has its count changed here.
        h.terrainModelSetGeometry = [](void* m, void* g, const uint32_t*) { static_cast<Handle*>(m)->desc.geometry = g; };
        h.terrainModelSetMaterial = [](void* m, void* mat) { static_cast<Handle*>(m)->desc.material = mat; };
        h.terrainModelSetRenderLevel = [](void* m, unsigned level) { static_cast<Handle*>(m)->renderLevel = level; };
        h.terrainModelSetTextureTransform = &TextureTransform;
        h.terrainModelSetConstant = &ModelConstant;
        h.terrainModelIsReady = [](void* m) { return static_cast<Handle*>(m)->ready; };
        hooks = h;
        MapHooksSet(&hooks);
    }
    ~CRender() {
        // The table is taken out first, because its functions reach the records through s_current.
        MapHooksSet(nullptr);
        s_current = nullptr;
    }
    // A copy would have its own table and records while s_current and the installed table still
    // belonged to the first object.
    CRender(const CRender&) = delete;
    CRender& operator=(const CRender&) = delete;

    // Records of a kind that still hold a reference.
    unsigned Live(Kind kind) const {
        unsigned n = 0;
        for (const Handle& h : handles) n += h.kind == kind && h.refs > 0;
        return n;
    }
    // Counts released records too: two geometries made and one released give Made 2 and Live 1.
    unsigned Made(Kind kind) const {
        unsigned n = 0;
        for (const Handle& h : handles) n += h.kind == kind;
        return n;
    }
    // A reference released more often than it was taken.
    bool Overreleased() const {
        // Zero is the normal end of a record; only a count below it shows a release too many.
        for (const Handle& h : handles)
            if (h.refs < 0) return true;
        return false;
    }
    // Lists models in creation order; pass false to include those already released.
    std::vector<Handle*> Models(bool liveOnly = true) {
        std::vector<Handle*> out;
        for (Handle& h : handles)
            if (h.kind == Kind::Model && (!liveOnly || h.refs > 0)) out.push_back(&h);
        return out;
    }

    MapHooks hooks{};
    std::deque<Handle> handles;  // stable addresses
    bool imageReady = true;
    unsigned imageAdvances = 0;
    std::vector<std::pair<uint32_t, std::vector<float>>> shaderConstants;

private:
    // Needs an installed CRender. Appending to a deque leaves its existing elements in place, so
    // handles given out earlier stay valid.
    static Handle* Make(Kind kind) {
        s_current->handles.emplace_back();
        s_current->handles.back().kind = kind;
        return &s_current->handles.back();
    }
    static void AddRef(void* h) { ++static_cast<Handle*>(h)->refs; }
    static void Release(void* h) { --static_cast<Handle*>(h)->refs; }
    static void* GeometryCreate(uint32_t fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                                const uint16_t* indices, const float bounds[7]) {
        Handle* g = Make(Kind::Geometry);
        g->fvf = fvf;
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        // Copies the raw bytes, so the caller may reuse its buffer: 4 vertices with a stride of 20
        // are kept as 80 bytes.
        g->vertices.assign(bytes, bytes + vertexCount * GrFvfCalcStride(fvf));
        g->indices.assign(indices, indices + indexCount);
        // The size comes from the member array; the bounds parameter is really a pointer, and its
        // sizeof would be a pointer's size.
        std::memcpy(g->bounds, bounds, sizeof(g->bounds));
        return g;
    }
    static void* GeometryProjected(uint32_t fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                                   const uint16_t* indices, const float bounds[7], const uint8_t*, float set1Scale,
                                   const float*) {
        // Goes through the plain create, so projected geometry counts under Kind::Geometry and
        // differs only by its flag and scale.
        auto* g = static_cast<Handle*>(GeometryCreate(fvf, vertexCount, vertices, indexCount, indices, bounds));
        g->projected = true;
        g->set1Scale = set1Scale;
        return g;
    }
    static void* TextureFromFile(const char16_t* name) {
        Handle* t = Make(Kind::Texture);
        t->fileName = name;
        return t;
    }
    static void* TextureSolid(uint32_t colour) {
        Handle* t = Make(Kind::Texture);
        t->colour = colour;
        return t;
    }
    static void* MaterialCreate(const char16_t* name, unsigned count, void* const* textures, uint32_t flags) {
        Handle* m = Make(Kind::Material);
        m->fileName = name;
        m->flags = flags;
        for (unsigned i = 0; i < count; ++i) m->textures.push_back(static_cast<Handle*>(textures[i]));
        return m;
    }
    static void* MaterialSolid(uint32_t colour) {
        Handle* m = Make(Kind::Material);
        m->colour = colour;
        return m;
    }
    static void ShaderConstant(uint32_t token, const float value[4]) {
        s_current->shaderConstants.push_back({token, std::vector<float>(value, value + 4)});
    }
    static void* ImageOpen(const char16_t* name, uint32_t option) {
        Handle* i = Make(Kind::Image);
        i->fileName = name;
        i->flags = option;
        return i;
    }
    static bool ImageRequest(void* image, unsigned layer, unsigned w, unsigned h, bool wait) {
        auto* i = static_cast<Handle*>(image);
        // Adds four numbers per request, so request i starts at index 4 * i.
        i->layerRequests.insert(i->layerRequests.end(), {layer, w, h, unsigned(wait)});
        return true;
    }
    static void* ImageLayer(void*, unsigned layer, unsigned w, unsigned h) {
        // Makes a new texture on each call, even for a layer and size asked for before, and the
        // caller owns the reference.
        Handle* t = Make(Kind::Texture);
        t->flags = layer;
        // Packs the size into the colour field: 256 by 128 is kept as 0x01000080.
        t->colour = w << 16 | h;
        return t;
    }
    static void* ModelCreate(const MapTerrainModelDesc& desc) {
        Handle* m = Make(Kind::Model);
        m->desc = desc;
        m->renderLevel = desc.renderLevel;
        return m;
    }
    static void TextureTransform(void* model, unsigned index, const float rows[8]) {
        auto* m = static_cast<Handle*>(model);
        // Only the latest transform is kept; the call count shows whether there were earlier ones.
        m->texTransformIndex = index;
        ++m->texTransformCalls;
        std::memcpy(m->texTransform, rows, sizeof(m->texTransform));
    }
    static void ModelConstant(void* model, unsigned submodel, uint32_t token, const float value[4]) {
        // Constants for submodels other than 0 are dropped without a record.
        if (submodel == 0) static_cast<Handle*>(model)->constants.push_back({token, std::vector<float>(value, value + 4)});
    }

    static inline CRender* s_current = nullptr;
};

}  // namespace trntest
