#pragma once
// The skeletal layer's transforms, skeletons and poses.
//
// A transform is position, orientation (quaternion x, y, z, w) and a 3 x 3
// scale/shear, with flags saying which parts differ from identity (a part
// whose flag is clear is taken as identity when a matrix is built). Matrices
// are 4 x 4 row-vector matrices: a point p becomes p * M and the translation
// sits in elements 12 to 14. A product A * B applies A first, then B; a
// bone's world matrix is its local matrix times its parent's world matrix.
//
// Every block the layer makes comes from the allocator installed with
// KitSetAllocator (the heap, tagged for the kit, until one is installed).

#include <cmath>
#include <cstddef>
#include <cstdint>

struct ModelGrannySkeletonV1;

constexpr uint32_t KIT_TRANSFORM_POSITION = 1;
constexpr uint32_t KIT_TRANSFORM_ORIENTATION = 2;
constexpr uint32_t KIT_TRANSFORM_SCALE_SHEAR = 4;

struct KitTransform {
    uint32_t flags;
    float position[3];
    float orientation[4];  // x, y, z, w
    float scaleShear[3][3];
};
static_assert(sizeof(KitTransform) == 68);

struct KitMatrix4 {
    float m[16];
};

// ---- Allocator ----------------------------------------------------------------

using KitAllocateFn = void* (*)(const char* file, unsigned line, size_t alignment, size_t size);
using KitFreeFn = void (*)(void* block);
// Null restores the default.
void KitSetAllocator(KitAllocateFn allocate, KitFreeFn release);
void* KitAllocate(const char* file, unsigned line, size_t alignment, size_t size);
void KitFree(void* block);

// ---- Transforms and matrices --------------------------------------------------

void KitTransformIdentity(KitTransform* t);
// t = t o other (other applies first, then t) ...
void KitTransformCompose(KitTransform* t, const KitTransform& other);
// ... and t = other o t (t first, then other).
void KitTransformPreCompose(KitTransform* t, const KitTransform& other);
void KitTransformToMatrix(const KitTransform& t, KitMatrix4* out);
void KitMatrixIdentity(KitMatrix4* out);
void KitMatrixMultiply(const KitMatrix4& a, const KitMatrix4& b, KitMatrix4* out);  // a first, then b
// Point p transformed by m (row vector).
void KitMatrixTransformPoint(const KitMatrix4& m, const float p[3], float out[3]);

// To unit length; a zero or non-finite length gives the identity. Inline:
// sampling and blending normalise once a bone.
[[gnu::always_inline]] inline void KitQuatNormalize(float q[4]) {
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(length > 1e-20f) || !std::isfinite(length)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    const float inverse = 1.0f / length;
    for (int i = 0; i < 4; ++i)
        q[i] *= inverse;
}
// a * b: b's rotation first, then a's.
void KitQuatMultiply(const float a[4], const float b[4], float out[4]);
// The unit quaternion of a rotation matrix r (column vectors: r[row][col]).
void KitQuatFromRotation(const float r[3][3], float q[4]);

// ---- Skeleton -----------------------------------------------------------------

// A view of a skeleton record of a model file; bones are ordered so that a
// parent comes before its children.
class CKitSkeleton {
public:
    explicit CKitSkeleton(const ModelGrannySkeletonV1* data) : m_data(data) {}
    const ModelGrannySkeletonV1* Data() const { return m_data; }
    uint32_t BoneCount() const;
    const char* BoneName(uint32_t bone) const;
    int32_t BoneParent(uint32_t bone) const;  // -1 for a root
    KitTransform BoneLocal(uint32_t bone) const;
    KitMatrix4 BoneInverseWorld(uint32_t bone) const;
    float BoneLodError(uint32_t bone) const;
    // Bones whose error is at least allowedError, counted from the first
    // (bones are stored by falling error); every bone at 0.
    uint32_t BoneCountForError(float allowedError) const;
    int32_t FindBone(const char* name) const;  // -1 when absent
    // Whether every parent index points at an earlier bone.
    bool IsOrdered() const;

private:
    const ModelGrannySkeletonV1* m_data;
};

// ---- Local pose -----------------------------------------------------------------

struct KitLocalPose {
    uint32_t boneCount;
    float fillThreshold;
    KitTransform* transforms;
    float* weights;  // accumulation weights of the last accumulation
};

size_t KitLocalPoseBytes(uint32_t boneCount);
// Builds a pose in caller memory of KitLocalPoseBytes; null when the memory
// is not 16-byte aligned.
KitLocalPose* KitLocalPoseBuild(uint32_t boneCount, void* memory);
KitLocalPose* KitLocalPoseCreate(uint32_t boneCount);
void KitLocalPoseFree(KitLocalPose* pose);
KitTransform* KitLocalPoseBone(KitLocalPose* pose, uint32_t bone);
void KitLocalPoseCopy(KitLocalPose* to, const KitLocalPose& from);
void KitLocalPoseRest(const CKitSkeleton& skeleton, uint32_t firstBone, uint32_t boneCount, KitLocalPose* pose);

// ---- World pose -----------------------------------------------------------------

struct KitWorldPose {
    uint32_t boneCount;
    KitMatrix4* world;
    KitMatrix4* composite;
};

KitWorldPose* KitWorldPoseCreate(uint32_t boneCount);
void KitWorldPoseFree(KitWorldPose* pose);
// World matrices of bones [firstBone, firstBone + count) from the local
// pose under offset (the root's parent). Bones at or past lodCount take their
// rest transforms.
void KitBuildWorldPose(const CKitSkeleton& skeleton, uint32_t firstBone, uint32_t count, const KitLocalPose& local,
                       const KitMatrix4* offset, uint32_t lodCount, KitWorldPose* world);
// Rebuilds one bone's world matrix from its local transform and its parent's
// world matrix, then every descendant's.
void KitRebuildWorldBone(const CKitSkeleton& skeleton, uint32_t bone, const KitLocalPose& local,
                         const KitMatrix4* offset, KitWorldPose* world);
// Skinning matrices: the bone's inverse rest world, then its world matrix.
void KitBuildComposite(const CKitSkeleton& skeleton, const KitWorldPose& world, uint32_t firstBone, uint32_t count,
                       KitMatrix4* out);
