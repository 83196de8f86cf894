// Pointer-size conversion: random chunk layouts keep every byte between
// pointer fields and every pointer's target, in both directions and split
// over the job manager; damaged inputs fail without touching anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Packfile/PfInt.h"
#include "Services/TempHeap/TempHeap.h"
#include "tests/Services/Packfile/PfTestSchemas.h"

namespace {

// A chunk in the 4-byte layout: pointer fields at sorted positions, each
// aimed at a plain byte or at another field, a descriptor at the end.
struct RandomChunk {
    std::vector<uint8_t> data;
    std::vector<uint32_t> pointers;
    std::vector<int64_t> targets;  // -1: null
    uint32_t descriptor = 0;
};

RandomChunk MakeChunk(uint32_t seed, uint32_t plainBytes, uint32_t pointerCount) {
    std::mt19937 random(seed);
    RandomChunk chunk;
    // Lay out: runs of plain bytes with pointer fields between them.
    std::vector<bool> isPointer;
    std::vector<uint32_t> cuts(pointerCount);
    for (uint32_t& cut : cuts)
        cut = plainBytes ? random() % (plainBytes + 1) : 0;
    std::sort(cuts.begin(), cuts.end());
    uint32_t plain = 0;
    for (uint32_t k = 0; k <= pointerCount; ++k) {
        const uint32_t until = k < pointerCount ? cuts[k] : plainBytes;
        for (; plain < until; ++plain)
            chunk.data.push_back(static_cast<uint8_t>(random() | 1));  // never 0: not a pointer
        if (k < pointerCount) {
            chunk.pointers.push_back(static_cast<uint32_t>(chunk.data.size()));
            chunk.data.insert(chunk.data.end(), 4, 0);
        }
    }
    const uint32_t bytes = static_cast<uint32_t>(chunk.data.size());
    std::set<uint32_t> fieldBytes;
    for (uint32_t p : chunk.pointers)
        for (uint32_t i = 1; i < 4; ++i)
            fieldBytes.insert(p + i);
    for (uint32_t p : chunk.pointers) {
        int64_t target = -1;
        for (int attempt = 0; attempt < 64 && target < 0 && random() % 8; ++attempt) {
            target = random() % bytes;
            if (fieldBytes.count(static_cast<uint32_t>(target)) || target == p)
                target = -1;  // inside a field, or itself (that would read as null)
        }
        chunk.targets.push_back(target);
        BytesStoreLe32(chunk.data.data() + p, target < 0 ? 0 : static_cast<uint32_t>(target - p));
    }
    chunk.descriptor = bytes;
    PtData descriptor;
    descriptor.U32(pointerCount);
    for (uint32_t p : chunk.pointers)
        descriptor.U32(p);
    chunk.data.insert(chunk.data.end(), descriptor.bytes.begin(), descriptor.bytes.end());
    return chunk;
}

std::vector<uint8_t> Convert(const std::vector<uint8_t>& data, uint32_t descriptor, unsigned from, unsigned to,
                             uint32_t* outDescriptor, bool* ok = nullptr) {
    TArray<uint8_t> out;
    const bool converted = PackConvertPointerSize(data.data(), static_cast<uint32_t>(data.size()), descriptor, from,
                                                  to, false, &out, outDescriptor);
    if (ok)
        *ok = converted;
    else
        EXPECT_TRUE(converted);
    return std::vector<uint8_t>(out.begin(), out.end());
}

void ExpectWidened(const RandomChunk& chunk, const std::vector<uint8_t>& wide, uint32_t descriptor) {
    const uint32_t n = static_cast<uint32_t>(chunk.pointers.size());
    ASSERT_EQ(wide.size(), chunk.data.size() + 4 * n);
    // Where each source byte went: plain bytes move by 4 per field before them.
    auto moved = [&](uint32_t x) {
        return x + 4 * static_cast<uint32_t>(std::lower_bound(chunk.pointers.begin(), chunk.pointers.end(), x) -
                                             chunk.pointers.begin());
    };
    uint32_t k = 0;
    for (uint32_t x = 0; x < chunk.descriptor; ++x) {
        if (k < n && x == chunk.pointers[k]) {
            const uint32_t field = x + 4 * k;
            const int64_t v = static_cast<int64_t>(BytesLoadLe64(wide.data() + field));
            if (chunk.targets[k] < 0)
                EXPECT_EQ(v, 0) << "field " << k;
            else
                EXPECT_EQ(field + v, moved(static_cast<uint32_t>(chunk.targets[k]))) << "field " << k;
            x += 3;
            ++k;
            continue;
        }
        ASSERT_EQ(wide[moved(x)], chunk.data[x]) << "byte " << x;
    }
    ASSERT_EQ(descriptor, moved(chunk.descriptor));
    ASSERT_EQ(BytesLoadLe32(wide.data() + descriptor), n);
    for (uint32_t j = 0; j < n; ++j)
        EXPECT_EQ(BytesLoadLe32(wide.data() + descriptor + 4 + 4 * j), chunk.pointers[j] + 4 * j);
}

class PackConvert : public PackTest {};

}  // namespace

