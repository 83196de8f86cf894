// Bone constraints: secondary bones (hair, tails, cloth straps) simulated as
// points hanging from their parent's origin. Each point keeps its velocity
// and swing, feels gravity (+z is down here), wind and drag, and is held by
// soft limits on its swing angle, twist and distance and by links to other
// bones; then the bone's local rotation and position are rewritten so that
// its children follow.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelBoneConstraintInt.h"
#include "Engine/Model/ModelEffectInt.h"
#include "Engine/Model/ModelIk.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

constexpr float BC_PI = 3.14159265358979f;
constexpr float BC_DEGREES = 57.29578f;
constexpr float BC_RADIANS = 0.017453292f;
// A pass whose summed time stays below this banks the time in the component's leftover and runs
// with this value as elapsed and moves false, so points keep their place while the limits still
// shape the pose.
constexpr float BC_STEP_MIN = 1e-6f;
// Longer passes are cut to this and the excess is dropped, since leftover is zeroed as well: a dt
// of 0.8 simulates 0.5 seconds and loses 0.3.
constexpr float BC_STEP_MAX = 0.5f;
constexpr float BC_GRAVITY = 384.0f;
// Compared with a squared distance, so the threshold is 100 units of parent movement between two
// passes.
constexpr float BC_TELEPORT_SQUARED = 10000.0f;
constexpr float BC_VELOCITY_MAX = 10000.0f;

float BcLength(const BcVec& a) { return std::sqrt(MathDot(a, a)); }
// A zero vector comes back unchanged instead of becoming NaN, so a caller that needs a direction
// has to check the length itself.
BcVec BcNormal(const BcVec& a) {
    const float length = BcLength(a);
    return length > 0.0f ? (a * (1.0f / length)) : a;
}
bool BcFinite(const BcVec& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }
// The angle between two vectors, 0 to pi.
float BcAngle(const BcVec& a, const BcVec& b) {
    // atan2 of sine and cosine stays accurate near 0 and pi, where acos loses precision, and the
    // inputs need not be unit length. If either vector is zero the angle is 0.
    return std::atan2(BcLength(MathCross(a, b)), MathDot(a, b));
}

// Matrix43 is used as rows with the translation in the fourth column. BcRotate leaves that column
// out, so use BcPoint for positions and BcRotate for directions and offsets.
BcVec BcPoint(const Matrix43& m, const BcVec& p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}
BcVec BcRotate(const Matrix43& m, const BcVec& p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z, m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z,
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z};
}
BcVec BcTranslation(const Matrix43& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// KitMatrix4 stores columns one after another, so element (row, col) is at col * 4 + row and the
// translation is at indices 12 to 14. The fourth row is dropped.
void BcKitToMatrix(const KitMatrix4& k, Matrix43* out) {
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            out->m[row][col] = k.m[col * 4 + row];
}
bool BcMatrixGood(const Matrix43& m) {
    for (const auto& row : m.m)
        for (float v : row)
            if (!std::isfinite(v))
                return false;
    return m.IsValid();
}

// Quaternions (x, y, z, w); BcQuatMul(a, b) applies b first.
struct BcQuat {
    float v[4] = {0, 0, 0, 1};
};
BcQuat BcQuatMul(const BcQuat& a, const BcQuat& b) {
    BcQuat r;
    KitQuatMultiply(a.v, b.v, r.v);
    return r;
}
BcQuat BcQuatAxisAngle(const BcVec& axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {{axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)}};
}
// Expands q * p * conjugate(q) into two cross products. It holds for unit quaternions; another
// length would distort the vector as well as turn it.
BcVec BcQuatRotate(const BcQuat& q, const BcVec& p) {
    const BcVec u{q.v[0], q.v[1], q.v[2]};
    const float w = q.v[3];
    const BcVec t = MathCross(u, p) * 2.0f;
    return (p + (t * w)) + MathCross(u, t);
}
// The shortest rotation taking unit a onto unit b.
BcQuat BcQuatBetween(const BcVec& a, const BcVec& b) {
    const BcVec axis = MathCross(a, b);
    const float length = BcLength(axis);
    const float angle = std::atan2(length, MathDot(a, b));
    // A vanishing cross product means the vectors are either parallel or opposite. The angle tells
    // them apart: near 0 needs no rotation, near pi needs a half turn about an axis that the cross
    // product cannot supply.
    if (length < 1e-12f) {
        if (angle < 1.0f)
            return {};
        // Opposite: any axis perpendicular to a.
        BcVec perpendicular = MathCross(a, BcVec{1, 0, 0});
        // When a lies along x, its cross product with x vanishes, so y is used to get a usable
        // perpendicular.
        if (BcLength(perpendicular) < 1e-3f)
            perpendicular = MathCross(a, BcVec{0, 1, 0});
        return BcQuatAxisAngle(BcNormal(perpendicular), BC_PI);
    }
    return BcQuatAxisAngle((axis * (1.0f / length)), angle);
}
bool BcQuatIsIdentity(const BcQuat& q) { return q.v[0] == 0 && q.v[1] == 0 && q.v[2] == 0 && q.v[3] == 1; }
// From a to b by t on the shorter arc; nearly equal ends mix linearly.
BcQuat BcQuatBlend(const BcQuat& a, BcQuat b, float t) {
    // A quaternion and its negation are the same rotation. Flipping b when the dot product is not
    // positive keeps the blend on the shorter arc.
    float cosine = a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2] + a.v[3] * b.v[3];
    if (cosine <= 0.0f) {
        for (float& v : b.v)
            v = -v;
        cosine = -cosine;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Closer than this, sin(theta) is too small to divide by, so the linear weights stand. The sum
    // is not normalised, but at this distance its length stays within about 0.0002 of 1.
    if (cosine < 0.9995f) {
        const float theta = std::acos(cosine);
        const float s = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    BcQuat r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = a.v[i] * wa + b.v[i] * wb;
    return r;
}

// Shapes the strength of a soft limit from the ramp value u. At u = 0.25 the types give 0.25 (0),
// 0.5 (2), 0.0625 (3) and 0.15625 (4); other types pull at full strength at once. Types 0, 2 and 3
// are not capped, so a u above 1 makes the pull stronger than the strength parameter.
float BcCurve(uint8_t type, float u) {
    switch (type) {
    case 0: return u;
    case 2: return std::sqrt(u);
    case 3: return u * u;
    case 4: return u < 0.0f ? 0.0f : u >= 1.0f ? 1.0f : 3.0f * u * u - 2.0f * u * u * u;
    default: return 1.0f;
    }
}

}  // namespace

// ---- Records -----------------------------------------------------------------------

static ModelConstraintComponent* BcComponent(CModel* model) {
    // The component is made on first use, so models without constraints carry a null pointer.
    // Read-only paths test m_constraintc instead of calling this, which would allocate.
    if (!model->m_constraintc)
        model->m_constraintc = MemNew<ModelConstraintComponent>(model->m_memCategories.ids[0]);
    return model->m_constraintc;
}

// The component owns its constraints and the saved pose. The array holds raw pointers, so code
// that removes an entry must delete the constraint itself.
ModelConstraintComponent::~ModelConstraintComponent() {
    for (BoneConstraint* constraint : constraints)
        MemDelete(constraint);
    if (saved)
        KitLocalPoseFree(saved);
}

