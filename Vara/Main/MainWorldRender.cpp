// The world's render scene, the map's render hooks over the graphics layer
// and the world view's frame link over the map thunk.
//
// The map's handles are the graphics layer's own objects: the graphics
// context is the render scene, cameras are render cameras, terrain
// geometry is a geometry set and textures, materials and models are
// reference-counted graphics handles. The terrain's textures and material
// files load by name through the asset layer, and its paged image is the
// blend mask's texture file; a file that fails draws the graphics layer's
// fallback (a texture, a material) or the terrain's own (a terrain image of
// the wrong size), each logged once (MainWorldArt.h). Every kind of object
// draws from a scene of its own, in the order MainWorldArtDraw keeps.

#include "Vara/Main/MainWorldRender.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrFvfConvert.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapHooks.h"
#include "Engine/Map/MapThunk.h"
#include "Vara/Main/MainWorldAgents.h"
#include "Vara/Main/MainWorldArt.h"
#include "Vara/Main/MainWorldCinema.h"
#include "Vara/Main/MainWorldHooks.h"
#include "Vara/Main/MainWorldLight.h"
#include "Vara/Main/MainWorldLocalLights.h"
#include "Vara/Main/MainWorldMaterial.h"
#include "Vara/Main/MainWorldShadow.h"
#include "Vara/Main/MainPostProc.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/WorldView/WvFrameLink.h"

namespace {

constinit GrScene* s_worldScene = nullptr;
constinit MainWorldRenderCounts s_live = {};
// The hooks in force before the install, given back at removal; the table
// installed is those with the render slots filled in.
MapHooks s_before{};
MapHooks s_hooks{};
// The camera whose transforms the map sets next.
constinit GrCamera* s_selected = nullptr;
constinit MainWorldDecalDraw s_decalDraw = nullptr;

GrCamera* AsCamera(void* camera) { return static_cast<GrCamera*>(camera); }
CGrHandle* AsHandle(void* handle) { return static_cast<CGrHandle*>(handle); }

// The graphics context and its cameras.

void ContextAddRef(void* context) { static_cast<GrScene*>(context)->AddRef(); }
void ContextRelease(void* context) { static_cast<GrScene*>(context)->Release(); }

void* CameraCreate(void* context) {
    GrCamera* camera = GrCameraCreate();
    if (camera)
        GrCameraSetScene(camera, static_cast<GrScene*>(context));
    return camera;
}

void CameraRelease(void* camera) {
    if (s_selected == camera)
        s_selected = nullptr;
    AsCamera(camera)->Release();
}

void CameraSelect(void* camera) { s_selected = AsCamera(camera); }

// The map hands its view over turned over in z (eye and target at -z, the
// up vector as (-x, -y, z)). The world's scene draws in the map's own frame
// instead, the frame of the camera's pose, the collision ground and the
// characters: the terrain at its heights, the characters' models where
// they stand. So the view is turned back before it is set.
void SetViewTransform(const float eye[3], const float target[3], const float up[3]) {
    const Coord3f e = {eye[0], eye[1], -eye[2]}, t = {target[0], target[1], -target[2]}, u = {-up[0], -up[1], up[2]};
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransLookAt(GR_TRANSFORM_VIEW, &e, &t, &u);
}

// The map's last perspective, which the sky's projection reaches past.
struct Perspective {
    float fieldOfView, nearPlane, farPlane;
    EGrPerspectiveType kind;
};
constinit Perspective s_perspective = {0.87266463f, 1.0f, 10000.0f, GR_PERSPECTIVE_VERTICAL};

void LoadPerspective(const Perspective& p, float farPlane) {
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransPerspective(GR_TRANSFORM_PROJECTION, p.fieldOfView, p.nearPlane, farPlane, p.kind);
}

void SetPerspective(float fieldOfView, float nearPlane, float farPlane, unsigned projectionMode) {
    // A mode the graphics layer does not know draws as the usual vertical one.
    const EGrPerspectiveType kind =
        projectionMode <= GR_PERSPECTIVE_VERTICAL ? static_cast<EGrPerspectiveType>(projectionMode)
                                                  : GR_PERSPECTIVE_VERTICAL;
    s_perspective = {fieldOfView, nearPlane, farPlane, kind};
    LoadPerspective(s_perspective, farPlane);
}

}  // namespace

