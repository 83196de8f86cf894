/*
 * Draws the cinema's models, quads, bars and texts on the graphics device and passes
 * post-processing calls on to their manager. Install hooks one renderer into the contents and the
 * screen; a pass then goes through PassBegin, the contents' draw calls, DrawHeld and the unbinding
 * of the environment map. Quads, bars and texts become small models that Draw sends out at once in
 * pixel coordinates. Models go between BeginModelDraws and EndModelDraws under the cinema camera,
 * straight away or, with KeepScenery on, at the end of Render. Without a device the draws return
 * early while the contents' timelines still run.
 */
#include "Engine/Cinema/Render/CinRenderer.h"

#include "Services/File3/FileId.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinContext.h"
#include "Engine/Font/FontContext.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Engine/Gr/Dev/GrDevInt.h"
#include "Engine/Gr/Dev/GrDevRenderList.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrPerf.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrTex.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/GrBuild.h"
#include "Engine/Gr/GrTrans.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Model/GrModelInt.h"
#include "Engine/Gr/Scene/GrBuildShapes.h"
#include "Engine/Gr/Scene/GrCamera.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "Services/File3/FileId.h"
#include "Engine/PostProc/PostProc.h"

namespace Cinema {

namespace {

// The renderer the plain-function hooks below reach. Install sets it and Uninstall clears it, and
// a later Install by another renderer takes it over.
CRenderer* s_installed;

// Width and height come from the same source: if either metric is not positive, both are taken
// from the target. On false the outputs are left unwritten, so a caller has to check the result,
// as FramePixels does.
bool MeasureDevice(uint32_t* width, uint32_t* height) {
    if (!GrDeviceIsAvailable())
        return false;
    // The render size the device reports, else its target's.
    int32_t w = GrDeviceGetMetricValue(GR_METRIC_WIDTH, true), h = GrDeviceGetMetricValue(GR_METRIC_HEIGHT, true);
    if (w <= 0 || h <= 0) {
        uint32_t size[2] = {};
        GrDeviceGetTargetSize(size);
        w = static_cast<int32_t>(size[0]), h = static_cast<int32_t>(size[1]);
    }
    if (w <= 0 || h <= 0)
        return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

// The screen's hook is a bare function pointer with no object attached, so the call finds its
// renderer through s_installed and does nothing once that is null.
void DrawInstalledBars(const ScreenBar* bars, unsigned count, uint32_t argb, float aspect) {
    if (s_installed)
        s_installed->BarsDraw(bars, count, argb, aspect);
}

// The colour with its channels scaled by the brightness (alpha kept).
uint32_t Brighten(uint32_t argb, float brightness) {
    if (brightness >= 1.0f)
        return argb;
    // Negative brightness counts as 0, which gives black at the original alpha. Values of 1 and
    // above have already returned, so this can darken a colour but not lighten it.
    const float b = brightness > 0 ? brightness : 0;
    uint32_t out = argb & 0xFF000000u;
    // Blue, green and red in turn, each rounded to the nearest step. 0xFF804020 at 0.5 gives 128
    // to 64, 64 to 32 and 32 to 16, so 0xFF402010.
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(std::lround(static_cast<float>(argb >> shift & 0xFF) * b)) << shift;
    return out;
}

// The two material constants of a batched model's render items that carry
// the key light: its colour and its direction.
constexpr uint32_t KEY_LIGHT_COLOR = 0x4B4C4331;      // 'KLC1'
constexpr uint32_t KEY_LIGHT_DIRECTION = 0x4B4C4431;  // 'KLD1'

// The unit quad's vertices: position and one texture-coordinate pair.
constexpr uint32_t QUAD_FVF = 0x101;
// Handed to GrGeoCreate as raw memory along with QUAD_FVF, so the order and the types of the
// fields have to change together with that format.
struct QuadVertex {
    float x, y, z, u, v;
};
// The layer of the interface's models, which never occlude.
constexpr int32_t OVERLAY_LAYER = 11;
// Drawn in the order given, as the interface's models are.
constexpr uint32_t DRAW_IN_ORDER = 0x4000000;

}  // namespace

CRenderer::CRenderer() = default;

void* CRenderer::GetScene() {
    // Made on first use: the view installs the renderer before graphics
    // may be up.
    if (!m_scene) {
        GrScene* scene = GrSceneCreate();
        m_scene = scene;
        // The camera is made together with the scene and tied to it. BeginModelDraws calls
        // GetScene just to be sure that m_camera exists before it captures a frustum.
        m_camera = GrCameraCreate();
        GrCameraSetScene(m_camera, scene);
    }
    return static_cast<GrScene*>(m_scene);
}

CRenderer::~CRenderer() {
    // The hooks go first, so that neither the contents nor the screen can call into a renderer
    // whose resources are being released.
    Uninstall();
    ReleaseModels();
    ReleaseMusic();
    ReleaseDrawn();
    for (auto& entry : m_textureMaterials)
        entry.value->Release();
    for (FileMaterialEntry& entry : m_fileMaterials) {
        entry.material->Release();
        entry.key->Release();
    }
    // Textures whose contents outlived the renderer's installation.
    for (GrTexture* texture : m_textures)
        texture->Release();
    if (m_solid)
        m_solid->Release();
    for (auto& entry : m_fonts)
        if (entry.value.font)
            GrFontRelease(entry.value.font);
    if (m_defaultFont)
        GrFontRelease(m_defaultFont);
    if (m_environment)
        m_environment->Release();
    ReleaseScenery();
    if (m_camera)
        m_camera->Release();
    if (m_scene)
        m_scene->Release();
}

void CRenderer::Install() {
    // Post-processing is started only when nobody else runs it, and the flag records that, so that
    // Uninstall stops only what this renderer started.
    if (s_installed != this && !PostProcIsInitialized() && GrDeviceIsAvailable()) {
        PostProcInit(false);
        m_startedPostProcess = true;
    }
    s_installed = this;
    ContentSetRender(this);
    ScreenSetMeasureProc(&MeasureDevice);
    ScreenSetDrawBarsProc(&DrawInstalledBars);
}

void CRenderer::Uninstall() {
    // A renderer that has been replaced must not clear the hooks, since they now belong to its
    // successor.
    if (s_installed != this)
        return;
    s_installed = nullptr;
    ContentSetRender(nullptr);
    ScreenSetMeasureProc(nullptr);
    ScreenSetDrawBarsProc(nullptr);
    // The manager may have been shut down elsewhere in the meantime, so its state is asked again
    // before the shutdown.
    if (m_startedPostProcess && PostProcIsInitialized())
        PostProcShutdown();
    m_startedPostProcess = false;
}

// Both are checked because ContentSetRender can be given another renderer without going through
// Install.
bool CRenderer::IsInstalled() const { return s_installed == this && ContentRender() == this; }

// A failed creation is not remembered: the next call tries again. Callers also use the result as a
// test of whether drawing is possible, and give up on null.
GrMaterial* CRenderer::Solid() {
    if (!m_solid && GrDeviceIsAvailable()) {
        // White, drawn as an image: times the model's colour, blended by
        // its alpha.
        GrTexture* white = GrBuildColorTextureDefault(0xFFFFFFFF);
        m_solid = GrMaterialCreateFromTexture(white, 1, 0, 0);
        if (white)
            white->Release();
    }
    return m_solid;
}

// Gives back the references Draw took over. PassBegin calls it for the previous pass and the
// destructor for the last one.
void CRenderer::ReleaseDrawn() {
    for (GrModel* model : m_drawn)
        model->Release();
    m_drawn.Clear();
}

// Takes over the caller's reference to the model: AddRect and TextDraw hand over what they created
// and must not release it themselves.
void CRenderer::Draw(GrModel* model) {
    // Each draw goes to the device at once, so the contents overlap in
    // their drawing order, under the frame's pixels (y up from the bottom
    // row, between depths 1 and 2); the model lives until the next pass.
    m_drawn.Add(model);
    float w, h;
    FramePixels(&w, &h);
    GrTransPush(GR_TRANSFORM_PROJECTION);
    GrTransPush(GR_TRANSFORM_VIEW);
    const float pixels[4] = {0, 0, w, h};
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrTransOrtho(GR_TRANSFORM_PROJECTION, pixels, 1.0f, 2.0f);
    GrTransLoadIdentity(GR_TRANSFORM_VIEW);
    // The quads' vertices lie at z 0, so moving the view by 1 puts them on the near plane of the 1
    // to 2 depth range instead of in front of it.
    const Coord3f nearPlane = {0, 0, 1.0f};
    GrTransTranslate(GR_TRANSFORM_VIEW, &nearPlane);
    GrModelSetLayer(model, OVERLAY_LAYER);
    // The capture has to come after both matrices are loaded and before the pops, because the draw
    // below runs when the stacks have already been put back.
    GrModelCaptureFrustum(model);
    GrTransPop(GR_TRANSFORM_VIEW, 1);
    GrTransPop(GR_TRANSFORM_PROJECTION, 1);
    GrDeviceRenderModelList(1, &model, nullptr, DRAW_IN_ORDER);
}

void CRenderer::PassBegin(unsigned pass) {
    (void)pass;
    m_counts = {};
    ReleaseDrawn();
    // Counted up before the pruning, so a material used in the pass just finished has an age of 1
    // there. The same number goes along with the models' render items in QueueModel.
    ++m_frame;
    PruneFileMaterials();
}

// Finds or makes the material for a file and a set of textures. The result stays owned by
// m_fileMaterials, and asking for it is what keeps it alive, so a caller should ask again for each
// draw and not store it. A failed creation is not cached and is tried again on the next draw.
GrMaterial* CRenderer::FileMaterial(uint32_t fileId, void* const* textures, unsigned count) {
    // The limit of 8 is the size of the list below. The first texture has to be there because it
    // serves as the key.
    if (!fileId || !count || !textures[0] || count > 8 || !GrDeviceIsAvailable())
        return nullptr;
    auto* key = static_cast<GrTexture*>(textures[0]);
    // Only the first texture and the file are compared. The other textures are taken to belong
    // with the first, so they matter only when the entry is made.
    for (FileMaterialEntry& entry : m_fileMaterials)
        if (entry.key == key && entry.fileId == fileId) {
            entry.lastFrame = m_frame;
            return entry.material;
        }
    GrTexture* list[8];
    for (unsigned i = 0; i < count; ++i) {
        list[i] = static_cast<GrTexture*>(textures[i]);
        if (!list[i])
            return nullptr;
    }
    char16_t path[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(fileId, 0, path);
    GrMaterial* material = GrMaterialCreateFromFile(path, count, list, 0, 0, 1);
    if (!material)
        return nullptr;
    // The entry is found by the texture's address. Holding a reference keeps that address from
    // being reused by a different texture, which would then match the wrong material.
    key->AddRef();
    m_fileMaterials.Add(FileMaterialEntry{key, fileId, material, m_frame});
    return material;
}

void CRenderer::PruneFileMaterials() {
    // A quad that is drawn draws every frame: one not drawn for a few
    // frames has gone (its content unloaded or hidden).
    constexpr uint32_t KEEP_FRAMES = 8;
    // Runs from the back so that RemoveAt disturbs only entries that were already looked at.
    for (unsigned i = m_fileMaterials.Count(); i-- > 0;) {
        FileMaterialEntry& entry = m_fileMaterials[i];
        // Unsigned subtraction gives the right age even after m_frame wraps round. An entry last
        // used at 100 stays through 108 and goes at 109; one last used at 0xFFFFFFFE has an age of
        // 5 when m_frame is 3.
        if (m_frame - entry.lastFrame <= KEEP_FRAMES)
            continue;
        entry.material->Release();
        entry.key->Release();
        m_fileMaterials.RemoveAt(i);
    }
}

void CRenderer::FramePixels(float* width, float* height) const {
    uint32_t w = 0, h = 0;
    // One pixel by one stands in when there is no size, so the projection in Draw is never built
    // over an empty rectangle.
    if (!MeasureDevice(&w, &h))
        w = h = 1;
    *width = static_cast<float>(w);
    *height = static_cast<float>(h);
}

void CRenderer::Render(unsigned pass) {
    // Without a device the contents still run their timelines.
    CinemaContextGet()->Render(pass);
    // The contents have filled m_held by now. It is drawn before the environment map is unbound,
    // so that held models see the same map as models drawn directly.
    DrawHeld();
    if (m_environmentBound) {
        GrDeviceSetTexture(nullptr, 1);
        m_environmentBound = false;
    }
}

// The render side of the model runtime's models.

bool CRenderer::BeginModelDraws() {
    CScreen* screen = CinemaContextGet()->GetScreen();
    if (!screen || !GrDeviceIsAvailable())
        return false;
    // The cinema camera: the screen's view and frustum.
    GetScene();
    // One push on each stack, matched by the one pop on each in EndModelDraws. The two loops have
    // to stay in step, or the transforms of whatever draws next are shifted.
    for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
        GrTransPush(t);
    GrTransLoadMatrix43(GR_TRANSFORM_VIEW, &screen->GetView());
    // The frustum multiplies onto the projection: it starts from none (the
    // interface's or the world's may be on the stack).
    GrTransLoadIdentity(GR_TRANSFORM_PROJECTION);
    // The screen keeps the cross-section at the near plane; the projection
    // is built from the one at the far plane, the same rays further out.
    const float* frustum = screen->GetFrustum();
    // Elements 0 to 3 are the cross-section, 4 the near and 5 the far distance. With near 10 and
    // far 1000 the factor is 100, so an edge at 4 becomes 400. A range that is empty or starts at
    // 0 would divide by zero or turn inside out, and leaves the projection at identity.
    if (frustum[4] > 0 && frustum[5] > frustum[4]) {
        const float out = frustum[5] / frustum[4];
        const float rect[4] = {frustum[0] * out, frustum[1] * out, frustum[2] * out, frustum[3] * out};
        GrTransFrustum(GR_TRANSFORM_PROJECTION, rect, frustum[4], frustum[5]);
    }
    // QueueModel passes this frustum on, so the capture has to follow the loading of the view and
    // the projection.
    GrCameraCaptureFrustum(m_camera);
    GrPerfBeginTask("CinBatchRender");
    return true;
}

void CRenderer::EndModelDraws() {
    GrPerfEndTask();
    for (uint32_t t = 0; t < GR_TRANSFORMS; ++t)
        GrTransPop(t, 1);
}

// Queues only: nothing reaches the target until IGrDeviceRenderGroups runs. Whatever target is set
// at that moment receives the queued models, which DrawHeld relies on.
void CRenderer::QueueModel(GrModel* render, float opacity, const float keyColor[4], const Coord3f& keyDirection) {
    // Opacity is limited to 0 to 1 before it becomes a byte, as a value outside would wrap in the
    // cast. 0.5 gives 127.5, rounded to 128.
    GrModelSetAlpha(render, static_cast<uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)));
    const float direction[4] = {keyDirection.x, keyDirection.y, keyDirection.z, 0};
    GrModelSetShaderConstant(render, KEY_LIGHT_COLOR, keyColor);
    GrModelSetShaderConstant(render, KEY_LIGHT_DIRECTION, direction);
    IGrModelQueueRenderItems(render, m_camera->m_frustum, 0xFF, m_frame, 0, nullptr);
    ++m_counts.models;
}

// Null opacities mean fully opaque and null scenery means that none of the models is scenery. Both
// arrays, when given, need count entries.
void CRenderer::DrawRenderModels(GrModel* const* renders, const float* opacities, const uint8_t* scenery,
                                 unsigned count, const ModelBatch& batch) {
    if (!count || !CinemaContextGet()->GetScreen() || !GrDeviceIsAvailable())
        return;
    if (m_keepScenery) {
        // Drawn when the pass ends, the scenery first.
        for (unsigned i = 0; i < count; ++i) {
            // The light is copied, as the batch need not outlive this call. The model is kept as a
            // bare pointer without a reference, so it has to live until DrawHeld has run.
            HeldModel held = {renders[i], opacities ? opacities[i] : 1.0f, scenery && scenery[i] != 0, {},
                              batch.keyDirection};
            std::copy(batch.keyColor, batch.keyColor + 4, held.keyColor);
            m_held.Add(held);
        }
        return;
    }
    if (!BeginModelDraws())
        return;
    for (unsigned i = 0; i < count; ++i)
        QueueModel(renders[i], opacities ? opacities[i] : 1.0f, batch.keyColor, batch.keyDirection);
    IGrDeviceRenderGroups(IGrDeviceGet(), 0);
    EndModelDraws();
}

// The kept scenery.

void CRenderer::KeepScenery(bool on) {
    m_keepScenery = on;
    // Models held so far are dropped undrawn, so switch between passes and not within one.
    m_held.Clear();
    if (!on)
        ReleaseScenery();
}

// Clears the size and the valid flag with the textures, so the next use makes new targets and
// draws the scenery again. Calling it with nothing held does no harm.
void CRenderer::ReleaseScenery() {
    if (m_sceneryColor)
        m_sceneryColor->Release();
    if (m_sceneryDepth)
        m_sceneryDepth->Release();
    m_sceneryColor = m_sceneryDepth = nullptr;
    m_scenerySize[0] = m_scenerySize[1] = 0;
    m_sceneryValid = false;
}

// Makes sure both targets exist at the given size. True with matching targets leaves
// m_sceneryValid alone, so the picture in them can be used again; any other way through goes by
// ReleaseScenery, which marks it invalid.
bool CRenderer::SceneryTargets(const uint32_t size[2]) {
    // The copies go whole target to whole target, single-sampled, and the
    // depth needs a depth texture.
    if (!size[0] || !size[1] || GrDeviceGetMetricValue(GR_METRIC_MULTISAMPLE, false) != 0 ||
        !(static_cast<uint32_t>(GrDeviceGetMetricValue(GR_METRIC_DEV_CAPS, false)) & GR_DEVCAP_DEPTH_TEXTURE)) {
        ReleaseScenery();
        return false;
    }
    if (m_sceneryColor && m_sceneryDepth && m_scenerySize[0] == size[0] && m_scenerySize[1] == size[1])
        return true;
    ReleaseScenery();
    const Coord2u dims = {size[0], size[1]};
    m_sceneryColor = GrTex2dCreateRenderTarget(dims, false);
    m_sceneryDepth = GrTex2dCreateDepth(GR_FORMAT_D24, dims, MemCategoryGetCinema());
    // One target is of no use without the other, so if either fails both are given up and the pass
    // draws its models directly.
    if (!m_sceneryColor || !m_sceneryDepth) {
        ReleaseScenery();
        return false;
    }
    m_scenerySize[0] = size[0], m_scenerySize[1] = size[1];
    return true;
}

namespace {

// One round of 64-bit FNV-1a per byte: xor, then multiply. Equal values with different bytes, such
// as 0.0 and -0.0, give different hashes, which costs a redraw at worst.
void Fold(uint64_t* hash, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        *hash = (*hash ^ p[i]) * 0x100000001B3ull;
}

}  // namespace

// Hashes what the kept picture depends on, so that a change shows up as a different number. The
// screen is used without a check: call it only after BeginModelDraws has returned true. Something
// new that alters how scenery looks must be folded in here, or a stale picture stays on screen.
uint64_t CRenderer::ScenerySignature(const uint32_t size[2]) {
    uint64_t hash = 0xCBF29CE484222325ull;
    const CScreen* screen = CinemaContextGet()->GetScreen();
    Fold(&hash, &screen->GetView(), sizeof(Matrix43));
    Fold(&hash, screen->GetFrustum(), 6 * sizeof(float));
    Fold(&hash, size, 2 * sizeof(uint32_t));
    const uint32_t resets = GrDeviceGetResetCount();
    Fold(&hash, &resets, sizeof resets);
    for (const GrModelGlobalConstant& constant : IGrModelGlobals()) {
        Fold(&hash, &constant.token, sizeof constant.token);
        Fold(&hash, constant.value, sizeof constant.value);
    }
    for (const HeldModel& held : m_held) {
        if (!held.scenery)
            continue;
        // The fields go in one by one because HeldModel has padding after its bool, and those
        // bytes need not be the same from pass to pass. The pointer stands for the model's
        // identity, and the order of the models counts too.
        Fold(&hash, &held.render, sizeof held.render);
        Fold(&hash, &held.opacity, sizeof held.opacity);
        Fold(&hash, held.keyColor, sizeof held.keyColor);
        Fold(&hash, &held.keyDirection, sizeof held.keyDirection);
        Matrix43* transforms = nullptr;
        const uint32_t count = GrModelGetWorldTransforms(held.render, &transforms);
        Fold(&hash, &count, sizeof count);
        if (transforms)
            Fold(&hash, transforms, count * sizeof(Matrix43));
    }
    return hash;
}

void CRenderer::DrawHeld() {
    if (!m_held.Count())
        return;
    if (!BeginModelDraws()) {
        // Cleared even though nothing was drawn, or the models would be drawn again with the next
        // pass and their pointers might have gone stale.
        m_held.Clear();
        return;
    }
    bool anyScenery = false;
    for (const HeldModel& held : m_held)
        anyScenery |= held.scenery;
    uint32_t size[2];
    GrDeviceGetTargetSize(size);
    // What is still loading would be missing from the kept picture.
    const bool keep = anyScenery && GrTex2dGetPendingLoadCount() == 0 && SceneryTargets(size);
    if (keep) {
        // The kept picture has to be checked on every pass, after the targets are known to fit.
        // The same signature means that the two copies below replace all of the scenery's draws.
        const uint64_t signature = ScenerySignature(size);
        if (!m_sceneryValid || signature != m_scenerySignature) {
            // The frame so far (its clear) under the scenery, on a depth
            // buffer cleared as the frame's was.
            GrDeviceCopySurface(nullptr, m_sceneryColor);
            GrTexture* target = m_sceneryColor;
            GrDeviceSetRenderTargetsDepth(1, &target, m_sceneryDepth);
            GrDeviceClear(GR_CLEAR_DEPTH | GR_CLEAR_STENCIL, nullptr);
            for (const HeldModel& held : m_held)
                if (held.scenery)
                    QueueModel(held.render, held.opacity, held.keyColor, held.keyDirection);
            // The queue must be emptied while the scenery's targets are still set. After the
            // switch back, the same items would land in the frame.
            IGrDeviceRenderGroups(IGrDeviceGet(), 0);
            GrDeviceSetRenderTarget(nullptr, true);
            m_scenerySignature = signature;
            m_sceneryValid = true;
            ++m_sceneryDraws;
        } else {
            // In the picture all the same.
            for (const HeldModel& held : m_held)
                m_counts.models += held.scenery ? 1 : 0;
        }
        GrDeviceCopySurface(m_sceneryColor, nullptr);
        // With the scenery's depth in place, the models drawn next are hidden where they stand
        // behind it, just as if the scenery had been drawn in this pass.
        GrDeviceCopySurface(m_sceneryDepth, nullptr);
    } else {
        // The signature knows nothing of textures that are still loading, so a picture from before
        // such a pass is not trusted and is drawn anew.
        m_sceneryValid = false;
    }
    // With the copy in place only the other models remain; without it, scenery and characters are
    // drawn together in the order they were held.
    for (const HeldModel& held : m_held)
        if (!keep || !held.scenery)
            QueueModel(held.render, held.opacity, held.keyColor, held.keyDirection);
    IGrDeviceRenderGroups(IGrDeviceGet(), 0);
    EndModelDraws();
    m_held.Clear();
}

// Quads, bars and texts.

GrMaterial* CRenderer::TextureMaterial(GrTexture* texture) {
    // Entries are found by address and hold the material for as long as the texture is handed out.
    // TextureRelease removes them, so that a new texture at the same address does not get an old
    // material. A failed creation is not stored.
    if (GrMaterial* const* found = m_textureMaterials.Get(texture))
        return *found;
    GrMaterial* material = GrMaterialCreateFromTexture(texture, 1, 0, 0);
    if (material)
        m_textureMaterials.Add(texture, material);
    return material;
}

void CRenderer::AddRect(float x0, float y0, float x1, float y1, float rotation, uint32_t argb,
                        GrMaterial* material, const ContentQuad* uv) {
    if (!Solid())
        return;
    if (!material)
        material = Solid();
    // The rectangle's own quad, turned about its centre; the texture's top
    // row at the top.
    QuadVertex vertices[4] = {{x0, y0, 0, 0, 1}, {x1, y0, 0, 1, 1}, {x0, y1, 0, 0, 0}, {x1, y1, 0, 1, 0}};
    // Scales and turns about the middle of the texture, then shifts. A scale of 2 with no turn or
    // offset takes u from 0 and 1 to -0.5 and 1.5, so the image appears at half its size.
    if (uv && uv->uvTransform) {
        const float c = std::cos(uv->uvRotation), s = std::sin(uv->uvRotation);
        for (QuadVertex& v : vertices) {
            const float du = (v.u - 0.5f) * uv->uvScale[0], dv = (v.v - 0.5f) * uv->uvScale[1];
            v.u = c * du - s * dv + 0.5f + uv->uvOffset[0];
            v.v = s * du + c * dv + 0.5f + uv->uvOffset[1];
        }
    }
    // Two triangles sharing the diagonal from corner 1 to corner 2, both wound counter-clockwise
    // with y up.
    static constexpr uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    GrGeoSet* geoset = GrGeoCreate(4, QUAD_FVF, vertices, 6, indices, MemCategoryGetCinema(), 0);
    if (!geoset)
        return;
    GrIdObject* geometry = GrGeoAsIdObject(geoset);
    GrModel* model = GrModelCreate(1, &geometry, &material, 1, nullptr, nullptr, 0, nullptr);
    GrGeoRelease(geoset);  // the model holds it
    if (!model)
        return;
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    if (rotation != 0) {
        const Coord3f centre = {(x0 + x1) / 2, (y0 + y1) / 2, 0}, back = {-centre.x, -centre.y, 0};
        const Coord3f axis = {0, 0, 1};
        // The step added last acts on the vertices first: the centre moves to the origin, the turn
        // is made, and the centre moves back. In another order the rectangle would swing round the
        // frame's corner.
        GrTransTranslate(GR_TRANSFORM_WORLD, &centre);
        GrTransRotate(GR_TRANSFORM_WORLD, &axis, rotation);
        GrTransTranslate(GR_TRANSFORM_WORLD, &back);
    }
    // Has to run before the pop, while the turn is still on the world stack.
    GrModelResetTransform(model, 0);
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    // Blue, green, red and alpha, as the device's colours lie in memory.
    const uint8_t color[4] = {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                              static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)};
    GrModelSetColor(model, color);
    Draw(model);
}

