// The world's object kinds over the graphics layer and the model runtime.
//
// Props: each prop's model is a model instance of the runtime loaded from
// the prop's file, one instance a copy (an instance prop places several),
// in the props' scene. Ground cover: a batch's instances are cards (two
// crossed quads, as wide and tall as half the card texture's texels, the
// texture the zone model's file), one card model drawn once an instance
// with the texture times the instance colour, blended; a fading layer's
// cards shrink away far from the eye, each at its own distance. Water: the
// sea's mesh, its built-in shaders with their constants in the registers
// the shaders read, and its textures; the scene behind the surface it
// would refract stands as one colour (no copy of the frame is kept). Sky:
// the sky's models of its geometry, its built-in materials (ViewProjection
// and the model's rows first, then the material's own constants) and its
// textures. Rivers: each reach's geometry in the water's scene, with its
// material files, or without them the vertex colour over a river blue.
// The map's decals: each decal's geometry the ground's triangles under its
// box (handed over by the decal module), drawn with its first texture
// across the box, blended, a unit above the ground, with the terrain.

#include "Vara/Main/MainWorldHooks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"
#include "Engine/Gr/D3d9/Tok/TokTypes.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrDyn.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/ImgMem.h"
#include "Engine/Gr/LensFlare/GrLensFlare.h"
#include "Engine/Gr/Model/GrOcclusionQuery.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/Prop/PrModelDesc.h"
#include "Engine/Map/Sky/SkyMaterials.h"
#include "Engine/Map/Water/Water.h"
#include "Engine/Map/Zones/ZnModel.h"
#include "Engine/Model/Model.h"
#include "Services/Asset/Asset.h"
#include "Services/File3/FileId.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldCover.h"
#include "Vara/Main/MainWorldCube.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldShadow.h"
#include "Vara/Main/MainWorldMaterial.h"

namespace {

constexpr uint32_t HOOKS_LOAD_PRIORITY = 2;
constexpr unsigned HOOKS_NAME_CHARS = 64;

// Every handle these hooks make starts with its kind, so that one release
// hook takes any of them.
enum HandleKind : uint32_t {
    HANDLE_GRAPHICS = 0x4752,  // a graphics-layer handle (texture, material, model) wrapped
    HANDLE_PROP,
    HANDLE_ZONE_SOURCE,
    HANDLE_ZONE_BATCH,
    HANDLE_WATER_MESH,
    HANDLE_RIVER_GEOMETRY,
    HANDLE_FLARE,
};

// How far above its ground a map decal is drawn (up is -z), so that the
// terrain does not hide it.
constexpr float MAP_DECAL_LIFT = 1.0f;

constinit unsigned s_liveModels = 0;
// Textures the hooks lend (the water's stand-in for the scene behind it,
// the rivers' blue), made on first use and let go at the removal.
constinit GrTexture* s_waterBehind = nullptr;
constinit GrTexture* s_riverBlue = nullptr;

GrTexture* HookLoadTexture(const char16_t* name) {
    if (!name || !name[0])
        return nullptr;
    GrTexture* texture =
        GrTex2dCreateFromFile(name, GR_TEXTURE_FULL_RESOLUTION, MemCategoryGetGr(), 0, HOOKS_LOAD_PRIORITY);
    if (texture)
        MainWorldArtWatchTexture(texture, name);
    return texture;
}

GrTexture* HookSolidTexture(uint32_t colour) { return GrBuildColorTexture(colour, 0, MemCategoryGetGr(), 0); }

CGrHandle* HookHandle(void* handle) { return static_cast<CGrHandle*>(handle); }
GrTexture* HookTexture(void* handle) { return handle ? static_cast<GrTexture*>(HookHandle(handle)) : nullptr; }
GrMaterial* HookMaterial(void* handle) { return handle ? static_cast<GrMaterial*>(HookHandle(handle)) : nullptr; }
GrModel* HookModel(void* handle) { return handle ? static_cast<GrModel*>(HookHandle(handle)) : nullptr; }

// A render model of one geometry (or dynaset) in a scene; one reference
// for the caller.
GrModel* HookModelIn(GrIdObject* object, GrMaterial* material, GrScene* scene) {
    GrModel* model = GrModelCreate(1, &object, &material, 0, nullptr, nullptr, 0, nullptr);
    if (!model)
        return nullptr;
    GrModelResetTransform(model, 0);
    if (scene)
        GrSceneAddModel(scene, model);
    ++s_liveModels;
    return model;
}

// A render model of one geometry in a kind's scene; one reference for the caller.
GrModel* HookSceneModel(GrGeoSet* geometry, GrMaterial* material, MainWorldKind kind) {
    if (!geometry || !material)
        return nullptr;
    GrModel* model = HookModelIn(GrGeoAsIdObject(geometry), material, MainWorldArtScene(kind));
    GrGeoRelease(geometry);
    return model;
}

void HookSetTransform(GrModel* model, const float rows[12]) {
    Matrix43 placed;
    std::memcpy(placed.m, rows, sizeof(placed.m));
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadMatrix43(GR_TRANSFORM_WORLD, &placed);
    GrModelResetTransform(model, 0);
    GrTransPop(GR_TRANSFORM_WORLD, 1);
}

void ForgetFlareModel(GrModel* model);

void HookReleaseModel(GrModel* model) {
    if (!model)
        return;
    ForgetFlareModel(model);
    --s_liveModels;
    model->Release();
}

// ---- Shaders ----------------------------------------------------------------------------

uint32_t HookDeviceToken(uint32_t id) { return Dx9ShaderConstIdToToken(id); }

// The cards' pixel shader: the texture times the vertex colour, darkened
// where the sun's near shadow map (stage 7, read at the shadow projection
// in t1) holds a caster nearer the sun, as the ground is, and scaled by the
// environment's light over the one the colours were picked in (c1).
// `colourAlpha` false: the colour's alpha is left out (an instance colour's
// alpha is its distance fade's, not the card's opacity). `shadowRead`
// false: the shadow's value is the lit one (1) without a read, the value a
// read of a stage lit everywhere gives.
const TArray<uint32_t>& CardPixelShader(bool colourAlpha, bool shadowRead) {
    static TArray<uint32_t> words[4];
    TArray<uint32_t>& shader = words[(colourAlpha ? 1 : 0) + (shadowRead ? 2 : 0)];
    if (!shader.Count()) {
        D3d9TokError error{};
        char text[512];
        StrPrintf(text, sizeof text,
                  "ps_2_0\ndcl t0.xy\ndcl t1\ndcl t2.xyz\ndcl v0\ndcl_2d s0\ndcl_2d s1\n"
                  "def c0, 0.45, 0.55, 0, 0\ndef c2, 0.002, 1, 0, 0\ntexld r0, t0, s0\nsub r2, r0.w, c2.x\ntexkill r2\n"
                  "%s"
                  "mul r1.xyz, r1, c1\nmul r1.xyz, v0, r1\nadd r1.xyz, r1, t2\nmov r1.w, %s\nmul r0, r0, r1\n"
                  "mov oC0, r0\n",
                  shadowRead ? "texld r1, t1, s1\nmad r1, r1.x, c0.x, c0.y\n" : "mad r1, c2.y, c0.x, c0.y\n",
                  colourAlpha ? "v0.w" : "c2.y");
        D3d9TokAssemble(text, &shader, &error);
    }
    return shader;
}

// ---- Props -------------------------------------------------------------------------------

struct PropHandle {
    HandleKind kind = HANDLE_PROP;
    TArray<IModel*> copies;
    char16_t file[HOOKS_NAME_CHARS] = {};
    bool shown = true;
    bool hidden = false;
};

IModel* PropCopy(const char16_t* file) {
    ModelCreateDesc desc{file, 0};
    IModel* model = ModelCreateFromFile(desc);
    if (!model) {
        MainWorldArtFileFailed(file, "the prop's model could not be made");
        return nullptr;
    }
    model->SetScene(MainWorldArtScene(MAIN_KIND_PROPS), 0);
    ++s_liveModels;
    return model;
}

void* PropCreate(const MapPropModelDesc& desc) {
    if (!desc.fileName || !desc.fileName[0])
        return nullptr;
    IModel* model = PropCopy(desc.fileName);
    if (!model)
        return nullptr;
    PropHandle* prop = MemNew<PropHandle>(MemCategoryGetGr());
    StrCopy(prop->file, desc.fileName, HOOKS_NAME_CHARS);
    prop->copies.Add(model);
    return prop;
}

}  // namespace

IModel* MainWorldPropModel(void* handle, unsigned copy) {
    const PropHandle* prop = static_cast<const PropHandle*>(handle);
    if (!prop || prop->kind != HANDLE_PROP || copy >= prop->copies.Count())
        return nullptr;
    return prop->copies[copy];
}

