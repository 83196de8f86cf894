// Kit data: pointer-width conversion keeps every target, and the blob loader
// refuses tables and trees that do not match, and values that playback
// cannot use.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Mem.h"
#include "Engine/Model/Kit/KitAnimation.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Engine/ModelFileFormat/ModelFormatUpgradeKit.h"
#include "tests/Support/TestPlatform.h"

namespace {

class KitDataTest : public TestPlatformFixture {};

// One animation: a group with a keyed orientation curve of three knots.
struct SampleTree {
    // The nodes below hold the addresses of these arrays and of each other, so a copied SampleTree
    // would still point into the first one. A curve needs dimension times knots values: 4 * 3 =
    // 12.
    float knots[3] = {0.0f, 0.5f, 1.0f};
    float values[12] = {0, 0, 0, 1, 0, 0, 0.7f, 0.7f, 0, 0, 1, 0};
    KitCurve curve = {KIT_CURVE_KEYED, 4, 3, knots, 12, values};
    KitTransformTrack track = {"Bone:Arm", nullptr, &curve, nullptr};
    KitTrackGroup group = {"group", 0, nullptr, 1, &track};
    // The null second entry has to survive writing, loading and widening.
    KitTrackGroup* groups[2] = {&group, nullptr};
    KitAnimation animation = {"wave", 1.0f, 0.25f, 2, groups};
};

// bytes is the written tree, and pointers holds the position in it of each pointer field, null
// ones included. A view borrows both arrays, so the Blob has to outlive it and must not grow
// meanwhile.
struct Blob {
    TArray<uint8_t> bytes;
    TArray<uint32_t> pointers;

    ModelKitBlob View() {
        return ModelKitBlob{bytes.Count(), bytes.Data(), pointers.Count(), pointers.Data()};
    }
};

Blob Write(const KitAnimation& animation, unsigned pointerSize) {
    Blob blob;
    KitAnimationWrite(animation, pointerSize, &blob.bytes, &blob.pointers);
    return blob;
}

}  // namespace

TEST_F(KitDataTest, WideningAndNarrowingKeepEveryTarget) {
    SampleTree tree;
    Blob narrow = Write(tree.animation, 4);
    TArray<uint32_t> walked;
    // Walks the type description to find the pointer fields, which must give the positions the
    // writer listed, in the same order.
    ASSERT_TRUE(KitDataCollectPointers(KIT_ANIMATION_TYPE, narrow.bytes.Data(), narrow.bytes.Count(), 4, &walked));
    ASSERT_EQ(walked.Count(), narrow.pointers.Count());
    EXPECT_EQ(std::memcmp(walked.Data(), narrow.pointers.Data(), 4 * walked.Count()), 0);

    TArray<uint8_t> wide, back;
    TArray<uint32_t> widePositions, backPositions;
    ASSERT_TRUE(KitDataConvertPointerWidth({narrow.bytes.Data(), narrow.bytes.Count(), narrow.pointers.Data(),
                                            narrow.pointers.Count(), 4, 8, &wide, &widePositions}));
    // Each pointer field grows by four bytes and nothing else changes size: the sample's 13
    // pointers take it from 176 bytes to 228.
    EXPECT_EQ(wide.Count(), narrow.bytes.Count() + 4 * narrow.pointers.Count());
    ASSERT_TRUE(KitDataCollectPointers(KIT_ANIMATION_TYPE, wide.Data(), wide.Count(), 8, &walked));
    EXPECT_EQ(walked.Count(), widePositions.Count());
    ASSERT_TRUE(KitDataConvertPointerWidth(
        {wide.Data(), wide.Count(), widePositions.Data(), widePositions.Count(), 8, 4, &back, &backPositions}));
    ASSERT_EQ(back.Count(), narrow.bytes.Count());
    EXPECT_EQ(std::memcmp(back.Data(), narrow.bytes.Data(), back.Count()), 0);

    TArray<uint8_t> none;
    TArray<uint32_t> nonePositions;
    // The blob has pointers, so an empty table can't describe it and the conversion is refused.
    EXPECT_FALSE(KitDataConvertPointerWidth({narrow.bytes.Data(), narrow.bytes.Count(), nullptr, 0, 4, 8, &none, &nonePositions}));
}