TEST_F(PackConvert, RandomLayoutsKeepBytesAndTargetsBothWays) {
    struct Shape {
        uint32_t plainBytes;
        uint32_t pointers;
    };
    const Shape shapes[] = {{0, 1}, {1, 1}, {5, 2}, {40, 9}, {300, 47}, {7000, 48}, {8192, 200}, {20000, 1500}};
    uint32_t seed = 1;
    for (const Shape& shape : shapes) {
        for (int repeat = 0; repeat < 4; ++repeat, ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " bytes " << shape.plainBytes);
            const RandomChunk chunk = MakeChunk(seed, shape.plainBytes, shape.pointers);
            uint32_t wideDescriptor = 0, narrowDescriptor = 0;
            const std::vector<uint8_t> wide = Convert(chunk.data, chunk.descriptor, 4, 8, &wideDescriptor);
            ExpectWidened(chunk, wide, wideDescriptor);
            EXPECT_EQ(Convert(wide, wideDescriptor, 8, 4, &narrowDescriptor), chunk.data);
            EXPECT_EQ(narrowDescriptor, chunk.descriptor);
        }
    }
}

// Every field aimed `distance` fields away (at the field, or at the plain
// bytes after it), across and beyond the fields next to it that are looked
// at first, in both directions and past either end of the list.
TEST_F(PackConvert, TargetsNearAndFarFromTheirFieldMoveWithTheirBytes) {
    constexpr uint32_t FIELDS = 40;
    for (int distance = -12; distance <= 12; ++distance) {
        for (uint32_t after : {0u, 4u}) {
            if (!distance && !after)
                continue;  // a field aimed at itself reads as null
            SCOPED_TRACE(testing::Message() << "distance " << distance << " after " << after);
            RandomChunk chunk;
            for (uint32_t k = 0; k < FIELDS; ++k) {
                chunk.pointers.push_back(8 * k);
                const int64_t to = int64_t{k} + distance;
                chunk.targets.push_back(to >= 0 && to < FIELDS ? 8 * to + after : -1);
            }
            chunk.data.assign(8 * FIELDS, 0x11);
            for (uint32_t k = 0; k < FIELDS; ++k) {
                const int64_t target = chunk.targets[k];
                BytesStoreLe32(chunk.data.data() + 8 * k, target < 0 ? 0 : static_cast<uint32_t>(target - 8 * k));
            }
            chunk.descriptor = 8 * FIELDS;
            PtData descriptor;
            descriptor.U32(FIELDS);
            for (uint32_t p : chunk.pointers)
                descriptor.U32(p);
            chunk.data.insert(chunk.data.end(), descriptor.bytes.begin(), descriptor.bytes.end());
            uint32_t wideDescriptor = 0, narrowDescriptor = 0;
            const std::vector<uint8_t> wide = Convert(chunk.data, chunk.descriptor, 4, 8, &wideDescriptor);
            ExpectWidened(chunk, wide, wideDescriptor);
            EXPECT_EQ(Convert(wide, wideDescriptor, 8, 4, &narrowDescriptor), chunk.data);
        }
    }
}