void ModelBoneConstraintsDestroy(CModel* model) {
    MemDelete(model->m_constraintc);
    // With the pointer cleared, HasBoneConstraints reports false and a later BcComponent call
    // starts with a new component.
    model->m_constraintc = nullptr;
}

KitLocalPose* ModelBoneConstraintsSavePose(CModel* model) {
    ModelConstraintComponent* component = BcComponent(model);
    // The buffer is reused from pass to pass and replaced when the bone count differs. The
    // component keeps ownership, so the returned pointer must not be freed by the caller or held
    // across a change of skeleton.
    if (component->saved && component->saved->boneCount != model->m_localPose->boneCount) {
        KitLocalPoseFree(component->saved);
        component->saved = nullptr;
    }
    if (!component->saved)
        component->saved = KitLocalPoseCreate(model->m_localPose->boneCount);
    KitLocalPoseCopy(component->saved, *model->m_localPose);
    return component->saved;
}

// The rest world matrix of a bone from its inverse bind matrix; identity,
// logged, when that cannot be inverted.
static Matrix43 BcRestWorld(CModel* model, int32_t bone, const char* message) {
    Matrix43 m;
    m.SetIdentity();
    // A root has no parent, so its parent index is negative and the rest frame is the model's own
    // space.
    if (bone < 0)
        return m;
    BcKitToMatrix(model->m_skeleton->BoneInverseWorld(static_cast<uint32_t>(bone)), &m);
    Matrix43 world;
    MathMatrixInvert(&world, m);
    if (!BcMatrixGood(world)) {
        model->Log(LOG_ERROR, message, model->m_skeleton->BoneName(static_cast<uint32_t>(bone)));
        world.SetIdentity();
    }
    return world;
}

static Matrix43 BcModelTransform(const CModel* model) {
    Matrix43 m;
    // The raw copy requires m_transform to have the same element order as Matrix43: three rows of
    // four, translation last.
    std::memcpy(m.m, model->m_transform, sizeof(m.m));
    return m;
}

// Puts the simulated point at the bone's rest place in the world with no motion. It reads
// c->boneIndex, so that must be set first. BcInsert uses it for new constraints and BcApplyOne
// uses it to recover from an unusable result.
void ModelBoneConstraintStartFromRest(CModel* model, BoneConstraint* c) {
    const KitTransform rest = model->m_skeleton->BoneLocal(static_cast<uint32_t>(c->boneIndex));
    BcVec n{rest.position[0], rest.position[1], rest.position[2]};
    n = BcNormal(n);
    // True for a rest direction pointing straight up or straight down; the helper h is then x,
    // since a sideways reference is needed.
    const bool vertical = std::fabs(std::fabs(MathDot(n, BcVec{0, 0, -1})) - 1.0f) <= 1e-6f;
    const BcVec h = vertical ? BcVec{1, 0, 0} : BcVec{0, -1, 0};
    // The double cross product equals n * dot(n, h) - h, which is -h with its part along n
    // removed, and so is perpendicular to n. For n = (0, 0, -1) and h = (1, 0, 0) the tangent is
    // (-1, 0, 0).
    c->tangent = BcNormal(MathCross(n, MathCross(n, h)));
    // The products vanish when the rest direction is zero or runs along y, parallel to h. The x
    // axis is then perpendicular to the y case and gives the twist a usable reference.
    if (!BcFinite(c->tangent) || BcLength(c->tangent) < 0.5f)
        c->tangent = {1, 0, 0};
    const Matrix43 world = BcRestWorld(model, c->boneIndex, "Invalid InverseWorld4x4 on bone '%s'");
    const int32_t parent = model->m_skeleton->BoneParent(static_cast<uint32_t>(c->boneIndex));
    ASSERTMSG(parent < int32_t(model->m_skeleton->BoneCount()), "bone.ParentIndex < m_skeleton->BoneCount");
    const Matrix43 parentWorld = BcRestWorld(model, parent, "Invalid InverseWorld4x4 on parent bone '%s'");
    const Matrix43 transform = BcModelTransform(model);
    c->worldPosition = BcPoint(transform, BcTranslation(world));
    c->angularOrigin = BcPoint(transform, BcTranslation(parentWorld));
    // The tangent goes from the parent's rest frame to model space and then to the world. It is
    // normalised because the model transform may scale.
    c->worldTangent = BcNormal(BcRotate(transform, BcRotate(parentWorld, c->tangent)));
    c->angularAxis = {1, 0, 0};
    c->angularSpeed = 0.0f;
    c->distanceVelocity = {0, 0, 0};
    c->twistSide = 0.0f;
    // The parent is where the pass first sees it: a model created away from
    // the origin is no teleport.
    c->seenParent = c->angularOrigin;
}

// Replaces the settings and links but leaves the simulated state alone, so a constraint can be
// retuned while it swings. boneIndex must already be set, because links to the bone itself are
// rejected against it.
void ModelBoneConstraintGive(CModel* model, BoneConstraint* c, const BoneConstraintDef& def) {
    std::memcpy(c->curves, def.curves, sizeof(c->curves));
    c->flags = def.flags;
    c->bone = def.bone;
    std::memcpy(c->base, def.params, sizeof(c->base));
    // Current values start equal to the base ones. Animation overwrites current, while base stays
    // as the definition that GetBoneConstraintDefinitions hands back.
    std::memcpy(c->current, def.params, sizeof(c->current));
    c->links.Clear();
    // The solver holds at most BONE_CONSTRAINT_LINKS_MAX links; further
    // definitions (damaged or hand-made content) are cut.
    const uint32_t count = std::min(def.links.Count(), BONE_CONSTRAINT_LINKS_MAX);
    for (uint32_t i = 0; i < count; ++i) {
        const BoneConstraintLinkDef& link = def.links[i];
        const int32_t bone = model->GetBoneIndexByToken(link.bone);
        // Links to an unknown bone or to the constrained bone itself are dropped. They still use
        // up a place, because the cut above counts definitions and not accepted links.
        if (bone < 0 || bone == c->boneIndex)
            continue;
        const float a = link.angleA * BC_RADIANS;
        const float b = link.angleB * BC_RADIANS;
        // Turns the two angles into a unit direction. Both at zero give (0, -1, 0); angleA = 90
        // gives (0, 0, -1); angleA = 0 with angleB = 90 gives (1, 0, 0).
        // GetBoneConstraintDefinitions inverts these two lines, so change them together.
        BcVec dir{0, -std::cos(a), -std::sin(a)};
        dir = {dir.x * std::cos(b) - dir.y * std::sin(b), dir.x * std::sin(b) + dir.y * std::cos(b), dir.z};
        const int32_t parent = model->m_skeleton->BoneParent(static_cast<uint32_t>(bone));
        // The direction is defined in the model's rest space and stored relative to the linked
        // bone's parent, so that it turns with that parent in the animated pose. A linked root
        // keeps it in model space.
        if (parent >= 0) {
            Matrix43 inverse;
            BcKitToMatrix(model->m_skeleton->BoneInverseWorld(static_cast<uint32_t>(parent)), &inverse);
            dir = BcRotate(inverse, dir);
        }
        c->links.Add({bone, dir, link.minimum, link.maximum, link.bone});
    }
}

