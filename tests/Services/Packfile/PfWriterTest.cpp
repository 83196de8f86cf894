// The chunk writer: objects written once, cycles, counts and their limits,
// stripped and unstripped chunks, file-name resolution, big-endian files,
// flattened copies, embedded schemas, committing edits, variant arrays and
// references.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Core/Platform/Common/MemCategory.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Services/Packfile/PfTestSchemas.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPacked.h"

namespace {

#pragma pack(push, 1)
// In the 64-bit layout, value takes bytes 0 to 3 and back bytes 4 to 11, with no gap because of
// the packing. The cycle test depends on these offsets.
struct PtLoop {
    uint32_t value;
    PtLoop* back;
};
// A one-byte count directly before its pointer: 1 + 4 = 5 bytes with 4-byte pointers, the size the
// schema's end entry states. In the 64-bit layout the pointer still starts at byte 1.
struct PtBytes {
    uint8_t count;
    uint8_t* bytes;
};
// One field of a record described at run time: a PACK_FIELD_ code and a name. A list of these ends
// with a zero code, so no length is stored beside it.
struct PtLayoutEntry {
    uint32_t code;
    const char* name;
};
// The single "records" schema field covers the first three members, and "ref" covers the index and
// pointer after them. With 4-byte pointers that is 12 + 8 = 20 bytes, so the member order must
// stay as it is.
struct PtVariant {
    uint32_t recordCount;
    const PtLayoutEntry* layout;
    const void* records;
    uint32_t refIndex;
    const void* ref;
};
#pragma pack(pop)

constexpr PackFieldDef PT_LOOP[] = {
    PackField(PACK_FIELD_DWORD, "value"),
    PackFieldRef(PACK_FIELD_PTR, "back", PT_LOOP),
    PackFieldEnd("PtLoop", 8),
};
PACK_SCHEMA_CHECK(PtLoop, PT_LOOP);

constexpr PackFieldDef PT_BYTES[] = {
    PackFieldRef(PACK_FIELD_ARRAY_BYTE, "bytes", PACK_SCHEMA_BYTE),
    PackFieldEnd("PtBytes", 5),
};
PACK_SCHEMA_CHECK(PtBytes, PT_BYTES);

// refIndex selects from this table, counting from zero: 1 means the pointer leads to a PtNode.
// Reordering the entries changes what a stored index means.
constexpr const PackFieldDef* PT_ALTERNATIVES[] = {PT_ITEM, PT_NODE};
constexpr PackFieldDef PT_VARIANT[] = {
    PackField(PACK_FIELD_VARIANT_ARRAY, "records"),
    PackFieldReference("ref", PT_ALTERNATIVES, 2),
    PackFieldEnd("PtVariant", 20),
};
PACK_SCHEMA_CHECK(PtVariant, PT_VARIANT);

// The position in this table is the chunk version. PT_ROOT sits at index 3 because PtGraphImage
// writes its chunk as version 3; the empty entries hold the places of versions 0 to 2.
constexpr PackVersion PT_ROOT_VERSIONS[] = {{nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0},
                                            {PT_ROOT, nullptr, 0}};
constexpr PackFilter PT_ROOT_FILTER[] = {{PT_CHUNK, 4, PT_ROOT_VERSIONS}};

// The data of the chunk written into a fresh pack file, in the 64-bit layout.
std::vector<uint8_t> ChunkBytes(const PackFieldDef* schema, const void* data, bool stripped = false,
                                unsigned platform = PACK_PLATFORM_DEFAULT) {
    IPackFile* pack = PackFileCreateEmptyEx(PT_FILE, 1, MemCategoryGetPackfile(), platform);
    // Stripping has to come before WriteChunk: on the still empty pack it sets the mode in which
    // the next chunk is written, so that chunk gets no footer.
    if (stripped)
        pack->Strip(nullptr, nullptr, 0, nullptr);
    pack->WriteChunk(PT_CHUNK, 0, schema, data);
    const std::vector<uint8_t> image = PtWrite(pack, PACK_BITNESS_64);
    pack->Release();
    // Skips the 12-byte file header and the 16-byte chunk header. With one chunk in the file, the
    // rest is that chunk's data, so offsets in the tests count from the root struct.
    return std::vector<uint8_t>(image.begin() + 28, image.end());
}

// Kept at file scope because the callback receives nothing but the name. It outlives a single
// test, so a test clears it before use.
std::vector<std::u16string> s_resolved;
// Records each name in call order. A leading '?' yields 1, which the stripper logs as unresolved;
// other names yield the fixed id 0x1234.
uint32_t Resolve(const char16_t* name) {
    s_resolved.push_back(name);
    return name[0] == u'?' ? 1 : 0x1234;
}

}  // namespace

