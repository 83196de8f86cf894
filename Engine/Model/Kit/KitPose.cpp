// Transforms, skeleton views and the local and world poses of the skeletal
// layer.

#include "Engine/Model/Kit/KitPose.h"

#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"

namespace {

// Turns per-bone local transforms into world matrices, and those into composite matrices with each
// bone's stored inverse applied first. Matrices act on row vectors, with the translation in the
// last row, so a product a * b applies a before b and a bone's matrix is its local one times its
// parent's. World poses are built in a single ascending pass that reads parents already written,
// which is why the skeleton has to list parents before children. Local and world poses each live
// in one block with their arrays behind the header, obtained through the allocator hooks kept
// here.
KitAllocateFn s_allocate = nullptr;
KitFreeFn s_free = nullptr;

using Mat3 = float[3][3];  // column-vector convention: v' = M v

// Expects a unit quaternion in x, y, z, w order and does not normalize it. For a quarter turn
// about z, (0, 0, 0.7071, 0.7071), m[0][1] is 2 * (0 - 0.5) = -1 and m[1][0] is 1, so the x axis
// turns into y.
[[gnu::always_inline]] inline void QuatToMat3(const float q[4], Mat3 m) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

void Mat3Mul(const Mat3 a, const Mat3 b, Mat3 out) {
    // The product is gathered in a local array because out may be one of the inputs: Compose
    // multiplies its scale matrix in place.
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, r, sizeof(r));
}

void Mat3Transpose(const Mat3 a, Mat3 out) {
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[j][i];
    std::memcpy(out, r, sizeof(r));
}

void Mat3Apply(const Mat3 m, const float v[3], float out[3]) {
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    std::memcpy(out, r, sizeof(r));
}

// A matrix held in four vector registers, one row each.
struct Rows {
    __m128 r[4];
};

// Unaligned loads and stores are used, so a matrix needs no 16-byte alignment.
[[gnu::always_inline]] inline Rows LoadRows(const KitMatrix4& m) {
    return {{_mm_loadu_ps(m.m), _mm_loadu_ps(m.m + 4), _mm_loadu_ps(m.m + 8), _mm_loadu_ps(m.m + 12)}};
}

[[gnu::always_inline]] inline void StoreRows(const Rows& rows, KitMatrix4* out) {
    _mm_storeu_ps(out->m, rows.r[0]);
    _mm_storeu_ps(out->m + 4, rows.r[1]);
    _mm_storeu_ps(out->m + 8, rows.r[2]);
    _mm_storeu_ps(out->m + 12, rows.r[3]);
}

template <int LANE>
[[gnu::always_inline]] inline __m128 Broadcast(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(LANE, LANE, LANE, LANE));
}

// A row of a * b: a combination of b's rows, summed in the order
// a0 b0 + a1 b1 + a2 b2 + a3 b3 in four lanes at once.
[[gnu::always_inline]] inline __m128 MultiplyRow(__m128 row, const Rows& b) {
    const __m128 sum = _mm_add_ps(_mm_mul_ps(Broadcast<0>(row), b.r[0]), _mm_mul_ps(Broadcast<1>(row), b.r[1]));
    return _mm_add_ps(_mm_add_ps(sum, _mm_mul_ps(Broadcast<2>(row), b.r[2])), _mm_mul_ps(Broadcast<3>(row), b.r[3]));
}

// Written out row by row so that the rows stay in registers.
[[gnu::always_inline]] inline Rows MultiplyRows(const Rows& a, const Rows& b) {
    return {{MultiplyRow(a.r[0], b), MultiplyRow(a.r[1], b), MultiplyRow(a.r[2], b), MultiplyRow(a.r[3], b)}};
}

