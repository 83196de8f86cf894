// Reading pack files: the header check, the chunk walk, pointer fix-up,
// chunk records, the layouts, and damaged images that must fail cleanly.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "tests/Services/Packfile/PfTestSchemas.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPacked.h"

namespace {

void ExpectGraph(IPackFile* pack) {
    uint32_t size = 0;
    const auto* root = static_cast<const PtRoot*>(pack->LockChunk(PT_CHUNK, 3, &size));
    ASSERT_NE(root, nullptr);
    EXPECT_GT(size, sizeof(PtRoot));
    ASSERT_EQ(root->itemCount, 2u);
    EXPECT_EQ(root->items[0].id, 1u);
    EXPECT_EQ(root->items[1].weight, 1.5f);
    EXPECT_STREQ(root->items[0].tag, "alpha");
    EXPECT_EQ(root->items[1].tag, nullptr);
    ASSERT_EQ(root->nodeCount, 3u);
    EXPECT_EQ(root->nodes[1], nullptr);
    // Shared nodes are one copy; the cycle closes on the first.
    EXPECT_EQ(TestValue(root->nodes[2]), TestValue(root->first));
    EXPECT_EQ(TestValue(root->first->next->next->next), TestValue(root->first));
    EXPECT_EQ(TestValue(root->nodes[0]), TestValue(root->first->next->next));
    EXPECT_EQ(PtWide(root->first->label), u"zero");
    EXPECT_EQ(TestValue(root->first->next->label), nullptr);
    EXPECT_EQ(PtWide(root->fileName), u"art/a.dds");
    EXPECT_EQ(TestValue(root->fileName), TestValue(root->otherName));  // one string for both fields
    EXPECT_EQ(root->small, 7);
    EXPECT_EQ(TestValue(root->position[2]), 3.0f);
    pack->UnlockChunk(PT_CHUNK);
}

}  // namespace

TEST_F(PackTest, GetTypeReadsOnlyAValidHeader) {
    const std::vector<uint8_t> good = PtImage().bytes;
    EXPECT_EQ(PackFileGetType(12, good.data()), PT_FILE);
    EXPECT_EQ(PackFileGetType(11, good.data()), 0u);
    EXPECT_EQ(PackFileGetType(12, nullptr), 0u);
    EXPECT_EQ(PackFileGetType(12, PtImage(PT_FILE, 0, 13).bytes.data()), 0u);
    std::vector<uint8_t> reserved = good;
    reserved[4] = 1;
    EXPECT_EQ(PackFileGetType(12, reserved.data()), 0u);
    std::vector<uint8_t> signature = good;
    signature[0] = 'X';
    EXPECT_EQ(PackFileGetType(12, signature.data()), 0u);
}

TEST_F(PackTest, AnImageOfTwelveBytesHasNoChunks) {
    const std::vector<uint8_t> image = PtImage().bytes;
    IPackFile* pack = PtCreate(image);
    ASSERT_NE(pack, nullptr);
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    EXPECT_EQ(ids.Count(), 0u);
    EXPECT_EQ(pack->GetType(), PT_FILE);
    EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), -1);
    uint32_t size = 99;
    EXPECT_EQ(pack->LockChunk(PT_CHUNK, 0, &size), nullptr);
    EXPECT_EQ(size, 0u);
    pack->Release();
}

TEST_F(PackTest, AWrittenGraphReadsBackInBothLayouts) {
    const PtGraph graph;
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        const std::vector<uint8_t> image = PtGraphImage(graph, bitness);
        EXPECT_EQ(BytesLoadLe16(image.data() + 2) & PACKFILE_HEADER_64BIT, bitness == PACK_BITNESS_64 ? 4 : 0);
        IPackFile* pack = PtCreate(image);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->Is64Bit(), bitness == PACK_BITNESS_64);
        EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), 3);
        ExpectGraph(pack);
        // Locked again: the pointers stay fixed up.
        ExpectGraph(pack);
        pack->Release();
    }
}