// Works out the quad's pixel rectangle, picks its material and leaves the drawing to AddRect. A
// quad that is not full-frame needs a screen, whose framing is read without a check.
void CRenderer::QuadDraw(const ContentQuad& quad) {
    float w, h;
    FramePixels(&w, &h);
    float x0, y0, x1, y1;
    if (quad.fullFrame) {
        // [-1, 1] over the whole frame, scaled about its centre.
        x0 = (1 - quad.sx) * w / 2, x1 = (1 + quad.sx) * w / 2;
        y0 = (1 - quad.sy) * h / 2, y1 = (1 + quad.sy) * h / 2;
    } else {
        // [-1, 1] over the picture between the bars; the quad's size in
        // those units (the unit square without one).
        const ScreenFraming& f = CinemaContextGet()->GetScreen()->GetFraming();
        const float left = f.left * w, right = (1 - f.right) * w;
        const float bottom = f.bottom * h, top = (1 - f.top) * h;
        const float cx = left + (quad.x + 1) / 2 * (right - left);
        const float cy = bottom + (quad.y + 1) / 2 * (top - bottom);
        // Half the quad's width in pixels. Over a picture 1920 wide, a width of 2 at scale 1 gives
        // 960, the whole picture; no width counts as 1 and gives 480, half of it.
        const float hw = (quad.w > 0 ? quad.w : 1) * quad.sx / 2 * (right - left) / 2;
        const float hh = (quad.h > 0 ? quad.h : 1) * quad.sy / 2 * (top - bottom) / 2;
        x0 = cx - hw, x1 = cx + hw, y0 = cy - hh, y1 = cy + hh;
    }
    // A negative scale puts the edges the wrong way round. They are sorted before the texture
    // coordinates are assigned, so such a quad is neither mirrored nor wound backwards.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    ++m_counts.quads;
    // A quad with a material file of the archive draws its textures through
    // it (a video's planes through the material that turns them to colour);
    // any other textured quad draws its first texture as an image.
    GrMaterial* material = nullptr;
    if (quad.material && quad.textureCount && quad.textures && Solid()) {
        // If this gives null, the quad is drawn in its plain colour; the first texture is not
        // tried as an image instead.
        material = FileMaterial(quad.material, quad.textures, quad.textureCount);
        m_counts.videos += material != nullptr;
    }
    else if (quad.textureCount && quad.textures && quad.textures[0] && Solid())
        material = TextureMaterial(static_cast<GrTexture*>(quad.textures[0]));
    if (quad.task)
        GrPerfBeginTask(quad.task);
    AddRect(x0, y0, x1, y1, quad.fullFrame ? 0 : quad.rotation, Brighten(quad.argb, quad.brightness), material,
            &quad);
    if (quad.task)
        GrPerfEndTask();
}

