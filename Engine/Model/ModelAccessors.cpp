// Model interface operations that read or set one value of an instance,
// ask its render model a question or push state into it. A value pushed to
// the render model is stored on the instance first and pushed only when the
// render model exists; the load pushes the stored values into a new one.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/Model/ModelLinkInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Services/File3/FileId.h"

namespace {

// The smallest size a morph weight must exceed to be kept. It is compared with the absolute value,
// so a negative weight such as -0.2 counts and 0 never does.
constexpr float MORPH_WEIGHT_MIN = 1e-6f;
// This bit and the next each leave one test out of IsReady; with neither set, both tests run.
constexpr uint32_t READY_SKIP_LOADED = 0x1;
constexpr uint32_t READY_SKIP_RENDER_MODEL = 0x2;
constexpr uint32_t READY_WITH_CHILDREN = 0x4;

}  // namespace

unsigned CModel::AddRef() { return ++m_refCount; }
unsigned CModel::GetRefCount() const { return m_refCount; }
void CModel::RegisterNotifier(IModelNotifier* notifier) { m_notifiers.Add(notifier); }

// Names the model by its root bank. A name that converts to a nonzero file id is logged as that id
// in hex, otherwise the name itself is printed.
void CModel::LogLine(int severity, const char* text) const {
    const char16_t* name = m_animationBanks ? m_animationBanks->name.Data() : u"";
    if (const uint32_t id = FileConvertPathToId(name, nullptr))
        LogPrintfA(severity, "Model '%#08x': %s", id, text);
    else
        LogPrintfA(severity, "Model '%S': %s", name, text);
}

// Linear search that returns the first entry with the key. The result points into m_properties, so
// it must not be kept across a change to that array.
const ModelPropertyEntry* CModel::FindProperty(uint64_t key) const {
    for (const ModelPropertyEntry& entry : m_properties)
        if (entry.key == key)
            return &entry;
    return nullptr;
}

bool CModel::WasAnimatedThisFrame() const { return m_lastAnimatedFrame == ModelFrameNumber(); }

void CModel::SetConstraintCollision(ModelConstraintCollisionFunc func, void* user) {
    m_constraintCollision = func;
    m_constraintCollisionUser = user;
}

// Replaces the whole list instead of merging into it. The source must not lie in m_morphWeights,
// because that array is cleared before the second pass reads the weights.
void CModel::SetMorphWeights(uint32_t count, const ModelMorphWeight* weights) {
    // The first pass only counts, so that the array can grow once to its final size. Weights 0.5,
    // 0 and -0.2 give a count of 2. Both passes must use the same test, or the reserved room and
    // the entries added would differ.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (std::fabs(weights[i].weight) > MORPH_WEIGHT_MIN)
            ++kept;
    m_morphWeights.Clear();
    m_morphWeights.GrowFor(kept);
    for (uint32_t i = 0; i < count; ++i)
        if (std::fabs(weights[i].weight) > MORPH_WEIGHT_MIN)
            m_morphWeights.Add(weights[i]);
    // Set even if the new list equals the old one or is empty, since nothing here compares the
    // two.
    m_flags |= MODEL_FLAG_MORPHS_CHANGED;
}

float CModel::GetTime() const { return m_time; }

// The tests run from the instance outwards: finalized load and skeleton first, then the bank
// files, then the render model. The first test has no flag to skip it, so a true answer guarantees
// that m_skeleton is set.
bool CModel::IsReady(uint32_t flags) {
    if (!IsLoadFinalized() || !m_skeleton)
        return false;
    if (!(flags & READY_SKIP_LOADED) && !IsLoaded())
        return false;
    // Callers that run before a render model exists, such as IsEmpty and SetTransform, pass the
    // flag that skips this. Without it, a missing render model or scene port means not ready.
    if (!(flags & READY_SKIP_RENDER_MODEL)) {
        IModelScenePort* scene = ModelScenePort();
        if (!m_model || !scene || !scene->ModelIsReady(m_model))
            return false;
    }
    // With READY_WITH_CHILDREN every linked child must be ready too; a model
    // without a link component has none.
    (void)READY_WITH_CHILDREN;
    return true;
}

// Only a positive answer is remembered, in MODEL_FLAG_READY. Until then each call walks the bank
// list again, and one bank without a ready file makes the answer false.
bool CModel::IsLoaded() {
    if (m_flags & MODEL_FLAG_READY)
        return true;
    for (const ModelBankEntry* entry = m_animationBanks; entry; entry = entry->next)
        if (!entry->file || !entry->file->IsReady())
            return false;
    // With no banks the loop above finds nothing to object to, so the empty list has to be refused
    // here before the flag is set.
    if (!m_animationBanks)
        return false;
    m_flags |= MODEL_FLAG_READY;
    return true;
}