// The transform's matrix: the rotation times the scale/shear (column-vector
// form) in the upper 3 x 3, transposed to rows, and the position below.
// Row r of the transpose is sum_k S[k][r] * (row k of the rotation's
// transpose), the same sum in the same order as the scalar product.
[[gnu::always_inline]] inline Rows TransformRows(const KitTransform& t) {
    Mat3 r;
    QuatToMat3(t.orientation, r);
    // Each register holds a column of the rotation, which is a row of its transpose, so without
    // scale/shear these are already the finished rows.
    const __m128 c0 = _mm_setr_ps(r[0][0], r[1][0], r[2][0], 0.0f);
    const __m128 c1 = _mm_setr_ps(r[0][1], r[1][1], r[2][1], 0.0f);
    const __m128 c2 = _mm_setr_ps(r[0][2], r[1][2], r[2][2], 0.0f);
    const __m128 position = _mm_setr_ps(t.position[0], t.position[1], t.position[2], 1.0f);
    // The flag alone decides: when it is clear, whatever scaleShear holds has no effect on the
    // matrix.
    if (!(t.flags & KIT_TRANSFORM_SCALE_SHEAR))
        return {{c0, c1, c2, position}};
    const float(*s)[3] = t.scaleShear;
    // The fourth lane sums zeros that may come out as -0: masked to +0.
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    // Column r of scaleShear weights the three rotation columns. With a diagonal of 1 and s[0][1]
    // = 0.5, row(1) comes out as 0.5 * c0 + c1.
    const auto row = [&](int r) {
        const __m128 sum = _mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(s[0][r])), _mm_mul_ps(c1, _mm_set1_ps(s[1][r])));
        return _mm_and_ps(_mm_add_ps(sum, _mm_mul_ps(c2, _mm_set1_ps(s[2][r]))), xyz);
    };
    return {{row(0), row(1), row(2), position}};
}

// outer = outer o inner, both in T * R * S form: the rotations multiply and
// the inner rotation carries the outer scale/shear into the result's.
void Compose(const KitTransform& outer, const KitTransform& inner, KitTransform* out) {
    Mat3 ra, rb, rbT, linear;
    QuatToMat3(outer.orientation, ra);
    QuatToMat3(inner.orientation, rb);
    // The inner position passes through the outer scale/shear first and then the outer rotation,
    // before the outer position is added.
    Mat3Mul(ra, outer.scaleShear, linear);
    float position[3];
    Mat3Apply(linear, inner.position, position);
    // The result is built in a local because out is the same object as one of the inputs in both
    // public callers.
    KitTransform r;
    // The flags are only merged; both scaleShear matrices are multiplied in whatever the flags
    // say. A transform without the scale/shear flag therefore still has to hold the identity
    // there.
    r.flags = outer.flags | inner.flags;
    for (int i = 0; i < 3; ++i)
        r.position[i] = outer.position[i] + position[i];
    KitQuatMultiply(outer.orientation, inner.orientation, r.orientation);
    // Rounding would pull the quaternion away from unit length over repeated compositions, and
    // QuatToMat3 relies on that length.
    KitQuatNormalize(r.orientation);
    // Ra Sa Rb Sb equals (Ra Rb)(Rb^T Sa Rb) Sb, so the new scale/shear is Rb^T Sa Rb Sb. An outer
    // scale of (2, 1, 1) around an inner quarter turn about z becomes (1, 2, 1): the doubling now
    // lies along the inner y axis.
    Mat3Transpose(rb, rbT);
    Mat3 scale;
    Mat3Mul(rbT, outer.scaleShear, scale);
    Mat3Mul(scale, rb, scale);
    Mat3Mul(scale, inner.scaleShear, r.scaleShear);
    *out = r;
}

// The bone's world matrix from its local transform and its parent's world
// matrix (the offset for a root), stored and returned. parentRows, when
// given, holds the parent's world matrix already.
[[gnu::always_inline]] inline Rows WorldBone(const CKitSkeleton& skeleton, uint32_t bone, const KitTransform& local, const KitMatrix4* offset,
                      KitWorldPose* world, const Rows* parentRows = nullptr) {
    Rows rows = TransformRows(local);
    // The parent's matrix is read from the world array unless it is passed in, so it has to be
    // final by now. The offset is applied to roots alone; other bones inherit it through their
    // parents, and applying it again would count it twice.
    const int32_t parent = skeleton.BoneParent(bone);
    if (parentRows)
        rows = MultiplyRows(rows, *parentRows);
    else if (parent >= 0)
        rows = MultiplyRows(rows, LoadRows(world->world[parent]));
    else if (offset)
        rows = MultiplyRows(rows, LoadRows(*offset));
    StoreRows(rows, &world->world[bone]);
    return rows;
}

}  // namespace