float MainWorldRenderNearPlane() { return s_perspective.nearPlane; }

namespace {

// The sky's cards lie at the terrain's draw distance: its projection
// reaches a little past it.
constexpr float SKY_REACH = 1.05f;

void SkyProjection(bool sky) {
    const float skyFar = MapThunkGetTerrainClientDistance() * SKY_REACH;
    LoadPerspective(s_perspective, sky && skyFar > s_perspective.farPlane ? skyFar : s_perspective.farPlane);
}

// The scene through the selected camera: its frustum taken from the
// transforms just set, then every model it sees drawn. There is no water
// reflection to draw (the map asks for none while it has no water answer).
int RenderScene(void* camera, void*) {
    GrCamera* render = camera ? AsCamera(camera) : s_selected;
    if (!render || !GrDeviceIsAvailable())
        return 0;
    MainWorldArtDraw(render, s_decalDraw);
    return 1;
}

// Terrain geometry, materials and models.

// The ground's normal as a vertex colour (0xFFRRGGBB of 0.5 + 0.5 n): the
// terrain's material lights it by the environment's sun and sky
// (MainWorldLight.h).
uint32_t NormalColour(const float normal[3]) {
    uint32_t colour = 0xFF000000u;
    for (unsigned c = 0; c < 3; ++c) {
        const float n = std::isfinite(normal[c]) ? std::fmax(-1.0f, std::fmin(1.0f, normal[c])) : 0.0f;
        colour |= static_cast<uint32_t>((0.5f + 0.5f * n) * 255.0f + 0.5f) << (16 - 8 * c);
    }
    return colour;
}

// The terrain's materials light their textures by the ground's normal,
// which they read from the vertex colour that terrain vertices do not
// carry (straight up without a normal).
void* GeometryCreate(uint32_t fvf, unsigned vertexCount, const void* vertices, unsigned indexCount,
                     const uint16_t* indices, const float[7]) {
    TArray<uint8_t> coloured;
    if (!(fvf & GR_FVF_DIFFUSE)) {
        const uint32_t withColour = fvf | GR_FVF_DIFFUSE;
        const unsigned stride = GrFvfCalcStride(withColour), from = GrFvfCalcStride(fvf);
        coloured.SetCount(vertexCount * stride);
        std::memset(coloured.Data(), 0xFF, coloured.Count());
        if (!GrFvfConvertEx(coloured.Data(), 0, withColour, vertices, fvf, vertexCount, nullptr, 0, nullptr, false,
                            GR_FVF_CONVERT_KEEP_DEST))
            return nullptr;
        // Position and normal lead both layouts; the colour follows them.
        if ((fvf & GR_FVF_POSITION) && !(fvf & (GR_FVF_WEIGHTS | GR_FVF_GROUP))) {
            const bool normals = (fvf & GR_FVF_NORMAL) != 0;
            const unsigned colourAt = (normals ? 6 : 3) * sizeof(float);
            for (unsigned v = 0; v < vertexCount; ++v) {
                float normal[3] = {0, 0, -1};
                if (normals)
                    std::memcpy(normal, static_cast<const uint8_t*>(vertices) + v * from + 3 * sizeof(float),
                                sizeof(normal));
                const uint32_t colour = NormalColour(normal);
                std::memcpy(coloured.Data() + v * stride + colourAt, &colour, sizeof(colour));
            }
        }
        fvf = withColour;
        vertices = coloured.Data();
    }
    GrGeoSet* geometry = GrGeoCreate(vertexCount, fvf, vertices, indexCount, indices, MemCategoryGetGr(), 0);
    if (geometry)
        ++s_live.geometries;
    return geometry;
}

void GeometryRelease(void* geometry) {
    --s_live.geometries;
    GrGeoRelease(static_cast<GrGeoSet*>(geometry));
}

// The references the map's code holds on materials and models, told apart
// by the graphics layer's own types.
void CountReference(CGrHandle* object, int change) {
    if (dynamic_cast<GrModel*>(object))
        s_live.models += static_cast<uint32_t>(change);
    else if (dynamic_cast<GrMaterial*>(object))
        s_live.materials += static_cast<uint32_t>(change);
}

void HandleAddRef(void* handle) {
    CountReference(AsHandle(handle), 1);
    AsHandle(handle)->AddRef();
}

void* TextureSolid(uint32_t colour) {
    GrTexture* texture = GrBuildColorTexture(colour, 0, MemCategoryGetGr(), 0);
    return texture ? static_cast<CGrHandle*>(texture) : nullptr;
}

// The terrain's textures and materials from their files, watched until
// they load.
constexpr uint32_t TERRAIN_LOAD_PRIORITY = 2;

void* TextureFromFile(const char16_t* fileName) {
    GrTexture* texture =
        GrTex2dCreateFromFile(fileName, GR_TEXTURE_FULL_RESOLUTION, MemCategoryGetGr(), 0, TERRAIN_LOAD_PRIORITY);
    if (!texture)
        return nullptr;
    MainWorldArtWatchTexture(texture, fileName);
    return static_cast<CGrHandle*>(texture);
}

// The ground takes the map's local lights (MainWorldLocalLights.h): its
// material sums those that reach each vertex.
void* MaterialFromFile(const char16_t* fileName, unsigned textureCount, void* const* textures, uint32_t flags) {
    flags |= MAIN_MATERIAL_TAKES_LIGHTS;
    GrTexture* list[8];
    if (textureCount > 8)
        return nullptr;
    for (unsigned i = 0; i < textureCount; ++i)
        list[i] = textures[i] ? static_cast<GrTexture*>(AsHandle(textures[i])) : nullptr;
    GrMaterial* material = GrMaterialCreateFromFile(fileName, textureCount, list, flags, 0, TERRAIN_LOAD_PRIORITY);
    if (!material)
        return nullptr;
    ++s_live.materials;
    MainWorldArtWatchMaterial(material, fileName);
    return static_cast<CGrHandle*>(material);
}

// The terrain image: its one layer, the blend mask, is a texture file of
// the layer's size. A layer of another size (or an image that did not
// load) gives none, and the terrain draws its fallback texture there.
void* ImageOpen(const char16_t* name, uint32_t) { return TextureFromFile(name); }

bool ImageIsReady(void* image) {
    GrTexture* texture = static_cast<GrTexture*>(AsHandle(image));
    return GrTextureIsReady(texture) || GrTex2dHasFailed(texture);
}

bool ImageRequestLayer(void*, unsigned, unsigned, unsigned, bool) { return true; }

void* ImageGetLayer(void* image, unsigned layer, unsigned width, unsigned height) {
    GrTexture* texture = static_cast<GrTexture*>(AsHandle(image));
    uint32_t dims[2] = {0, 0};
    if (layer || GrTex2dHasFailed(texture) || !GrTextureGetDims(texture, dims))
        return nullptr;
    if (dims[0] != width || dims[1] != height) {
        char16_t name[64] = {};
        char why[96];
        GrTex2dGetFileName(texture, name, 64);
        StrPrintf(why, sizeof why, "the terrain image is %u x %u, its layer %u x %u", dims[0], dims[1], width, height);
        MainWorldArtFileFailed(name, why);
        return nullptr;
    }
    texture->AddRef();
    return static_cast<CGrHandle*>(texture);
}

void* MaterialSolid(uint32_t colour) {
    GrMaterial* material = GrBuildColorMaterial(colour, 0, 0, MemCategoryGetGr(), 0);
    if (!material)
        return nullptr;
    ++s_live.materials;
    return static_cast<CGrHandle*>(material);
}

uint32_t MaterialLoadState(void*) { return 0; }

// Models: the chunk's matrix places the chunk in the map. The scene draws
// in the map's own frame (heights grow downwards, up is -z), the frame the
// camera, the characters and the collision ground share, so the matrix is
// taken as it stands.
void* ModelCreate(const MapTerrainModelDesc& desc) {
    if (!desc.geometry || !desc.material || !s_worldScene)
        return nullptr;
    GrIdObject* geometry = GrGeoAsIdObject(static_cast<GrGeoSet*>(desc.geometry));
    GrMaterial* material = static_cast<GrMaterial*>(AsHandle(desc.material));
    GrModel* model = GrModelCreate(1, &geometry, &material, 0, nullptr, nullptr, 0, nullptr);
    if (!model)
        return nullptr;
    Matrix43 placed;
    for (unsigned row = 0; row < 3; ++row)
        for (unsigned column = 0; column < 4; ++column)
            placed.m[row][column] = desc.matrix[row * 4 + column];
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadMatrix43(GR_TRANSFORM_WORLD, &placed);
    GrModelResetTransform(model, 0);
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetVisible(model, desc.visible);
    GrSceneAddModel(MainWorldArtScene(MAIN_KIND_TERRAIN), model);
    ++s_live.models;
    return static_cast<CGrHandle*>(model);
}

void ModelSetGeometry(void* model, void* geometry, const uint32_t*) {
    if (geometry)
        GrModelSetSubmodelGeometry(static_cast<GrModel*>(AsHandle(model)),
                                   0, GrGeoAsIdObject(static_cast<GrGeoSet*>(geometry)));
}

void ModelSetMaterial(void* model, void* material) {
    if (material)
        GrModelSetSubmodelMaterialAt(static_cast<GrModel*>(AsHandle(model)), 0,
                                     static_cast<GrMaterial*>(AsHandle(material)), true);
}

bool ModelIsReady(void*) { return true; }

void TerrainRelease(void* handle) {
    CountReference(AsHandle(handle), -1);
    AsHandle(handle)->Release();
}

// The world view's frame link: the map thunk's map updated from the world
// camera and drawn into the world's scene.
class CMainWorldFrameLink final : public IWvFrameLink {
public:
    bool MapIsCreated() override { return MapThunkIsMapCreated(); }
    // The terrain client's view distance, or the far distance of a map
    // without one.
    float MapFarDistance() override {
        const float distance = MapThunkGetTerrainClientDistance();
        return distance > 1.0f ? distance : FAR_DISTANCE;
    }
    // The agents' views and models follow their agents before the map
    // updates, so the frame draws them where they stand now.
    void MapUpdateView(const WvCameraPose& pose, float time, GrScene*) override {
        MainWorldArtPoll();
        MainWorldLocalLightsAdvance();
        MainWorldAgentsAdvance(time);
        MainPostProcAdvance(time);
        MapThunkUpdate(pose.eye, pose.lookAt, time, pose.up, false);
    }
    void MapPrepareView(const WvCameraPose& pose, bool) override {
        MapThunkPrepareModules(pose.eye, pose.lookAt, pose.up, false);
    }
    void MapRender(EGrPerspectiveType kind, float fov, float zFar) override {
        const uint32_t clear[2] = {MAIN_WORLD_CLEAR_COLOUR, 0};
        MainPostProcBeginWorld();
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, clear);
        MapThunkRender(1, kind, fov, zFar);
        MainWorldAgentsFrameDrawn();
    }
    // The screen tint over the world: the post-processing chain, then the
    // image into the back buffer.
    void MapEndRender() override { MainPostProcEndWorld(); }
    // Without a map the cinema's frame (the screens before play) begins on
    // the device's own target, cleared to black: its passes stage the
    // screens' characters there, and the interface draws over them.
    void PostBeginScene(uint32_t mode) override {
        if (mode != 1 || MapThunkIsMapCreated() || !GrDeviceIsAvailable())
            return;
        GrDeviceSetRenderTarget(nullptr, true);
        const uint32_t clear = 0xFF000000;
        GrDeviceClear(GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &clear);
    }
    // The cinema context's camera and passes (MainWorldCinema.h).
    bool CinemaGetCamera(WvCameraPose* pose) override { return MainWorldCinemaGetCamera(pose); }
    void CinemaSetupCamera(float zNear, float zFar) override { MainWorldCinemaSetupCamera(zNear, zFar); }
    void CinemaRender(uint32_t pass) override { MainWorldCinemaRender(pass); }
    bool CinemaIsModeActive() override { return MainWorldCinemaIsModeActive(); }

private:
    static constexpr float FAR_DISTANCE = 20000.0f;
};