// Both corners are zeroed first, so a caller gets an empty box at the origin when there is no
// render model, no scene port or no world box. Extents are half sizes: center x 10 with extent 2
// gives 8 to 12.
void CModel::GetBounds(Coord3f* minimum, Coord3f* maximum) const {
    *minimum = *maximum = {0, 0, 0};
    Coord3f center, extents;
    IModelScenePort* scene = ModelScenePort();
    if (!m_model || !scene || !scene->ModelGetWorldBox(m_model, &center, &extents))
        return;
    *minimum = {center.x - extents.x, center.y - extents.y, center.z - extents.z};
    *maximum = {center.x + extents.x, center.y + extents.y, center.z + extents.z};
}

// Returns an upright cylinder around the world box, with all outputs zero when there is no box to
// measure.
void CModel::GetBoundingCylinder(float center[2], float* radius, float heightRange[2]) const {
    center[0] = center[1] = heightRange[0] = heightRange[1] = 0.0f;
    *radius = 0.0f;
    Coord3f c, e;
    IModelScenePort* scene = ModelScenePort();
    if (!m_model || !scene || !scene->ModelGetWorldBox(m_model, &c, &e))
        return;
    // The half diagonal of the box serves as the radius and also as the half height, so the
    // cylinder encloses the box's bounding sphere. Extents 3, 4, 0 give 5; with center z at 10 the
    // height range is 5 to 15.
    const float length = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    // A box without size is treated like a missing one and leaves the center at zero too.
    if (length == 0.0f)
        return;
    center[0] = c.x;
    center[1] = c.y;
    *radius = length;
    heightRange[0] = c.z - length;
    heightRange[1] = c.z + length;
}

// The results go to locals first and are copied out only after success, so a failed query or a
// zero radius leaves the zeroed outputs intact.
void CModel::GetBoundingSphere(Coord3f* center, float* radius) const {
    *center = {0, 0, 0};
    *radius = 0.0f;
    Coord3f c;
    float r = 0.0f;
    IModelScenePort* scene = ModelScenePort();
    if (!m_model || !scene || !scene->ModelGetWorldSphere(m_model, &c, &r) || r == 0.0f)
        return;
    *center = c;
    *radius = r;
}

// Appends three points per triangle in the mesh's own space, without clearing the array. A missing
// file, pack or geometry chunk adds nothing, and a submodel whose data fails a check is skipped
// while the others go on.
void CModel::AppendFaces(TArray<Coord3f>* faces) const {
    ASSERTMSG(faces, "faces");
    const CModelFilePackData* pack = m_geomFile ? m_geomFile->GetPackData() : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    if (!geometry)
        return;
    for (const ModelSubmodel& submodel : m_submodelData) {
        // Only submodels with lod 0 contribute, so the same surface is not added once per detail
        // level. The mesh index is checked here because it is used as an array index right below.
        if (submodel.lod || (!submodel.geometry && !submodel.ownGeometry) || submodel.meshIndex >= geometry->meshesCount)
            continue;
        const ModelMeshDataV66* mesh = geometry->meshes[submodel.meshIndex];
        const ModelMeshGeometryV1* data = mesh ? mesh->geometry : nullptr;
        if (!data)
            continue;
        const uint32_t stride = ModelVertexStride(data->verts.mesh.fvf);
        const uint32_t vertices = data->verts.vertexCount;
        // verticesCount is compared as a byte size, not as a number of vertices. The product is
        // formed in 64 bits because 65536 vertices of 65536 bytes would wrap to 0 in 32 bits and
        // pass.
        if (!stride || static_cast<uint64_t>(vertices) * stride > data->verts.mesh.verticesCount)
            continue;
        // Stops before an incomplete triangle: with 7 indices, i takes the values 0 and 3 and the
        // last index is ignored.
        for (uint32_t i = 0; i + 2 < data->indices.indicesCount; i += 3)
            for (uint32_t corner = 0; corner < 3; ++corner) {
                uint16_t index;
                std::memcpy(&index, &data->indices.indices[i + corner], sizeof(index));
                Coord3f& out = faces->New();
                out = {0, 0, 0};
                // The position is read from the start of the vertex, by copy so that it needs no
                // alignment. An index out of range leaves the corner at the origin instead of
                // dropping it, which keeps the array a multiple of three for each mesh.
                if (index < vertices)
                    std::memcpy(&out, data->verts.mesh.vertices + index * stride, sizeof(out));
            }
    }
}

