// Billboard bones and the model view. Bones flagged in the model file turn
// to face the camera: an xy billboard about the vertical axis only, an xyz
// billboard fully. The camera is the model view that the game's views set
// every frame; each frame the world pose of a model with billboard bones is
// rebuilt with those bones turned, while its local pose stays as animated.

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Engine/Model/ModelInt.h"

namespace {

constexpr uint32_t BILLBOARD_XY = 0x1;
constexpr uint32_t BILLBOARD_XYZ = 0x2;
constexpr float BILLBOARD_MIN_LENGTH = 0.000001f;

struct BillboardView {
    Coord3f direction;
    Coord3f eye;
    Matrix43 xy;   // rows; columns are the turned axes
    Matrix43 xyz;
};
constexpr BillboardView BILLBOARD_VIEW_DEFAULT = {
    {1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.0f},
    {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
    {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
};
// The top of the view stack; the game keeps one view record.
constinit BillboardView s_modelView = BILLBOARD_VIEW_DEFAULT;

// Thread's room for the saved local pose (the pose can be as large as the
// file's skeleton; it never goes on the stack).
thread_local TArray<uint8_t> t_billboardScratch;

// v normalised; shorter than the threshold (or not a number) gives zero.
Coord3f BillboardNormalized(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (!(length >= BILLBOARD_MIN_LENGTH))
        return {0.0f, 0.0f, 0.0f};
    return {x / length, y / length, z / length};
}

float BillboardRowLength(const float* row) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); }

// The rotation rows of a kit matrix without scale.
void BillboardRotation(const KitMatrix4& m, float out[3][3]) {
    for (int r = 0; r < 3; ++r) {
        const float length = BillboardRowLength(&m.m[r * 4]);
        for (int c = 0; c < 3; ++c)
            out[r][c] = length > 0.0f ? m.m[r * 4 + c] / length : (r == c ? 1.0f : 0.0f);
    }
}

}  // namespace

void ModelSetModelView(const Coord3f& eye, const Coord3f& dir) {
    BillboardView& view = s_modelView;
    view.eye = eye;
    view.direction = dir;
    const Coord3f f = BillboardNormalized(-dir.x, -dir.y, -dir.z);
    // A vertical view has no side vector: the turns keep their last values.
    // So does one whose horizontal part is too short to give a direction,
    // which would otherwise make a singular turn.
    const float sideLength = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (!(sideLength >= BILLBOARD_MIN_LENGTH))
        return;
    const float sx = -dir.y / sideLength, sy = dir.x / sideLength;
    view.xy = {{{sx, -sy, 0, 0}, {sy, sx, 0, 0}, {0, 0, 1, 0}}};
    view.xyz = {{{sx, f.x, f.z * sy, 0}, {sy, f.y, -f.z * sx, 0}, {0, f.z, sx * f.y - sy * f.x, 0}}};
}

Coord3f ModelGetModelViewDirection() { return s_modelView.direction; }
Coord3f ModelGetModelViewEyePosition() { return s_modelView.eye; }

void ModelGetBillboardMatrices(Matrix43* xy, Matrix43* xyz) {
    *xy = s_modelView.xy;
    *xyz = s_modelView.xyz;
}

void ModelResetModelView() { s_modelView = BILLBOARD_VIEW_DEFAULT; }

void CModel::TempPrecomputeBillboardFlag() {
    ASSERTMSG(m_skeleton && "TempPrecomputeBillboardFlag called with invalid skeleton",
              "m_skeleton && \"TempPrecomputeBillboardFlag called with invalid skeleton\"");
    ASSERTMSG(m_animationBanks && m_animationBanks->file->IsReady(),
              "m_animationBanks && m_animationBanks->bankModelFile->IsReady()");
    if (!m_skeletonSet)
        return;
    const uint32_t count = m_skeletonSet->boneFlagsCount;
    const uint32_t* flags = m_skeletonSet->boneFlags;
    for (uint32_t i = 0; flags && i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, &flags[i], sizeof(word));
        if (word & (BILLBOARD_XY | BILLBOARD_XYZ)) {
            m_flags |= MODEL_FLAG_ALWAYS_ANIMATE;
            return;
        }
    }
}