// Descriptors of many fields are checked several fields at a time: a damaged
// entry fails the chunk wherever it lies among them.
TEST_F(PackConvert, ADamagedDescriptorEntryFailsAtAnyPlace) {
    constexpr uint32_t FIELDS = 13;
    constexpr uint32_t DESCRIPTOR = 8 * FIELDS - 4;  // right after the last field
    auto chunkWith = [&](uint32_t damaged, uint32_t position) {
        PtData data;
        data.Pad(DESCRIPTOR);
        data.U32(FIELDS);
        for (uint32_t k = 0; k < FIELDS; ++k)
            data.U32(k == damaged ? position : 8 * k);
        return data.bytes;
    };
    uint32_t descriptor;
    bool ok = false;
    Convert(chunkWith(FIELDS, 0), DESCRIPTOR, 4, 8, &descriptor, &ok);
    ASSERT_TRUE(ok) << "the sound chunk";
    const uint32_t bytes = static_cast<uint32_t>(chunkWith(FIELDS, 0).size());
    for (uint32_t k = 0; k < FIELDS; ++k) {
        struct Damage {
            const char* what;
            uint32_t position;
        };
        const Damage damages[] = {
            {"overlaps the field before", k ? 8 * k - 6 : UINT32_MAX},
            {"runs past the data", bytes - 3},
            {"lies past the data", 0xFFFFFFF0},
            {"starts inside the descriptor", DESCRIPTOR + 4},
            {"ends inside the descriptor", DESCRIPTOR - 2},
        };
        for (const Damage& damage : damages) {
            if (damage.position == UINT32_MAX)
                continue;
            const unsigned failures = DataCheckGetFailures();
            Convert(chunkWith(k, damage.position), DESCRIPTOR, 4, 8, &descriptor, &ok);
            EXPECT_FALSE(ok) << "field " << k << " " << damage.what;
            EXPECT_GT(DataCheckGetFailures(), failures) << "field " << k << " " << damage.what;
        }
    }
}

TEST_F(PackConvert, JobsGiveTheSameBytesAsOneThread) {
    const RandomChunk chunk = MakeChunk(77, 400000, 20000);  // several pieces of 64 KiB
    uint32_t alone, split;
    const std::vector<uint8_t> expected = Convert(chunk.data, chunk.descriptor, 4, 8, &alone);
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = 2;
    JmStartup(&setup);
    for (int i = 0; i < 10; ++i) {
        // A chunk is split only for idle workers.
        ASSERT_TRUE(TestWaitUntil([] { return JmGetIdleThreadCount() == 2; }));
        EXPECT_EQ(Convert(chunk.data, chunk.descriptor, 4, 8, &split), expected);
        EXPECT_EQ(split, alone);
    }
    JmShutdown();
}