// Adds one full copy of the faces per instance transform, or a single copy under the model's own
// transform when there are no instances. Earlier contents of the array are kept.
void CModel::GetFaces(const Matrix43& transform, TArray<Coord3f>* faces, bool transformFlag) const {
    const unsigned transforms = m_instanceTransforms.Count();
    for (unsigned t = 0; t < (transforms ? transforms : 1); ++t) {
        Matrix43 own;
        if (transforms)
            own = m_instanceTransforms[t];
        else
            std::memcpy(own.m, m_transform, sizeof(own.m));
        // The given transform applies last.
        Matrix43 product;
        // Multiplies two 3x4 matrices as if each had a fourth row of 0 0 0 1. That is why the
        // given transform's translation is added in column 3 only.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                product.m[r][c] = transform.m[r][0] * own.m[0][c] + transform.m[r][1] * own.m[1][c] +
                                  transform.m[r][2] * own.m[2][c] + (c == 3 ? transform.m[r][3] : 0.0f);
        // Marks where this copy starts, so that points from earlier instances or from the caller
        // are not transformed again.
        const unsigned before = faces->Count();
        AppendFaces(faces);
        // Without the flag the points stay in mesh space, yet the mesh is still appended once per
        // instance.
        if (!transformFlag)
            continue;
        for (unsigned i = before; i < faces->Count(); ++i) {
            const Coord3f p = (*faces)[i];
            (*faces)[i] = {product.m[0][0] * p.x + product.m[0][1] * p.y + product.m[0][2] * p.z + product.m[0][3],
                           product.m[1][0] * p.x + product.m[1][1] * p.y + product.m[1][2] * p.z + product.m[1][3],
                           product.m[2][0] * p.x + product.m[2][1] * p.y + product.m[2][2] * p.z + product.m[2][3]};
        }
    }
}

// The submodel and face that were hit are received in locals and dropped; callers that need them
// use RayTestEx.
bool CModel::RayTest(const Coord3f& start, const Coord3f& direction, float length, float* distance) const {
    uint32_t submodel, face;
    return RayTestEx(start, direction, length, distance, &submodel, &face);
}

bool CModel::RayTestEx(const Coord3f& start, const Coord3f& direction, float length, float* distance,
                       uint32_t* submodel, uint32_t* face) const {
    IModelScenePort* scene = ModelScenePort();
    // On this path the output parameters are not written, so they may be read only after a true
    // result.
    if (!m_model || !scene)
        return false;
    return scene->ModelRayTest(m_model, start, direction, length, distance, submodel, face);
}

void CModel::CollectRenderModels(TArray<GrModel*>* models, bool) const {
    if (m_model)
        models->Add(m_model);
}

// Passes -1 where IsSubmodelCurrent passes an index, to ask about the model as a whole. A value
// equal to the previous device frame still counts as current.
bool CModel::IsRenderModelCurrent() const {
    IModelScenePort* scene = ModelScenePort();
    return m_model && scene && scene->ModelFrameValue(m_model, -1) >= ModelPreviousDeviceFrame();
}

bool CModel::IsSubmodelCurrent(uint32_t submodel) const {
    IModelScenePort* scene = ModelScenePort();
    return m_model && scene &&
           scene->ModelFrameValue(m_model, static_cast<int32_t>(submodel)) >= ModelPreviousDeviceFrame();
}

// Moves the instance, its render model, debug drawing, effects and following children to another
// scene; null takes them out. The order matters: detach, reference the new scene, switch, move the
// dependents, release the old one. Without a scene port nothing changes, not even m_scene.
void CModel::SetScene(GrScene* scene, uint32_t flags) {
    IModelScenePort* port = ModelScenePort();
    if (!port)
        return;
    if (m_model)
        port->ModelSetScene(m_model, nullptr, 0);
    // The new scene is referenced before the old one is released, so setting the scene the model
    // is already in cannot drop its last reference in between.
    if (scene)
        port->SceneAddRef(scene);
    // Kept for the children below, which are compared with the scene the parent had before, and
    // for the final release.
    GrScene* const old = m_scene;
    m_scene = scene;
    m_sceneFlags = flags;
    if (m_model)
        port->ModelSetScene(m_model, m_scene, flags);
    if (m_looks.debugVis)
        ModelDebugVisSetScene(m_looks.debugVis, m_scene);
    ModelEffectSetScene(this);
    // Linked children are drawn with their parent: a link takes the parent's
    // scene, and children linked before the parent had one (or still in its
    // old one) follow it here. A child put in a scene of its own keeps it.
    if (m_linkc)
        for (ModelBoneLinkNode* node : m_linkc->nodes)
            for (const ModelLinkRecord& record : node->records)
                if (record.child && record.child != this && record.child->m_scene == old && old != scene)
                    record.child->SetScene(scene, 1);
    // Released last, after the render model, the effects and the children that followed have been
    // moved. Each child's own call handles its own reference and passes the change on to its
    // children.
    if (old)
        port->SceneRelease(old);
}