using PackWriter = PackTest;

TEST_F(PackWriter, ACycleBackToTheRootIsItsNegativePosition) {
    PtLoop root{1, nullptr};
    PtLoop child{2, &root};
    root.back = &child;
    const std::vector<uint8_t> data = ChunkBytes(PT_LOOP, &root, true);
    // Root at 0 (value, 8-byte pointer), the child 8-aligned at 16.
    EXPECT_EQ(BytesLoadLe32(data.data() + 4), 12u);  // 4 + 12 = 16
    EXPECT_EQ(BytesLoadLe32(data.data() + 16), 2u);
    // Offsets count from the pointer field itself. The child's pointer is at 16 + 4 = 20, so
    // reaching the root at 0 takes -20. A positive or absolute value here would mean the root had
    // been written a second time or addressed differently.
    EXPECT_EQ(static_cast<int32_t>(BytesLoadLe32(data.data() + 20)), -20);
    EXPECT_EQ(BytesLoadLe32(data.data() + 24), 0xFFFFFFFFu);  // the sign extension
    EXPECT_EQ(data.size() % 8, 0u);
}

TEST_F(PackWriter, CountsAndTheirLimits) {
    uint8_t values[255] = {};
    PtBytes none{0, values};  // a pointer without elements is written null
    std::vector<uint8_t> data = ChunkBytes(PT_BYTES, &none, true);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(BytesLoadLe64(data.data() + 1), 0u);
    // 254 is the largest count a byte-counted array accepts, since the writer requires the count
    // to be below the maximum; 255 already trips the assertion.
    PtBytes most{254, values};
    data = ChunkBytes(PT_BYTES, &most, true);
    EXPECT_EQ(data[0], 254);
    EXPECT_NE(BytesLoadLe64(data.data() + 1), 0u);
    PtBytes tooMany{255, values};
    EXPECT_ASSERTION(ChunkBytes(PT_BYTES, &tooMany), "count < ArrayVariableTraits<byte>::MAX_COUNT");
    // The reverse of the first case: a zero count tolerates a pointer, but a non-zero count with a
    // null pointer asserts.
    PtBytes missing{5, nullptr};
    EXPECT_ASSERTION(ChunkBytes(PT_BYTES, &missing), "data");
}