TEST_F(PackConvert, ANullOnlyChunkGrowsAndShrinksByOneField) {
    PtData data;
    data.U32(0).U32(1).U32(0);  // a null pointer, its descriptor
    uint32_t descriptor;
    const std::vector<uint8_t> wide = Convert(data.bytes, 4, 4, 8, &descriptor);
    ASSERT_EQ(wide.size(), 16u);
    EXPECT_EQ(BytesLoadLe64(wide.data()), 0u);
    EXPECT_EQ(descriptor, 8u);
    uint32_t back;
    EXPECT_EQ(Convert(wide, descriptor, 8, 4, &back), data.bytes);
    EXPECT_EQ(back, 4u);
    // Without any pointer field the bytes stay as they are.
    EXPECT_EQ(Convert({1, 2, 3}, 0, 4, 8, &descriptor), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(descriptor, 0u);
}

TEST_F(PackConvert, AFooterFollowsTheSchemaAndStringsItNames) {
    // The writer's own chunk, with strings and an embedded schema.
    const PtGraph graph;
    IPackFile* pack = PtCreate(PtGraphImage(graph, PACK_BITNESS_64));
    const std::vector<uint8_t> narrow = PtWrite(pack, PACK_BITNESS_32);
    pack->Release();
    // Narrowed and read back: the schema (found through the footer) still parses.
    IPackFile* again = PtCreate(narrow);
    ASSERT_NE(again, nullptr);
    CTempHeap heap(1, MemCategoryGetPackfile());
    const PackFieldDef* schema = again->GetChunkSchema(PT_CHUNK, &heap);
    ASSERT_NE(schema, nullptr);
    EXPECT_STREQ(schema[0].name, "items");
    again->Release();
}

TEST_F(PackConvert, DamagedInputsFail) {
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        uint32_t descriptor;
    };
    // The footer's schema offset is what the cases damage.
    auto footer = [](uint32_t schemaOffset, uint32_t recordType, uint32_t childOffset) {
        PtData data;
        data.U32(0).U32(recordType).U32(0).U32(childOffset).U32(0).Pad(24);
        data.U32(0).U32(schemaOffset).U32(0x00100000).U32(PACK_FOOTER_TAG);
        return data.bytes;
    };
    const Case cases[] = {
        {"schema offset past the data", footer(100, 0, 0), 0},
        {"schema without its leading zero", footer(4, PACK_FIELD_DWORD, 0), 0},
        {"schema child pointing outside", footer(0, PACK_FIELD_PTR, 0x1000), 0},
        {"schema records running into the footer", footer(0, PACK_FIELD_DWORD, 0), 0},
    };
    for (const Case& c : cases) {
        bool ok = true;
        uint32_t descriptor;
        const unsigned failures = DataCheckGetFailures();
        Convert(c.data, c.descriptor, 4, 8, &descriptor, &ok);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_GT(DataCheckGetFailures(), failures) << c.what;
    }
    // The sound schema: one closing record.
    bool ok = false;
    uint32_t descriptor;
    const std::vector<uint8_t> wide = Convert(footer(0, PACK_FIELD_END, 0), 0, 4, 8, &descriptor, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(wide.size(), 48u);  // the record's two pointer fields widened
}

TEST_F(PackConvert, AChunkTypesKeptSchemaWidensAsTheWholeChunkDoes) {
    // The writer's chunk in the file's 32-bit layout: data, strings, schema, footer.
    const PtGraph graph;
    IPackFile* pack = PtCreate(PtGraphImage(graph, PACK_BITNESS_64));
    const std::vector<uint8_t> image = PtWrite(pack, PACK_BITNESS_32);
    pack->Release();
    const uint8_t* header = image.data() + PACKFILE_HEADER_BYTES;
    ASSERT_EQ(BytesLoadLe32(header), PT_CHUNK);
    const uint32_t version = BytesLoadLe16(header + 8);
    const uint32_t start = BytesLoadLe16(header + 10);
    const std::vector<uint8_t> chunk(header + start, header + 8 + BytesLoadLe32(header + 4));
    const uint32_t descriptor = BytesLoadLe32(header + 12);
    const uint32_t schema = BytesLoadLe32(chunk.data() + chunk.size() - PACK_FOOTER_BYTES + 4);
    const uint32_t firstField = BytesLoadLe32(chunk.data() + descriptor + 4);

    // The same bytes with the schema's first name changed, and with a data
    // pointer aimed into the schema (which counts the schema's fields).
    std::vector<uint8_t> renamed = chunk;
    const auto name = std::search(renamed.begin() + schema, renamed.end(), "items", "items" + 5);
    ASSERT_NE(name, renamed.end());
    name[4] = 'z';
    std::vector<uint8_t> intoSchema = chunk;
    BytesStoreLe32(intoSchema.data() + firstField, schema + 8 - firstField);

    const std::vector<uint8_t>* const inputs[] = {&chunk, &chunk, &renamed, &chunk, &intoSchema, &chunk};
    for (const std::vector<uint8_t>* data : inputs) {
        uint32_t expectedDescriptor = 0;
        const std::vector<uint8_t> expected = Convert(*data, descriptor, 4, 8, &expectedDescriptor);
        TArray<uint8_t> out;
        uint32_t outDescriptor = 0;
        bool listed = false;
        ASSERT_TRUE(PfWidenChunk(PT_CHUNK, version, data->data(), static_cast<uint32_t>(data->size()), descriptor,
                                 &out, &outDescriptor, &listed));
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expected)
            << (data == &renamed ? "renamed" : data == &intoSchema ? "into the schema" : "as written");
        EXPECT_EQ(outDescriptor, expectedDescriptor);
    }
    // A damaged descriptor fails as it does for the whole chunk.
    TArray<uint8_t> out;
    uint32_t outDescriptor = 0;
    bool listed = false;
    const unsigned failures = DataCheckGetFailures();
    EXPECT_FALSE(PfWidenChunk(PT_CHUNK, version, chunk.data(), static_cast<uint32_t>(chunk.size()),
                              static_cast<uint32_t>(chunk.size()) - 2, &out, &outDescriptor, &listed));
    EXPECT_GT(DataCheckGetFailures(), failures);
}