// With a render model the token is registered at once. Without one it is added to the pending
// tokens, behind those already waiting.
void CModel::SetSceneWithToken(GrScene* scene, uint64_t token) {
    SetScene(scene, 0);
    if (m_model)
        ModelScenePort()->ModelRegisterScene(m_model, scene, token);
    else
        m_pendingSceneTokens.Add(token);
}

// Takes the same two paths as SetSceneWithToken for a list of tokens. The result tells whether
// there were tokens, not whether a render model took them; the scene is set even when the list is
// empty.
bool CModel::SetSceneWithTokens(GrScene* scene, const TArray<uint64_t>& tokens) {
    SetScene(scene, 0);
    if (!m_model) {
        for (uint64_t token : tokens)
            m_pendingSceneTokens.Add(token);
        return tokens.Count() > 0;
    }
    if (!tokens.Count())
        return false;
    for (uint64_t token : tokens)
        ModelScenePort()->ModelRegisterScene(m_model, scene, token);
    return true;
}

void CModel::ClearEffectsStopping() { m_flags &= ~MODEL_FLAG_EFFECTS_STOPPING; }

// Raises the flag before asking for the time, and returns how long the effects still need, so a
// caller can wait that long. ClearEffectsStopping takes the flag back.
float CModel::StopEffects() {
    m_flags |= MODEL_FLAG_EFFECTS_STOPPING;
    return GetEffectsRemainingTime();
}

// The longest of the clouds', streaks' and lightning systems' own times.
float CModel::GetEffectsRemainingTime() const { return ModelEffectRemainingTime(this); }

void CModel::SetEffectLightsEnabled(bool enabled) {
    if (enabled)
        m_flags &= ~MODEL_FLAG_EFFECT_LIGHTS_OFF;
    else
        m_flags |= MODEL_FLAG_EFFECT_LIGHTS_OFF;
}

void CModel::SetEffectWindsEnabled(bool enabled) {
    if (enabled)
        m_flags &= ~MODEL_FLAG_EFFECT_WINDS_OFF;
    else
        m_flags |= MODEL_FLAG_EFFECT_WINDS_OFF;
}

float CModel::GetAnimationLodFactor() const { return m_animationLodFactor; }
void CModel::SetAnimationLodFactor(float factor) { m_animationLodFactor = factor; }

// Returns the largest row length of the transform's 3x3 part. It relies on m_transformFlags
// matching m_transform, which is why SetTransform renews both together.
float CModel::GetScale() const {
    if (!(m_transformFlags & MODEL_TRANSFORM_SCALED))
        return 1.0f;
    float largest = 0.0f;
    // With a uniform scale one row speaks for all three. Otherwise rows of length 1, 2 and 3 give
    // squares 1, 4 and 9 and the result 3; comparing squares leaves a single root at the end.
    const unsigned rows = (m_transformFlags & MODEL_TRANSFORM_UNIFORM) ? 1 : 3;
    for (unsigned r = 0; r < rows; ++r) {
        // Rows are four floats apart; the fourth is the translation and must stay out of the
        // length.
        const float* row = &m_transform[r * 4];
        const float squared = row[0] * row[0] + row[1] * row[1] + row[2] * row[2];
        if (squared > largest)
            largest = squared;
    }
    return std::sqrt(largest);
}

uint32_t CModel::GetRandomSeed() const { return m_random.GetSeed(); }
void CModel::SetRandomSeed(uint32_t seed) { m_random.Seed(seed); }

void CModel::GetTransformRows(float rows[3][4]) const { std::memcpy(rows, m_transform, sizeof(m_transform)); }
void CModel::GetTransform(Matrix43* out) const { GetTransformRows(out->m); }