// KitAllocate and KitFree each test their own hook, so the two have to be set as a matching pair
// and left unchanged while blocks are live. Otherwise a block would be released by an allocator
// that did not provide it.
void KitSetAllocator(KitAllocateFn allocate, KitFreeFn release) {
    s_allocate = allocate;
    s_free = release;
}

void* KitAllocate(const char* file, unsigned line, size_t alignment, size_t size) {
    if (s_allocate)
        return s_allocate(file, line, alignment, size);
    // The fallback raises small alignments to 16, so 4 becomes 16 while 64 stays 64. A hook
    // receives the requested alignment unchanged.
    return MemAlloc(1, size, static_cast<unsigned>(alignment < 16 ? 16 : alignment), false, file, line,
                    MemCategoryGetModelGranny());
}

void KitFree(void* block) {
    // Null is filtered out here, so a release hook does not have to accept it.
    if (!block)
        return;
    if (s_free)
        s_free(block);
    else
        MEM_FREE(block);
}

void KitTransformIdentity(KitTransform* t) {
    // Zeroing also clears the flags, so the matrix builder takes its shorter path. The scale
    // diagonal is still filled in, because composition multiplies it regardless.
    std::memset(t, 0, sizeof(*t));
    t->orientation[3] = 1.0f;
    for (int i = 0; i < 3; ++i)
        t->scaleShear[i][i] = 1.0f;
}

// The result acts as other first and then the old t; the pre-compose variant below applies the old
// t first and then other. In both, t is replaced.
void KitTransformCompose(KitTransform* t, const KitTransform& other) { Compose(*t, other, t); }
void KitTransformPreCompose(KitTransform* t, const KitTransform& other) { Compose(other, *t, t); }

void KitTransformToMatrix(const KitTransform& t, KitMatrix4* out) { StoreRows(TransformRows(t), out); }

void KitMatrixIdentity(KitMatrix4* out) {
    std::memset(out, 0, sizeof(*out));
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
}

// Both inputs are loaded before anything is stored, so out may be a or b.
void KitMatrixMultiply(const KitMatrix4& a, const KitMatrix4& b, KitMatrix4* out) {
    StoreRows(MultiplyRows(LoadRows(a), LoadRows(b)), out);
}

// Treats p as a row vector with a fourth component of 1, so m[12] to m[14] are added as the
// translation. The fourth column is ignored and there is no perspective divide. The local copy
// lets out be p itself.
void KitMatrixTransformPoint(const KitMatrix4& m, const float p[3], float out[3]) {
    float r[3];
    for (int j = 0; j < 3; ++j)
        r[j] = p[0] * m.m[j] + p[1] * m.m[4 + j] + p[2] * m.m[8 + j] + m.m[12 + j];
    std::memcpy(out, r, sizeof(r));
}

// Hamilton product in x, y, z, w order: the result rotates by b first and then by a, matching the
// matrix product Ra * Rb used in Compose. out may be either input.
void KitQuatMultiply(const float a[4], const float b[4], float out[4]) {
    const float r[4] = {
        a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
        a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
        a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
        a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2],
    };
    std::memcpy(out, r, sizeof(r));
}