// Writes the list position through at only on success; on null the caller's value is untouched.
static BoneConstraint* BcFind(const ModelConstraintComponent* component, int32_t bone, uint32_t* at) {
    for (uint32_t i = 0; i < component->constraints.Count(); ++i)
        if (component->constraints[i]->boneIndex == bone) {
            *at = i;
            return component->constraints[i];
        }
    return nullptr;
}

// Animations name constraints by bone and bind them by their place in the
// sorted list: a constraint that comes or goes makes them look again.
static void BcTargetsChanged(CModel* model) { ModelEffectGet(model)->TargetsChanged(); }

static BoneConstraint* BcInsert(CModel* model, int32_t bone) {
    ModelConstraintComponent* component = BcComponent(model);
    BoneConstraint* c = MemNew<BoneConstraint>(model->m_memCategories.ids[0]);
    c->boneIndex = bone;
    uint32_t at = 0;
    // The list stays sorted by bone index. BoneConstraintApplyAll depends on it: a parent's
    // constraint must run before the child reads the parent's world matrix.
    while (at < component->constraints.Count() && component->constraints[at]->boneIndex < bone)
        ++at;
    component->constraints.InsertAt(at) = c;
    // The new constraint has a rest state but no flags or parameters yet. The callers follow with
    // ModelBoneConstraintGive before a pass can use it.
    ModelBoneConstraintStartFromRest(model, c);
    BcTargetsChanged(model);
    return c;
}

// ---- Interface ---------------------------------------------------------------------

bool CModel::HasBoneConstraints() const { return m_constraintc && m_constraintc->constraints.Count(); }

void CModel::SetBoneConstraint(const BoneConstraintDef& def, bool remove) {
    const int32_t bone = GetBoneIndexByToken(def.bone);
    // Unknown bones are ignored, and so are roots, because the simulation works in the frame of a
    // parent.
    if (bone < 0 || m_skeleton->BoneParent(static_cast<uint32_t>(bone)) < 0)
        return;
    uint32_t at = 0;
    BoneConstraint* c = m_constraintc ? BcFind(m_constraintc, bone, &at) : nullptr;
    // Removal goes by bone alone; the rest of the definition is not read. The pointer is deleted
    // before its slot is taken out, so nothing may walk the list between the two calls.
    if (c && remove) {
        MemDelete(c);
        m_constraintc->constraints.RemoveAt(at);
        BcTargetsChanged(this);
        return;
    }
    if (remove)
        return;
    if (!c) {
        c = BcInsert(this, bone);
        ModelAnimEnsureOnList(this);  // constraints simulate every pass
    }
    // An existing constraint reaches this line without a restart, so it takes the new settings and
    // keeps its position and velocity.
    ModelBoneConstraintGive(this, c, def);
}

void CModel::ClearBoneConstraints() {
    if (!m_constraintc)
        return;
    // With an empty list there is nothing for animations to bind again, so the notification is
    // skipped. The component, with its saved pose and leftover time, outlives the clearing.
    if (!m_constraintc->constraints.Count())
        return;
    for (BoneConstraint* c : m_constraintc->constraints)
        MemDelete(c);
    m_constraintc->constraints.Clear();
    BcTargetsChanged(this);
}

void CModel::RemoveBoneConstraint(uint64_t token) {
    uint32_t at = 0;
    const int32_t bone = GetBoneIndexByToken(token);
    if (!m_constraintc || bone < 0)
        return;
    if (BoneConstraint* c = BcFind(m_constraintc, bone, &at)) {
        MemDelete(c);
        m_constraintc->constraints.RemoveAt(at);
        BcTargetsChanged(this);
    }
}

void CModel::GetBoneConstraintDefinitions(TArray<BoneConstraintDef>* out) const {
    out->Clear();
    if (!m_constraintc)
        return;
    for (const BoneConstraint* c : m_constraintc->constraints) {
        BoneConstraintDef& def = out->New();
        std::memcpy(def.curves, c->curves, sizeof(def.curves));
        def.flags = c->flags;
        def.bone = c->bone;
        // Reports base and not current, so that a momentary animated value does not become part of
        // the definition.
        std::memcpy(def.params, c->base, sizeof(def.params));
        for (const BoneConstraintLink& link : c->links) {
            // Back from the frame of the linked bone's parent.
            BcVec dir = link.direction;
            const int32_t parent = m_skeleton->BoneParent(static_cast<uint32_t>(link.bone));
            if (parent >= 0) {
                Matrix43 inverse;
                BcKitToMatrix(m_skeleton->BoneInverseWorld(static_cast<uint32_t>(parent)), &inverse);
                Matrix43 world;
                MathMatrixInvert(&world, inverse);
                dir = BcRotate(world, dir);
            }
            // The clamp guards asin against rounding just past 1. asin returns -90 to 90 degrees,
            // so the angles can differ from those given while the direction is the same: 120 and 0
            // come back as 60 and 180.
            const float a = -std::asin(std::clamp(dir.z, -1.0f, 1.0f));
            const float b = std::atan2(dir.x, -dir.y);
            def.links.Add({a * BC_DEGREES, b * BC_DEGREES, link.minimum, link.maximum, link.token});
        }
    }
}

// Changes an existing constraint and keeps its motion. Unlike SetBoneConstraint it does not create
// one, and returns false if the bone is unknown or has none.
bool CModel::UpdateBoneConstraint(const BoneConstraintDef& def) {
    uint32_t at = 0;
    const int32_t bone = GetBoneIndexByToken(def.bone);
    BoneConstraint* c = m_constraintc && bone >= 0 ? BcFind(m_constraintc, bone, &at) : nullptr;
    if (!c)
        return false;
    ModelBoneConstraintGive(this, c, def);
    return true;
}

// ---- Creation from the model file --------------------------------------------------

void ModelBoneConstraintDefFromFile(const ModelBoneConstraintV63& record, BoneConstraintDef* def) {
    def->curves[BCC_COMPRESS] = record.distanceInnerType;
    def->curves[BCC_STRETCH] = record.distanceOuterType;
    def->curves[BCC_ANGLE] = record.angleType;
    def->curves[BCC_TWIST] = record.twistType;
    def->flags = record.flags;
    def->bone = record.token;
    // The values are copied by position, so this order must follow the BCP_ indices. A parameter
    // added to or moved in one place needs the same change in the other.
    const float params[BCP_COUNT] = {record.animBlend,
                                     record.collisionRadius,
                                     record.drag,
                                     record.ellipseRatio,
                                     record.gravity,
                                     record.twistOffset,
                                     record.wind,
                                     record.angle[0],
                                     record.angle[1],
                                     record.angleStrength,
                                     record.distanceInner[0],
                                     record.distanceInner[1],
                                     record.distanceInnerStrength,
                                     record.distanceOuter[0],
                                     record.distanceOuter[1],
                                     record.distanceOuterStrength,
                                     record.twist[0],
                                     record.twist[1],
                                     record.twistStrength};
    std::memcpy(def->params, params, sizeof(params));
    // CreateBoneConstraints passes the same def for one record after another, so the previous
    // record's links have to go.
    def->links.Clear();
    for (uint32_t i = 0; i < record.linksCount; ++i) {
        const ModelBoneConstraintLinkV63& link = record.links[i];
        def->links.Add({link.angle, link.azimuth, link.distance[0], link.distance[1], link.token});
    }
}