TEST_F(PackTest, WritingWhatWasReadIsByteIdentical) {
    const PtGraph graph;
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        const std::vector<uint8_t> image = PtGraphImage(graph, bitness);
        IPackFile* pack = PtCreate(image);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(PtWrite(pack), image);  // the default keeps the layout it was read with
        pack->Release();
    }
    // A 64-bit file written with bitness 2 is the 32-bit file.
    IPackFile* pack = PtCreate(PtGraphImage(graph, PACK_BITNESS_64));
    EXPECT_EQ(PtWrite(pack, PACK_BITNESS_32_ALSO), PtGraphImage(graph, PACK_BITNESS_32));
    pack->Release();
}

// A taken chunk's block holds the graph with its pointers fixed up into
// the block itself, past the pack's life; the chunk is gone from the pack.
// A chunk that is absent, locked or at another version is not taken.
TEST_F(PackTest, ATakenChunkKeepsItsGraphAndLeavesThePack) {
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        IPackFile* pack = PtCreate(PtGraphImage(PtGraph(), bitness));
        ASSERT_NE(pack, nullptr);
        TArray<uint8_t> block;
        EXPECT_FALSE(pack->TakeChunk(PackFourCC("NONE"), 3, &block));
        EXPECT_FALSE(pack->TakeChunk(PT_CHUNK, 2, &block));
        uint32_t size = 0;
        ASSERT_NE(pack->LockChunk(PT_CHUNK, 3, &size), nullptr);
        EXPECT_FALSE(pack->TakeChunk(PT_CHUNK, 3, &block));
        pack->UnlockChunk(PT_CHUNK);
        EXPECT_EQ(block.Count(), 0u);
        ASSERT_TRUE(pack->TakeChunk(PT_CHUNK, 3, &block));
        EXPECT_EQ(block.Count(), size);
        EXPECT_EQ(pack->GetChunkVersion(PT_CHUNK), -1);
        EXPECT_EQ(PtWrite(pack).size(), 12u);
        EXPECT_FALSE(pack->TakeChunk(PT_CHUNK, 3, &block));
        pack->Release();

        const auto* root = reinterpret_cast<const PtRoot*>(block.Data());
        auto inside = [&](const void* p) {
            return p >= block.Data() && p < block.Data() + block.Count();
        };
        ASSERT_EQ(root->itemCount, 2u);
        ASSERT_TRUE(inside(root->items) && inside(root->items[0].tag));
        EXPECT_STREQ(root->items[0].tag, "alpha");
        ASSERT_TRUE(inside(root->first));
        EXPECT_EQ(TestValue(root->first->next->next->next), TestValue(root->first));
        EXPECT_EQ(PtWide(root->fileName), u"art/a.dds");
    }
}

TEST_F(PackTest, TransferredImagesAreFreedByThePackFile) {
    const std::vector<uint8_t> image = PtGraphImage(PtGraph());
    void* block = MEM_ALLOC(image.size(), MemCategoryGetUncategorized());
    std::memcpy(block, image.data(), image.size());
    IPackFile* pack = PackFileCreate(PACKFILE_CREATE_TRANSFER_OWNERSHIP, static_cast<uint32_t>(image.size()), block);
    ASSERT_NE(pack, nullptr);
    ExpectGraph(pack);
    pack->Release();
}