CMainWorldFrameLink s_link;

}  // namespace

void MainWorldRenderInstall() {
    if (s_worldScene || !WorldViewExists())
        return;
    s_worldScene = GrSceneCreate();
    WorldView()->SetScene(s_worldScene);
    MainWorldArtStart(s_worldScene);
    MainWorldArtSetSkyProjection(SkyProjection);
    s_before = MapHooksGet();
    s_hooks = s_before;
    s_hooks.graphicsContextAddRef = ContextAddRef;
    s_hooks.graphicsContextRelease = ContextRelease;
    s_hooks.cameraCreate = CameraCreate;
    s_hooks.cameraRelease = CameraRelease;
    s_hooks.cameraSelect = CameraSelect;
    s_hooks.setViewTransform = SetViewTransform;
    s_hooks.setPerspective = SetPerspective;
    s_hooks.renderScene = RenderScene;
    s_hooks.terrainGeometryCreate = GeometryCreate;
    s_hooks.terrainGeometryRelease = GeometryRelease;
    s_hooks.terrainHandleAddRef = HandleAddRef;
    s_hooks.terrainHandleRelease = TerrainRelease;
    s_hooks.terrainTextureCreateSolid = TextureSolid;
    s_hooks.terrainMaterialCreateSolid = MaterialSolid;
    s_hooks.terrainMaterialLoadState = MaterialLoadState;
    s_hooks.terrainTextureCreateFromFile = TextureFromFile;
    s_hooks.terrainMaterialCreate = MaterialFromFile;
    s_hooks.pagedImageOpen = ImageOpen;
    s_hooks.pagedImageIsReady = ImageIsReady;
    s_hooks.pagedImageRequestLayer = ImageRequestLayer;
    s_hooks.pagedImageGetLayer = ImageGetLayer;
    s_hooks.terrainModelCreate = ModelCreate;
    s_hooks.terrainModelSetGeometry = ModelSetGeometry;
    s_hooks.terrainModelSetMaterial = ModelSetMaterial;
    s_hooks.terrainModelIsReady = ModelIsReady;
    MainWorldHooksFill(&s_hooks);
    MainWorldLightFill(&s_hooks);
    MainWorldLocalLightsFill(&s_hooks);
    MapHooksSet(&s_hooks);
    WvFrameLinkSet(&s_link);
    MainWorldAgentsStart(s_worldScene);
    MainPostProcStart();
}