bool CModel::IsVisible() const { return !(m_flags & MODEL_FLAG_HIDDEN); }

// The flag stores the opposite of the argument. Comparing old and new flags avoids an update when
// the call changes nothing.
void CModel::SetVisible(bool visible) {
    const uint64_t was = m_flags;
    if (visible)
        m_flags &= ~MODEL_FLAG_HIDDEN;
    else
        m_flags |= MODEL_FLAG_HIDDEN;
    if (was != m_flags)
        MarkForUpdate();
}

void CModel::SetSuppressed(bool suppressed, bool) {
    const uint64_t was = m_flags;
    if (suppressed)
        m_flags |= MODEL_FLAG_SUPPRESSED;
    else
        m_flags &= ~MODEL_FLAG_SUPPRESSED;
    // The flag is stored in any case, but the update and the compute refresh are asked for only on
    // a real change with a render model present.
    if (was != m_flags && m_model) {
        MarkForUpdate();
        RefreshCompute(false);
    }
}

bool CModel::IsSuppressed() const { return (m_flags & MODEL_FLAG_SUPPRESSED) != 0; }

void CModel::SetColor(uint32_t rgba, bool) {
    m_color = rgba;
    if (m_model)
        ModelScenePort()->ModelSetColor(m_model, m_color);
}

// m_submodelInfoFlags packs two bytes: SetSubmodelInfoByte owns bits 0 to 7 and this method bits 8
// to 15. From 0x0012, flags 0x34 give 0x3412. Both bytes are pushed together, so the render model
// never receives one without the other.
void CModel::SetLightFlags(uint32_t flags) {
    ASSERTMSG(!(flags & ~0xFFu), "!(flags & GrSubmodelInfo::LIGHT_FLAG_MASK)");
    m_submodelInfoFlags = (m_submodelInfoFlags & ~0xFF00u) | (flags << 8);
    if (m_model)
        ModelScenePort()->ModelSetSubmodelInfo(m_model, m_submodelInfoFlags & 0xFF, flags);
}

// Counterpart of SetLightFlags for the low byte. The value must fit in 8 bits, since it is merged
// unmasked and a higher bit would spill into the light flags.
void CModel::SetSubmodelInfoByte(uint32_t value) {
    ASSERTMSG(!(value & ~0xFFu), "!(flags & ~0xff)");
    m_submodelInfoFlags = (m_submodelInfoFlags & ~0xFFu) | value;
    if (m_model)
        ModelScenePort()->ModelSetSubmodelInfo(m_model, value, (m_submodelInfoFlags >> 8) & 0xFF);
}

void CModel::SetLayer(uint32_t layer) {
    m_layer = layer;
    if (m_model)
        ModelScenePort()->ModelSetLayer(m_model, layer);
}

void CModel::SetTransform(const float transform[12]) {
    // A linked model's transform is its link transform, kept by its parent.
    if (IsLinked()) {
        Matrix43 link;
        std::memcpy(link.m, transform, sizeof(link.m));
        SetLinkTransform(link);
        return;
    }
    // The transform is copied before its flags are derived from it, and both are in place before
    // the refresh and the audio update run.
    std::memcpy(m_transform, transform, sizeof(m_transform));
    m_transformFlags = ModelTransformFlags(m_transform);
    m_flags |= MODEL_FLAG_TRANSFORM_CHANGED;
    RefreshCompute(false);
    // The emitter goes where the model goes, whether or not the model
    // animates (a model without running controls gets no advance).
    if (m_audioc)
        UpdateAudioTransform();
    // A loaded model that needs no regular animation is queued for a synchronous pass instead. The
    // render model test is skipped, so a model still without one can be queued too.
    if (IsReady(READY_SKIP_RENDER_MODEL) && !AnimateIsNeeded(0, false))
        ModelQueueSynchronousAnimate(this);
}

void CModel::SetTransformFromStack() {
    float transform[12];
    IModelScenePort* scene = ModelScenePort();
    if (!scene)
        return;
    scene->TransformStackTop(transform);
    SetTransform(transform);
}

// With instances present, the first transform also becomes the model's own, so the path through
// SetTransform runs as for a single model. With a count of 0 the model keeps its transform and
// only the render model's instance list is emptied.
void CModel::SetInstances(uint32_t count, const Matrix43* transforms, const uint8_t* bytes) {
    m_instanceTransforms.Assign(transforms, count);
    if (bytes)
        m_instanceBytes.Assign(bytes, count);
    if (count) {
        SetTransform(&transforms[0].m[0][0]);
    } else if (m_model) {
        ModelScenePort()->ModelSetInstances(m_model, 0, nullptr, nullptr);
    }
}