TEST_F(PackTest, TheChunkWalk) {
    CLogCapture log;
    const std::vector<uint8_t> a = {1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> b = {2, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    PtImage image;
    image.Chunk(PackFourCC("AAAA"), 1, a).Chunk(PackFourCC("ZERO"), 1, {}).Chunk(PackFourCC("AAAA"), 2, b);
    image.Chunk(PackFourCC("SHRT"), 1, a, 0, 12);  // no descriptor offset in the header
    IPackFile* pack = PtCreate(image.bytes);
    ASSERT_NE(pack, nullptr);
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], PackFourCC("AAAA"));
    EXPECT_EQ(ids[1], PackFourCC("SHRT"));
    // What it writes holds the two chunks with data.
    IPackFile* again = PtCreate(PtWrite(pack));
    ids.Clear();
    again->GetChunkIds(&ids);
    EXPECT_EQ(ids.Count(), 2u);
    again->Release();
    // The second chunk of a code replaces the first.
    EXPECT_EQ(pack->GetChunkVersion(PackFourCC("AAAA")), 2);
    uint32_t size;
    const auto* data = static_cast<const uint8_t*>(pack->LockChunk(PackFourCC("AAAA"), 2, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(data[0], 2);
    pack->UnlockChunk(PackFourCC("AAAA"));
    EXPECT_EQ(pack->GetChunkVersion(PackFourCC("ZERO")), -1);
    bool logged = false;
    for (const std::string& line : log.Take())
        logged |= line.find("PackFile: Discarding zero byte chunk " + std::to_string(PackFourCC("ZERO"))) !=
                  std::string::npos;
    EXPECT_TRUE(logged);
    pack->Release();
}

TEST_F(PackTest, DamagedChunksFailTheWholeFile) {
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    // A root of two pointer fields (at 0 and at the given place) and a
    // descriptor at 16 listing them.
    auto chunk = [](uint32_t firstOffset, uint32_t secondPosition, uint32_t descriptorCount) {
        PtData data;
        data.U32(firstOffset).U32(0).Pad(16).U32(descriptorCount).U32(0).U32(secondPosition);
        return data.bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"header size below 12", PtImage().Chunk(PT_CHUNK, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 0, 10).bytes});
    {
        PtImage image;  // header size 40 in a chunk of 8 data bytes: the data size would underflow
        image.Put32(PT_CHUNK);
        image.Put32(16);
        image.Put16(0);
        image.Put16(40);
        image.Put32(0);
        image.Put32(0);
        image.Put32(0);
        cases.push_back({"header size above size + 8", image.bytes});
    }
    cases.push_back({"descriptor past the data", PtImage().Chunk(PT_CHUNK, 0, chunk(4, 8, 2), 30).bytes});
    cases.push_back({"descriptor count past the data", PtImage().Chunk(PT_CHUNK, 0, chunk(4, 8, 9), 16).bytes});
    cases.push_back({"pointer field past the data", PtImage().Chunk(PT_CHUNK, 0, chunk(4, 26, 2), 16).bytes});
    cases.push_back({"pointer fields out of order", PtImage().Chunk(PT_CHUNK, 0, chunk(4, 0, 2), 16).bytes});
    cases.push_back({"target at the end of the data", PtImage().Chunk(PT_CHUNK, 0, chunk(28, 8, 2), 16).bytes});
    cases.push_back({"target before the data", PtImage().Chunk(PT_CHUNK, 0, chunk(0xFFFFFFF0, 8, 2), 16).bytes});
    cases.push_back({"pointer field inside the descriptor", PtImage().Chunk(PT_CHUNK, 0, chunk(4, 20, 2), 16).bytes});
    for (const Case& c : cases) {
        for (uint16_t flags : {uint16_t{0}, PACKFILE_HEADER_64BIT}) {
            std::vector<uint8_t> image = c.image;
            image[2] = static_cast<uint8_t>(flags);
            const unsigned failures = DataCheckGetFailures();
            IPackFile* pack = PtCreate(image);
            EXPECT_EQ(pack, nullptr) << c.what << " flags " << flags;
            EXPECT_GT(DataCheckGetFailures(), failures) << c.what;
            if (pack)
                pack->Release();
        }
    }
    // The sound chunk these were made from loads, and its pointer leads to its target.
    IPackFile* pack = PtCreate(PtImage().Chunk(PT_CHUNK, 0, chunk(4, 8, 2), 16).bytes);
    ASSERT_NE(pack, nullptr);
    uint32_t size;
    auto* data = static_cast<uint8_t*>(pack->LockChunk(PT_CHUNK, 0, &size));
    ASSERT_EQ(size, 36u);  // widened: two 8-byte pointer fields
    uint8_t* first;
    std::memcpy(&first, data, sizeof first);
    EXPECT_EQ(first, data + 8);  // 4 bytes ahead in the file: the same bytes, moved by the widened field
    pack->UnlockChunk(PT_CHUNK);
    pack->Release();
}

TEST_F(PackTest, AFileCutShortIsRefusedWhole) {
    // Two chunks as the writer lays them out, in both layouts, cut at the
    // places a short read or a short download leaves them.
    const PtGraph graph;
    for (unsigned bitness : {PACK_BITNESS_32, PACK_BITNESS_64}) {
        IPackFile* writer = PackFileCreateEmpty(PT_FILE);
        writer->WriteChunk(PT_CHUNK, 3, PT_ROOT, &graph.root);
        writer->WriteChunk(PackFourCC("SCND"), 3, PT_ROOT, &graph.root);
        const std::vector<uint8_t> whole = PtWrite(writer, bitness);
        writer->Release();
        const size_t second = 12 + 8 + BytesLoadLe32(whole.data() + 12 + 4);
        ASSERT_LT(second + 16, whole.size());
        struct Cut {
            const char* what;
            size_t bytes;
        };
        const Cut cuts[] = {
            {"the header and a chunk header", 12 + 16},
            {"half", whole.size() / 2},
            {"into the first chunk's data", second - 8},
            {"the second chunk header alone", second + 16},
            {"one byte short", whole.size() - 1},
        };
        for (const Cut& cut : cuts) {
            // A block of exactly the bytes left: a read past them is a fault.
            const std::vector<uint8_t> image(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut.bytes));
            CLogCapture log;
            const unsigned failures = DataCheckGetFailures();
            IPackFile* pack = PtCreate(image);
            EXPECT_EQ(pack, nullptr) << cut.what << ", bitness " << bitness;
            EXPECT_GT(DataCheckGetFailures(), failures) << cut.what;
            bool said = false;
            for (const std::string& line : log.Take())
                said |= line.find("the file is cut short") != std::string::npos;
            EXPECT_TRUE(said) << cut.what;
            if (pack)
                pack->Release();
        }
        // A tail too short to name a chunk is padding: the chunks before it
        // load, whether it follows the last chunk or cuts into a header.
        std::vector<uint8_t> longer = whole;
        longer.push_back(0);
        const std::vector<uint8_t> intoHeader(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(second + 6));
        for (const std::vector<uint8_t>* image : {static_cast<const std::vector<uint8_t>*>(&longer), &intoHeader}) {
            IPackFile* padded = PtCreate(*image);
            ASSERT_NE(padded, nullptr) << bitness;
            ExpectGraph(padded);
            padded->Release();
        }
        // The whole file still loads with both chunks.
        IPackFile* pack = PtCreate(whole);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(pack->GetChunkVersion(PackFourCC("SCND")), 3);
        ExpectGraph(pack);
        pack->Release();
    }
}