// Tables inside chunks may start at any byte: one at an odd address loads too.
TEST_F(KitDataTest, BothWidthsLoadToTheWrittenTree) {
    SampleTree tree;
    // Bit 0x100 asks for the table at an odd address and is masked off before the width is used;
    // width is a copy, so the list isn't changed.
    for (unsigned width : {4u, 8u, 4u | 0x100u, 8u | 0x100u}) {
        const bool odd = width & 0x100;
        width &= 0xFF;
        Blob blob = Write(tree.animation, width);
        ModelKitBlob view = blob.View();
        // One spare byte in front shifts the table off its alignment. The view then points into
        // this vector, which has to live through the load.
        std::vector<uint8_t> oddTable(1 + 4 * size_t{blob.pointers.Count()});
        if (odd) {
            std::memcpy(oddTable.data() + 1, blob.pointers.Data(), 4 * size_t{blob.pointers.Count()});
            // Only the address is formed here. The loader has to read the entries bytewise, since
            // a plain uint32_t read at an odd address is undefined.
            view.pointers = reinterpret_cast<uint32_t*>(oddTable.data() + 1);
        }
        void* owned = nullptr;
        const KitAnimation* loaded = KitAnimationLoad(&view, width, &owned);
        ASSERT_NE(loaded, nullptr) << width;
        EXPECT_TRUE(KitAnimationEqual(*loaded, tree.animation)) << width;
        EXPECT_EQ(KitTrackGroupAt(*loaded, 1), nullptr);
        // Reads the duration from a newly written blob. The temporary lives until the end of the
        // full expression, long enough for its view.
        EXPECT_EQ(KitBlobDuration(Write(tree.animation, width).View(), width), 1.0f);
        MEM_FREE(owned);
    }
}

TEST_F(KitDataTest, TheLoaderRefusesBadTablesTreesAndValues) {
    // A case damages the tree before it is written or the blob afterwards; an empty function is
    // skipped. Bad values go in through the tree, bad positions through the blob.
    struct Case {
        const char* name;
        std::function<void(SampleTree&)> tree;
        std::function<void(Blob&, unsigned)> blob;
    };
    // Offsets come from the head of the tree: a name pointer of w bytes, duration, time step,
    // group count at 8 + w, then the groups pointer at 12 + w. A count of 1000 needs at least 4000
    // bytes of pointers, far more than the blob has. Equal knots, 0.5 and 0.5, already count as
    // not ascending, and eight values fall short of 4 * 3 = 12.
    const Case cases[] = {
        {"table out of order", {}, [](Blob& b, unsigned) { std::swap(b.pointers[0], b.pointers[1]); }},
        {"table entry not aligned", {}, [](Blob& b, unsigned) { b.pointers[0] += 1; }},
        {"table entry past the blob", {}, [](Blob& b, unsigned) { b.pointers.Top() = b.bytes.Count(); }},
        {"table missing a pointer of the tree", {}, [](Blob& b, unsigned) { b.pointers.SetCount(b.pointers.Count() - 1); }},
        {"pointer leaving the blob", {}, [](Blob& b, unsigned) { BytesStoreLe32(b.bytes.Data() + b.pointers[0], b.bytes.Count()); }},
        {"array running past the blob", {}, [](Blob& b, unsigned w) { BytesStoreLe32(b.bytes.Data() + 8 + w, 1000); }},
        {"string without its end", {}, [](Blob& b, unsigned) { b.bytes.SetCount(b.bytes.Count() - 1); }},
        {"track group pointers laid over the duration", {},
         [](Blob& b, unsigned w) {
             // The groups pointer is at 12 + w, which is 20 or 16, and the duration is at w, so
             // the stored 8 or 4 aims the array at bytes that already belong to another field.
             if (w == 8)
                 BytesStoreLe64(b.bytes.Data() + 20, 8);
             else
                 BytesStoreLe32(b.bytes.Data() + 16, 4);
         }},
        {"zero duration", [](SampleTree& t) { t.animation.duration = 0.0f; }, {}},
        {"negative duration", [](SampleTree& t) { t.animation.duration = -1.0f; }, {}},
        {"non-finite duration", [](SampleTree& t) { t.animation.duration = INFINITY; }, {}},
        {"knots that do not ascend", [](SampleTree& t) { t.knots[2] = 0.5f; }, {}},
        {"a non-finite knot", [](SampleTree& t) { t.knots[1] = NAN; }, {}},
        {"a non-finite value", [](SampleTree& t) { t.values[5] = INFINITY; }, {}},
        {"values that do not fill the knots", [](SampleTree& t) { t.curve.valueCount = 8; }, {}},
        {"a curve of the wrong dimension", [](SampleTree& t) { t.curve.dimension = 3; }, {}},
        {"a constant curve with knots", [](SampleTree& t) { t.curve.kind = KIT_CURVE_CONSTANT; }, {}},
    };
    for (const Case& test : cases) {
        for (unsigned width : {4u, 8u}) {
            SampleTree tree;
            if (test.tree)
                test.tree(tree);
            Blob blob = Write(tree.animation, width);
            if (test.blob)
                test.blob(blob, width);
            ModelKitBlob view = blob.View();
            // Starts as a non-null value, so the check below proves that a refusal clears it.
            void* owned = reinterpret_cast<void*>(1);
            EXPECT_EQ(KitAnimationLoad(&view, width, &owned), nullptr) << test.name << ", width " << width;
            EXPECT_EQ(owned, nullptr) << test.name;
        }
    }
}