void CModel::ApplyBillboards() {
    if (!m_skeleton || !m_skeletonSet || !m_localPose || !m_worldPose || !m_animationBanks ||
        !m_animationBanks->file->IsReady())
        return;
    const uint32_t flagCount = m_skeletonSet->boneFlagsCount;
    const uint32_t boneCount = m_skeleton->BoneCount();
    if (!flagCount || !m_skeletonSet->boneFlags)
        return;
    // A file whose flag list does not match its skeleton has no billboards.
    if (flagCount != boneCount) {
        Log(LOG_ERROR, "%u bone flags for %u bones; billboards are off", flagCount, boneCount);
        return;
    }
    const BillboardView& view = s_modelView;
    ASSERTMSG(view.xy.IsValid(), "((Matrix *)&view->xyBillboard[0])->IsValid()");
    ASSERTMSG(view.xyz.IsValid(), "((Matrix *)&view->xyzBillboard[0])->IsValid()");
    if (!(m_flags & MODEL_FLAG_ALWAYS_ANIMATE))
        return;

    t_billboardScratch.SetCount(static_cast<unsigned>(KitLocalPoseBytes(boneCount) + 16));
    const uintptr_t base = reinterpret_cast<uintptr_t>(t_billboardScratch.Data());
    KitLocalPose* saved = KitLocalPoseBuild(boneCount, reinterpret_cast<void*>((base + 15) & ~uintptr_t(15)));
    KitLocalPoseCopy(saved, *m_localPose);

    auto flagOf = [&](uint32_t bone) {
        uint32_t word;
        std::memcpy(&word, &m_skeletonSet->boneFlags[bone], sizeof(word));
        return word & (BILLBOARD_XY | BILLBOARD_XYZ);
    };
    for (uint32_t i = 0; i < boneCount; ++i) {
        const uint32_t flag = flagOf(i);
        if (!flag)
            continue;
        // The turn's columns become the kit's axis rows, each keeping the
        // old axis's length.
        const Matrix43& turn = (flag & BILLBOARD_XY) ? view.xy : view.xyz;
        KitMatrix4& world = m_worldPose->world[i];
        for (int axis = 0; axis < 3; ++axis) {
            const float length = BillboardRowLength(&world.m[axis * 4]);
            for (int c = 0; c < 3; ++c)
                world.m[axis * 4 + c] = turn.m[c][axis] * length;
        }
    }
    for (uint32_t i = 0; i < boneCount; ++i) {
        if (!flagOf(i))
            continue;
        float w[3][3];
        BillboardRotation(m_worldPose->world[i], w);
        float local[3][3];
        const int32_t parent = m_skeleton->BoneParent(i);
        if (parent >= 0) {
            // world = local x parent (row vectors): local = world x parent^T.
            float p[3][3];
            BillboardRotation(m_worldPose->world[parent], p);
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    local[r][c] = w[r][0] * p[c][0] + w[r][1] * p[c][1] + w[r][2] * p[c][2];
        } else {
            std::memcpy(local, w, sizeof(local));
        }
        float columns[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                columns[r][c] = local[c][r];
        KitTransform* transform = KitLocalPoseBone(m_localPose, i);
        KitQuatFromRotation(columns, transform->orientation);
        transform->flags |= KIT_TRANSFORM_ORIENTATION;
    }
    KitMatrix4 offset;
    TransformToKit(&offset);
    KitBuildWorldPose(*m_skeleton, 0, boneCount, *m_localPose, &offset, boneCount, m_worldPose);
    KitLocalPoseCopy(m_localPose, *saved);
}