void CModel::CreateBoneConstraints() {
    // Clearing comes before the skeleton test, so a model left without a skeleton also loses its
    // constraints.
    ClearBoneConstraints();
    if (!m_skeleton)
        return;
    ASSERTMSG(m_geomFile, "m_geomFile");
    const CModelFilePackData* pack = m_geomFile->GetPackData();
    ASSERTMSG(pack, "fileData");
    const ModelSkeletonDataV63* skeletonData = m_skeletonSet;
    ASSERTMSG(skeletonData, "skeletonData");
    const ModelFileSkeletonV1* skel = pack->m_chunkSkel;
    const ModelSkeletonOverridesV1* overrides = skel ? skel->overrides : nullptr;
    // Bones in use: those the geometry binds and their ancestors.
    const uint32_t boneCount = m_skeleton->BoneCount();
    TArray<uint8_t> used;
    used.SetCount(boneCount);
    for (uint32_t bone = boneCount; bone-- > 0;) {
        if (!IsBoneUsedByGeometry(int32_t(bone)))
            continue;
        // The climb stops at a bone that is already marked, because its ancestors were marked when
        // it was. This keeps the work near one visit per bone.
        for (int32_t b = int32_t(bone); b >= 0 && !used[b]; b = m_skeleton->BoneParent(uint32_t(b)))
            used[b] = 1;
    }
    struct Pair {
        int32_t bone;
        const ModelBoneConstraintV63* record;
    };
    TArray<Pair> pairs;
    for (uint32_t i = 0; i < skeletonData->boneConstraintsCount; ++i) {
        const ModelBoneConstraintV63* record = &skeletonData->boneConstraints[i];
        // An override with the same token replaces the whole record, not single fields, and the
        // last match wins. Overrides with no matching record in the skeleton data add nothing.
        if (overrides)
            for (uint32_t j = 0; j < overrides->boneConstraintsCount; ++j)
                if (overrides->boneConstraints[j].token == record->token)
                    record = &overrides->boneConstraints[j];
        const int32_t bone = GetBoneIndexByToken(record->token);
        // Skips records that ask for no angle, twist or distance behaviour, bones that neither the
        // geometry nor a descendant in use needs, and roots.
        if (!(record->flags & (BONE_CONSTRAINT_ANGLE | BONE_CONSTRAINT_TWIST | BONE_CONSTRAINT_DISTANCE)) || bone < 0 ||
            !used[bone] || m_skeleton->BoneParent(uint32_t(bone)) < 0)
            continue;
        pairs.Add({bone, record});
    }
    // The stable sort keeps file order among records for one bone, so the check below lets the
    // first of them win.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.bone < b.bone; });
    BoneConstraintDef def;
    for (const Pair& pair : pairs) {
        uint32_t at;
        if (m_constraintc && BcFind(m_constraintc, pair.bone, &at))
            continue;
        ModelBoneConstraintDefFromFile(*pair.record, &def);
        ModelBoneConstraintGive(this, BcInsert(this, pair.bone), def);
    }
}

// ---- Simulation ----------------------------------------------------------------------

