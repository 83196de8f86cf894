// Bone constraints: one simulation step of a hanging chain of 16 constrained
// bones (angle limit and distance spring, gravity and a side wind) on a
// loaded model instance; items are constrained bones, so the report shows ns
// per bone.
//
// BM_ConstraintVerlet: against a plain Verlet loop over 16 points with a
// distance constraint to the parent (what a user would write for a rope).
// That loop does a fraction of the work the model's constraints must do:
// per bone they take the parent's frame from its world matrix, carry the
// swing on, limit the angle on a ramp, write the swing into the bone's local
// rotation and rebuild the world matrices from the bone down.
//
// BM_ConstraintFloor: against a plain loop doing that work (a 3 x 4 inverse
// of the parent, the swing carried by a quaternion, the angle limit by an
// axis-angle turn, a from-to quaternion into the local rotation, and every
// world matrix from the bone down rebuilt from its local transform).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Model/ModelBoneConstraintInt.h"
#include "Engine/Model/ModelInt.h"
#include "Engine/ModelFileFormat/ModelFormatHelpers.h"
#include "Engine/ModelFileFormat/ModelFormatWriter.h"
#include "Services/Asset/Asset.h"
#include "Services/JobManager/JobManager.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// Builds a chain model in memory, feeds it to the engine through a stand-alone asset backend and
// times the constraint step on it next to two hand-written loops. ChainImage writes the file
// bytes, ChainInfo and ChainLoad serve them from s_chainImage, and ChainModel runs these in the
// order the load needs and keeps the result in a static for later runs. The model benchmark puts
// the local pose back after each step, while the plain loops hold their state in local vectors and
// carry motion from one step to the next.
constexpr uint32_t CONSTRAINED = 16;
constexpr float LINK_LENGTH = 10.0f;
constexpr float STEP = 1.0f / 60.0f;

// ---- The model --------------------------------------------------------------------

std::vector<uint8_t> s_chainImage;
const char16_t CHAIN_PATH[] = u"chain.tmdl2";