TEST_F(PackWriter, StrippedChunksEndAlignedAndOthersWithAFooter) {
    const PtGraph graph;
    const std::vector<uint8_t> stripped = ChunkBytes(PT_ROOT, &graph.root, true);
    EXPECT_EQ(stripped.size() % 8, 0u);
    EXPECT_NE(std::string(stripped.end() - 4, stripped.end()), "FOOT");
    const std::vector<uint8_t> full = ChunkBytes(PT_ROOT, &graph.root, false);
    EXPECT_EQ(full.size() % 8, 0u);
    EXPECT_EQ(std::string(full.end() - 4, full.end()), "FOOT");
    // The footer is read backwards from the end: the mark in the last 4 bytes, the footer size of
    // 16 in the 2 bytes before it, and the string area's offset in the footer's first 4 bytes.
    // That offset counts from the start of the chunk data.
    EXPECT_EQ(BytesLoadLe16(full.data() + full.size() - 6), 16u);
    // The footer's string area holds the one file name.
    const uint32_t strings = BytesLoadLe32(full.data() + full.size() - 16);
    EXPECT_EQ(PtWide(full.data() + strings), u"art/a.dds");
    // "art/a.dds" is 9 units plus its terminator, 20 bytes. A zero unit straight after it shows
    // that the name used by both fileName and otherName is listed once.
    EXPECT_EQ(BytesLoadLe16(full.data() + strings + 20), 0u);  // then the closing zero unit

    IPackFile* pack = PtCreate(PtGraphImage(graph, PACK_BITNESS_32, true));
    CTempHeap heap(1, MemCategoryGetPackfile());
    EXPECT_EQ(pack->GetChunkSchema(PT_CHUNK, &heap), nullptr);
    pack->Release();
}

TEST_F(PackWriter, TheEmbeddedSchemaReadsBack) {
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        IPackFile* pack = PtCreate(PtGraphImage(PtGraph(), bitness));
        CTempHeap heap(1, MemCategoryGetPackfile());
        const PackFieldDef* root = pack->GetChunkSchema(PT_CHUNK, &heap);
        ASSERT_NE(root, nullptr);
        // The end entry is compared before the loop stops, because it carries the struct's name.
        // References are compared by presence alone, as the schema read back has addresses of its
        // own.
        for (unsigned i = 0;; ++i) {
            EXPECT_EQ(root[i].type, PT_ROOT[i].type) << i;
            EXPECT_STREQ(root[i].name, PT_ROOT[i].name) << i;
            EXPECT_EQ(root[i].arrayCount, PT_ROOT[i].arrayCount) << i;
            EXPECT_EQ(root[i].referenceType != nullptr, PT_ROOT[i].referenceType != nullptr) << i;
            if (!root[i].type)
                break;
        }
        // Entry 2 is "first" and entry 1 is "nodes". Both refer to PT_NODE, so both must lead to
        // the same copy, as must the node's own "next".
        const PackFieldDef* node = root[2].referenceType;
        ASSERT_NE(node, nullptr);
        EXPECT_STREQ(node[3].name, "PtNode");
        EXPECT_EQ(node[1].referenceType, node);  // the recursive schema is one copy
        EXPECT_EQ(root[1].referenceType, node);
        EXPECT_EQ(PackStructSize(root, 4), PackStructSize(PT_ROOT, 4));
        pack->Release();
    }
}

TEST_F(PackWriter, FileNamesAreResolvedToIdsWhenStripping) {
    const std::string folder = m_root + "/packs";
    std::filesystem::create_directories(folder);
    // Widens the path one char at a time, which relies on the test folder's path being plain
    // ASCII.
    const std::u16string packName = std::u16string(folder.begin(), folder.end()) + u"/a.pf";
    PtGraph graph;
    graph.root.fileName = u"./b.dds";
    graph.root.otherName = u"?unknown";
    const std::vector<uint8_t> image = PtGraphImage(graph);
    TArray<uint8_t> out;
    // Must exist before the strip call, whose log lines are examined below.
    CLogCapture log;
    s_resolved.clear();
    ASSERT_TRUE(PackFileStripImage(packName.c_str(), static_cast<uint32_t>(image.size()), image.data(), &out,
                                   PackFourCC("STRP"), Resolve, 1, PT_ROOT_FILTER, PACK_PLATFORM_DEFAULT));
    ASSERT_EQ(s_resolved.size(), 2u);
    // Next to the pack file, in the path module's separators.
    std::u16string expected = packName.substr(0, packName.size() - 4) + u"b.dds";
    std::replace(expected.begin(), expected.end(), u'/', u'\\');
    EXPECT_EQ(s_resolved[0], expected);
    EXPECT_EQ(s_resolved[1], u"?unknown");
    bool logged = false;
    for (const std::string& line : log.Take())
        logged |= line.find("Unable to resolve Id for '?unknown'") != std::string::npos;
    EXPECT_TRUE(logged);

    IPackFile* pack = PackFileCreate(0, out.Count(), out.Data());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetType(), PackFourCC("STRP"));
    uint32_t size;
    const auto* root = static_cast<const PtRoot*>(pack->LockChunk(PT_CHUNK, 3, &size));
    ASSERT_NE(root, nullptr);
    char16_t encoded[FILE_ID_PATH_CHARS];
    FileConvertIdToPath(0x1234, 0, encoded);
    EXPECT_EQ(PtWide(root->fileName), encoded);
    // The unresolved name is not left as text: the callback's 1 is encoded as a path just like a
    // real id.
    FileConvertIdToPath(1, 0, encoded);
    EXPECT_EQ(PtWide(root->otherName), encoded);
    pack->UnlockChunk(PT_CHUNK);
    pack->Release();

    // Input that is not a pack file and empty input both make the call return false rather than
    // assert.
    EXPECT_FALSE(PackFileStripImage(u"x", 4, "abcd", &out, 0, Resolve, 0, nullptr, 1));
    EXPECT_FALSE(PackFileStripImage(u"x", 0, nullptr, &out, 0, Resolve, 0, nullptr, 1));
}