// Expects a pure rotation without scale. Each branch takes the root for a component that is not
// near zero, since the other three are divided by s, four times that component. The identity has
// trace 3, giving s = 4 and w = 1. A half turn about x has the diagonal (1, -1, -1) and trace -1,
// so the second branch gives s = 4 and x = 1.
void KitQuatFromRotation(const float r[3][3], float q[4]) {
    const float trace = r[0][0] + r[1][1] + r[2][2];
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (r[2][1] - r[1][2]) / s;
        q[1] = (r[0][2] - r[2][0]) / s;
        q[2] = (r[1][0] - r[0][1]) / s;
    } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2.0f;
        q[3] = (r[2][1] - r[1][2]) / s;
        q[0] = 0.25f * s;
        q[1] = (r[0][1] + r[1][0]) / s;
        q[2] = (r[0][2] + r[2][0]) / s;
    } else if (r[1][1] > r[2][2]) {
        const float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2.0f;
        q[3] = (r[0][2] - r[2][0]) / s;
        q[0] = (r[0][1] + r[1][0]) / s;
        q[1] = 0.25f * s;
        q[2] = (r[1][2] + r[2][1]) / s;
    } else {
        const float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2.0f;
        q[3] = (r[1][0] - r[0][1]) / s;
        q[0] = (r[0][2] + r[2][0]) / s;
        q[1] = (r[1][2] + r[2][1]) / s;
        q[2] = 0.25f * s;
    }
    KitQuatNormalize(q);
}

// ---- Skeleton -----------------------------------------------------------------

uint32_t CKitSkeleton::BoneCount() const { return m_data ? m_data->BonesCount : 0; }
// The per-bone readers check neither the data pointer nor the index. BoneCount gives 0 when there
// is no data, so loops bounded by it do not reach them.
const char* CKitSkeleton::BoneName(uint32_t bone) const { return m_data->Bones[bone].Name; }

// The root marker of all ones becomes -1, so callers can recognise a parent by testing for >= 0.
int32_t CKitSkeleton::BoneParent(uint32_t bone) const {
    const uint32_t parent = m_data->Bones[bone].ParentIndex;
    return parent == 0xFFFFFFFFu ? -1 : static_cast<int32_t>(parent);
}

KitTransform CKitSkeleton::BoneLocal(uint32_t bone) const {
    // The stored transform is copied byte for byte. The assertion covers the size only, so the
    // order of the fields has to be kept equal in both structs by hand.
    static_assert(sizeof(ModelTransformData) == sizeof(KitTransform));
    KitTransform t;
    std::memcpy(&t, &m_data->Bones[bone].LocalTransform, sizeof(t));
    return t;
}

KitMatrix4 CKitSkeleton::BoneInverseWorld(uint32_t bone) const {
    KitMatrix4 m;
    std::memcpy(m.m, m_data->Bones[bone].InverseWorld4x4, sizeof(m.m));
    return m;
}

float CKitSkeleton::BoneLodError(uint32_t bone) const {
    float error;
    std::memcpy(&error, &m_data->Bones[bone].LODError, sizeof(error));
    return error;
}

// Returns the length of the leading run of bones whose error reaches the allowance, not a count
// over the whole skeleton. Errors 5, 3, 1, 2 with an allowance of 2 give 2: the scan stops at the
// third bone, although the fourth would pass. An allowance of zero or less keeps all the bones.
uint32_t CKitSkeleton::BoneCountForError(float allowedError) const {
    const uint32_t count = BoneCount();
    if (allowedError <= 0.0f)
        return count;
    uint32_t bone = 0;
    while (bone < count && BoneLodError(bone) >= allowedError)
        ++bone;
    return bone;
}

// Case-sensitive linear search that skips unnamed bones; if names repeat, the lowest index wins. A
// null name or no match gives -1.
int32_t CKitSkeleton::FindBone(const char* name) const {
    if (!name)
        return -1;
    for (uint32_t bone = 0; bone < BoneCount(); ++bone) {
        const char* boneName = BoneName(bone);
        if (boneName && std::strcmp(boneName, name) == 0)
            return static_cast<int32_t>(bone);
    }
    return -1;
}

// Checks the order that the world pose passes depend on: each parent has a lower index than its
// child. This also rules out cycles and self-parenting. Roots pass as -1, and an empty skeleton
// counts as ordered.
bool CKitSkeleton::IsOrdered() const {
    for (uint32_t bone = 0; bone < BoneCount(); ++bone) {
        const int32_t parent = BoneParent(bone);
        if (parent >= static_cast<int32_t>(bone))
            return false;
    }
    return true;
}