// Starts from the sample content and swaps its bone array for a chain of 17: an unconstrained root
// and the 16 bones hanging from it. Everything not overwritten here stays as the sample has it.
// The result is a copy of the written bytes, so it does not depend on the builder, which ends with
// this function.
std::vector<uint8_t> ChainImage() {
    CModelFileBuilder builder(PACK_BITNESS_32);
    ModelFileContent content;
    ModelSampleBuild(&builder, &content);
    auto* skel = static_cast<const ModelFileSkeletonV1*>(content.Get(MODEL_CHUNK_SKEL));
    ModelGrannySkeletonV1* skeleton = skel->skeletonData->grannyModel->Skeleton;
    const uint32_t count = CONSTRAINED + 1;
    ModelBoneData* bones = builder.New<ModelBoneData>(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Bone 0 of the sample is the template, so only the name, the parent and the z offsets
        // need setting below.
        bones[i] = skeleton->Bones[0];
        char name[32];
        // Two letters number the bones in base 26: i = 0 gives "Rig:tailaa", i = 16 gives
        // "Rig:tailaq". ChainModel builds its names with the same formula, without the "Rig:"
        // part, so the two must change together.
        std::snprintf(name, sizeof name, "Rig:tail%c%c", 'a' + i / 26, 'a' + i % 26);
        bones[i].Name = builder.Text(name);
        // Each parent comes before its child in the array; the root has no parent and takes the
        // all-ones index.
        bones[i].ParentIndex = i ? i - 1 : 0xFFFFFFFF;
        // Hanging: each bone below its parent (+z is down).
        bones[i].LocalTransform.Position[2] = i ? LINK_LENGTH : 0.0f;
        // The translation sits in row 3 and undoes the sum of the links above: bone 3 hangs at z =
        // 30, so its inverse holds -30. It has to follow LINK_LENGTH together with the local
        // offset.
        bones[i].InverseWorld4x4[3][2] = -LINK_LENGTH * static_cast<float>(i);
    }
    skeleton->Bones = bones;
    skeleton->BonesCount = count;
    TArray<uint8_t> bytes;
    ModelFileWrite(content, PACK_BITNESS_32, &bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Answers for any path, as the backend serves this one image only. Either output pointer may be
// null when the caller does not want that value.
bool ChainInfo(const char16_t*, uint64_t* size, bool* present) {
    if (size)
        *size = s_chainImage.size();
    if (present)
        *present = true;
    return true;
}

// Completes the whole load before it returns, so a synchronous request has its data at once. The
// path is ignored; offset and length must describe a range inside s_chainImage.
void ChainLoad(const char16_t*, uint32_t offset, uint32_t length, void* destination, ILoadNotify* notify,
               CLoadHandle** handle, unsigned, FileDataCallback, void*) {
    CLoadHandle* load = MemNew<CLoadHandle>(MemCategoryGetModelFileFormat(), destination, offset, length, notify);
    // This reference is the function's own and keeps the handle alive through Complete; the
    // Release at the end gives it back.
    load->AddRef();
    if (handle) {
        // A second reference goes to the caller along with the pointer, so the Release below does
        // not take it away.
        load->AddRef();
        *handle = load;
    }
    load->Begin();
    // The bytes must be in place before Complete reports the load as done.
    std::memcpy(destination, s_chainImage.data() + offset, length);
    load->Complete();
    load->Release();
}

// Sets up the platform, jobs, asset backend and model system on the first call, and returns the
// same model on later ones. The constraints and their motion therefore persist between benchmark
// runs.
CModel* ChainModel() {
    static CModel* model = nullptr;
    if (model)
        return model;
    BenchPlatformStartup();
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 1;
    JmStartup(&setup);
    // Filled before the backend is set, because ChainInfo reports the size of this vector and
    // ChainLoad copies from it.
    s_chainImage = ChainImage();
    AssetClearBackend();  // another file's benchmarks may have set theirs
    AssetSetBackend(&ChainInfo, &ChainLoad, nullptr, nullptr, nullptr);
    BenchStartOnce<ModelStartup>();
    // The load is synchronous so that the model can take its constraints right below.
    model = static_cast<CModel*>(ModelCreateFromFile(ModelCreateDesc{CHAIN_PATH, MODEL_LOAD_SYNCHRONOUS}));
    ModelSetWindForce({60.0f, 0.0f, 0.0f});
    // Starts at 1 because bone 0 is the fixed root the chain hangs from.
    for (uint32_t i = 1; i <= CONSTRAINED; ++i) {
        BoneConstraintDef def;
        char name[32];
        std::snprintf(name, sizeof name, "tail%c%c", 'a' + i / 26, 'a' + i % 26);
        def.bone = ModelBoneToken(name);
        def.flags = BONE_CONSTRAINT_ANGLE | BONE_CONSTRAINT_DISTANCE;
        def.params[BCP_DRAG] = 1.0f;
        def.params[BCP_GRAVITY] = 0.05f;
        def.params[BCP_WIND] = 1.0f;
        // The same 0.3 start and 0.3 wide ramp, with strength 2, appear as literals in
        // BM_ConstraintFloor_Peer; change them in both places to keep the work comparable.
        def.params[BCP_ANGLE_SOFT] = 0.3f;
        def.params[BCP_ANGLE_HARD] = 0.6f;
        def.params[BCP_ANGLE_STRENGTH] = 2.0f;
        def.params[BCP_COMPRESS_SOFT] = def.params[BCP_STRETCH_SOFT] = 0.5f;
        def.params[BCP_COMPRESS_HARD] = def.params[BCP_STRETCH_HARD] = 1.0f;
        def.params[BCP_COMPRESS_STRENGTH] = def.params[BCP_STRETCH_STRENGTH] = 20.0f;
        model->SetBoneConstraint(def, false);
    }
    return model;
}

void BM_Constraint_Vl(benchmark::State& state) {
    CModel* model = ChainModel();
    // Guards against timing a pass with missing constraints, which would look fast for the wrong
    // reason. SkipWithError does not leave the function, hence the return.
    if (!model->m_constraintc || model->m_constraintc->constraints.Count() != CONSTRAINED) {
        state.SkipWithError("the chain did not load with its constraints");
        return;
    }
    KitMatrix4 root;
    model->TransformToKit(&root);
    // A snapshot of the pose before any step, sized by the model's own bone count and freed after
    // the loop.
    KitLocalPose* rest = KitLocalPoseCreate(model->m_localPose->boneCount);
    KitLocalPoseCopy(rest, *model->m_localPose);
    for (auto _ : state) {
        // Only the pose is restored after this call, and the restoring copy is part of the
        // measured time.
        model->BoneConstraintApplyAll(root, STEP);
        // The pass puts the animated pose back after the constraints.
        KitLocalPoseCopy(model->m_localPose, *rest);
    }
    KitLocalPoseFree(rest);
    benchmark::DoNotOptimize(model->m_worldPose->world[CONSTRAINED].m[14]);
    state.SetItemsProcessed(state.iterations() * CONSTRAINED);
}

// ---- Plain loops ---------------------------------------------------------------------

struct V3 {
    float x, y, z;
};
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Mul(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Len(V3 a) { return std::sqrt(Dot(a, a)); }

// Point 0 is never written, so it is the anchor. The chain is not reset between iterations, so it
// goes on swinging and settling during the run.
void BM_ConstraintVerlet_Peer(benchmark::State& state) {
    std::vector<V3> now(CONSTRAINED + 1), before(CONSTRAINED + 1);
    for (uint32_t i = 0; i <= CONSTRAINED; ++i)
        now[i] = before[i] = {0, 0, LINK_LENGTH * static_cast<float>(i)};
    // Already multiplied by the step squared, as Verlet adds acceleration straight to the
    // position: along z that is 19.2 / 3600, about 0.0053 per step.
    const V3 push{60.0f / 60.0f * STEP * STEP, 0.0f, 384.0f * 0.05f * STEP * STEP};
    for (auto _ : state) {
        for (uint32_t i = 1; i <= CONSTRAINED; ++i) {
            const V3 p = now[i];
            // The last displacement stands in for velocity, and 0.98 of it is kept as damping.
            now[i] = Add(Add(p, Mul(Sub(p, before[i]), 0.98f)), push);
            // Stores the position from before the move, so the correction two lines on shows up as
            // velocity in the next step.
            before[i] = p;
            const V3 d = Sub(now[i], now[i - 1]);
            // Only the child is moved, to exactly LINK_LENGTH from its parent. Going from the root
            // down means the parent already has its position for this step. The two points must
            // not coincide, as Len(d) divides.
            now[i] = Add(now[i - 1], Mul(d, LINK_LENGTH / Len(d)));
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(now[CONSTRAINED].z);
    state.SetItemsProcessed(state.iterations() * CONSTRAINED);
}

struct Q {
    float x, y, z, w;
};
// Hamilton product: the result turns by b first and then by a.
Q QMul(Q a, Q b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// The axis must have unit length, otherwise the quaternion is not a pure rotation.
Q QAxis(V3 axis, float angle) {
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}
// Uses p + w * t + u x t with t = 2 * (u x p), which saves building a matrix. It holds for unit
// quaternions only.
V3 QRot(Q q, V3 p) {
    const V3 u{q.x, q.y, q.z};
    const V3 t = Mul(Cross(u, p), 2.0f);
    return Add(Add(p, Mul(t, q.w)), Cross(u, t));
}
// 3 x 4, translation in the fourth column.
struct M34 {
    float m[3][4];
};
// Expects a unit quaternion and gives a matrix for column vectors, so a point is multiplied from
// the right.
M34 FromLocal(Q q, V3 p) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w), p.x},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w), p.y},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y), p.z}}};
}
// Treats both as 4 x 4 with a last row of 0 0 0 1, which is why a's translation is added in column
// 3 alone. The result applies b first, so the parent goes in as a.
M34 Compose(const M34& a, const M34& b) {
    M34 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + (j == 3 ? a.m[i][3] : 0);
    return r;
}
// Adjugate over determinant for the 3 x 3 part, so it does not assume a pure rotation; the
// determinant must not be zero. The translation is the negated old one taken through the new 3 x 3
// part: a plain shift of 10 along z becomes -10.
M34 Inverse(const M34& a) {
    const float(*m)[4] = a.m;
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    const float s = 1.0f / det;
    M34 r;
    r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * s;
    r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * s;
    r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * s;
    r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * s;
    r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * s;
    r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * s;
    r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * s;
    r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * s;
    r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * s;
    for (int i = 0; i < 3; ++i)
        r.m[i][3] = -(r.m[i][0] * m[0][3] + r.m[i][1] * m[1][3] + r.m[i][2] * m[2][3]);
    return r;
}
V3 Point(const M34& a, V3 p) {
    return {a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
            a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
            a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]};
}