TEST_F(PackTest, AFileThatFailsToOpenIsLoggedAndNull) {
    CLogCapture log;
    uint32_t type = 99;
    EXPECT_EQ(PackFileLoad(u"/nonexistent/folder/file.pf", 0, &type), nullptr);
    EXPECT_EQ(type, 99u);
    bool logged = false;
    for (const std::string& line : log.Take())
        logged |= line.find("PackFileLoad /nonexistent/folder/file.pf failed to load with error code") !=
                  std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(PackTest, LockingMisuseAsserts) {
    IPackFile* pack = PtCreate(PtGraphImage(PtGraph()));
    uint32_t size;
    EXPECT_ASSERTION(pack->LockChunk(PT_CHUNK, 2, &size), "chunk->version == version");
    EXPECT_ASSERTION(pack->UnlockChunk(PackFourCC("NONE")), "chunk");
    EXPECT_ASSERTION(pack->UnlockChunk(PT_CHUNK), "chunk->readLock");
    pack->LockChunk(PT_CHUNK, 3, &size);
    EXPECT_ASSERTION(pack->DeleteChunk(PT_CHUNK), "!chunk->readLock");
    EXPECT_ASSERTION(PtWrite(pack), "!(chunk->flags & CHUNK_FLAG_RAW_POINTERS)");
    pack->UnlockChunk(PT_CHUNK);
    pack->DeleteChunk(PT_CHUNK);
    EXPECT_EQ(PtWrite(pack).size(), 12u);
    pack->Release();
    const std::vector<uint8_t> bad = {'X', 'F', 0, 0, 12, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_ASSERTION(PtCreate(bad), "hdr->signature == PACKFILE_SIGNATURE");
}

// Texts in a chunk may start at an odd byte: lengths and copies read them
// unit by unit, cut to the buffer and say whether the whole text fitted.
TEST(PackText, UnitReadsAtAnyByte) {
    struct Case {
        std::u16string text;
        size_t chars;
        bool fits;
        std::u16string copied;
    };
    const Case cases[] = {
        {u"", 4, true, u""},
        {u"abc", 4, true, u"abc"},
        {u"abcd", 4, false, u"abc"},
        {u"\u4e00\u0100x", 8, true, u"\u4e00\u0100x"},
        {u"ab", 1, false, u""},
    };
    for (const Case& c : cases) {
        for (const size_t offset : {0, 1}) {
            alignas(2) uint8_t bytes[32] = {};
            std::memcpy(bytes + offset, c.text.c_str(), (c.text.size() + 1) * 2);
            const auto* text = reinterpret_cast<const char16_t*>(bytes + offset);
            EXPECT_EQ(PackTextLength(text), c.text.size());
            char16_t buffer[8];
            EXPECT_EQ(PackTextCopy(text, buffer, c.chars), c.fits);
            EXPECT_EQ(std::u16string(buffer), c.copied);
        }
    }
    char16_t buffer[2] = {u'x', u'x'};
    EXPECT_EQ(PackTextLength(nullptr), 0u);
    EXPECT_TRUE(PackTextCopy(nullptr, buffer, 2));
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(PackTest, ASchemaWhoseFieldsOverlapOnceWidenedRefusesTheFile) {
    // A 32-bit file (found by the read fuzz target) whose embedded schema,
    // read as the wider records of the 64-bit layout, lists pointer fields
    // that overlap: loaded, it could not be written back in either layout.
    const char* hex =
        "5046000000000c0046555a5a524f4f54a802000002001000cc00000003000000240000000300000040000000480000009a00000004005e00"
        "0000010000004600000000000a0000000000003f580000000b0000000000c03f000000000c000000000000c0460000000c00000018000000"
        "00000000010000000c0000003400000000000000020000000000000030000000000000000700000008000000090000000a000000616c7068"
        "610067616d6d61006600690072007300740000007300650063006f006e006400000044006100740061002f00660069006c0065002e006400"
        "610074000000000010000000040000000c00000010000000140000001a00000022000000300000003c000000480000004c00000050000000"
        "540000005c000000600000006c0000007000000000000000020000006c0500009c00000000000000020000006c0500009c00000000000000"
        "0300000062000000e4000000000000001000000058000000d4000000000000000b0000004e00000000000000000000001e00000047000000"
        "0c010000000000001c0000003d0000004400000002000000000000003100000000000000260000006974656d73006e6f6465730066697273"
        "740066696c654e616d6500776f7264730072656600526f6f74000000080000005c0000000a0000003c00000000000000000000000c000000"
        "2f000000000000000000000013000000260000000000000000000000000000001a000000000000000c000000696400776569676874007461"
        "67004974656d0000000000000a0000003c0000000000000000377f127efd7f0000000000e8ffffff00000000120000002700000000000000"
        "00000000000000001d000000000000000c00000076616c7565006e000a0000001c0000000000000000000000000000000d00000000000000"
        "040000000064776f72640000ae0000001001000000001000464f4f54";
    std::vector<uint8_t> image;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        image.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    const unsigned failures = DataCheckGetFailures();
    EXPECT_EQ(PackFileCreate(0, static_cast<uint32_t>(image.size()), image.data()), nullptr);
    EXPECT_GT(DataCheckGetFailures(), failures);
}