namespace {

// What one constraint's step carries between its stages.
struct BcStep {
    // world and worldInv belong to the parent and are reused for siblings, so a constraint's step
    // must not change them. The rest from start down is filled again by BcApplyOne.
    Matrix43 world;     // the parent's world matrix P
    Matrix43 worldInv;  // P's inverse
    // At least BC_STEP_MIN, so it is never zero. The divisions by it run only when moves is true.
    float elapsed;
    bool moves;
    // The world point from which the step's travel is measured. Limits that force the point
    // elsewhere move start too; otherwise the correction would be read as velocity in the next
    // step.
    BcVec start;
    bool startMoved = false;
    BcVec c;  // the point in the parent's frame
    float length;
    BcVec d;  // c's direction
    BcVec a;  // rest direction
    // The length of the bone's local position in the current pose, or in the skeleton's rest pose
    // when BONE_CONSTRAINT_REST_POSITION is set.
    float restLength;
    BcVec t;  // tangent in the parent's frame
    BcQuat swing;
    BcQuat twist;
    float twistAngle = 0.0f;
    BcVec velocity;
    BcVec end;
};

void BcLog3(const CModel* model, const char* name, const BcVec& v) {
    model->Log(LOG_ERROR, "%s [%.2f %.2f %.2f]", name, double(v.x), double(v.y), double(v.z));
}
void BcLog1(const CModel* model, const char* name, float v) { model->Log(LOG_ERROR, "%s [%.2f]", name, double(v)); }
void BcLog4(const CModel* model, const char* name, const float* q) {
    model->Log(LOG_ERROR, "%s [%.2f %.2f %.2f %.2f]", name, double(q[0]), double(q[1]), double(q[2]), double(q[3]));
}
void BcLogMatrix(const CModel* model, const char* name, const Matrix43& m) {
    model->Log(LOG_ERROR, "%s [%.2f %.2f %.2f %.2f][%.2f %.2f %.2f %.2f][%.2f %.2f %.2f %.2f]", name,
               double(m.m[0][0]), double(m.m[0][1]), double(m.m[0][2]), double(m.m[0][3]), double(m.m[1][0]),
               double(m.m[1][1]), double(m.m[1][2]), double(m.m[1][3]), double(m.m[2][0]), double(m.m[2][1]),
               double(m.m[2][2]), double(m.m[2][3]));
}

// Logs the step and the stored state when a result is rejected. It must run before the pose is
// restored and the state reset, or the values that explain the failure are gone.
void BcDump(const CModel* model, const BoneConstraint& c, const BcStep& s, const float* rotation,
            const float* position) {
    BcLog1(model, "aDistance", s.restLength);
    BcLog3(model, "aNormal", s.a);
    BcLog1(model, "cLength", s.length);
    BcLog3(model, "cNormal", s.d);
    BcLog3(model, "cPosition", s.c);
    BcLog4(model, "cRotate", s.swing.v);
    BcLog3(model, "cTangent", s.t);
    BcLog4(model, "cTwist", s.twist.v);
    BcLog3(model, "endPos", s.end);
    BcLog4(model, "localRotation", rotation);
    BcLog3(model, "localPosition", {position[0], position[1], position[2]});
    BcLog3(model, "startPos", s.start);
    model->Log(LOG_ERROR, "%s [%s]", "startPosChanged", s.startMoved ? "true" : "false");
    BcLogMatrix(model, "world", s.world);
    BcLogMatrix(model, "worldInv", s.worldInv);
    BcLog3(model, "worldVelocity", s.velocity);
    model->Log(LOG_ERROR, "%s [%x]", "flags", c.flags);
    model->Log(LOG_ERROR, "%s [%x]", "boneIndex", uint32_t(c.boneIndex));
    model->Log(LOG_ERROR, "%s [%x]", "linkCount", c.links.Count());
    BcLog3(model, "tangent", c.tangent);
    BcLog3(model, "angularAxis", c.angularAxis);
    BcLog3(model, "angularOrigin", c.angularOrigin);
    BcLog1(model, "angularSpeed", c.angularSpeed);
    BcLog3(model, "distanceVelocity", c.distanceVelocity);
    BcLog3(model, "worldPosition", c.worldPosition);
    BcLog3(model, "worldTangent", c.worldTangent);
    BcLog1(model, "animBlend", c.current[BCP_ANIM_BLEND]);
    BcLog1(model, "drag", c.current[BCP_DRAG]);
    BcLog1(model, "gravity", c.current[BCP_GRAVITY]);
    BcLog1(model, "wind", c.current[BCP_WIND]);
    model->Log(LOG_ERROR, "%s [%.2f %.2f]", "angle", double(c.current[BCP_ANGLE_SOFT]),
               double(c.current[BCP_ANGLE_HARD]));
    BcLog1(model, "angleStrength", c.current[BCP_ANGLE_STRENGTH]);
    BcLog1(model, "elapsed", s.elapsed);
}

// The soft-to-hard ramp: u from the excess over soft, 1 when the limits
// are equal (not capped otherwise).
float BcRamp(float excess, float soft, float hard) { return hard == soft ? 1.0f : excess / (hard - soft); }

// Measures how far the carried tangent s->t has turned from the rest tangent, then turns s->t back
// towards the limits. The angles are radians. side remembers between steps which way the twist
// went.
void BcTwist(const BoneConstraint& c, BcStep* s, float* side) {
    BcVec axis = MathCross(c.tangent, s->t);
    float theta = BcAngle(c.tangent, s->t);
    // Parallel or opposite tangents give no axis, so the twist is taken about the rest direction.
    axis = BcLength(axis) > 1e-12f ? BcNormal(axis) : s->a;
    const float now = MathDot(axis, s->a);
    const bool changed = (*side > 1e-6f) != (now > 1e-6f);
    // BcAngle stops at pi, so a twist that passes a half turn shows up as a smaller angle on the
    // other side. A side change above 90 degrees is read as that: 170 degrees on the new side
    // becomes 190 about the old axis. side is left as it was, so the next step still sees the turn
    // as continued.
    if (theta > BC_PI * 0.5f && changed) {
        theta = 2.0f * BC_PI - theta;
        axis = axis * (-1.0f);
    } else {
        *side = now;
    }
    // The quaternion takes the angle before the limit. The pull below changes s->t, which is
    // stored as worldTangent and reaches the pose in the next step.
    s->twist = BcQuatAxisAngle(axis, theta);
    s->twistAngle = theta;
    const float soft = c.current[BCP_TWIST_SOFT];
    const float hard = c.current[BCP_TWIST_HARD];
    if (theta <= soft)
        return;
    float u = BcRamp(theta - soft, soft, hard);
    const bool beyond = hard == soft || u >= 1.0f;
    if (beyond)
        u = 1.0f;
    // Past the hard limit the pull gets the whole excess on top, but it stops at soft. With soft
    // 0.5, hard 1.0, theta 1.2, curve type 0, strength 2 and elapsed 0.05, k is 0.1 + 0.2 = 0.3
    // and the tangent ends at 0.9.
    float k = BcCurve(c.curves[BCC_TWIST], u) * c.current[BCP_TWIST_STRENGTH] * s->elapsed;
    if (beyond)
        k += theta - hard;
    k = std::min(k, theta - soft);
    s->t = BcQuatRotate(BcQuatAxisAngle(axis, -k), s->t);
}

// False when the step ends with the point on the rest direction (planar
// swing with nothing left).
void BcAngleLimit(const BoneConstraint& c, BcStep* s) {
    const float* p = c.current;
    float soft = p[BCP_ANGLE_SOFT];
    float hard = p[BCP_ANGLE_HARD];
    if (c.flags & BONE_CONSTRAINT_ELLIPSE) {
        // The limits depend on the direction of the swing. across is the sideways part of d, and
        // its angle to the tangent moves the factor between 1 and the ratio. With ratio 0.5, a
        // soft limit of 0.6 shrinks to 0.3 where the sine reaches 1.
        const BcVec across = s->d - (s->a * MathDot(s->d, s->a));
        const float phi = BcAngle(across, s->t);
        const float factor = 1.0f + (p[BCP_ELLIPSE_RATIO] - 1.0f) * std::fabs(std::sin(p[BCP_ELLIPSE_PHASE] + phi));
        soft *= factor;
        hard *= factor;
    } else if (c.flags & BONE_CONSTRAINT_PLANAR) {
        // n is the normal of the allowed swing plane, found by turning the rest tangent about the
        // rest direction. Taking d's part along n away leaves the swing within the plane.
        const BcVec n = BcQuatRotate(BcQuatAxisAngle(s->a, -(p[BCP_ELLIPSE_PHASE] + BC_PI * 0.5f)), c.tangent);
        const BcVec left = s->d - (n * MathDot(s->d, n));
        // The point lies almost along the normal, so no direction in the plane can be trusted. It
        // goes back to the rest direction at its present length, and the angle limits are not
        // needed there.
        if (BcLength(left) < 0.001f) {
            s->d = s->a;
            s->c = s->a * s->length;
            s->swing = {};
            return;
        }
        s->d = BcNormal(left);
        s->c = s->d * s->length;
    }
    const float beta = BcAngle(s->d, s->a);
    // A soft limit of pi or more switches the limit off, because the angle between two directions
    // cannot exceed pi.
    if (soft < BC_PI && beta > soft) {
        const float u = BcRamp(beta - soft, soft, hard);
        const float x = s->elapsed * BcCurve(c.curves[BCC_ANGLE], u) * p[BCP_ANGLE_STRENGTH];
        const bool beyond = beta - x > hard;
        // The soft pull x applies unless it would still leave the point outside hard, in which
        // case g lands it exactly on hard. With soft 0.2, hard 0.6 and x = 0.5, an angle of 1.2
        // would stop at 0.7, so g becomes 0.6. The cap at beta keeps the pull from swinging past
        // the rest direction.
        const float g = std::min(beyond ? beta - hard : x, beta);
        if (g != 0.0f) {
            // The axis runs from d to a, so a positive angle closes the gap. Exactly opposite
            // directions have no axis and are left alone.
            BcVec axis = MathCross(s->d, s->a);
            if (BcLength(axis) > 1e-12f) {
                s->d = BcNormal(BcQuatRotate(BcQuatAxisAngle(BcNormal(axis), g), s->d));
                s->c = s->d * s->length;
            }
        }
        if (beyond) {
            // The snap to the hard limit moves start onto the corrected point, so that it is not
            // counted as travel.
            s->start = BcPoint(s->world, s->c);
            s->startMoved = true;
        }
    }
    s->swing = BcQuatBetween(s->a, s->d);
}

// Pulls the point's distance towards restLength, with separate limits for too short and too long.
// The limits are differences from restLength, not distances from the parent.
void BcDistance(const BoneConstraint& c, BcStep* s) {
    const float* p = c.current;
    const float e = s->restLength - s->length;
    const bool compress = e > 0.0f;
    const float soft = compress ? p[BCP_COMPRESS_SOFT] : p[BCP_STRETCH_SOFT];
    const float hard = compress ? p[BCP_COMPRESS_HARD] : p[BCP_STRETCH_HARD];
    const float strength = compress ? p[BCP_COMPRESS_STRENGTH] : p[BCP_STRETCH_STRENGTH];
    const uint8_t curve = c.curves[compress ? BCC_COMPRESS : BCC_STRETCH];
    const float sign = e > 0.0f ? 1.0f : -1.0f;
    const float magnitude = std::fabs(e);
    // A hard limit of zero means a rigid distance; the point goes straight to restLength.
    if (hard < 1e-6f) {
        s->c = s->d * s->restLength;
        return;
    }
    if (magnitude <= soft)
        return;
    float h = s->elapsed * strength * BcCurve(curve, BcRamp(magnitude - soft, soft, hard));
    // If the soft pull still leaves the point outside hard, it is moved exactly onto hard. With
    // rest length 10, length 14, soft 1, hard 3 and h = 0.3, the remaining 3.7 exceeds 3, so h
    // becomes 1 and the length 13.
    if (hard < magnitude - h) {
        h = magnitude - hard;
        // start goes to the same hard distance, so the snap adds no radial speed. If an earlier
        // limit already moved start, the corrected direction of s->c is used; otherwise start
        // keeps its own direction and the swing still counts.
        const BcVec dir = s->startMoved ? BcNormal(s->c) : BcNormal(BcPoint(s->worldInv, s->start));
        s->start = BcPoint(s->world, (dir * (s->restLength - hard * sign)));
        s->startMoved = true;
    }
    // Without this cap a strong pull or a long step would carry the point past restLength and make
    // it oscillate.
    h = std::min(h, magnitude);
    s->c = s->c + (s->d * (h * sign));
}

}  // namespace