TEST_F(PackWriter, BigEndianFilesSwapEveryField) {
    PtItem item{0x11223344, 1.0f, "be"};
    IPackFile* pack = PackFileCreateEmptyEx(PT_FILE, 1, MemCategoryGetPackfile(), 5);
    pack->WriteChunk(PT_CHUNK, 2, PT_ITEM, &item);
    const std::vector<uint8_t> image = PtWrite(pack);
    pack->Release();
    EXPECT_EQ(image[0], 'F');
    EXPECT_EQ(image[1], 'P');
    EXPECT_EQ(BytesLoadBe16(image.data() + 6), 12u);
    EXPECT_EQ(BytesLoadBe32(image.data() + 8), PT_FILE);
    // A little-endian read of the bytes 00 10 gives 0x1000, so the stored big-endian value is 16.
    EXPECT_EQ(BytesLoadLe16(image.data() + 22), 0x1000u);  // the chunk header size, swapped
    EXPECT_EQ(BytesLoadBe16(image.data() + 20), 2u);
    EXPECT_EQ(BytesLoadBe32(image.data() + 28), 0x11223344u);
    EXPECT_EQ(BytesLoadBe32(image.data() + 32), 0x3F800000u);
    // The tag keeps its byte order; the string pointer's offset is swapped.
    EXPECT_EQ(std::string(image.end() - 4, image.end()), "FOOT");
    // The pointer field is at 28 + 8 = 36, after id and weight, and its offset counts from there.
    // Reading 4 bytes relies on the default bitness using 4-byte pointers.
    const uint32_t offset = BytesLoadBe32(image.data() + 36);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data() + 36 + offset)), "be");
}

TEST_F(PackWriter, AFlattenedCopyPointsIntoItself) {
    const PtGraph graph;
    TArray<uint8_t> out;
    ASSERT_TRUE(PackFlattenStruct(&graph.root, &out, PT_ROOT));
    const auto* root = reinterpret_cast<const PtRoot*>(out.Data());
    // Tests an address against the output buffer's range, to tell pointers into the copy from
    // pointers left aimed at the source graph.
    auto inside = [&](const void* p) { return p >= out.Data() && p < out.Data() + out.Count(); };
    EXPECT_TRUE(inside(root->items));
    EXPECT_TRUE(inside(root->first));
    // Three steps along next, 0 to 1 to 2 to 0, return to the same node, so the cycle survives as
    // shared addresses instead of repeated copies.
    EXPECT_EQ(TestValue(root->first->next->next->next), TestValue(root->first));
    EXPECT_EQ(root->items[1].weight, 1.5f);
    EXPECT_STREQ(root->items[0].tag, "alpha");
    // A null source counts as success and empties the buffer, so root must not be used after this
    // call.
    EXPECT_TRUE(PackFlattenStruct(nullptr, &out, PT_ROOT));
    EXPECT_EQ(out.Count(), 0u);
}