// A list of two records in one block: the first holds a string and a null
// pointer, the second a pointer to its own second field.
struct RecordList {
    alignas(8) uint8_t bytes[160] = {};
    // Header in bytes 0 to 23, two 24-byte entries up to 72, three 4-byte table values, padding to
    // 88, then records of 32 and 16 bytes. Both records start on a multiple of 8 for their 64-bit
    // fields.
    static constexpr uint32_t ENTRIES = 24, TABLES = 72, RECORD1 = 88, RECORD2 = 120;

    RecordList() {
        const KitRecordListHeader header = {2, 0, ENTRIES, RECORD1};
        std::memcpy(bytes, &header, sizeof(header));
        // An entry gives a record's position and size, the number of its pointers and where their
        // table is. The second table starts 8 bytes after the first, past its two values.
        const KitRecordEntry entries[2] = {{RECORD1, 32, 2, TABLES}, {RECORD2, 16, 1, TABLES + 8}};
        std::memcpy(bytes + ENTRIES, entries, sizeof(entries));
        // Table values count from the start of the record, not of the block: {0, 8} for the first
        // record, {0} for the second.
        const uint32_t tables[3] = {0, 8, 0};
        std::memcpy(bytes + TABLES, tables, sizeof(tables));
        const uint64_t record1[2] = {16, 0};  // the string at 16, then null
        std::memcpy(bytes + RECORD1, record1, sizeof(record1));
        std::memcpy(bytes + RECORD1 + 16, "abc", 4);
        // Only the 8 is listed in the table, so 42 has to stay as it is. The 8 becomes the address
        // 120 + 8 bytes into the block.
        const uint64_t record2[2] = {8, 42};
        std::memcpy(bytes + RECORD2, record2, sizeof(record2));
    }
    uint64_t At(uint32_t pos) const {
        uint64_t value;
        std::memcpy(&value, bytes + pos, 8);
        return value;
    }
    uint64_t Address(uint32_t pos) const { return reinterpret_cast<uintptr_t>(bytes) + pos; }
};