// Treats each link as a slab: measured along the link direction from the linked bone, the point
// must lie between minimum and maximum. The violations are gathered first and applied as one push,
// so the order of the links does not decide the result.
static void BcApplyLinks(CModel* model, const BoneConstraint& c, BcStep* s) {
    // Four entries: links are cut to BONE_CONSTRAINT_LINKS_MAX when given.
    BcVec offsets[BONE_CONSTRAINT_LINKS_MAX];
    uint32_t count = 0;
    for (const BoneConstraintLink& link : c.links) {
        if (count == BONE_CONSTRAINT_LINKS_MAX)
            break;
        Matrix43 linkWorld;
        const int32_t linkParent = model->GetBoneParentIndex(link.bone);
        if (!model->GetWorldBoneMatrix(linkParent, &linkWorld)) {
            model->Log(LOG_ERROR, "BoneConstraintApplyLinks:- \"linkWorld\" Bad Bone Matrix, Index = %d", linkParent);
            linkWorld.SetIdentity();
        }
        // The direction goes from the frame of the linked bone's parent to the world, then into
        // this constraint's parent frame, where s->c lives.
        const BcVec k = BcNormal(BcRotate(s->worldInv, BcRotate(linkWorld, link.direction)));
        Coord3f position;
        if (!model->GetWorldBonePosition(link.bone, &position))
            model->Log(LOG_ERROR, "BoneConstraintApplyLinks:- Skeleton does not contain bone index = %d", link.bone);
        const BcVec o = BcPoint(s->worldInv, BcVec{position.x, position.y, position.z});
        // With limits 2 and 5, a distance of 1 gives a push of +1 along k and a distance of 7 a
        // push of -2. Inside the range the offset stays zero.
        const float distance = MathDot((s->c - o), k);
        BcVec& offset = offsets[count++];
        offset = {0, 0, 0};
        if (distance < link.minimum)
            offset = k * (link.minimum - distance);
        else if (distance > link.maximum)
            offset = k * (link.maximum - distance);
    }
    BcVec sum{0, 0, 0};
    for (uint32_t i = 0; i < count; ++i)
        sum = sum + offsets[i];
    // Links pushing the same way would add up and overshoot, so the sum is cut to the largest part
    // that a single offset has along it. Two equal pushes of 1 give 1 and not 2; two perpendicular
    // pushes of 1 give (0.5, 0.5), a compromise that meets neither link in full.
    const float sumSquared = MathDot(sum, sum);
    float largest = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        if (sumSquared > 0.0f) {
            const float projection = MathDot(offsets[i], sum) / std::sqrt(sumSquared);
            largest = std::max(largest, projection * projection);
        }
    if (sumSquared > 1e-6f && sumSquared > largest)
        sum = sum * (std::sqrt(largest) / std::sqrt(sumSquared));
    s->c = s->c + sum;
    s->length = BcLength(s->c);
    s->d = s->length > 0.0f ? (s->c * (1.0f / s->length)) : s->a;
    // start takes the same push, so links do not feed velocity. startMoved is set even for a zero
    // push, which makes BcDistance use the direction of s->c.
    s->start = s->start + BcRotate(s->world, sum);
    s->startMoved = true;
}

// Writes the step's result into the local pose (step 13).
static void BcWriteBack(CModel* model, const BoneConstraint& c, const BcStep& s, float* rotation, float* position) {
    // The share of the incoming pose in the result: 0 keeps the simulation, 1 gives the pose back.
    const float m = c.current[BCP_ANIM_BLEND];
    BcQuat q;
    std::memcpy(q.v, rotation, sizeof(q.v));
    const BcVec x{position[0], position[1], position[2]};
    const float cLength = BcLength(s.c);
    const float xLength = BcLength(x);
    if (!(c.flags & BONE_CONSTRAINT_DRIVE_PARENT)) {
        // The bone's own rotation acts first and the swing follows in the parent's frame, so the
        // children turn with the point.
        const BcQuat swung = BcQuatMul(s.swing, q);
        BcVec result = s.c;
        BcQuat turned = swung;
        if (m > 1e-6f) {
            const BcVec from = BcNormal(s.c);
            const BcVec to = BcNormal(x);
            const BcVec axis = MathCross(from, to);
            BcVec dir = from;
            // Direction and length are mixed separately, so the point moves along an arc and not a
            // chord that would shorten the bone. Lengths of 8 and 10 with m = 0.25 give 8.5.
            if (BcLength(axis) > 1e-12f)
                dir = BcQuatRotate(BcQuatAxisAngle(BcNormal(axis), m * BcAngle(from, to)), from);
            result = dir * (cLength + (xLength - cLength) * m);
            turned = BcQuatBlend(swung, q, m);
        }
        position[0] = result.x;
        position[1] = result.y;
        position[2] = result.z;
        std::memcpy(rotation, turned.v, sizeof(turned.v));
        return;
    }
    // With a driven parent the swing goes into the parent's rotation. The bone's own rotation
    // stays, and its position keeps its direction, changing only in length; applying the swing
    // here as well would count it twice.
    const float length = m > 1e-6f ? cLength + (xLength - cLength) * m : cLength;
    const BcVec kept = BcNormal(x) * length;
    position[0] = kept.x;
    position[1] = kept.y;
    position[2] = kept.z;
    float* parentRotation;
    float* parentPosition;
    if (model->GetBoneLocalRotationAndPosition(model->GetBoneParentIndex(c.boneIndex), &parentRotation,
                                               &parentPosition)) {
        BcQuat r;
        std::memcpy(r.v, parentRotation, sizeof(r.v));
        // The swing is applied before the parent's rotation because it is expressed in the
        // parent's own frame.
        BcQuat turned = BcQuatMul(r, s.swing);
        if (m > 1e-6f)
            turned = BcQuatBlend(turned, r, m);
        std::memcpy(parentRotation, turned.v, sizeof(turned.v));
    }
}

// These values feed the next step, so a NaN or infinity kept here would spread through it.
static bool BcStateFinite(const BoneConstraint& c) {
    return BcFinite(c.angularAxis) && BcFinite(c.angularOrigin) && std::isfinite(c.angularSpeed) &&
           BcFinite(c.distanceVelocity) && BcFinite(c.worldPosition) && BcFinite(c.worldTangent) &&
           std::isfinite(c.twistSide);
}