void* CRenderer::TextureLoad(const char16_t* path) {
    if (!path || !*path || !GrDeviceIsAvailable())
        return nullptr;
    GrTexture* texture = GrTex2dCreateFromFile(path, 0, MemCategoryGetCinema(), 1, 1);
    // The list holds the reference and the caller gets a handle to return through TextureRelease.
    // Loading may still be going on, which TextureIsReady tells.
    if (texture)
        m_textures.Add(texture);
    return texture;
}

bool CRenderer::TextureIsReady(void* texture) {
    // Null counts as ready, so a content whose texture could not be loaded does not wait for it
    // for ever.
    return !texture || GrTextureIsReady(static_cast<GrTexture*>(texture));
}

void CRenderer::TextureRelease(void* texture) {
    GrTexture* handle = static_cast<GrTexture*>(texture);
    unsigned at = 0;
    while (at < m_textures.Count() && m_textures[at] != handle)
        ++at;
    // Null, foreign and already released handles end here, so releasing twice does not drop a
    // reference twice.
    if (!handle || at == m_textures.Count())
        return;  // not one of this renderer's
    m_textures.RemoveAt(at);
    // The image material goes with its texture. File materials are left alone: they hold the
    // texture themselves until pruning lets them go.
    if (GrMaterial** material = m_textureMaterials.Get(handle)) {
        (*material)->Release();
        m_textureMaterials.Remove(handle);
    }
    handle->Release();
}

