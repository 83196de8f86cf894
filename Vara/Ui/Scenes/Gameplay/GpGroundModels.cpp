/*
 * Keeps up to three models for one aim: a decal, a preview and a rotate handle. Begin and then
 * BeginDecal load them hidden, in that order because Begin runs End, which clears the mark that
 * the decal is in use. Place then poses and shows them for each pose it is given, and End releases
 * the preview and handle but only hides the decal for reuse. Each model pointer holds a reference
 * that Release gives back. The decal's fade can be set before its model has loaded, so the class
 * registers itself as a load notifier and writes the latest value then.
 */
#include "Vara/Ui/Scenes/Gameplay/GpGroundModels.h"

#include <cmath>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Model.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"

namespace {

// The model's rows: the turn of a unit quaternion at a place and a scale.
void PoseRows(const Quaternion& q, const Coord3f& at, float rows[12], float scale = 1) {
    Matrix43 m;
    MathMatrixFromQuaternion(&m, q, Coord3f{scale, scale, scale}, at);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            rows[r * 4 + c] = m.m[r][c];
}

}  // namespace

CGpGroundModels::~CGpGroundModels() { ReleaseDecal(); }

void CGpGroundModels::ReleaseDecal() {
    // End comes first because it unregisters the load notifier, which needs m_decal to be still
    // set.
    End();
    Release(&m_decal);
}

void CGpGroundModels::SetScene(GrScene* scene) {
    if (scene == m_scene)
        return;
    m_scene = scene;
    for (IModel* model : {m_preview, m_handle})
        if (model)
            model->SetScene(scene, 1);
    // Goes through DecalScene, so a decal with a scene of its own stays there when the shared
    // scene changes.
    if (m_decal)
        m_decal->SetScene(DecalScene(), 1);
}

void CGpGroundModels::SetDecalScene(GrScene* scene) {
    if (scene == m_decalScene)
        return;
    m_decalScene = scene;
    if (m_decal)
        m_decal->SetScene(DecalScene(), 1);
}

IModel* CGpGroundModels::Load(const char16_t* file) {
    // Without a running model runtime there is nothing to load into.
    if (ModelIsShutDown())
        return nullptr;
    ModelCreateDesc desc{file, GP_GROUND_MODEL_LOAD_FLAGS};
    ModelLoadTraceBegin(__FILE__, __LINE__);
    IModel* model = ModelCreateFromFile(desc);
    ModelLoadTraceEnd();
    if (!model)
        return nullptr;
    model->SetLayer(GP_GROUND_MODEL_LAYER);
    model->SetScene(m_scene, 1);
    // Stays hidden until Place has given it a transform; otherwise it could be drawn at a place
    // nobody chose.
    model->SetVisible(false);
    return model;
}

// Takes the pointer's address so it can null it, which makes a second release of the same member
// do nothing.
void CGpGroundModels::Release(IModel** model) {
    if (*model)
        (*model)->Release();
    *model = nullptr;
}

void CGpGroundModels::Begin(const char16_t* previewFile, bool rotate) {
    // Lets go of an earlier aim's preview and handle, whose pointers the loads below would
    // otherwise overwrite and leak.
    End();
    if (previewFile && previewFile[0])
        m_preview = Load(previewFile);
    if (rotate) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(GP_GROUND_ROTATE_MODEL_FILE, 0, name);
        m_handle = Load(name);
    }
}

void CGpGroundModels::BeginDecal(const char16_t* const textures[2]) {
    if (!m_decal) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(GP_GROUND_DECAL_MODEL_FILE, 0, name);
        m_decal = Load(name);
        // After a failed load m_decal stays null, so the next aim tries again and this one runs
        // without a decal.
        if (!m_decal)
            return;
        m_decal->SetScene(DecalScene(), 1);
    }
    m_decal->SetVisible(false);
    m_decalShown = true;
    // Declared outside the loop because names may point into these buffers until the material is
    // fetched.
    char16_t defaults[2][FILE_ID_PATH_CHARS];
    const char16_t* names[2];
    for (int i = 0; i < 2; ++i) {
        names[i] = textures ? textures[i] : nullptr;
        // Each texture falls back by itself: with a first name given and an empty second, only the
        // second takes its default file.
        if (!names[i] || !names[i][0]) {
            FileConvertIdToPath(GP_GROUND_DECAL_TEXTURE_FILES[i], 0, defaults[i]);
            names[i] = defaults[i];
        }
    }
    CMaterialCache* cache = MaterialCacheGet();
    // With no cache or no material the decal keeps the material it already had.
    if (GrMaterial* material = cache->IsInitialized() ? cache->GetFileMaterial(names, 2, GP_GROUND_DECAL_SHADER)
                                                      : nullptr) {
        m_decal->SetTextureOverrideHandle(reinterpret_cast<ModelMaterial*>(material), 0, false);
        material->Release();
    }
    SetDecalFade(1.0f);
}