// One constraint's step; false when it was left for this frame.
static void BcApplyOne(CModel* model, BoneConstraint& c, BcStep& s, const KitMatrix4& root) {
    const float* p = c.current;
    Coord3f wind;
    ModelGetWindForce(&wind);
    // Gravity and wind enter as velocities, not accelerations: they are multiplied by elapsed
    // once, when the point moves. A gravity parameter of 0.5 adds 192 units per second along +z.
    s.velocity = (c.distanceVelocity + BcVec{0, 0, BC_GRAVITY * p[BCP_GRAVITY]}) +
                 (BcVec{wind.x, wind.y, wind.z} * (p[BCP_WIND] / 60.0f));
    const BcVec parentAt = BcTranslation(s.world);
    const BcVec moved = parentAt - c.seenParent;
    // On a jump the point and its pivot travel with the parent, so the bone is not whipped across
    // the distance. A move of (60, 80, 0) is exactly 100 units and still counts as ordinary
    // motion.
    if (MathDot(moved, moved) > BC_TELEPORT_SQUARED) {
        c.worldPosition = c.worldPosition + moved;
        c.angularOrigin = c.angularOrigin + moved;
    }
    c.seenParent = parentAt;
    s.start = c.worldPosition;
    s.startMoved = false;
    BcVec point = s.start;
    if (s.moves) {
        // angularAxis is built from the cross product of the end and start arms, so a positive
        // angle leads back to where the point came from. The minus sign carries the swing onward.
        const BcQuat r = BcQuatAxisAngle(c.angularAxis, -(c.angularSpeed * s.elapsed));
        point = (c.angularOrigin + BcQuatRotate(r, (point - c.angularOrigin))) + (s.velocity * s.elapsed);
    }
    // The point moved about the parent's old position but is now read in the parent's present
    // frame. That difference makes the bone lag behind a moving parent.
    s.c = BcPoint(s.worldInv, point);
    s.length = BcLength(s.c);
    // Written as a negated comparison so that a NaN length leaves here too.
    if (!(s.length >= 1e-6f))
        return;
    s.d = s.c * (1.0f / s.length);
    float* rotation;
    float* position;
    if (!model->GetBoneLocalRotationAndPosition(c.boneIndex, &rotation, &position))
        return;
    if (c.flags & BONE_CONSTRAINT_REST_POSITION) {
        const KitTransform rest = model->m_skeleton->BoneLocal(static_cast<uint32_t>(c.boneIndex));
        std::memcpy(position, rest.position, sizeof(rest.position));
    }
    const BcVec local{position[0], position[1], position[2]};
    s.restLength = BcLength(local);
    if (s.restLength < 1e-6f)
        return;
    // Limits are measured from the direction the pose gives the bone now, so an animated bone
    // carries its limits along.
    s.a = local * (1.0f / s.restLength);
    s.t = BcRotate(s.worldInv, c.worldTangent);
    // Removes the tangent's part along the rest direction, because twist is measured around that
    // direction. If almost nothing is left, the twist has no reference and the step is abandoned.
    s.t = s.t - (s.a * MathDot(s.t, s.a));
    if (!(BcLength(s.t) >= 0.001f))
        return;
    s.t = BcNormal(s.t);
    // At full blend the pose hides the simulation, so the twist, angle and distance limits are
    // skipped. The step still runs to keep the point near the bone for when the blend falls.
    const bool animated = p[BCP_ANIM_BLEND] >= 1.0f;
    s.twist = {};
    s.swing = {};
    // The order matters: the ellipse in BcAngleLimit measures against the tangent that BcTwist
    // leaves, links push the point after its angle was limited, and the distance comes last so
    // that the final length holds.
    if ((c.flags & BONE_CONSTRAINT_TWIST) && !animated)
        BcTwist(c, &s, &c.twistSide);
    if (!(c.flags & BONE_CONSTRAINT_ANGLE) || animated) {
        // Without an angle limit the bone may not swing, so the point is put back on the rest
        // direction.
        s.d = s.a;
        s.c = s.a * s.length;
    } else {
        BcAngleLimit(c, &s);
    }
    if (c.links.Count())
        BcApplyLinks(model, c, &s);
    if ((c.flags & BONE_CONSTRAINT_DISTANCE) && !animated) {
        BcDistance(c, &s);
    } else {
        // Without the distance behaviour the bone has a fixed length. A moved start is brought to
        // the same radius, so that the difference between start and end is swing alone.
        s.c = s.d * s.restLength;
        if (s.startMoved)
            s.start = BcPoint(s.world, (BcNormal(BcPoint(s.worldInv, s.start)) * s.restLength));
    }
    // The twist turns about the rest direction, so it must act before the swing tilts that
    // direction; BcQuatMul applies its second argument first.
    if (c.flags & BONE_CONSTRAINT_TWIST)
        s.swing = BcQuatIsIdentity(s.swing) ? s.twist : BcQuatMul(s.swing, s.twist);

    // Kept to put the bone back when the result is unusable.
    float oldRotation[4];
    float oldPosition[3];
    std::memcpy(oldRotation, rotation, sizeof(oldRotation));
    std::memcpy(oldPosition, position, sizeof(oldPosition));
    float* parentRotation = nullptr;
    float* parentPosition = nullptr;
    float oldParentRotation[4] = {0, 0, 0, 1};
    const bool driveParent = (c.flags & BONE_CONSTRAINT_DRIVE_PARENT) != 0;
    const int32_t parent = model->GetBoneParentIndex(c.boneIndex);
    // BcWriteBack may also change the parent's rotation, so that needs its own copy.
    // parentRotation stays null for constraints that do not drive their parent.
    if (driveParent && model->GetBoneLocalRotationAndPosition(parent, &parentRotation, &parentPosition))
        std::memcpy(oldParentRotation, parentRotation, sizeof(oldParentRotation));
    BcWriteBack(model, c, s, rotation, position);

    s.end = BcPoint(s.world, s.c);
    // The pose is already written here. A collision moves s.end, which becomes worldPosition and
    // so reaches the pose in the next step.
    if ((c.flags & BONE_CONSTRAINT_COLLIDE) && model->m_constraintCollision) {
        const BcVec away = s.start - s.end;
        // Keeps the start of the collision path within one bone length of its end, so a fast move
        // does not test a long sweep.
        if (BcLength(away) > s.restLength)
            s.start = s.end + (BcNormal(away) * s.restLength);
        Coord3f out{};
        if (model->m_constraintCollision(model, {s.start.x, s.start.y, s.start.z}, {s.end.x, s.end.y, s.end.z},
                                         p[BCP_COLLISION_RADIUS], &out, model->m_constraintCollisionUser))
            s.end = {out.x, out.y, out.z};
    }
    c.worldPosition = s.end;
    c.worldTangent = BcRotate(s.world, s.t);
    if (s.moves) {
        c.angularOrigin = parentAt;
        const BcVec radial = BcNormal((s.end - c.angularOrigin));
        const BcVec travel = s.end - s.start;
        // Keeps just the speed along the line from the parent to the point; the sideways part is
        // held as angular speed below. A radial travel of 3 units in 0.05 seconds gives 60 units
        // per second.
        c.distanceVelocity = (c.flags & BONE_CONSTRAINT_DISTANCE)
                                 ? (radial * (MathDot(travel, radial) / s.elapsed))
                                 : BcVec{0, 0, 0};
        c.angularAxis = {1, 0, 0};
        c.angularSpeed = 0.0f;
        if (c.flags & BONE_CONSTRAINT_ANGLE) {
            const BcVec toEnd = s.end - c.angularOrigin;
            const BcVec toStart = s.start - c.angularOrigin;
            const BcVec axis = MathCross(toEnd, toStart);
            // Arms that are too short or parallel give no reliable axis, so the swing speed stays
            // zero.
            if (BcLength(toEnd) >= 0.001f && BcLength(toStart) >= 0.001f && BcLength(axis) > 1e-12f) {
                c.angularAxis = BcNormal(axis);
                c.angularSpeed = BcAngle(toEnd, toStart) / s.elapsed;
            }
        }
        const float drag = p[BCP_DRAG];
        if (drag > 1e-6f) {
            // A share of the speed is lost per step: drag 2 over 0.1 seconds gives f = 0.8, so the
            // point keeps four fifths of its speed.
            const float f = 1.0f - s.elapsed * drag;
            // Drag slows a point; it never turns it back.
            c.distanceVelocity = f < 0.0f ? BcVec{0, 0, 0} : (c.distanceVelocity * f);
            if (f >= 0.0f)
                c.angularSpeed *= f;
        }
        // The bound is per component, so it can bend the direction of a very fast point, and the
        // vector itself may be longer than BC_VELOCITY_MAX.
        c.distanceVelocity = {std::clamp(c.distanceVelocity.x, -BC_VELOCITY_MAX, BC_VELOCITY_MAX),
                              std::clamp(c.distanceVelocity.y, -BC_VELOCITY_MAX, BC_VELOCITY_MAX),
                              std::clamp(c.distanceVelocity.z, -BC_VELOCITY_MAX, BC_VELOCITY_MAX)};
    }

    const CKitSkeleton& skeleton = *model->m_skeleton;
    // If the swing went into the parent, the parent's world matrix is stale too, so the rebuild
    // starts there. Later constraints read the world pose, so this cannot wait until the whole
    // list is done.
    const uint32_t rebuilt = uint32_t(driveParent && parent >= 0 ? parent : c.boneIndex);
    KitRebuildWorldBone(skeleton, rebuilt, *model->m_localPose, &root, model->m_worldPose);
    Matrix43 result;
    BcKitToMatrix(model->m_worldPose->world[c.boneIndex], &result);
    if (BcMatrixGood(result) && BcStateFinite(c))
        return;
    BcDump(model, c, s, rotation, position);
    // Tells whether current differs from base. The blend that BoneConstraintApplyAll sets for the
    // level of detail also counts as a difference.
    const bool animatedParams = std::memcmp(c.current, c.base, sizeof(c.base)) != 0;
    model->Log(LOG_ERROR, "Model %S: Bad bone constraint transform on bone(%s[%u]), flags(%x), animated(%s)",
               model->GetFileName(), skeleton.BoneName(uint32_t(c.boneIndex)), uint32_t(c.boneIndex), c.flags,
               animatedParams ? "true" : "false");
    // The bone keeps its animated pose this frame and the point starts again
    // from rest: a non-finite state would never recover.
    std::memcpy(rotation, oldRotation, sizeof(oldRotation));
    std::memcpy(position, oldPosition, sizeof(oldPosition));
    if (parentRotation)
        std::memcpy(parentRotation, oldParentRotation, sizeof(oldParentRotation));
    // The rejected result is already in the world pose, so it must be rebuilt from the restored
    // local pose before children read it.
    KitRebuildWorldBone(skeleton, rebuilt, *model->m_localPose, &root, model->m_worldPose);
    ModelBoneConstraintStartFromRest(model, &c);
}