void CRenderer::BarsDraw(const ScreenBar* bars, unsigned count, uint32_t argb, float aspect) {
    float w, h;
    FramePixels(&w, &h);
    // Bars come in x over [0, 1] and y down over [0, 1 / aspect].
    for (unsigned i = 0; i < count; ++i) {
        const ScreenBar& b = bars[i];
        // Multiplying by the aspect brings y to 0 to 1, and the subtraction turns it upward, so y1
        // gives the lower edge. With aspect 2 and a frame 1000 high, a bar from 0 to 0.05 covers
        // pixels 900 to 1000.
        AddRect(b.x0 * w, h - b.y1 * aspect * h, b.x1 * w, h - b.y0 * aspect * h, 0, argb);
        ++m_counts.bars;
    }
}

// The font returned is borrowed: m_fonts or m_defaultFont keeps the reference, and the caller must
// not release it.
CGrFont* CRenderer::FontFind(uint64_t name, float* size) {
    if (const Font* found = m_fonts.Get(name)) {
        *size = found->size;
        return found->font ? found->font : m_defaultFont;
    }
    Font font = {nullptr, 0};
    uint32_t flags = 0;
    FontContextGet()->GetFont(name, &font.font, &font.size, &flags);
    if (!font.font || font.size <= 0) {
        // Not in the catalogue: the built-in font at its default height.
        if (font.font)
            GrFontRelease(font.font);
        font = {nullptr, static_cast<float>(FONT_DEFAULT_HEIGHT)};
        if (!m_defaultFont)
            m_defaultFont = GrFontCreateDefault();
    }
    // Misses are stored as well, with a null font that stands for the default one, so the
    // catalogue is asked once per name. The null also keeps the destructor from releasing the
    // default font once per missing name.
    m_fonts.Add(name, font);
    *size = font.size;
    return font.font ? font.font : m_defaultFont;
}