namespace {

void PropShow(PropHandle* prop) {
    for (IModel* copy : prop->copies)
        copy->SetVisible(prop->shown && !prop->hidden);
}

void PropApply(void* handle, const MapPropModelSettings& settings) {
    PropHandle* prop = static_cast<PropHandle*>(handle);
    prop->hidden = settings.hidden;
    // One model instance a copy of an instance prop.
    while (settings.transforms && prop->copies.Count() < settings.transformCount) {
        IModel* copy = PropCopy(prop->file);
        if (!copy)
            break;
        prop->copies.Add(copy);
    }
    for (unsigned i = 0; i < prop->copies.Count() && i < settings.transformCount && settings.transforms; ++i)
        prop->copies[i]->SetTransform(settings.transforms + 12 * i);
    PropShow(prop);
}

void PropSetVisible(void* handle, bool visible) {
    PropHandle* prop = static_cast<PropHandle*>(handle);
    prop->shown = visible;
    PropShow(prop);
}

float PropFarDistance(void*) { return -1.0f; }

void PropRelease(void* handle) {
    PropHandle* prop = static_cast<PropHandle*>(handle);
    for (IModel* copy : prop->copies) {
        copy->SetScene(nullptr, 0);
        copy->Release();
        --s_liveModels;
    }
    MemDelete(prop);
}

// ---- Ground cover ------------------------------------------------------------------------

// A batch's cards are one card (two crossed quads) drawn once an instance,
// each instance a placement's transform and colour, in the batch's order;
// where the device does not instance, the cards are baked into world-space
// geometry instead. A layer whose instances carry a random alpha (the
// zone's instance fade flag on its material) fades its cards out with the
// distance from the eye in the vertex shader: a card of alpha a is whole
// up to COVER_FADE_END - COVER_FADE_WIDTH - (1 - a) COVER_FADE_SPREAD and
// shrinks to nothing at COVER_FADE_END - (1 - a) COVER_FADE_SPREAD, so the
// far grass thins out card by card, with no extra draws. A card 1000 units
// away stands some 27 pixels tall at 1280x800: the far cards' fragments
// are what the fade saves. The cards past their reach, which the fade has
// shrunk to nothing, are not sent (MainWorldCover.h): a batch draws only
// the cards its fade can show from the map's camera, and none when its
// cards are all past their reach. While the near shadow stage holds a
// texture lit everywhere (no near shadow is drawn at the lowest shadow
// qualities), the cards' shader takes the lit value without reading it.
constexpr uint32_t ZONE_MATERIAL_INSTANCE_FADE = 0x20000000;
constexpr float COVER_FADE_END = 3200.0f, COVER_FADE_SPREAD = 2600.0f, COVER_FADE_WIDTH = 400.0f;

struct ZoneHandle {
    HandleKind kind;
    GrTexture* texture = nullptr;  // the card's (a reference of the handle's own)
    GrModel* model = nullptr;      // a batch's, or a single model's placements
    CMainCoverCull* cull = nullptr;  // a fading batch's instanced cards
    float opacity = 1.0f;
    bool shown = true;
    // How the model's material was made (CardMaterial), to make it again.
    bool instanced = false;
    bool fade = false;
};

// The handles whose models draw cards, and whether the cards' shader reads
// the near shadow map: not while the stage holds a texture lit everywhere
// (and the read is skipped then).
struct CardShadow {
    TArray<ZoneHandle*> handles;
    bool lit = false;
    bool skip = true;
    bool read = true;
};

CardShadow& CardShadowState() {
    static CardShadow shadow;
    return shadow;
}

// A zone's handle out of a list whose order does not matter.
void RemoveHandle(TArray<ZoneHandle*>& handles, const ZoneHandle* zone) {
    for (unsigned i = 0; i < handles.Count(); ++i)
        if (handles[i] == zone) {
            handles[i] = handles[handles.Count() - 1];
            handles.SetCount(handles.Count() - 1);
            return;
        }
}

void ForgetCards(ZoneHandle* zone) { RemoveHandle(CardShadowState().handles, zone); }

// The fading batches whose cards are culled, the fade's last origin (the
// map's camera) and whether they are culled at all.
struct CoverCulls {
    TArray<ZoneHandle*> batches;
    float origin[3] = {};
    bool hasOrigin = false;
    bool on = true;
};

CoverCulls& Culls() {
    static CoverCulls culls;
    return culls;
}

constexpr unsigned CARD_VERTICES = 8, CARD_INDICES = 12;
// Cards a baked geometry holds, within 16-bit indices.
constexpr unsigned CARDS_PER_GEOMETRY = 65536 / CARD_VERTICES - 1;

// The cards face up for the lights (their sum at the vertex).
struct CardVertex {
    float position[3];
    float normal[3];
    uint32_t colour;
    float uv[2];
};
constexpr uint32_t CARD_FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD_SET;
static_assert(sizeof(CardVertex) == GrFvfCalcStride(CARD_FVF), "the cards' vertices are laid out as CARD_FVF says");
static_assert(sizeof(Matrix43) == MAP_ZONE_TRANSFORM_FLOATS * sizeof(float), "a placement's rows are a Matrix43");

// The colour comes from the vertex, with its alpha, or from the instance
// without it; `fade`: instances shrink away with the distance by it.
GrMaterial* CardMaterial(GrTexture* texture, bool instanced = false, bool fade = false) {
    const TArray<uint32_t>& pixel = CardPixelShader(!instanced, CardShadowState().read);
    // Set 0 to t0, the shadow projection to t1, the map's local lights at
    // the vertex to t2, the colour to v0: the texture times the colour in
    // the sun's shadow, plus the local lights.
    const uint32_t texGen[4] = {0, 30, MAIN_TEXGEN_LIGHT_SUM, (instanced ? 16u : 25u) | VS_TEXGEN_EXTRA};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.texGen = texGen;
    desc.texGenCount = 4;
    desc.vsGenFlags = fade ? VS_GEN_INSTANCE_FADE : 0;
    const MainShaderConstant scale = {CPS_LIGHT_ART_SCALE_TOKEN, 1, 1};
    desc.pixelConstants = &scale;
    desc.pixelConstantCount = 1;
    desc.textureCount = 1;
    desc.globalCount = 1;
    desc.globalStages[0] = 7;  // the near shadow map
    desc.blend = MAIN_BLEND_ALPHA;
    desc.twoSided = true;
    desc.clampTextures = true;
    // The card's texture in its nearer mip level: the cards' fragments are
    // most of the cover's cost, and a software rasteriser's trilinear read
    // is two bilinear ones.
    desc.mipNearest = true;
    return MainMaterialCreate(desc, &texture, MAIN_MATERIAL_TAKES_LIGHTS, 0);
}

// Cards [first, first + n) of the placements (3 x 4 rows each; null: one
// card as it stands, white) as one geometry.
GrGeoSet* CardGeometry(float half, float height, unsigned first, unsigned n, const float* transforms,
                       const uint32_t* colours) {
    // Two quads crossed at right angles, standing up (-z) from the ground.
    static constexpr float CORNERS[CARD_VERTICES][4] = {{-1, 0, 0, 1}, {1, 0, 1, 1}, {1, 0, 1, 0}, {-1, 0, 0, 0},
                                                        {0, -1, 0, 1}, {0, 1, 1, 1}, {0, 1, 1, 0}, {0, -1, 0, 0}};
    static constexpr uint16_t QUADS[CARD_INDICES] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    static constexpr float IDENTITY[MAP_ZONE_TRANSFORM_FLOATS] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    TArray<CardVertex> vertices;
    TArray<uint16_t> indices;
    vertices.SetCount(n * CARD_VERTICES);
    indices.SetCount(n * CARD_INDICES);
    for (unsigned i = 0; i < n; ++i) {
        const float* m = transforms ? transforms + (first + i) * MAP_ZONE_TRANSFORM_FLOATS : IDENTITY;
        const uint32_t colour = 0xFF000000u | (colours ? colours[first + i] : 0xFFFFFFu);
        for (unsigned v = 0; v < CARD_VERTICES; ++v) {
            const float p[3] = {CORNERS[v][0] * half, CORNERS[v][1] * half, -CORNERS[v][3] * height};
            CardVertex& out = vertices[i * CARD_VERTICES + v];
            for (unsigned r = 0; r < 3; ++r)
                out.position[r] = m[4 * r] * p[0] + m[4 * r + 1] * p[1] + m[4 * r + 2] * p[2] + m[4 * r + 3];
            out.normal[0] = out.normal[1] = 0;
            out.normal[2] = -1;
            out.colour = colour;
            out.uv[0] = CORNERS[v][2];
            out.uv[1] = CORNERS[v][3] ? 0.0f : 1.0f;
        }
        for (unsigned k = 0; k < CARD_INDICES; ++k)
            indices[i * CARD_INDICES + k] = static_cast<uint16_t>(i * CARD_VERTICES + QUADS[k]);
    }
    return GrGeoCreate(vertices.Count(), CARD_FVF, vertices.Data(), indices.Count(), indices.Data(),
                       MemCategoryGetGr(), 0);
}

// A card's half width and height from its texture; false without one.
bool CardSize(GrTexture* texture, float* half, float* height) {
    uint32_t dims[2] = {64, 64};
    if (!texture || !GrTextureGetDims(texture, dims))
        return false;
    *half = static_cast<float>(dims[0]) / 4.0f;
    *height = static_cast<float>(dims[1]) / 2.0f;
    return true;
}

// The cards of `count` placements (3 x 4 rows each) in one model, in the
// ground cover's scene; `fade`: they fade out with the distance by their
// colours' alpha.
GrModel* CardModel(GrTexture* texture, unsigned count, const float* transforms, const uint32_t* colours,
                   bool fade) {
    float half = 0, height = 0;
    if (!count || !CardSize(texture, &half, &height))
        return nullptr;
    const bool instanced = GrDeviceInstances();
    GrMaterial* material = CardMaterial(texture, instanced, fade && instanced);
    if (!material)
        return nullptr;
    TArray<GrIdObject*> geometries;
    TArray<GrGeoSet*> sets;
    TArray<GrMaterial*> materials;
    // Instanced, the model is one card at the origin and the placements are
    // its instances; baked, every card is placed in the geometry.
    const unsigned cards = instanced ? 1u : count;
    const float* placed = instanced ? nullptr : transforms;
    const uint32_t* tinted = instanced ? nullptr : colours;
    for (unsigned first = 0; first < cards; first += CARDS_PER_GEOMETRY) {
        const unsigned n = std::min(cards - first, CARDS_PER_GEOMETRY);
        GrGeoSet* geometry = CardGeometry(half, height, first, n, placed, tinted);
        if (!geometry)
            continue;
        sets.Add(geometry);
        geometries.Add(GrGeoAsIdObject(geometry));
        materials.Add(material);
    }
    GrModel* model = geometries.Count() ? GrModelCreate(geometries.Count(), geometries.Data(), materials.Data(), 0,
                                                        nullptr, nullptr, 0, nullptr)
                                        : nullptr;
    for (GrGeoSet* geometry : sets)
        GrGeoRelease(geometry);
    material->Release();
    if (!model)
        return nullptr;
    GrModelResetTransform(model, 0);
    if (instanced) {
        GrModelSetInstances(model, count, reinterpret_cast<const Matrix43*>(transforms), colours);
        if (fade) {
            const float shape[4] = {-1.0f / COVER_FADE_WIDTH, COVER_FADE_END / COVER_FADE_WIDTH, COVER_FADE_SPREAD, 0};
            GrModelSetShaderConstant(model, Dx9ShaderConstIdToToken(DX_CONST_INSTANCE_FADE), shape);
        }
    }
    GrSceneAddModel(MainWorldArtScene(MAIN_KIND_GROUND_COVER), model);
    ++s_liveModels;
    return model;
}

void ZoneShow(ZoneHandle* zone) {
    const bool picked = !zone->cull || !Culls().on || zone->cull->Picked();
    if (zone->model)
        GrModelSetVisible(zone->model, zone->shown && zone->opacity > 0.0f && picked);
}

// The batch's instances: the cards its fade can show from the origin; a
// batch that can show none keeps its last ones, hidden.
void CoverPick(ZoneHandle* zone, const float origin[3]) {
    CMainCoverCull& cull = *zone->cull;
    if (!cull.Update(origin))
        return;
    if (cull.Picked())
        GrModelSetInstances(zone->model, cull.Picked(), reinterpret_cast<const Matrix43*>(cull.PickedTransforms()),
                            cull.PickedColours());
    ZoneShow(zone);
}

void* ZoneModelCreate(const char16_t* name, uint32_t, uint32_t, uint32_t, uint32_t, unsigned) {
    GrTexture* texture = HookLoadTexture(name);
    if (!texture)
        return nullptr;
    ZoneHandle* zone = MemNew<ZoneHandle>(MemCategoryGetGr());
    zone->kind = HANDLE_ZONE_SOURCE;
    zone->texture = texture;
    return zone;
}

bool ZoneModelIsLoaded(void* handle) {
    GrTexture* texture = static_cast<ZoneHandle*>(handle)->texture;
    return !texture || GrTextureIsReady(texture) || GrTex2dHasFailed(texture);
}

void ZoneModelGetInfo(void*, MapZoneModelInfo* info) { *info = {1, false, false}; }

bool ZoneDrawsMany(void*) { return true; }

void ZoneSetInstances(void* handle, unsigned count, const float* transforms, const uint32_t* colours, const char16_t*) {
    ZoneHandle* zone = static_cast<ZoneHandle*>(handle);
    HookReleaseModel(zone->model);
    zone->model = CardModel(zone->texture, count, transforms, colours, false);
    zone->instanced = GrDeviceInstances();
    zone->fade = false;
    ForgetCards(zone);
    if (zone->model)
        CardShadowState().handles.Add(zone);
    ZoneShow(zone);
}

void* ZoneGeometryCreate(void* source, const MapZoneMaterialVariant*, const char16_t*, uint32_t flags, unsigned count,
                         const float* transforms, const uint32_t* colours) {
    const bool fade = (flags & ZONE_MATERIAL_INSTANCE_FADE) != 0;
    GrTexture* texture = static_cast<ZoneHandle*>(source)->texture;
    GrModel* model = CardModel(texture, count, transforms, colours, fade);
    if (!model)
        return nullptr;
    ZoneHandle* zone = MemNew<ZoneHandle>(MemCategoryGetGr());
    zone->kind = HANDLE_ZONE_BATCH;
    zone->model = model;
    zone->texture = texture;
    texture->AddRef();
    zone->instanced = GrDeviceInstances();
    zone->fade = fade && zone->instanced;
    CardShadowState().handles.Add(zone);
    // Baked cards do not fade: all of them draw.
    float half = 0, height = 0;
    if (fade && GrDeviceInstances() && transforms && colours && CardSize(texture, &half, &height)) {
        // The card stands up (-z) from its placement (CardGeometry).
        const float lo[3] = {-half, -half, -height}, hi[3] = {half, half, 0};
        zone->cull = MemNew<CMainCoverCull>(MemCategoryGetGr());
        zone->cull->Set(count, transforms, colours, COVER_FADE_END, COVER_FADE_SPREAD, lo, hi);
        CoverCulls& culls = Culls();
        culls.batches.Add(zone);
        if (culls.on && culls.hasOrigin)
            CoverPick(zone, culls.origin);
    }
    return zone;
}

void ZoneSetOpacity(void* handle, float opacity) {
    ZoneHandle* zone = static_cast<ZoneHandle*>(handle);
    zone->opacity = opacity;
    ZoneShow(zone);
}

void ZoneControl(void* handle, uint32_t control, uintptr_t value) {
    ZoneHandle* zone = static_cast<ZoneHandle*>(handle);
    if (control == MAP_ZONE_CONTROL_SWITCH) {
        zone->shown = value != 0;
        ZoneShow(zone);
    }
}

// The zone's camera each frame: the origin the cards fade from, and the
// cards each fading batch sends from there.
void CoverFadeOrigin(const float position[3]) {
    if (GrDeviceIsAvailable())
        GrDeviceCommandCameraPosition(position);
    CoverCulls& culls = Culls();
    std::memcpy(culls.origin, position, sizeof(culls.origin));
    culls.hasOrigin = true;
    if (culls.on)
        for (ZoneHandle* zone : culls.batches)
            CoverPick(zone, position);
}

void ZoneRelease(void* handle) {
    ZoneHandle* zone = static_cast<ZoneHandle*>(handle);
    ForgetCards(zone);
    if (zone->cull) {
        RemoveHandle(Culls().batches, zone);
        MemDelete(zone->cull);
    }
    HookReleaseModel(zone->model);
    if (zone->texture)
        zone->texture->Release();
    MemDelete(zone);
}

// ---- Water -------------------------------------------------------------------------------

struct WaterMesh {
    HandleKind kind = HANDLE_WATER_MESH;
    TArray<uint16_t> indices;
    GrGeoSet* geometry = nullptr;
    TArray<GrModel*> models;  // the models drawing it (no references)
};
constexpr uint32_t WATER_FVF = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_DIFFUSE;
// The water's constants, c4 to c10 in the shaders' order (Water.cpp).
constexpr uint32_t WATER_TOKENS[7] = {0x4EF7EB64, 0xB8DA19B0, 0x57CAC495, 0xB007407F,
                                      0xCC4F00CB, 0x50C7201D, 0xB1D67538};
// The lake's bed seen through the surface, in the light the art was made in.
constexpr uint32_t WATER_BEHIND_COLOUR = 0xFF3A6A78;
constexpr unsigned WATER_BEHIND_SIDE = 4;
// What the bed's texels hold now (0 before they are first written).
constinit uint32_t s_waterBehindArgb = 0;

// Writes one colour into every texel of the bed's texture, once it changes.
void WaterBehindFill(uint32_t argb) {
    if (!s_waterBehind || argb == s_waterBehindArgb)
        return;
    int32_t pitch = 0;
    auto* texels = static_cast<uint8_t*>(GrTextureLock(s_waterBehind, &pitch, nullptr, nullptr));
    if (!texels || pitch < static_cast<int32_t>(WATER_BEHIND_SIDE * 4))
        return;
    for (unsigned y = 0; y < WATER_BEHIND_SIDE; ++y)
        for (unsigned x = 0; x < WATER_BEHIND_SIDE; ++x)
            std::memcpy(texels + static_cast<size_t>(y) * static_cast<size_t>(pitch) + x * 4, &argb, 4);
    GrTextureUnlock(s_waterBehind, 0, 0);
    s_waterBehindArgb = argb;
}

// The bed's colour under a light ratio per channel (alpha kept).
uint32_t WaterBehindLit(const float ratio[3]) {
    uint32_t argb = WATER_BEHIND_COLOUR & 0xFF000000u;
    for (unsigned c = 0; c < 3; ++c) {
        const unsigned shift = 16 - 8 * c;
        const float channel = static_cast<float>((WATER_BEHIND_COLOUR >> shift) & 0xFF) * ratio[c];
        const float clamped = std::isfinite(channel) ? std::fmin(std::fmax(channel, 0.0f), 255.0f) : 0.0f;
        argb |= static_cast<uint32_t>(std::lround(clamped)) << shift;
    }
    return argb;
}

// The water module borrows it (no reference): a small texture the frames
// write the bed's colour into as the world's light turns.
void* WaterPostTarget() {
    if (!s_waterBehind) {
        s_waterBehind = GrTex2dCreate(GR_FORMAT_ARGB_8888, Coord2u{WATER_BEHIND_SIDE, WATER_BEHIND_SIDE}, 1,
                                      GR_TEXTURE_DISABLE_MIP_MAPPING, MemCategoryGetGr(), 0);
        s_waterBehindArgb = 0;
        WaterBehindFill(WATER_BEHIND_COLOUR);
    }
    return s_waterBehind ? static_cast<CGrHandle*>(s_waterBehind) : nullptr;
}

void* WaterTextureLoad(const char16_t* file) {
    GrTexture* texture = HookLoadTexture(file);
    return texture ? static_cast<CGrHandle*>(texture) : nullptr;
}

void* WaterTextureColour(uint32_t colour) {
    GrTexture* texture = HookSolidTexture(colour);
    return texture ? static_cast<CGrHandle*>(texture) : nullptr;
}

// ARGB images only; any other format stands as mid grey.
void* WaterTextureFromBits(uint32_t format, unsigned width, unsigned height, const void* bits, uint32_t) {
    constexpr uint32_t D3D_ARGB8888 = 21;
    if (format != D3D_ARGB8888 || !bits || !width || !height)
        return WaterTextureColour(0xFF808080);
    ImgBits image = ImgMemAlloc(GR_FORMAT_ARGB_8888, {width, height}, 1, MemCategoryGetGr());
    if (!image)
        return nullptr;
    std::memcpy(image[0], bits, size_t{width} * height * 4);
    GrTexture* texture =
        GrTex2dCreateFromBits(image, GR_FORMAT_ARGB_8888, {width, height}, 1, 0, MemCategoryGetGr(), 0);
    ImgMemFree(image);  // the texture keeps a copy
    return texture ? static_cast<CGrHandle*>(texture) : nullptr;
}

void* WaterMaterialCreate(const char16_t* file, const MapWaterShaders* builtin, void* const* textures,
                          unsigned count) {
    GrTexture* list[8] = {};
    if (count > 8)
        return nullptr;
    for (unsigned i = 0; i < count; ++i)
        list[i] = HookTexture(textures[i]);
    GrMaterial* material = nullptr;
    if (builtin) {
        const MainShaderConstant vertex[4] = {{HookDeviceToken(DX_CONST_VIEW_PROJ), 0, 4},
                                              {WATER_TOKENS[0], 4, 1},
                                              {WATER_TOKENS[1], 5, 1},
                                              {WATER_TOKENS[2], 6, 1}};
        const MainShaderConstant pixel[4] = {
            {WATER_TOKENS[3], 7, 1}, {WATER_TOKENS[4], 8, 1}, {WATER_TOKENS[5], 9, 1}, {WATER_TOKENS[6], 10, 1}};
        MainMaterialDesc desc = {};
        desc.pixelShader = builtin->pixelShader;
        desc.pixelWords = builtin->pixelWords;
        desc.vertexShader = builtin->vertexShader;
        desc.vertexWords = builtin->vertexWords;
        desc.vertexConstants = vertex;
        desc.vertexConstantCount = 4;
        desc.pixelConstants = pixel;
        desc.pixelConstantCount = 4;
        desc.textureCount = count;
        desc.twoSided = true;
        material = MainMaterialCreate(desc, list, 0, 0);
    } else if (file) {
        material = GrMaterialCreateFromFile(file, count, list, 0, 0, HOOKS_LOAD_PRIORITY);
        if (material)
            MainWorldArtWatchMaterial(material, file);
    }
    return material ? static_cast<CGrHandle*>(material) : nullptr;
}

void* WaterMeshCreate(unsigned, const uint16_t* indices, unsigned indexCount) {
    WaterMesh* mesh = MemNew<WaterMesh>(MemCategoryGetGr());
    mesh->indices.Assign(indices, indexCount);
    return mesh;
}

void WaterMeshSetVertices(void* handle, const void* vertices, unsigned vertexCount, const float*, const float*) {
    WaterMesh* mesh = static_cast<WaterMesh*>(handle);
    GrGeoSet* geometry = GrGeoCreate(vertexCount, WATER_FVF, vertices, mesh->indices.Count(), mesh->indices.Data(),
                                     MemCategoryGetGr(), 0);
    if (!geometry)
        return;
    if (mesh->geometry)
        GrGeoRelease(mesh->geometry);
    mesh->geometry = geometry;
    for (GrModel* model : mesh->models)
        GrModelSetSubmodelGeometry(model, 0, GrGeoAsIdObject(geometry));
}

void* WaterModelCreate(void* handle, void* material) {
    WaterMesh* mesh = static_cast<WaterMesh*>(handle);
    if (!mesh || !mesh->geometry || !material)
        return nullptr;
    GrGeoAddRef(mesh->geometry);
    GrModel* model = HookSceneModel(mesh->geometry, HookMaterial(material), MAIN_KIND_WATER);
    if (model)
        mesh->models.Add(model);
    return model ? static_cast<CGrHandle*>(model) : nullptr;
}

void WaterModelSetMaterial(void* model, void* material) {
    if (model && material)
        GrModelSetSubmodelMaterialAt(HookModel(model), 0, HookMaterial(material), true);
}

void WaterModelSetConstant(void* model, uint32_t token, const float value[4]) {
    if (model)
        for (uint32_t i = 0; i < GrModelGetSubmodelCount(HookModel(model)); ++i)
            GrModelSetSubmodelShaderConstant(HookModel(model), i, token, value);
}

// The sea's constants as the water module hands them over each frame: its
// shallow, deep and pattern colours in the environment's light, scaled by
// the rig's light over the one they were picked in on the surface, which
// faces up (their alphas, the pattern's edge and strength, kept).
void WaterSurfaceSetConstant(void* model, uint32_t token, const float value[4]) {
    if (token != WATER_TOKENS[4] && token != WATER_TOKENS[5] && token != WATER_TOKENS[6]) {
        WaterModelSetConstant(model, token, value);
        return;
    }
    static constexpr float UP[3] = {0, 0, -1};
    float ratio[3];
    MainWorldLightRatio(UP, ratio);
    const float lit[4] = {value[0] * ratio[0], value[1] * ratio[1], value[2] * ratio[2], value[3]};
    WaterModelSetConstant(model, token, lit);
    // The bed behind the surface darkens with it.
    if (token == WATER_TOKENS[4])
        WaterBehindFill(WaterBehindLit(ratio));
}

void WaterModelSetVisible(void* model, bool visible) {
    if (model)
        GrModelSetVisible(HookModel(model), visible);
}

// ---- Sky ---------------------------------------------------------------------------------

void* SkyTextureFromFile(const char16_t* name, uint32_t) {
    GrTexture* texture = HookLoadTexture(name);
    return texture ? static_cast<CGrHandle*>(texture) : nullptr;
}

void* SkyTextureSolid(uint32_t colour) { return WaterTextureColour(colour); }

// The sky's standard material around a texture, by its flags: an
// occlusion test's surface writes no colour (drawn blended at no opacity)
// and, when it counts every pixel it covers, is drawn without the depth
// test; otherwise it is a flare's glare, the texture times the vertex
// colour (this frame's sprite cell cross-faded into the next) added to
// what lies behind, over everything.
constexpr uint32_t SKY_MATERIAL_OCCLUSION_TEST = 0x400000;
constexpr uint32_t SKY_MATERIAL_EVERY_PIXEL = 0x10000;

const TArray<uint32_t>& SkyShader(unsigned which) {
    static const char* const SOURCES[3] = {
        // The test's surface: its corners through the model's rows (c4-c6)
        // and ViewProjection (c0-c3), just inside the far plane (it lies at
        // the sky's distance, behind all the world); no colour.
        "vs_2_0\ndef c7, 1, 0.9999, 0, 0\ndcl_position v0\ndp4 r0.x, v0, c4\ndp4 r0.y, v0, c5\n"
        "dp4 r0.z, v0, c6\nmov r0.w, c7.x\ndp4 r1.x, r0, c0\ndp4 r1.y, r0, c1\ndp4 r1.w, r0, c3\n"
        "mul r1.z, r1.w, c7.y\nmov oPos, r1\n",
        "ps_2_0\ndef c0, 0, 0, 0, 0\nmov oC0, c0\n",
        // The glare: world-space corners, the colour, the two cells and the fade.
        "vs_2_0\ndef c7, 1, 0, 0, 0\ndcl_position v0\ndcl_color0 v1\ndcl_texcoord0 v2\ndcl_texcoord1 v3\n"
        "dcl_texcoord2 v4\nmov r0.xyz, v0\nmov r0.w, c7.x\ndp4 oPos.x, r0, c0\ndp4 oPos.y, r0, c1\n"
        "dp4 oPos.z, r0, c2\ndp4 oPos.w, r0, c3\nmov oD0, v1\nmov oT0.xy, v2\nmov oT1.xy, v3\nmov oT2.xy, v4\n"};
    static const char* const GLARE_PIXEL =
        "ps_2_0\ndcl t0.xy\ndcl t1.xy\ndcl t2.xy\ndcl v0\ndcl_2d s0\ntexld r0, t0, s0\ntexld r1, t1, s0\n"
        "add r1, r1, -r0\nmad r0, r1, t2.x, r0\nmul r0, r0, v0\nmov oC0, r0\n";
    static TArray<uint32_t> words[4];
    if (!words[which].Count()) {
        D3d9TokError error{};
        D3d9TokAssemble(which < 3 ? SOURCES[which] : GLARE_PIXEL, &words[which], &error);
    }
    return words[which];
}

GrMaterial* SkyStandardMaterial(GrTexture* texture, uint32_t flags, unsigned sortOrder) {
    const bool test = (flags & SKY_MATERIAL_OCCLUSION_TEST) != 0;
    if (!test && !texture)
        return nullptr;
    const TArray<uint32_t>& vertex = SkyShader(test ? 0 : 2);
    const TArray<uint32_t>& pixel = SkyShader(test ? 1 : 3);
    if (!vertex.Count() || !pixel.Count())
        return nullptr;

    const MainShaderConstant constants[2] = {{HookDeviceToken(DX_CONST_VIEW_PROJ), 0, 4},
                                             {HookDeviceToken(DX_CONST_WORLD), 4, 3}};
    MainMaterialDesc desc = {};
    desc.pixelShader = pixel.Data();
    desc.pixelWords = pixel.Count();
    desc.vertexShader = vertex.Data();
    desc.vertexWords = vertex.Count();
    desc.vertexConstants = constants;
    desc.vertexConstantCount = 2;
    desc.textureCount = test ? 0 : 1;
    desc.blend = test ? MAIN_BLEND_ALPHA : MAIN_BLEND_ADD;
    desc.noDepthTest = !test || (flags & SKY_MATERIAL_EVERY_PIXEL) != 0;
    desc.twoSided = true;
    desc.clampTextures = true;
    return MainMaterialCreate(desc, &texture, 0, sortOrder);
}

void* SkyMaterialCreate(const MapSkyMaterial* builtin, const char16_t* file, unsigned count, void* const* textures,
                        uint32_t flags, unsigned sortOrder) {
    GrTexture* list[8] = {};
    if (count > 8)
        return nullptr;
    for (unsigned i = 0; i < count; ++i)
        list[i] = HookTexture(textures[i]);
    GrMaterial* material = nullptr;
    if (builtin && builtin->vertexShader && builtin->pixelShader) {
        MainShaderConstant vertex[24], pixel[16];
        unsigned vertexCount = 0, pixelCount = 0;
        vertex[vertexCount++] = {HookDeviceToken(DX_CONST_VIEW_PROJ), 0, 4};
        vertex[vertexCount++] = {HookDeviceToken(DX_CONST_WORLD), 4, 3};
        for (unsigned i = 0; i < builtin->constantCount; ++i) {
            const MapSkyConstantSlot& slot = builtin->constants[i];
            if (slot.vertexRegister >= 0 && vertexCount < 24)
                vertex[vertexCount++] = {slot.token, static_cast<uint16_t>(slot.vertexRegister), 1};
            if (slot.pixelRegister >= 0 && pixelCount < 16)
                pixel[pixelCount++] = {slot.token, static_cast<uint16_t>(slot.pixelRegister), 1};
        }
        const bool box = StrStr(builtin->name, "box") != nullptr;
        MainMaterialDesc desc = {};
        desc.pixelShader = builtin->pixelShader;
        desc.pixelWords = builtin->pixelWords;
        desc.vertexShader = builtin->vertexShader;
        desc.vertexWords = builtin->vertexWords;
        desc.vertexConstants = vertex;
        desc.vertexConstantCount = vertexCount;
        desc.pixelConstants = pixel;
        desc.pixelConstantCount = pixelCount;
        desc.textureCount = builtin->textureCount < count ? builtin->textureCount : count;
        desc.blend = box ? MAIN_BLEND_NONE : MAIN_BLEND_ALPHA;
        desc.twoSided = true;
        desc.clampTextures = box;
        material = MainMaterialCreate(desc, list, flags, sortOrder < GR_SORTS ? sortOrder : 0);
    } else if (file) {
        material = GrMaterialCreateFromFile(file, count, list, flags, sortOrder < GR_SORTS ? sortOrder : 0,
                                            HOOKS_LOAD_PRIORITY);
        if (material)
            MainWorldArtWatchMaterial(material, file);
    } else {
        material = SkyStandardMaterial(count ? list[0] : nullptr, flags, sortOrder < GR_SORTS ? sortOrder : 0);
    }
    return material ? static_cast<CGrHandle*>(material) : nullptr;
}

bool SkyMaterialIsLoaded(void* material) { return material && GrMaterialIsReadyEx(HookMaterial(material), true); }

// A lens flare the sky made (its one reference).
struct FlareHandle {
    HandleKind kind = HANDLE_FLARE;
    GrLensFlare* flare = nullptr;
};

// The flares' models, each with the flare it draws (no references): the
// model's colour factor is the flare's intensity.
struct FlareLink {
    GrModel* model;
    GrLensFlare* flare;
};
constinit TArray<FlareLink>* s_flareLinks = nullptr;

// The flare a lens-flare handle holds (null for any other handle).
GrLensFlare* FlareOfHandle(void* handle) {
    return handle && *static_cast<const HandleKind*>(handle) == HANDLE_FLARE ? static_cast<FlareHandle*>(handle)->flare
                                                                              : nullptr;
}

GrLensFlare* FlareOfModel(GrModel* model) {
    if (s_flareLinks)
        for (const FlareLink& link : *s_flareLinks)
            if (link.model == model)
                return link.flare;
    return nullptr;
}

void ForgetFlareModel(GrModel* model) {
    if (!s_flareLinks)
        return;
    for (unsigned i = 0; i < s_flareLinks->Count(); ++i)
        if ((*s_flareLinks)[i].model == model) {
            s_flareLinks->RemoveAt(i);
            break;
        }
    if (!s_flareLinks->Count()) {
        MemDelete(s_flareLinks);
        s_flareLinks = nullptr;
    }
}

// A flare's model draws over the whole world, the occlusion tests after
// the world has drawn: both in the glare scene. The tests count every
// submodel pass.
constexpr uint32_t SKY_QUERY_PASSES = 0xFFFFFFFF;

void* SkyModelCreate(const MapSkyModelDesc& desc) {
    if (!desc.material)
        return nullptr;
    if (desc.flare) {
        GrLensFlare* flare = FlareOfHandle(desc.flare);
        if (!flare)
            return nullptr;
        GrModel* model = HookModelIn(GrLensFlareAsDynaset(flare), HookMaterial(desc.material), MainWorldArtGlareScene());
        if (!model)
            return nullptr;
        if (!s_flareLinks)
            s_flareLinks = MemNew<TArray<FlareLink>>(MemCategoryGetGr());
        s_flareLinks->Add({model, flare});
        return static_cast<CGrHandle*>(model);
    }
    if (!desc.vertices || !desc.vertexCount)
        return nullptr;
    if (GrFvfCalcStride(desc.fvf) != desc.vertexBytes)
        return nullptr;
    GrGeoSet* geometry = GrGeoCreate(desc.vertexCount, desc.fvf, desc.vertices, desc.indexCount, desc.indices,
                                     MemCategoryGetGr(), 0);
    if (!geometry)
        return nullptr;
    if (!desc.occlusionQuery) {
        GrModel* model = HookSceneModel(geometry, HookMaterial(desc.material), MAIN_KIND_SKY);
        return model ? static_cast<CGrHandle*>(model) : nullptr;
    }
    GrModel* model = HookModelIn(GrGeoAsIdObject(geometry), HookMaterial(desc.material), MainWorldArtGlareScene());
    GrGeoRelease(geometry);
    if (!model)
        return nullptr;
    GrModelCreateOcclusionQuery(model, 0, SKY_QUERY_PASSES);
    return static_cast<CGrHandle*>(model);
}

int SkyModelOcclusionPixels(void* model) {
    GrModel* m = HookModel(model);
    return m && GrModelGetSubmodelCount(m) ? GrModelGetOcclusionQueryResult(m, 0) : -1;
}

// A flare's opacity is its intensity (its vertices' alpha); other models
// take the factor as their colour.
void SkyModelSetColorFactor(void* model, const float colour[4]) {
    GrModel* m = HookModel(model);
    if (!m)
        return;
    if (GrLensFlare* flare = FlareOfModel(m)) {
        GrLensFlareSetIntensity(flare, std::isfinite(colour[3]) ? std::fmax(0.0f, std::fmin(1.0f, colour[3])) : 0.0f);
        return;
    }
    uint8_t bytes[4];
    for (unsigned c = 0; c < 4; ++c) {
        const float v = std::isfinite(colour[c]) ? std::fmax(0.0f, std::fmin(1.0f, colour[c])) : 0.0f;
        bytes[c] = static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
    GrModelSetColor(m, bytes);
}

// ---- Lens flares -------------------------------------------------------------------------

// The sprites as the flare's elements: the first offset is how far along
// the line from the light to the view centre, the second how far aside;
// the scale its half sizes; the base rotation in turns, the camera
// rotation its spin.
void* SkyFlareCreate(const MapSkyFlareSprite* sprites, unsigned count, uint32_t flags) {
    if (!sprites || !count)
        return nullptr;
    TArray<LensFlareElement> elements;
    elements.SetCount(count);
    for (unsigned i = 0; i < count; ++i) {
        const MapSkyFlareSprite& s = sprites[i];
        LensFlareElement& e = elements[i];
        e.rows = s.rows;
        e.columns = s.columns;
        e.firstFrame = s.startFrame;
        e.fps = std::isfinite(s.fps) && s.fps > 0 ? s.fps : 0.0f;
        e.color[0] = s.blue, e.color[1] = s.green, e.color[2] = s.red, e.color[3] = s.alpha;
        e.position = s.offset[0];
        e.offset = s.offset[1];
        e.width = s.scale[0];
        e.height = s.scale[1];
        e.rotation = s.baseRotation;
        e.spin = s.cameraRotation;
    }
    GrLensFlare* flare = GrLensFlareCreate(elements.Data(), count, flags);
    if (!flare)
        return nullptr;
    // Nothing is drawn until the sky says how much of the light is seen.
    GrLensFlareSetIntensity(flare, 0.0f);
    FlareHandle* handle = MemNew<FlareHandle>(MemCategoryGetGr());
    handle->flare = flare;
    return handle;
}

void SkyFlareAdvance(void* flare, float dt) {
    if (flare && std::isfinite(dt) && dt > 0)
        GrLensFlareAddTime(FlareOfHandle(flare), dt);
}

// The flare's quads lie between the camera and the light; its bound is a
// box round the light large enough to hold the camera, so that the flare
// is never culled while the light is in front.
constexpr float FLARE_BOUND_HALF = 30000.0f;

void SkyFlareMove(void* flare, const float position[3]) {
    GrLensFlare* f = FlareOfHandle(flare);
    if (!f)
        return;
    GrLensFlareSetLightPosition(f, {position[0], position[1], position[2]});
    const float centre[4] = {position[0], position[1], position[2], 0};
    const float half[4] = {FLARE_BOUND_HALF, FLARE_BOUND_HALF, FLARE_BOUND_HALF, 0};
    GrDynasetSetBounds(GrLensFlareAsDynaset(f), centre, half, true);
}

void SkyModelSetVisible(void* model, bool visible) { WaterModelSetVisible(model, visible); }
void SkyModelSetTransform(void* model, const float matrix[12]) {
    if (model)
        HookSetTransform(HookModel(model), matrix);
}
void SkyModelSetConstant(void* model, uint32_t token, const float value[4]) {
    WaterModelSetConstant(model, token, value);
}
void SkyModelSetMaterial(void* model, void* material) {
    if (!model || !material)
        return;
    for (uint32_t i = 0; i < GrModelGetSubmodelCount(HookModel(model)); ++i)
        GrModelSetSubmodelMaterialAt(HookModel(model), i, HookMaterial(material), true);
}

// ---- Rivers ------------------------------------------------------------------------------

// A reach without material files of its own draws its vertex colour over
// this river blue, blended.
constexpr uint32_t RIVER_COLOUR = 0xC8346E96;

struct RiverGeometry {
    HandleKind kind = HANDLE_RIVER_GEOMETRY;
    GrGeoSet* geometry = nullptr;
};

void* RiverTextureFromFile(const char16_t* file) {
    GrTexture* texture = HookLoadTexture(file);
    return texture ? static_cast<CGrHandle*>(texture) : nullptr;
}

void* RiverMaterialCreate(const char16_t* file, unsigned count, void* const* textures, uint32_t flags) {
    GrTexture* list[8] = {};
    if (count > 8)
        return nullptr;
    for (unsigned i = 0; i < count; ++i)
        list[i] = HookTexture(textures[i]);
    GrMaterial* material = nullptr;
    if (file && file[0]) {
        material = GrMaterialCreateFromFile(file, count, list, flags, 0, HOOKS_LOAD_PRIORITY);
        if (material)
            MainWorldArtWatchMaterial(material, file);
    } else {
        if (!s_riverBlue)
            s_riverBlue = HookSolidTexture(RIVER_COLOUR);
        material = s_riverBlue ? CardMaterial(s_riverBlue) : nullptr;
    }
    return material ? static_cast<CGrHandle*>(material) : nullptr;
}

void* RiverGeometryCreate(uint32_t fvf, const void* vertices, unsigned vertexCount, unsigned vertexBytes,
                          const uint16_t* indices, unsigned indexCount) {
    if (!vertexCount || GrFvfCalcStride(fvf) != vertexBytes)
        return nullptr;
    GrGeoSet* geometry = GrGeoCreate(vertexCount, fvf, vertices, indexCount, indices, MemCategoryGetGr(), 0);
    if (!geometry)
        return nullptr;
    RiverGeometry* river = MemNew<RiverGeometry>(MemCategoryGetGr());
    river->geometry = geometry;
    return river;
}

void* RiverModelCreate(void* geometry, void* material, unsigned, int32_t) {
    RiverGeometry* river = static_cast<RiverGeometry*>(geometry);
    if (!river || !material)
        return nullptr;
    GrGeoAddRef(river->geometry);
    GrModel* model = HookSceneModel(river->geometry, HookMaterial(material), MAIN_KIND_WATER);
    return model ? static_cast<CGrHandle*>(model) : nullptr;
}

void RiverSetConstant(void* model, uint32_t token, const float value[4]) { WaterModelSetConstant(model, token, value); }

// ---- The map's decals --------------------------------------------------------------------

// A decal of the map: its box (centre, half extents, two unit axes), the
// texture it shows (its first), and its geometry once the ground under it
// was handed over.
struct MapDecal {
    uint64_t id = 0;
    float position[3] = {}, extents[3] = {}, axis1[3] = {}, axis2[3] = {};
    float uvScale[2] = {1, 1}, uvOffset[2] = {0, 0};
    char16_t texture[HOOKS_NAME_CHARS] = {};
    TArray<uint64_t> props;
    uint32_t flags = 0;
    bool enabled = true;
    bool built = false;
    GrModel* model = nullptr;
};

struct DecalManager {
    MapDecalCallbacks callbacks{};
    TArray<MapDecal*> decals;
    uint64_t nextId = 1;
};

// A decal's geometry has the cards' vertex layout (it draws with their
// material), its normal up from the ground.
struct DecalSink {
    const MapDecal* decal;
    TArray<CardVertex> vertices;
};

// The ground's triangles under a decal, with the decal's texture
// coordinates across its box.
void DecalAddTriangles(void* sink, const float* points, unsigned pointCount) {
    DecalSink* out = static_cast<DecalSink*>(sink);
    const MapDecal& d = *out->decal;
    for (unsigned i = 0; i < pointCount; ++i) {
        const float* p = points + 3 * i;
        const float rel[3] = {p[0] - d.position[0], p[1] - d.position[1], p[2] - d.position[2]};
        const float a = (rel[0] * d.axis1[0] + rel[1] * d.axis1[1] + rel[2] * d.axis1[2]) / d.extents[0];
        const float b = (rel[0] * d.axis2[0] + rel[1] * d.axis2[1] + rel[2] * d.axis2[2]) / d.extents[1];
        CardVertex v = {{p[0], p[1], p[2] - MAP_DECAL_LIFT},
                        {0, 0, -1},
                        0xFFFFFFFFu,
                        {(a * 0.5f + 0.5f) * d.uvScale[0] + d.uvOffset[0], (b * 0.5f + 0.5f) * d.uvScale[1] + d.uvOffset[1]}};
        out->vertices.Add(v);
    }
}

void DecalRelease(MapDecal* decal) {
    HookReleaseModel(decal->model);
    decal->model = nullptr;
    decal->built = false;
}

void DecalBuild(DecalManager* manager, MapDecal* decal) {
    DecalSink sink{decal, {}};
    const float radius = std::sqrt(decal->extents[0] * decal->extents[0] + decal->extents[1] * decal->extents[1]);
    const MapDecalProjection projection = {decal,       {decal->position[0], decal->position[1]},
                                           radius,      decal->props.Data(),
                                           decal->props.Count(), decal->flags,
                                           DecalAddTriangles, &sink};
    if (!manager->callbacks.project || !manager->callbacks.project(manager->callbacks.context, projection))
        return;  // its props are not ready: tried again at the next update
    decal->built = true;
    const unsigned count = sink.vertices.Count() / 3 * 3;
    const TRef<GrTexture> texture =
        TRef<GrTexture>::Adopt(decal->texture[0] ? HookLoadTexture(decal->texture) : nullptr);
    if (!count || !texture)
        return;
    TArray<uint16_t> indices;
    for (unsigned i = 0; i < count && i < 65535; ++i)
        indices.Add(static_cast<uint16_t>(i));
    GrGeoSet* geometry = GrGeoCreate(indices.Count(), CARD_FVF, sink.vertices.Data(), indices.Count(), indices.Data(),
                                     MemCategoryGetGr(), 0);
    const TRef<GrMaterial> material = TRef<GrMaterial>::Adopt(CardMaterial(texture.Get()));
    decal->model = HookSceneModel(geometry, material.Get(), MAIN_KIND_TERRAIN);
    if (decal->model)
        GrModelSetVisible(decal->model, decal->enabled);
}

MapDecal* DecalFind(DecalManager* manager, uint64_t id) {
    for (MapDecal* decal : manager->decals)
        if (decal->id == id)
            return decal;
    return nullptr;
}

void* DecalManagerCreate(const MapDecalCallbacks& callbacks, uint32_t) {
    DecalManager* manager = MemNew<DecalManager>(MemCategoryGetGr());
    manager->callbacks = callbacks;
    return manager;
}

void DecalClear(void* handle) {
    DecalManager* manager = static_cast<DecalManager*>(handle);
    for (MapDecal* decal : manager->decals) {
        DecalRelease(decal);
        MemDelete(decal);
    }
    manager->decals.Clear();
}

void DecalManagerDestroy(void* handle) {
    DecalClear(handle);
    MemDelete(static_cast<DecalManager*>(handle));
}

uint64_t DecalAdd(void* handle, const MapDecalDesc& desc) {
    DecalManager* manager = static_cast<DecalManager*>(handle);
    if (!(desc.extents[0] > 0) || !(desc.extents[1] > 0))
        return 0;
    MapDecal* decal = MemNew<MapDecal>(MemCategoryGetGr());
    decal->id = manager->nextId++;
    std::memcpy(decal->position, desc.position, sizeof(decal->position));
    std::memcpy(decal->extents, desc.extents, sizeof(decal->extents));
    std::memcpy(decal->axis1, desc.axis1, sizeof(decal->axis1));
    std::memcpy(decal->axis2, desc.axis2, sizeof(decal->axis2));
    std::memcpy(decal->uvScale, desc.uvScale0, sizeof(decal->uvScale));
    std::memcpy(decal->uvOffset, desc.uvOffset0, sizeof(decal->uvOffset));
    if (desc.textureCount && desc.textureNames && desc.textureNames[0])
        StrCopy(decal->texture, desc.textureNames[0], HOOKS_NAME_CHARS);
    decal->props.Assign(desc.propIds, desc.propCount);
    decal->flags = desc.flags;
    decal->enabled = !desc.hidden;
    manager->decals.Add(decal);
    return decal->id;
}

void DecalRemove(void* handle, uint64_t id) {
    DecalManager* manager = static_cast<DecalManager*>(handle);
    for (unsigned i = 0; i < manager->decals.Count(); ++i)
        if (manager->decals[i]->id == id) {
            DecalRelease(manager->decals[i]);
            MemDelete(manager->decals[i]);
            manager->decals[i] = manager->decals.Top();
            manager->decals.SetCount(manager->decals.Count() - 1);
            return;
        }
}

void DecalEnable(void* handle, uint64_t id, bool enabled) {
    if (MapDecal* decal = DecalFind(static_cast<DecalManager*>(handle), id)) {
        decal->enabled = enabled;
        if (decal->model)
            GrModelSetVisible(decal->model, enabled);
    }
}

void DecalQueryInRect(void* handle, const float rect[4], void (*found)(void* context, uint64_t id), void* context) {
    for (MapDecal* decal : static_cast<DecalManager*>(handle)->decals)
        if (decal->position[0] >= rect[0] && decal->position[0] <= rect[2] && decal->position[1] >= rect[1] &&
            decal->position[1] <= rect[3])
            found(context, decal->id);
}

void DecalRefreshInBox(void* handle, const float centre[3], const float half[3], uint64_t) {
    for (MapDecal* decal : static_cast<DecalManager*>(handle)->decals)
        if (std::fabs(decal->position[0] - centre[0]) <= half[0] + decal->extents[0] &&
            std::fabs(decal->position[1] - centre[1]) <= half[1] + decal->extents[1])
            DecalRelease(decal);
}

// Decals within the radius of the view get their geometry.
void DecalUpdate(void* handle, float, const float position[3], float radius) {
    DecalManager* manager = static_cast<DecalManager*>(handle);
    for (MapDecal* decal : manager->decals) {
        const float dx = decal->position[0] - position[0], dy = decal->position[1] - position[1];
        if (!decal->built && dx * dx + dy * dy <= radius * radius)
            DecalBuild(manager, decal);
    }
}

// ---- Releases ----------------------------------------------------------------------------

void HookReleaseAny(void* handle) {
    if (!handle)
        return;
    // Every graphics handle is a CGrHandle; the hooks' own records say what they are first.
    const HandleKind kind = *static_cast<const HandleKind*>(handle);
    switch (kind) {
    case HANDLE_PROP: PropRelease(handle); return;
    case HANDLE_ZONE_SOURCE:
    case HANDLE_ZONE_BATCH: ZoneRelease(handle); return;
    case HANDLE_RIVER_GEOMETRY: {
        RiverGeometry* river = static_cast<RiverGeometry*>(handle);
        GrGeoRelease(river->geometry);
        MemDelete(river);
        return;
    }
    case HANDLE_FLARE: {
        FlareHandle* flare = static_cast<FlareHandle*>(handle);
        GrLensFlareAsDynaset(flare->flare)->Release();
        MemDelete(flare);
        return;
    }
    case HANDLE_WATER_MESH: {
        WaterMesh* mesh = static_cast<WaterMesh*>(handle);
        if (mesh->geometry)
            GrGeoRelease(mesh->geometry);
        MemDelete(mesh);
        return;
    }
    default: break;
    }
    CGrHandle* object = HookHandle(handle);
    if (GrModel* model = dynamic_cast<GrModel*>(object)) {
        HookReleaseModel(model);
        return;
    }
    object->Release();
}

// ---- The environment's colour look-up images ----

constexpr uint32_t LOOKUP_WIDTH = 256, LOOKUP_HEIGHT = 16;

// Decodes a whole image file of 256 x 16 texels of 32 bits (ARGB or XRGB
// 8888, its first level) into texels; null when it is one, else why not.
const char* DecodeLookup(const uint8_t* data, uint32_t size, uint32_t texels[LOOKUP_WIDTH * LOOKUP_HEIGHT]) {
    ImgBits bits = nullptr;
    GrImageDecodeArgs args{};
    args.bits = &bits;
    args.category = MemCategoryGetMapTex();
    args.options = GR_IMAGE_DECODE_LIMIT_LEVELS;
    if (!GrImageDecode(size, data, &args))
        return "it is no image the client reads";
    const char* why = nullptr;
    if (args.dims.x != LOOKUP_WIDTH || args.dims.y != LOOKUP_HEIGHT)
        why = "it is not a 256 x 16 image";
    else if (args.format != GR_FORMAT_ARGB_8888 && args.format != GR_FORMAT_XRGB_8888)
        why = "its texels are not 32-bit ARGB";
    else
        std::memcpy(texels, bits[0], LOOKUP_WIDTH * LOOKUP_HEIGHT * sizeof(uint32_t));
    GrImageFree(bits);
    return why;
}

// Read from the archive whole (its size first), once per name: the
// environment keeps what it was given.
bool EnvLookupImageLoad(const char16_t* name, uint32_t texels[LOOKUP_WIDTH * LOOKUP_HEIGHT]) {
    unsigned stream = 0;
    const uint32_t fileId = name ? FileConvertPathToId(name, &stream) : 0;
    uint64_t size = 0;
    const char* why = nullptr;
    TArray<uint8_t> bytes;
    if (!name || !AssetGetInfo(name, &size, nullptr)) {
        why = "no such file";
    } else if (!size || size > IMG_DECODE_MAX_BYTES) {
        why = "its size is not usable";
    } else {
        bytes.SetCount(static_cast<unsigned>(size));
        CLoadHandle* handle = nullptr;
        AssetLoad(name, bytes.Count(), bytes.Data(), nullptr, &handle, LOAD_PRIORITY_IMMEDIATE, nullptr, nullptr);
        if (handle && !handle->IsReady())
            AssetLoadFinish(name, nullptr, &handle);
        const bool read = handle && handle->IsReady();
        if (handle)
            handle->Release();
        why = read ? DecodeLookup(bytes.Data(), bytes.Count(), texels) : "it could not be read";
    }
    if (why)
        ConsoleLine(CONSOLE_OUT, "Vl2: the environment's look-up image %u is left out: %s", fileId, why);
    else
        ConsoleLine(CONSOLE_OUT, "Vl2: the environment's look-up image %u is read (%u x %u)", fileId, LOOKUP_WIDTH,
                    LOOKUP_HEIGHT);
    return why == nullptr;
}

}  // namespace

void MainWorldHooksFill(MapHooks* hooks) {
    hooks->propModelCreate = PropCreate;
    hooks->propModelApply = PropApply;
    hooks->propModelSetVisible = PropSetVisible;
    hooks->propModelFarDistance = PropFarDistance;
    hooks->propModelRelease = PropRelease;

    hooks->zoneModelCreate = ZoneModelCreate;
    hooks->zoneModelIsLoaded = ZoneModelIsLoaded;
    hooks->zoneModelGetInfo = ZoneModelGetInfo;
    hooks->zoneModelDrawsMany = ZoneDrawsMany;
    hooks->zoneModelSetInstances = ZoneSetInstances;
    hooks->zoneGeometryCreate = ZoneGeometryCreate;
    hooks->deviceCommandCameraPosition = CoverFadeOrigin;
    hooks->zoneSetOpacity = ZoneSetOpacity;
    hooks->zoneModelControl = ZoneControl;
    hooks->zoneRelease = ZoneRelease;

    hooks->waterPostTarget = WaterPostTarget;
    hooks->waterTextureLoad = WaterTextureLoad;
    hooks->waterTextureColor = WaterTextureColour;
    hooks->waterTextureFromBits = WaterTextureFromBits;
    hooks->waterMaterialCreate = WaterMaterialCreate;
    hooks->waterMeshCreate = WaterMeshCreate;
    hooks->waterMeshSetVertices = WaterMeshSetVertices;
    hooks->waterModelCreate = WaterModelCreate;
    hooks->waterModelSetMaterial = WaterModelSetMaterial;
    hooks->waterModelSetConstant = WaterSurfaceSetConstant;
    hooks->waterModelSetVisible = WaterModelSetVisible;
    hooks->waterRelease = HookReleaseAny;

    hooks->skyTextureCreateFromFile = SkyTextureFromFile;
    hooks->skyTextureCreateSolid = SkyTextureSolid;
    hooks->skyMaterialCreate = SkyMaterialCreate;
    hooks->skyMaterialIsLoaded = SkyMaterialIsLoaded;
    hooks->skyModelCreate = SkyModelCreate;
    hooks->skyModelSetVisible = SkyModelSetVisible;
    hooks->skyModelSetTransform = SkyModelSetTransform;
    hooks->skyModelSetConstant = SkyModelSetConstant;
    hooks->skyModelSetMaterial = SkyModelSetMaterial;
    hooks->skyModelSetColorFactor = SkyModelSetColorFactor;
    hooks->skyModelOcclusionPixels = SkyModelOcclusionPixels;
    hooks->skyHandleRelease = HookReleaseAny;
    hooks->skyFlareCreate = SkyFlareCreate;
    hooks->skyFlareAdvance = SkyFlareAdvance;
    hooks->skyFlareMove = SkyFlareMove;

    hooks->riverTextureCreateFromFile = RiverTextureFromFile;
    hooks->riverTextureCreateSolid = WaterTextureColour;
    hooks->riverMaterialCreate = RiverMaterialCreate;
    hooks->riverGeometryCreate = RiverGeometryCreate;
    hooks->riverModelCreate = RiverModelCreate;
    hooks->riverModelSetConstant = RiverSetConstant;
    hooks->riverRelease = HookReleaseAny;

    hooks->decalManagerCreate = DecalManagerCreate;
    hooks->decalManagerDestroy = DecalManagerDestroy;
    hooks->decalAdd = DecalAdd;
    hooks->decalRemove = DecalRemove;
    hooks->decalEnable = DecalEnable;
    hooks->decalQueryInRect = DecalQueryInRect;
    hooks->decalClear = DecalClear;
    hooks->decalRefreshInBox = DecalRefreshInBox;
    hooks->decalUpdate = DecalUpdate;

    hooks->envLookupImageLoad = EnvLookupImageLoad;

    MainWorldCubeFill(hooks);
    MainWorldShadowFill(hooks);
}

unsigned MainWorldHooksLiveModels() { return s_liveModels; }

void MainWorldHooksRelease() {
    for (GrTexture** texture : {&s_waterBehind, &s_riverBlue}) {
        if (*texture)
            (*texture)->Release();
        *texture = nullptr;
    }
    Culls().hasOrigin = false;
}

void MainWorldCoverSetCulling(bool on) {
    CoverCulls& culls = Culls();
    if (culls.on == on)
        return;
    culls.on = on;
    for (ZoneHandle* zone : culls.batches) {
        CMainCoverCull& cull = *zone->cull;
        cull.Forget();
        if (on && culls.hasOrigin)
            CoverPick(zone, culls.origin);
        else if (!on)
            GrModelSetInstances(zone->model, cull.Count(), reinterpret_cast<const Matrix43*>(cull.Transforms()),
                                cull.Colours());
        ZoneShow(zone);
    }
}

namespace {

// The cards' materials made again with the shader the stage asks for; a
// model keeps its material until the new one is ready.
void ApplyCardShadow() {
    CardShadow& shadow = CardShadowState();
    const bool read = !(shadow.lit && shadow.skip);
    if (read == shadow.read)
        return;
    shadow.read = read;
    for (ZoneHandle* zone : shadow.handles) {
        if (!zone->model || !zone->texture)
            continue;
        GrMaterial* material = CardMaterial(zone->texture, zone->instanced, zone->fade);
        if (!material)
            continue;
        for (uint32_t i = 0; i < GrModelGetSubmodelCount(zone->model); ++i)
            GrModelSetSubmodelMaterialAt(zone->model, i, material, false);
        material->Release();
    }
}

}  // namespace

void MainWorldCoverSetShadowLit(bool lit) {
    CardShadowState().lit = lit;
    ApplyCardShadow();
}

void MainWorldCoverSetShadowSkip(bool on) {
    CardShadowState().skip = on;
    ApplyCardShadow();
}

bool MainWorldCoverReadsShadow() { return CardShadowState().read; }