void CGpGroundModels::SetDecalFade(float fade) {
    // Stored before the load test, so that several calls during one load register once and
    // OnModelLoaded writes the last value.
    m_decalFade = fade;
    if (!m_decal)
        return;
    if (m_decal->IsLoaded()) {
        WriteDecalFade();
    } else if (!m_decalRegistered) {
        m_decal->RegisterNotifier(this);
        m_decalRegistered = true;
    }
}

void CGpGroundModels::WriteDecalFade() {
    const float value[4] = {m_decalFade, m_decalFade, m_decalFade, m_decalFade};
    m_decal->SetMaterialConstant(MATERIAL_FADE_CONSTANT, value, false);
}

void CGpGroundModels::OnModelLoaded(IModel* model) {
    ASSERTMSG(m_decalRegistered, "m_flags.TestBits(FLAG_DECAL_MODEL_REG)");
    ASSERTMSG(model == m_decal, "model == m_groundTargetingDecalModel");
    if (model != m_decal)
        return;
    WriteDecalFade();
    ForgetDecalLoad();
}

void CGpGroundModels::ForgetDecalLoad() {
    if (m_decalRegistered && m_decal)
        m_decal->UnregisterNotifier(this);
    m_decalRegistered = false;
}

void CGpGroundModels::Place(const GpGroundPose& pose) {
    // The decal outlives an aim, so the pointer alone does not tell whether this aim uses one;
    // m_decalShown does.
    if (m_decal && m_decalShown) {
        float rows[12];
        PoseRows(pose.orientation, pose.centre, rows, pose.decalScale);
        m_decal->SetTransform(rows);
        m_decal->SetVisible(true);
    }
    if (m_preview) {
        float rows[12];
        PoseRows(pose.orientation, pose.centre, rows);
        m_preview->SetTransform(rows);
        m_preview->SetMaterialConstant(GP_GROUND_PREVIEW_TINT_CONSTANT,
                                       pose.valid ? GP_GROUND_PREVIEW_VALID : GP_GROUND_PREVIEW_INVALID, false);
        m_preview->SetVisible(true);
    }
    if (!m_handle)
        return;
    if (!pose.rotateHandle) {
        m_handle->SetVisible(false);
        return;
    }
    // The signed turn from +x to the way from the centre to the point.
    const float dx = pose.handlePosition.x - pose.centre.x, dy = pose.handlePosition.y - pose.centre.y;
    // A handle exactly at the centre has no direction, so its turn is 0.
    m_handleTurn = dx * dx + dy * dy > 0 ? std::atan2(dy, dx) : 0.0f;
    // A turn about z as a quaternion takes half the angle: dx 0 and dy 5 give a turn of pi/2, so z
    // and w are both about 0.707.
    const Quaternion turn{0, 0, std::sin(m_handleTurn * 0.5f), std::cos(m_handleTurn * 0.5f)};
    float rows[12];
    PoseRows(turn, pose.handlePosition, rows);
    m_handle->SetTransform(rows);
    m_handle->SetVisible(true);
}

// Leaves m_decalShown and the loaded models alone, so the next Place shows them again.
void CGpGroundModels::Hide() {
    for (IModel* model : {m_preview, m_handle, m_decal})
        if (model)
            model->SetVisible(false);
}

void CGpGroundModels::End() {
    // The decal stays loaded for the next aim, hidden.
    ForgetDecalLoad();
    if (m_decal)
        m_decal->SetVisible(false);
    m_decalShown = false;
    Release(&m_preview);
    Release(&m_handle);
    // The cached size belongs to the preview just released and must not be used for the next one.
    m_hasExtent = false;
    m_handleTurn = 0;
}

bool CGpGroundModels::PreviewExtent(Coord3f* extent) {
    if (!m_preview || !m_preview->IsLoaded())
        return false;
    // Measured once per preview, so turns that Place applies later do not change the size callers
    // work with.
    if (!m_hasExtent) {
        Coord3f low, high;
        m_preview->GetBounds(&low, &high);
        m_extent = Coord3f{high.x - low.x, high.y - low.y, high.z - low.z};
        m_hasExtent = true;
    }
    *extent = m_extent;
    return true;
}