void CRenderer::TextDraw(const TextLine& line) {
    if (!Solid() || !line.text || !line.font)
        return;
    uint32_t length = 0;
    while (line.text[length])
        ++length;
    float w, h;
    FramePixels(&w, &h);
    const Font* font = nullptr;
    // The line carries only the font, so its size is looked up by going through the entries. Those
    // with a null font are matched through m_defaultFont.
    for (auto& entry : m_fonts)
        if (entry.value.font == line.font || (!entry.value.font && line.font == m_defaultFont))
            font = &entry.value;
    const float height = (font ? font->size : static_cast<float>(FONT_DEFAULT_HEIGHT)) * line.scaleY;
    // Written as a negation so that a height that is not a number is turned away along with zero
    // and negative ones.
    if (!(height > 0))
        return;
    uint32_t chars = 0;
    float width = 0;
    // The huge width limit keeps the text on one line, so width becomes its full extent for the
    // alignment below.
    GrFontMeasureText(line.font, line.text, length, 1e9f, height, 0, &chars, &width);
    // The anchor space: 0 the picture between the bars, 1 the picture from
    // its top, 2 the whole frame; x and y are fractions of it, y down.
    const ScreenFraming& f = CinemaContextGet()->GetScreen()->GetFraming();
    float left = 0, right = w, top = h, bottom = 0;
    if (line.anchor == 0 || line.anchor == 1) {
        left = f.left * w, right = (1 - f.right) * w;
        top = (1 - f.top) * h, bottom = f.bottom * h;
    }
    float x = left + line.x * (right - left);
    float y = top - line.y * (top - bottom);  // the line's top
    if (line.alignH == 1)
        x -= width / 2;
    else if (line.alignH == 2)
        x -= width;
    // y is the line's top and points up, so centring raises it by half the height and bottom
    // alignment by all of it. An anchor at 540 with a height of 40 gives a top of 560 and a bottom
    // of 520 when centred.
    if (line.alignV == 1)
        y += height / 2;
    else if (line.alignV == 2)
        y += height;
    const FntColorValue colour = {static_cast<uint8_t>(line.argb), static_cast<uint8_t>(line.argb >> 8),
                                  static_cast<uint8_t>(line.argb >> 16), static_cast<uint8_t>(line.argb >> 24)};
    // The model is placed by its lower left corner, brought down to whole pixels.
    const float bx = std::floor(x), by = std::floor(y - height);
    // Rounded up with a pixel to spare, since rounding the corner down may leave the text's far
    // edge beyond its measured size. A width of 100.4 gets 102 pixels.
    const FntRectF clip = {bx, by, bx + std::ceil(width) + 1, by + std::ceil(height) + 1};
    GrTransPush(GR_TRANSFORM_WORLD);
    GrTransLoadIdentity(GR_TRANSFORM_WORLD);
    GrModel* model = GrFontCreateModel(line.font, line.text, length, height, bx, by, clip, colour, 0);
    if (model) {
        if (line.rotation != 0) {
            // Turned about the line's centre.
            const Coord3f centre = {bx + width / 2, by + height / 2, 0}, back = {-centre.x, -centre.y, 0};
            const Coord3f axis = {0, 0, 1};
            GrTransTranslate(GR_TRANSFORM_WORLD, &centre);
            GrTransRotate(GR_TRANSFORM_WORLD, &axis, line.rotation);
            GrTransTranslate(GR_TRANSFORM_WORLD, &back);
        }
        GrModelResetTransform(model, 0);
    }
    // Popped before the null check, so the stack is balanced even when no model was made.
    GrTransPop(GR_TRANSFORM_WORLD, 1);
    if (!model)
        return;
    Draw(model);
    ++m_counts.texts;
}