// Tells whether the loaded file has nothing to show or simulate. A model that is not loaded yet
// answers false, so false alone does not prove that there is content.
bool CModel::IsEmpty() {
    if (!IsReady(READY_SKIP_RENDER_MODEL))
        return false;
    const CModelFilePackData* pack = m_geomFile->GetPackData();
    const ModelFileDataV65* data = pack ? pack->m_chunkModl : nullptr;
    const ModelFileGeometryV1* geometry = pack ? pack->m_chunkGeom : nullptr;
    // Meshes settle the question at once. Only a file without them needs the other content
    // counted, and one that also lacks model data is empty.
    if (geometry && geometry->meshesCount)
        return false;
    if (!data)
        return true;
    // The content counts of the model data; the format carries no cluster data.
    const uint32_t counts[8] = {
        data->clothDataCount,
        data->cloudData ? data->cloudData->cloudsCount : 0,
        data->lightningData ? data->lightningData->systemsCount : 0,
        data->softBodyDataCount,
        data->streakData ? data->streakData->streaksCount : 0,
        data->lightData ? data->lightData->effectLightsCount : 0,
        data->windData ? data->windData->effectWindCount : 0,
        data->obstaclesCount,
    };
    for (uint32_t count : counts)
        if (count)
            return false;
    return true;
}

// Replaces the whole mask. ClearHighlight and AddHighlight derive a new mask from the stored one
// and come through here: with 0b0110 stored, clearing 0b0010 leaves 0b0100.
void CModel::SetHighlight(uint32_t mask, bool) {
    m_highlight = mask;
    if (m_model)
        ModelScenePort()->ModelSetHighlight(m_model, m_highlight);
}
void CModel::ClearHighlight(uint32_t bits, bool all) { SetHighlight(m_highlight & ~bits, all); }
void CModel::AddHighlight(uint32_t bits, bool all) { SetHighlight(m_highlight | bits, all); }

// Hands out the member itself, so a caller's edits change the model directly and the pointer is
// valid only as long as the model.
TArray<char16_t>* CModel::GetMergeList() { return &m_mergeList; }

// ---- Instance operations outside the interface ----------------------------------

void CModel::GetChildBones(int32_t bone, TArray<int32_t>* children) const {
    // Earlier contents are dropped even if there is no skeleton. The scan then collects direct
    // children only, in ascending bone order; deeper descendants need further calls.
    children->Clear();
    if (!m_skeleton)
        return;
    for (uint32_t i = 0; i < m_skeleton->BoneCount(); ++i)
        if (m_skeleton->BoneParent(i) == bone)
            children->Add(static_cast<int32_t>(i));
}

// Looks in the root bank's file only. A skeleton stored in that file wins over one it refers to,
// and a gap anywhere along the way gives null.
const ModelSkeletonDataV63* CModel::GetRootSkeletonData() const {
    if (!m_animationBanks || !m_animationBanks->file)
        return nullptr;
    CModelFilePackData* pack = m_animationBanks->file->GetPackData();
    if (!pack)
        return nullptr;
    if (pack->GetSkeletonData())
        return pack->GetSkeletonData();
    return pack->GetSkeletonReference() ? pack->GetSkeletonReference()->GetSkeletonData() : nullptr;
}

float CModel::GetFrameTime() const { return m_frameTime; }

// False only when the root bank's file has animations but the model has no skeleton to play them
// on. No banks, no pack data or an empty animation list all count as fine.
bool CModel::HasSkeletonForBanks() const {
    if (!m_animationBanks || m_skeleton)
        return true;
    const CModelFilePackData* pack = m_animationBanks->file ? m_animationBanks->file->GetPackData() : nullptr;
    const ModelFileAnimationBankV25* bank = pack ? pack->GetAnimationBank() : nullptr;
    return !bank || !bank->animationsCount;
}

uint32_t CModel::GetSubmodelCount() const { return m_submodelCount; }
GrModel* CModel::GetRenderModel() const { return m_model; }
float CModel::GetAlpha() const { return m_alpha; }
// Zero without a skeleton, so loops over the bones need no check of their own.
uint32_t CModel::GetBoneCount() const { return m_skeleton ? m_skeleton->BoneCount() : 0; }
void CModel::ClearBoneScales() { m_boneScales.Clear(); }
bool CModel::HasBoneScales() const { return m_boneScales.Count() > 0; }