TEST_F(KitDataTest, ARecordListRebasesEveryRecordAndItsHeaderOrNothing) {
    RecordList list;
    ASSERT_TRUE(KitDataRebaseList(list.bytes, sizeof(list.bytes)));
    EXPECT_EQ(list.At(8), list.Address(RecordList::ENTRIES));
    EXPECT_EQ(list.At(16), list.Address(RecordList::RECORD1));
    EXPECT_STREQ(reinterpret_cast<const char*>(list.At(RecordList::RECORD1)), "abc");
    EXPECT_EQ(list.At(RecordList::RECORD1 + 8), 0u);
    EXPECT_EQ(list.At(RecordList::RECORD2), list.Address(RecordList::RECORD2 + 8));
    EXPECT_EQ(list.At(RecordList::RECORD2 + 8), 42u);

    struct Case {
        const char* name;
        std::function<void(RecordList&)> damage;
        uint32_t size;
    };
    // Each change breaks one bound. Seven entries would end at 24 + 7 * 24 = 192, a 16-byte record
    // at 150 would end at 166, and so would a table of two at 158, all past 160. Offset 16 is the
    // first byte after a 16-byte record, and a table of {8, 8} doesn't ascend.
    const Case cases[] = {
        {"no room for the header", [](RecordList&) {}, 16},
        {"entries past the block", [](RecordList& l) { l.bytes[0] = 7; }, 160},
        {"a record past the block", [](RecordList& l) { l.bytes[RecordList::ENTRIES + 24] = 150; }, 160},
        {"a table past the block", [](RecordList& l) { l.bytes[RecordList::ENTRIES + 16] = 158; }, 160},
        {"a pointer leaving its record", [](RecordList& l) { l.bytes[RecordList::RECORD2] = 16; }, 160},
        {"a table out of order", [](RecordList& l) { l.bytes[RecordList::TABLES] = 8; }, 160},
    };
    for (const Case& test : cases) {
        RecordList damaged;
        test.damage(damaged);
        uint8_t before[sizeof(damaged.bytes)];
        std::memcpy(before, damaged.bytes, sizeof(before));
        EXPECT_FALSE(KitDataRebaseList(damaged.bytes, test.size)) << test.name;
        // A refusal has to leave the block as it was, even when the bad entry comes after good
        // ones.
        EXPECT_EQ(std::memcmp(before, damaged.bytes, sizeof(before)), 0) << test.name;
    }
}

namespace {

// FNV-1a over a block: the layouts below are pinned by it.
uint64_t Fingerprint(const void* data, size_t bytes) {
    // Starts from the standard 64-bit offset basis and multiplies by the FNV prime after each XOR;
    // the unsigned product wraps modulo 2^64 by definition.
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < bytes; ++i)
        h = (h ^ static_cast<const uint8_t*>(data)[i]) * 0x100000001b3ull;
    return h;
}

}  // namespace