void CRenderer::EnvironmentMapBind(const char16_t* path) {
    if (!GrDeviceIsAvailable())
        return;
    if (!path || !*path) {
        if (m_environmentBound)
            GrDeviceSetTexture(nullptr, 1);
        // Only the binding ends. The texture and its path are kept, so binding the same map again
        // needs no new load.
        m_environmentBound = false;
        return;
    }
    uint32_t length = 0;
    while (path[length])
        ++length;
    // The stored path includes its terminator, hence the extra one. The length is compared first,
    // so std::equal does not read past the stored characters.
    const bool same = m_environmentPath.Count() == length + 1 &&
                      std::equal(path, path + length, m_environmentPath.Data());
    if (!same) {
        if (m_environment)
            m_environment->Release();
        m_environment = GrTex2dCreateFromFile(path, 0, MemCategoryGetCinema(), 1, 0);
        // Stored whether or not the load worked, so a path that fails is not loaded again on each
        // bind.
        m_environmentPath.Assign(path, length + 1);
    }
    if (m_environment) {
        GrDeviceSetTexture(m_environment, 1);
        m_environmentBound = true;
    }
}

// Post-processing.

namespace {

// A track value as a colour byte.
uint32_t Byte(float value) { return value > 0 ? static_cast<uint32_t>(std::lround(std::fmin(value, 255.0f))) : 0; }

uint32_t Rgb(float r, float g, float b) { return Byte(r) << 16 | Byte(g) << 8 | Byte(b); }

}  // namespace