// ---- Local pose -----------------------------------------------------------------

namespace {
// Rounds up to a multiple of 16: 17 becomes 32 and 16 stays 16.
constexpr size_t AlignUp(size_t v) { return (v + 15) & ~size_t{15}; }
}  // namespace

// The layout is header, transforms, weights, with the first two rounded up so that the next part
// starts on a 16-byte boundary. KitLocalPoseBuild computes the same offsets, so the two have to
// change together.
size_t KitLocalPoseBytes(uint32_t boneCount) {
    return AlignUp(sizeof(KitLocalPose)) + AlignUp(sizeof(KitTransform) * boneCount) + sizeof(float) * boneCount;
}

// Lays the pose out in caller memory of at least KitLocalPoseBytes(boneCount) bytes. Null or
// memory not aligned to 16 gives null, which is also how a null block reaches the caller of
// KitLocalPoseCreate.
KitLocalPose* KitLocalPoseBuild(uint32_t boneCount, void* memory) {
    if (!memory || (reinterpret_cast<uintptr_t>(memory) & 15))
        return nullptr;
    auto* bytes = static_cast<uint8_t*>(memory);
    auto* pose = reinterpret_cast<KitLocalPose*>(bytes);
    pose->boneCount = boneCount;
    pose->fillThreshold = 0.2f;
    pose->transforms = reinterpret_cast<KitTransform*>(bytes + AlignUp(sizeof(KitLocalPose)));
    pose->weights = reinterpret_cast<float*>(bytes + AlignUp(sizeof(KitLocalPose)) +
                                             AlignUp(sizeof(KitTransform) * boneCount));
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        KitTransformIdentity(&pose->transforms[bone]);
        pose->weights[bone] = 0.0f;
    }
    return pose;
}

KitLocalPose* KitLocalPoseCreate(uint32_t boneCount) {
    return KitLocalPoseBuild(boneCount, KitAllocate(__FILE__, __LINE__, 16, KitLocalPoseBytes(boneCount)));
}

// The arrays lie inside the pose's own block, so one release covers everything. A pose built in
// memory that did not come from KitAllocate must not be passed here.
void KitLocalPoseFree(KitLocalPose* pose) { KitFree(pose); }

KitTransform* KitLocalPoseBone(KitLocalPose* pose, uint32_t bone) { return &pose->transforms[bone]; }

// Copies as many bones as both poses have. Further bones of the destination keep their values, as
// do its boneCount and fillThreshold.
void KitLocalPoseCopy(KitLocalPose* to, const KitLocalPose& from) {
    const uint32_t count = to->boneCount < from.boneCount ? to->boneCount : from.boneCount;
    std::memcpy(to->transforms, from.transforms, sizeof(KitTransform) * count);
    std::memcpy(to->weights, from.weights, sizeof(float) * count);
}

// Only transforms are reset; the weights keep their values.
void KitLocalPoseRest(const CKitSkeleton& skeleton, uint32_t firstBone, uint32_t boneCount, KitLocalPose* pose) {
    for (uint32_t bone = firstBone; bone < firstBone + boneCount && bone < pose->boneCount; ++bone)
        pose->transforms[bone] = skeleton.BoneLocal(bone);
}

// ---- World pose -----------------------------------------------------------------

KitWorldPose* KitWorldPoseCreate(uint32_t boneCount) {
    const size_t head = AlignUp(sizeof(KitWorldPose));
    auto* bytes = static_cast<uint8_t*>(
        KitAllocate(__FILE__, __LINE__, 16, head + 2 * sizeof(KitMatrix4) * static_cast<size_t>(boneCount)));
    auto* pose = reinterpret_cast<KitWorldPose*>(bytes);
    pose->boneCount = boneCount;
    pose->world = reinterpret_cast<KitMatrix4*>(bytes + head);
    // Both arrays share one allocation, composite directly behind world. The loop below relies on
    // that: for 10 bones it runs over 20 matrices through world alone and so initialises both.
    pose->composite = pose->world + boneCount;
    for (uint32_t bone = 0; bone < 2 * boneCount; ++bone)
        KitMatrixIdentity(&pose->world[bone]);
    return pose;
}

