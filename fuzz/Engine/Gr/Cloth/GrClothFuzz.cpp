// Cloth records fed as the model runtime feeds them: creation from the
// record's arrays, parameters, the constraint lists of both levels, the
// coarse level and a collider, then frames of updates and vertex output with
// level switches, skinned from a small skeleton whose remap table is shorter
// than some bone slots. A record is created or refused, never asserted, and
// an accepted one runs.
//
// Input: a header (texture sets, vertex count, index count, locked count,
// attraction count, group count, flags, constraint count, coarse vertex and
// index counts, collider shape, options), then the arrays in that order,
// each read whole from the bytes that follow.

#include <cstring>
#include <vector>

#include "Engine/Gr/Cloth/GrClothInt.h"
#include "Engine/Gr/GrId.h"
#include "Engine/Gr/Scene/GrObstacle.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// Turns a flat byte string into cloth creation data and takes the cloth through its calls.
// ReadRecord pulls the header and the arrays it sizes through CReader into a Record, CreateData
// lends pointers into that Record to GrClothCreate, and Run sets up an accepted cloth, steps it
// and checks the indices it puts out. A short read ends the input before a cloth exists. The bones
// that Skinning hands out are file-level state, set up before the first cloth is made. PatchSeed
// writes the byte order that ReadRecord reads, so the two must change together.
class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    template <class T>
    bool Read(T* out, size_t count = 1) {
        const size_t bytes = sizeof(T) * count;
        // m_at never passes m_size, so the subtraction cannot wrap. A refused read leaves both the
        // position and the output untouched.
        if (bytes > m_size - m_at)
            return false;
        std::memcpy(out, m_data + m_at, bytes);
        m_at += bytes;
        return true;
    }
    template <class T>
    bool ReadVector(std::vector<T>* out, size_t count) {
        // The resize comes before the bounds check, so a short input still allocates. The 8-bit
        // and 16-bit counts keep that small: at most 65535 × 19 floats, for the vertices.
        out->resize(count);
        return !count || Read(out->data(), count);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

#pragma pack(push, 1)
// Copied straight from the input, so the packing matters: with natural alignment the 16-bit fields
// would move and the size would grow from 19 to 22 bytes.
struct Header {
    uint8_t uvSets;
    uint16_t vertexCount, indexCount, lockedCount;
    uint8_t attractionCount;
    uint16_t groupCount;
    uint8_t flags;
    uint16_t constraintCount, coarseCount, coarseIndexCount;
    uint8_t colliderShape;
    uint8_t options;  // 1 rest normals, 2 rest tangents, 4 rest bitangents, 8 coarse level, 0x70 bone slots
};
#pragma pack(pop)
static_assert(sizeof(Header) == 19);

struct Params {
    int32_t iterations;
    float values[8];
};

// Lives on the stack of LLVMFuzzerTestOneInput, so the reference counting does nothing: a release
// by the cloth must not delete it.
class CObstacle final : public IGrObstacle {
public:
    void Release() override {}
    void AddRef() override {}
    uint32_t GetMask() const override { return 0; }
    const GrObstacleRecord& GetRecord() const override { return m_record; }
    GrObstacleRecord m_record{};
};

Matrix43 s_bones[2];
// The last entry names bone 5 while s_bones holds two, so a remapped index can be out of range as
// well.
const uint32_t s_remap[3] = {0, 1, 5};

bool Skinning(GrModel*, uint32_t, GrModelSkinning* out) {
    *out = {s_bones, 2, s_remap, 3};
    return true;
}

// Owns the arrays that CreateData and Run pass on as pointers, so it must outlive those uses.
// groups points into members.
struct Record {
    Header head{};
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
    std::vector<uint32_t> normals, tangents, bitangents;
    std::vector<GrClothAttraction> attractions;
    std::vector<std::vector<GrClothGroupMember>> members;
    std::vector<GrClothGroup> groups;
    std::vector<uint32_t> boneSlots;
    std::vector<GrClothConstraintRecord> constraints;
    std::vector<uint16_t> coarseIndices;
    std::vector<float> weights;
    std::vector<uint16_t> parents;
    Params params{};
    float collider[5] = {};  // radius, length, x, y, z
};

bool ReadRecord(CReader& in, Record* r) {
    Header& h = r->head;
    if (!in.Read(&h) || h.uvSets > 8)
        return false;
    const size_t floatsPerVertex = 3 + 2 * size_t{h.uvSets};
    if (!in.ReadVector(&r->vertices, h.vertexCount * floatsPerVertex) || !in.ReadVector(&r->indices, h.indexCount))
        return false;
    if ((h.options & 1) && !in.ReadVector(&r->normals, h.lockedCount))
        return false;
    if ((h.options & 2) && !in.ReadVector(&r->tangents, h.lockedCount))
        return false;
    if ((h.options & 4) && !in.ReadVector(&r->bitangents, h.lockedCount))
        return false;
    r->attractions.resize(h.attractionCount);
    for (GrClothAttraction& a : r->attractions)
        if (!in.Read(&a.vertex) || !in.Read(&a.weight))
            return false;
    r->members.resize(h.groupCount);
    r->groups.resize(h.groupCount);
    for (uint32_t g = 0; g < h.groupCount; ++g) {
        uint8_t count = 0;
        if (!in.Read(&count) || !in.ReadVector(&r->members[g], count))
            return false;
        // The pointer stays good because members[g] is not resized after this. With a count of
        // zero it may be null.
        r->groups[g] = {count, r->members[g].data()};
    }
    if (!in.ReadVector(&r->boneSlots, (h.options >> 4) & 7) || !in.ReadVector(&r->constraints, h.constraintCount))
        return false;
    if (h.options & 8) {
        // Each vertex beyond the coarse ones takes three weights and three parents: 16 vertices
        // with 8 coarse ones need 24 of each. A coarse count at or above the vertex count gives
        // zero instead of wrapping.
        const size_t rebuilt = h.vertexCount > h.coarseCount ? h.vertexCount - h.coarseCount : 0;
        if (!in.ReadVector(&r->coarseIndices, h.coarseIndexCount) || !in.ReadVector(&r->weights, 3 * rebuilt) ||
            !in.ReadVector(&r->parents, 3 * rebuilt))
            return false;
    }
    return in.Read(&r->params) && in.Read(r->collider, 5);
}

GrClothCreateData CreateData(const Record& r) {
    GrClothCreateData d{};
    d.uvSets = r.head.uvSets;
    d.vertexCount = r.head.vertexCount;
    d.vertices = r.vertices.data();
    d.indexCount = r.head.indexCount;
    d.indices = r.indices.data();
    d.lockedCount = r.head.lockedCount;
    // Absent arrays are turned into null explicitly, since data() of an empty vector need not be
    // null.
    d.restNormals = r.normals.empty() ? nullptr : r.normals.data();
    d.restTangents = r.tangents.empty() ? nullptr : r.tangents.data();
    d.restBitangents = r.bitangents.empty() ? nullptr : r.bitangents.data();
    d.attractionCount = r.head.attractionCount;
    d.attractions = r.attractions.data();
    d.groupCount = r.head.groupCount;
    d.groups = r.groups.data();
    d.boneCount = static_cast<uint32_t>(r.boneSlots.size());
    d.boneSlots = r.boneSlots.data();
    d.flags = r.head.flags;
    return d;
}

// The collider outlives the cloth, which releases it at destruction.
void Run(GrCloth* cloth, const Record& r, CObstacle& collider) {
    const float* p = r.params.values;
    GrClothSetParams(cloth, r.params.iterations, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
    GrClothSetConstraints(cloth, 0, r.head.constraintCount, r.constraints.data());
    if (r.head.options & 8) {
        GrClothSetCoarseLod(cloth, r.head.coarseCount, r.head.coarseIndexCount, r.coarseIndices.data(),
                            r.weights.data(), r.parents.data());
        // The coarse level gets the same list; the checks refuse what does not fit.
        GrClothSetConstraints(cloth, 1, r.head.constraintCount, r.constraints.data());
    }
    collider.m_record.shape = r.head.colliderShape;
    collider.m_record.radius = r.collider[0];
    // Copies the raw bits of the length float, so no numeric conversion takes place whatever type
    // the field has.
    std::memcpy(&collider.m_record.reserved, &r.collider[1], 4);
    collider.m_record.toWorld.SetIdentity();
    for (unsigned a = 0; a < 3; ++a)
        collider.m_record.toWorld.m[a][3] = r.collider[2 + a];
    GrClothAddCollider(cloth, &collider);
    const ClothModelView view{nullptr, 0, true, 7};
    for (int frame = 0; frame < 12; ++frame) {
        Matrix43 place;
        place.SetIdentity();
        // The place moves 15 units a frame up to 60, then jumps back to 0 at frames 5 and 10, so
        // the cloth meets both steady motion and sudden jumps. Frame 6 alone doubles the x scale.
        place.m[0][3] = static_cast<float>(frame % 5) * 15.0f;
        place.m[0][0] = frame == 6 ? 2.0f : 1.0f;
        // Frames 0, 3, 6 and 9 take a long step of 0.1 and the others 1/60, so the doubled scale
        // of frame 6 meets a long step.
        GrClothAdvance(cloth, view, frame % 3 ? 1.0f / 60 : 0.1f, {1, 2, 3}, place);
        GrClothWrite(cloth, view);
        // Frames 3, 7 and 11 ask for levels 0, 1 and 2. Level 2 was given no constraint list here,
        // and being the last request it is followed by the output below without another advance.
        if (frame % 4 == 3)
            GrClothSetLod(cloth, static_cast<uint32_t>(frame / 4) % 3);
    }
    GrDynaset* dynaset = GrClothAsDynaset(cloth);
    // Taken after the last level switch, so the buffers match exactly what is put out and a memory
    // checker can catch a write past them.
    const uint32_t vertexCount = dynaset->GetVertexCount();
    std::vector<uint8_t> vertices(size_t{vertexCount} * GrClothGetStride(cloth));
    std::vector<uint16_t> indices(dynaset->GetIndexCount());
    uint32_t transformed = 0;
    dynaset->Output({vertexCount, vertices.data(), dynaset->GetFvf(), static_cast<uint32_t>(indices.size()),
                     indices.data(), nullptr, 0, nullptr, nullptr, &transformed, 0, nullptr, true});
    // The indices start as zero, so entries that Output leaves unwritten pass, unless there are no
    // vertices, when any index traps.
    for (uint16_t index : indices)
        if (index >= vertexCount)
            __builtin_trap();
}

// Appends the bytes as they lie in memory, so the type of the argument sets the width: a plain int
// where a uint16_t is read would shift all that follows.
template <class T>
void Put(FuzzBytes* bytes, const T& value) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
    bytes->insert(bytes->end(), p, p + sizeof value);
}

// A 4 × 4 patch of one texture set, its top row locked to bone slot 1, one
// attraction entry, structural constraints and a weld, a coarse level of
// the top two rows and a capsule collider.
FuzzBytes PatchSeed(uint8_t flags, uint8_t shape) {
    FuzzBytes bytes;
    std::vector<uint16_t> indices;
    for (uint16_t r = 0; r < 3; ++r)
        for (uint16_t c = 0; c < 3; ++c)
            indices.insert(indices.end(), {static_cast<uint16_t>(r * 4 + c), static_cast<uint16_t>(r * 4 + c + 4),
                                           static_cast<uint16_t>(r * 4 + c + 1)});
    std::vector<GrClothConstraintRecord> constraints;
    for (uint16_t v = 0; v < 16; ++v) {
        if (v % 4 < 3)
            constraints.push_back({0x3c00, 1, v, static_cast<uint16_t>(v + 1)});
        if (v < 12)
            constraints.push_back({0x3c00, 0, v, static_cast<uint16_t>(v + 4)});
    }
    constraints.push_back({0, 2, 5, 6});
    // Options 0x1F ask for all three rest arrays, the coarse level and one bone slot, so the bytes
    // below must supply each of them.
    const Header h{1, 16, static_cast<uint16_t>(indices.size()), 4, 1, 5, flags,
                   static_cast<uint16_t>(constraints.size()), 8, 3, shape, 0x1F};
    Put(&bytes, h);
    for (uint32_t v = 0; v < 16; ++v)
        for (float f : {static_cast<float>(v % 4), -static_cast<float>(v / 4), 0.0f, 0.25f * (v % 4), 0.25f * (v / 4)})
            Put(&bytes, f);
    for (uint16_t i : indices)
        Put(&bytes, i);
    for (int k = 0; k < 3; ++k)
        for (uint32_t v = 0; v < 4; ++v)
            Put(&bytes, uint32_t{0x80FF80});
    Put(&bytes, uint16_t{4});
    Put(&bytes, 0.5f);
    for (uint32_t g = 0; g < 5; ++g) {
        Put(&bytes, uint8_t{2});
        Put(&bytes, GrClothGroupMember{1, 0.75f});
        Put(&bytes, GrClothGroupMember{2, 0.25f});
    }
    Put(&bytes, uint32_t{3});
    for (const GrClothConstraintRecord& c : constraints)
        Put(&bytes, c);
    for (uint16_t i : {0, 4, 1})
        Put(&bytes, i);
    for (uint32_t v = 8; v < 16; ++v)
        for (float w : {0.5f, 0.25f, 0.25f})
            Put(&bytes, w);
    // Each rebuilt vertex gets the two coarse vertices of its column and vertex 7: vertex 8 gets
    // 4, 0, 7 and vertex 11 gets 7, 3, 7, with one parent twice. All stay below the coarse count
    // of 8.
    for (uint32_t v = 8; v < 16; ++v)
        for (uint16_t parent : {static_cast<uint16_t>(v % 4 + 4), static_cast<uint16_t>(v % 4), uint16_t{7}})
            Put(&bytes, parent);
    Put(&bytes, Params{4, {0.1f, 1, 2, 0.1f, 0.5f, 0.5f, 1, 0.5f}});
    for (float f : {0.5f, 3.0f, 1.0f, -1.0f, 0.0f})
        Put(&bytes, f);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(PatchSeed(0, 0));
        seeds.Add(PatchSeed(GR_CLOTH_DOUBLE_SIDED | GR_CLOTH_TANGENT_FRAME, 1));
        seeds.Add(PatchSeed(GR_CLOTH_NORMALIZE_NORMALS, 3));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Startup, the bones and the skinning hook are shared by the whole process, so they are set
    // for the first input only.
    static bool started = false;
    if (!started) {
        GrIdStartup();
        for (Matrix43& bone : s_bones)
            bone.SetIdentity();
        s_bones[1].m[2][3] = 5;
        GrClothSetSkinningProc(&Skinning);
        started = true;
    }
    CReader in(data, size);
    Record record;
    if (!ReadRecord(in, &record))
        return 0;
    GrCloth* cloth = GrClothCreate(CreateData(record));
    if (!cloth)
        return 0;
    CObstacle collider;
    Run(cloth, record, collider);
    GrClothRelease(cloth);
    return 0;
}