void CRenderer::PostProcessSet(const float* values, unsigned count) {
    // The content's values: brightness and time, the contrast-like value,
    // two colours, three grading values, then the effect level and its two
    // values.
    if (count < 15 || !PostProcIsInitialized())
        return;
    const float fade[2] = {values[0], values[1]};
    PostProcSetFade(fade, 0, 0);
    const float bloom[4] = {values[2], values[2], values[2], values[2]};
    const float none[4] = {0, 0, 0, 0};
    PostProcSetBloom(bloom, none, 0, false, true);
    PostProcSetColorNeutral(Rgb(values[3], values[4], values[5]), Rgb(values[6], values[7], values[8]), values[9],
                            values[10], values[11]);
    // Level 0 makes no call, so it leaves the depth of field as it was. Other levels lose their
    // fraction in the cast.
    if (values[12] != 0)
        PostProcSetDepthOfField(static_cast<uint32_t>(values[12]), values[13], values[14]);
}

// Reads as not set while post-processing is not running, so a caller cannot tell the two cases
// apart.
bool CRenderer::PostProcessHasFlags(uint32_t bits) { return PostProcIsInitialized() && PostProcIsEnabled(bits); }

void CRenderer::PostProcessSetFlags(uint32_t bits) {
    if (PostProcIsInitialized())
        PostProcSetFlags(bits);
}

void CRenderer::PostProcessClearFlags(uint32_t bits) {
    if (PostProcIsInitialized())
        PostProcClearFlags(bits);
}

void CRenderer::PostProcessFade(bool in, float seconds) {
    if (!PostProcIsInitialized())
        return;
    if (in)
        PostProcFadeIn(seconds);
    else
        PostProcFadeOut(seconds);
}

void CRenderer::PostProcessResetBlocks() {
    if (!PostProcIsInitialized())
        return;
    const float zero[4] = {0, 0, 0, 0};
    PostProcSetBloom(zero, zero, 0, false, true);
    PostProcSetFade(zero, 0, 0);
    // The last value rests at 1, not 0, unlike everything else reset here. Flags and depth of
    // field are not touched.
    PostProcSetColorNeutral(0, 0, 0, 0, 1.0f);
}

void CRenderer::PostProcessAdvance(float seconds) {
    if (PostProcIsInitialized())
        PostProcUpdateParams(seconds);
}

void CRenderer::ShaderConstantSet(uint32_t token, const float value[4]) {
    if (GrDeviceIsAvailable())
        GrDeviceSetShaderConstant(token, value);
}

}  // namespace Cinema