void KitWorldPoseFree(KitWorldPose* pose) { KitFree(pose); }

// Bones below lodCount take their transform from the local pose; later ones use the skeleton's own
// local transform but still follow their parents. When firstBone is above 0, parents before the
// range must already have their world matrices from an earlier call.
void KitBuildWorldPose(const CKitSkeleton& skeleton, uint32_t firstBone, uint32_t count, const KitLocalPose& local,
                       const KitMatrix4* offset, uint32_t lodCount, KitWorldPose* world) {
    const uint32_t end = firstBone + count;
    // A bone's parent is most often the bone just before it: its matrix is
    // still in registers then, rather than read back from where it was stored.
    Rows last;
    int64_t lastBone = -1;
    for (uint32_t bone = firstBone; bone < end && bone < world->boneCount && bone < skeleton.BoneCount(); ++bone) {
        const int32_t parent = skeleton.BoneParent(bone);
        // The test for parent >= 0 is needed because a root's -1 equals the initial lastBone, and
        // last holds nothing yet on the first pass.
        const Rows* parentRows = parent >= 0 && parent == lastBone ? &last : nullptr;
        if (bone < lodCount)
            last = WorldBone(skeleton, bone, local.transforms[bone], offset, world, parentRows);
        else
            last = WorldBone(skeleton, bone, skeleton.BoneLocal(bone), offset, world, parentRows);
        lastBone = bone;
    }
}

// Recomputes one bone and its descendants after a change to the local pose, leaving other branches
// alone. There is no lodCount here, so each rebuilt bone takes its transform from the local pose.
void KitRebuildWorldBone(const CKitSkeleton& skeleton, uint32_t bone, const KitLocalPose& local,
                         const KitMatrix4* offset, KitWorldPose* world) {
    WorldBone(skeleton, bone, local.transforms[bone], offset, world);
    // Children follow their parents: a bone past this one whose chain of
    // parents reaches it is a descendant, and its parent is already rebuilt.
    const uint32_t count = skeleton.BoneCount() < world->boneCount ? skeleton.BoneCount() : world->boneCount;
    // Parent indices fall along the chain, so the climb ends at or below the changed bone. With
    // bone 3 changed, a chain 5, 4, 3 stops at 3 and bone 5 is rebuilt; a bone 6 whose parent is 2
    // stops at 2 and is skipped.
    for (uint32_t i = bone + 1; i < count; ++i) {
        int32_t ancestor = skeleton.BoneParent(i);
        while (ancestor > static_cast<int32_t>(bone))
            ancestor = skeleton.BoneParent(static_cast<uint32_t>(ancestor));
        if (ancestor == static_cast<int32_t>(bone))
            WorldBone(skeleton, i, local.transforms[i], offset, world);
    }
}

// The bone's stored InverseWorld4x4 is applied first and its world matrix second, so the world
// pose has to be built beforehand. Results go to out rather than to world.composite, unless the
// caller passes that array.
void KitBuildComposite(const CKitSkeleton& skeleton, const KitWorldPose& world, uint32_t firstBone, uint32_t count,
                       KitMatrix4* out) {
    const ModelBoneData* bones = skeleton.Data() ? skeleton.Data()->Bones : nullptr;
    for (uint32_t bone = firstBone; bone < firstBone + count && bone < world.boneCount; ++bone) {
        const float* inverse = &bones[bone].InverseWorld4x4[0][0];
        const Rows a = {{_mm_loadu_ps(inverse), _mm_loadu_ps(inverse + 4), _mm_loadu_ps(inverse + 8),
                         _mm_loadu_ps(inverse + 12)}};
        // out is indexed from the start of the range: with firstBone 4, bone 6 is written to
        // out[2].
        StoreRows(MultiplyRows(a, LoadRows(world.world[bone])), &out[bone - firstBone]);
    }
}