// Animations and kit meshes (variant material data, bone names, null
// members) at both pointer widths come out byte for byte as the blobs of
// files written so far.
TEST_F(KitDataTest, TheWriterLaysOutTreesAsStoredFilesHaveThem) {
    SampleTree sample;
    // A group with a vector track, a scale/shear curve and a constant curve.
    float scaleValues[9] = {1, 0, 0, 0, 2, 0, 0, 0, 3};
    KitCurve constant = {KIT_CURVE_CONSTANT, 9, 0, nullptr, 9, scaleValues};
    float knots[2] = {0, 1};
    float positions[6] = {0, 0, 0, 1, 2, 3};
    KitCurve moving = {KIT_CURVE_KEYED, 3, 2, knots, 6, positions};
    KitVectorTrack vector = {"glow", &moving};
    // The curve moving is shared by this track and the vector track, and the second track has null
    // for every member, its name too.
    KitTransformTrack tracks[2] = {{"Bone:Root", &moving, nullptr, &constant}, {nullptr, nullptr, nullptr, nullptr}};
    KitTrackGroup group = {"Rig", 1, &vector, 2, tracks};
    KitTrackGroup* groups[1] = {&group};
    const KitAnimation full = {"walk", 2.0f, 1.0f / 30, 1, groups};

    // Twelve bytes of position and four of indices give the 16-byte vertices below; the empty
    // entry ends the list.
    static const KitMemberDef vertexType[] = {
        {KIT_MEMBER_REAL32, "Position", nullptr, 3},
        {KIT_MEMBER_UINT8, "BoneIndices", nullptr, 4},
        {},
    };
    uint8_t vertices[2][16] = {{0, 0, 128, 63, 0, 0, 0, 64, 0, 0, 64, 64, 1, 0, 0, 0}, {}};
    KitVertexData vertexData = {vertexType, 2, vertices[0]};
    uint16_t indices[3] = {0, 1, 0};
    KitMeshTopology topology = {3, indices};
    int32_t materialIndex = 7;
    KitMaterial stone = {"stone", KIT_INT32_TYPE, reinterpret_cast<uint8_t*>(&materialIndex)};
    KitMaterial plain = {"plain", nullptr, nullptr};
    KitMaterialBinding bindings[2] = {{&stone}, {&plain}};
    KitBoneBinding bones[2] = {{"root"}, {"B:arm"}};
    const KitStoredMesh mesh = {"box", &vertexData, &topology, 2, bindings, 2, bones};
    const KitStoredMesh bare = {"bare", nullptr, nullptr, 0, nullptr, 0, nullptr};

    struct Case {
        const char* name;
        const KitAnimation* animation;
        const KitStoredMesh* mesh;
        unsigned pointerSize;
        uint32_t bytes;
        uint64_t bytesPrint;
        uint32_t pointers;
        uint64_t pointersPrint;
    };
    // The pointer count is the same at both widths, and sizes differ by four bytes a pointer: 288
    // + 22 * 4 = 376. Null fields are listed too, so the bare mesh has five: its name and four
    // null members. A changed print means the writer's layout has changed.
    const Case cases[] = {
        {"animation with a null group, 4", &sample.animation, nullptr, 4, 176, 0xefa8fa0769b6cc6dull, 13, 0x571a2b13843c845dull},
        {"animation with a null group, 8", &sample.animation, nullptr, 8, 228, 0xce5f0ebe604d6fddull, 13, 0x7be04631b26568c5ull},
        {"animation with every kind of track, 4", &full, nullptr, 4, 288, 0xc68c334261add3a2ull, 22, 0xb47e0af3d37ea7adull},
        {"animation with every kind of track, 8", &full, nullptr, 8, 376, 0x31766ad472b3274aull, 22, 0x62c6b531dd164239ull},
        {"mesh with variant material data, 4", nullptr, &mesh, 4, 295, 0x7ffe33baccda86a9ull, 33, 0x27c3fd4722e638e2ull},
        {"mesh with variant material data, 8", nullptr, &mesh, 8, 427, 0xa9728840605f1b18ull, 33, 0x3c8b3d39c4f2dea5ull},
        {"bare mesh, 4", nullptr, &bare, 4, 33, 0x68edbbf23eaad93bull, 5, 0x6d7d2f86fb6a1e11ull},
        {"bare mesh, 8", nullptr, &bare, 8, 53, 0xcf38a1895faed507ull, 5, 0x35c4e0b51ef9f579ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<uint8_t> bytes;
        TArray<uint32_t> pointers;
        if (c.animation)
            KitAnimationWrite(*c.animation, c.pointerSize, &bytes, &pointers);
        else
            ModelKitMeshWrite(*c.mesh, c.pointerSize, &bytes, &pointers);
        EXPECT_EQ(bytes.Count(), c.bytes);
        EXPECT_EQ(Fingerprint(bytes.Data(), bytes.Count()), c.bytesPrint);
        EXPECT_EQ(pointers.Count(), c.pointers);
        EXPECT_EQ(Fingerprint(pointers.Data(), 4 * size_t{pointers.Count()}), c.pointersPrint);
    }

    // A count without its array is written as an empty array, which loads.
    KitTrackGroup hollow = {"Rig", 3, nullptr, 2, nullptr};
    KitTrackGroup* hollowGroups[1] = {&hollow};
    const KitAnimation counted = {"walk", 2.0f, 1.0f / 30, 1, hollowGroups};
    for (unsigned width : {4u, 8u}) {
        Blob blob = Write(counted, width);
        ModelKitBlob view = blob.View();
        void* owned = nullptr;
        const KitAnimation* loaded = KitAnimationLoad(&view, width, &owned);
        ASSERT_NE(loaded, nullptr) << width;
        const KitTrackGroup* group = KitTrackGroupAt(*loaded, 0);
        ASSERT_NE(group, nullptr);
        // The counts 3 and 2 are written as 0, so a reader that loops up to the count never
        // follows the missing array.
        EXPECT_EQ(group->vectorTrackCount, 0u);
        EXPECT_EQ(group->transformTrackCount, 0u);
        MEM_FREE(owned);
    }
}