// Bones run from the root down, and each one swings, is limited, writes its local transform and
// rebuilds the chain below it before the next starts. Axis, speed, velocity and point hold the
// motion carried to the next step.
void BM_ConstraintFloor_Peer(benchmark::State& state) {
    const uint32_t count = CONSTRAINED + 1;
    std::vector<Q> rotation(count, Q{0, 0, 0, 1});
    std::vector<V3> position(count, V3{0, 0, LINK_LENGTH});
    position[0] = {0, 0, 0};
    std::vector<M34> world(count);
    std::vector<V3> point(count), axis(count, V3{1, 0, 0}), velocity(count, V3{0, 0, 0});
    std::vector<float> speed(count, 0.0f);
    world[0] = FromLocal(rotation[0], position[0]);
    for (uint32_t i = 1; i < count; ++i) {
        world[i] = Compose(world[i - 1], FromLocal(rotation[i], position[i]));
        point[i] = {world[i].m[0][3], world[i].m[1][3], world[i].m[2][3]};
    }
    const std::vector<Q> restRotation = rotation;
    const V3 push{1.0f, 0.0f, 384.0f * 0.05f};
    for (auto _ : state) {
        for (uint32_t i = 1; i < count; ++i) {
            // Already includes this step's swing of the bones above. The reference stays valid and
            // unchanged below, because the rebuild writes from world[i] on.
            const M34& parent = world[i - 1];
            const M34 inverse = Inverse(parent);
            const V3 origin{parent.m[0][3], parent.m[1][3], parent.m[2][3]};
            const V3 start = point[i];
            // The angle is negative because axis points along end x start, the turn backwards;
            // negating it carries the swing on. A last swing of 0.1 radians goes on by 0.1 * (1 -
            // 1/60), about 0.098.
            const V3 p = Add(Add(origin, QRot(QAxis(axis[i], -speed[i] * STEP), Sub(start, origin))),
                             Mul(Add(velocity[i], push), STEP));
            V3 c = Point(inverse, p);
            const float length = Len(c);
            V3 d = Mul(c, 1.0f / length);
            const V3 a = Mul(position[i], 1.0f / Len(position[i]));
            // atan2 of the cross and dot products stays accurate for small angles, where acos
            // would not.
            const float beta = std::atan2(Len(Cross(d, a)), Dot(d, a));
            if (beta > 0.3f) {
                // The pull back grows with the excess over 0.3: at beta = 0.45 it is 2 / 60 * 0.5,
                // about 0.017 radians. Capping it at beta keeps d from turning past a.
                const float g = std::min(STEP * 2.0f * ((beta - 0.3f) / 0.3f), beta);
                const V3 n = Cross(d, a);
                d = QRot(QAxis(Mul(n, 1.0f / Len(n)), g), d);
            }
            c = Mul(d, LINK_LENGTH);
            const V3 n = Cross(a, d);
            const float nl = Len(n);
            // When the directions coincide the cross product has no usable direction, so the
            // identity replaces a division by nearly zero.
            const Q swing = nl > 1e-12f ? QAxis(Mul(n, 1.0f / nl), std::atan2(nl, Dot(a, d))) : Q{0, 0, 0, 1};
            rotation[i] = QMul(swing, restRotation[i]);
            position[i] = c;
            // Rebuilding everything below after each bone costs 16 + 15 + ... + 1 = 136 matrix
            // products a step.
            for (uint32_t b = i; b < count; ++b)
                world[b] = Compose(world[b - 1], FromLocal(rotation[b], position[b]));
            const V3 end = Point(parent, c);
            const V3 toEnd = Sub(end, origin), toStart = Sub(start, origin);
            const V3 turn = Cross(toEnd, toStart);
            const float turnLength = Len(turn);
            // The fallback only has to be a unit vector, for an arm that did not turn.
            axis[i] = turnLength > 1e-12f ? Mul(turn, 1.0f / turnLength) : V3{1, 0, 0};
            speed[i] = std::atan2(turnLength, Dot(toEnd, toStart)) / STEP * (1.0f - STEP);
            velocity[i] = Mul(Sub(end, start), (1.0f - STEP) / STEP);
            point[i] = end;
        }
        rotation = restRotation;
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(world[CONSTRAINED].m[2][3]);
    state.SetItemsProcessed(state.iterations() * CONSTRAINED);
}

}  // namespace

// The same model benchmark is registered under both prefixes, so each peer has a "/Vl" partner to
// be compared with.
BENCHMARK(BM_Constraint_Vl)->Name("BM_ConstraintVerlet/Vl");
BENCHMARK(BM_ConstraintVerlet_Peer)->Name("BM_ConstraintVerlet/Peer");
BENCHMARK(BM_Constraint_Vl)->Name("BM_ConstraintFloor/Vl");
BENCHMARK(BM_ConstraintFloor_Peer)->Name("BM_ConstraintFloor/Peer");