TEST_F(PackWriter, CommitSavesEditsMadeInPlace) {
    IPackFile* pack = PtCreate(PtGraphImage(PtGraph()));
    uint32_t size;
    auto* root = static_cast<PtRoot*>(pack->LockChunk(PT_CHUNK, 3, &size));
    root->small = 99;
    root->items[0].id = 1000;
    pack->UnlockChunk(PT_CHUNK);
    // Commit gets the version and schema for each chunk from this table; both match what
    // PtGraphImage wrote.
    const PackRoot roots[] = {{PT_CHUNK, 3, PT_ROOT}};
    TArray<uint8_t> buffer;
    ASSERT_TRUE(pack->Commit(&buffer, 1, roots, PACK_BITNESS_DEFAULT));
    pack->Release();
    IPackFile* again = PackFileCreate(0, buffer.Count(), buffer.Data());
    ASSERT_NE(again, nullptr);
    // The earlier pointer belonged to the released pack, so the root is fetched again from the
    // reopened one. The second item's id was never edited and checks that its neighbour's change
    // did not spill over.
    root = static_cast<PtRoot*>(again->LockChunk(PT_CHUNK, 3, &size));
    EXPECT_EQ(root->small, 99);
    EXPECT_EQ(root->items[0].id, 1000u);
    EXPECT_EQ(root->items[1].id, 2u);
    again->UnlockChunk(PT_CHUNK);
    again->Release();
}

TEST_F(PackWriter, VariantArraysAndReferencesReadBack) {
    const PtLayoutEntry layout[] = {{PACK_FIELD_DWORD, "a"}, {PACK_FIELD_FLOAT, "b"}, {0, nullptr}};
    // Two records of two 4-byte fields, as the layout describes: {5, 2.0f} and {6, 3.0f}, with the
    // floats given as raw bits so that all 16 bytes can be compared at once.
    const uint32_t records[] = {5, 0x40000000, 6, 0x40400000};
    PtNode node{42, nullptr, u"n"};
    const PtVariant variant{2, layout, records, 1, &node};
    IPackFile* pack = PackFileCreateEmpty(PT_FILE);
    pack->WriteChunk(PT_CHUNK, 0, PT_VARIANT, &variant);
    const std::vector<uint8_t> image = PtWrite(pack);
    pack->Release();

    // A single entry at index 0, matching the version 0 passed to WriteChunk.
    const PackVersion versions[] = {{PT_VARIANT, nullptr, 0}};
    const PackFilter filter{PT_CHUNK, 1, versions};
    // Validation works on the raw bytes, before a pack object is created from them.
    EXPECT_EQ(PackFileValidateImage(static_cast<uint32_t>(image.size()), image.data(), &filter, 1),
              PACK_VALIDATE_OK);
    IPackFile* again = PtCreate(image);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Filter(1, &filter, nullptr));
    uint32_t size;
    const auto* read = static_cast<const PtVariant*>(again->LockChunk(PT_CHUNK, 0, &size));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->recordCount, 2u);
    EXPECT_EQ(read->layout[1].code, uint32_t{PACK_FIELD_FLOAT});
    EXPECT_STREQ(read->layout[1].name, "b");
    // The closing entry must be stored too, since it is what marks the end of the layout for a
    // reader.
    EXPECT_EQ(read->layout[2].code, 0u);
    EXPECT_EQ(std::memcmp(read->records, records, sizeof records), 0);
    EXPECT_EQ(read->refIndex, 1u);
    EXPECT_EQ(static_cast<const PtNode*>(read->ref)->value, 42u);
    again->UnlockChunk(PT_CHUNK);
    again->Release();
}