void MainWorldRenderRemove() {
    if (!s_worldScene)
        return;
    WvFrameLinkSet(nullptr);
    MainWorldAgentsStop();
    MainPostProcStop();
    MapHooksSet(&s_before);
    if (WorldViewExists())
        WorldView()->SetScene(nullptr);
    if (s_live.models || s_live.materials || s_live.geometries)
        LogPrintfA(LOG_ERROR, "World render: %u models, %u materials and %u geometries still held at removal",
                   s_live.models, s_live.materials, s_live.geometries);
    if (MainWorldHooksLiveModels())
        LogPrintfA(LOG_ERROR, "World render: %u models of the map's kinds still held at removal",
                   MainWorldHooksLiveModels());
    MainWorldHooksRelease();
    MainWorldShadowRelease();
    MainWorldLocalLightsStop();
    MainWorldArtStop();
    s_worldScene->Release();
    s_worldScene = nullptr;
    s_selected = nullptr;
}

bool MainWorldRenderIsInstalled() { return s_worldScene != nullptr; }

void MainWorldRenderAttachMap(CMap* map) {
    if (map && s_worldScene)
        map->SetGraphicsContext(s_worldScene);
}

GrScene* MainWorldRenderScene() { return s_worldScene; }

MainWorldRenderCounts MainWorldRenderLive() { return s_live; }

void MainWorldRenderSetDecalDraw(MainWorldDecalDraw draw) { s_decalDraw = draw; }