// Runs one step per constraint, parents first, on the local pose and keeps the world pose in step.
// root is handed on to the world pose rebuilds.
void CModel::BoneConstraintApplyAll(const KitMatrix4& root, float dt) {
    ModelConstraintComponent* component = m_constraintc;
    if (!component || !component->constraints.Count() || !m_localPose || !m_worldPose)
        return;
    const float sum = component->leftover + dt;
    BcStep s;
    if (sum >= BC_STEP_MIN) {
        // The banked time is used up together with dt. Without banking, a run of tiny frames would
        // add up to no motion at all.
        component->leftover = 0.0f;
        s.elapsed = std::min(sum, BC_STEP_MAX);
    } else {
        component->leftover = sum;
        s.elapsed = BC_STEP_MIN;
    }
    s.moves = s.elapsed > BC_STEP_MIN;
    // -2 stands for no cached frame; it is distinct from real bone indices and from the -1 of a
    // missing parent, so the first constraint loads its matrices.
    int32_t frameParent = -2;
    bool parentGood = false;
    const float lod = m_looks.lodCurrent;  // the level shown, 0 to 2
    for (BoneConstraint* constraint : component->constraints) {
        BoneConstraint& c = *constraint;
        if (!(c.flags & BONE_CONSTRAINT_ALL_LODS) && lod > 1.0f) {
            // Fades the simulation out between levels 1 and 2: at 1.25 the blend is 0.25, and at 2
            // the animated pose has taken over.
            c.current[BCP_ANIM_BLEND] = lod - 1.0f;
            if (m_lodFlags & 0x8)
                continue;
        }
        const int32_t parent = GetBoneParentIndex(c.boneIndex);
        // Siblings are often next to each other in the list, so the parent's matrix and its
        // inverse are kept until the parent changes.
        if (parent != frameParent) {
            frameParent = parent;
            parentGood = GetWorldBoneMatrix(parent, &s.world);
            s.worldInv = s.world;
            s.worldInv.Invert();
        }
        // A parent without a usable matrix skips its constraints for this pass. Their state is
        // untouched, so they go on from the old position once the matrix is good again.
        if (!parentGood) {
            Log(LOG_ERROR, "BoneConstraintApplyAll:- Bad Bone Matrix, Index = %d", parent);
            continue;
        }
        BcApplyOne(this, c, s, root);
        // A constraint that drove its parent changed the frame of its siblings.
        if (c.flags & BONE_CONSTRAINT_DRIVE_PARENT)
            frameParent = -2;
    }
}

// The animate pass runs the constraints as the last of its solvers, on the
// root that foot IK may have moved.
void ModelIkRunBoneConstraints(CModel* model, const KitMatrix4& root, float dt) {
    model->BoneConstraintApplyAll(root, dt);
}

// The debug head scale lets the head swing: an angle-limited constraint that
// simulates at every level of detail.
void ModelIkSetHeadConstraint(CModel* model, uint64_t head, bool add) {
    BoneConstraintDef def;
    def.bone = head;
    def.flags = 0x101;
    def.params[BCP_DRAG] = 1.0f;
    // Above pi, so the test in BcAngleLimit finds no limit to enforce and the head can swing
    // freely.
    def.params[BCP_ANGLE_SOFT] = 4.0f;
    def.params[BCP_COMPRESS_STRENGTH] = 0.7f;
    // SetBoneConstraint works by bone: adding retunes a constraint the head already has, and
    // removing deletes it, whichever call created it.
    model->SetBoneConstraint(def, !add);
}
