/*
 * Checks that stripping an environment chunk for the client empties the editor names and leaves
 * the other data and the source pack alone. A test chunk is written to bytes, opened as a pack and
 * stripped into an empty one, and both packs are then locked and read back. This is done once with
 * local environments and once with the global record alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Engine/Map/Env/EnvModule.h"
#include "Engine/Map/Format/MapFormat.h"
#include "Engine/Map/Format/MapFormatEnv.h"
#include "Services/Packfile/Packfile.h"
#include "tests/Engine/Map/Env/EnvTestChunk.h"
#include "tests/Engine/Map/MapTestFiles.h"

namespace {

// Reads a zero-terminated name out of the chunk, and a null pointer gives an empty string.
std::u16string StripName(const char16_t* packed) {
    std::u16string text;
    for (; packed; ++packed) {
        char16_t c;
        // Packed data need not be aligned for char16_t, so each unit is copied out instead of
        // being read through the pointer.
        std::memcpy(&c, packed, sizeof(c));
        if (!c)
            break;
        text += c;
    }
    return text;
}

// Every editor name of a record, in the strip's order: cloud layers, sky cards, its own.
template <class Record>
std::vector<std::u16string> EditorNames(const Record& r) {
    // Either block may be missing from a record, so its pointer is tested before its count is
    // read.
    std::vector<std::u16string> names;
    for (uint32_t i = 0; r.clouds && i < r.clouds->layerCount; ++i)
        names.push_back(StripName(r.clouds->layers[i].name));
    for (uint32_t i = 0; r.skyCards && i < r.skyCards->cardCount; ++i)
        names.push_back(StripName(r.skyCards->cards[i].name));
    names.push_back(StripName(r.name));
    return names;
}

// The chunk is still locked on return. Callers unlock it once they have finished with the pointers
// into it.
const PackMapEnvironmentV75* LockEnv(IPackFile* pack) {
    return static_cast<const PackMapEnvironmentV75*>(
        MapLockChunk(pack, MAP_CHUNK_ENV, MAP_ENV_VERSION, sizeof(PackMapEnvironmentV75)));
}

TEST(EnvStripTest, TheEditorNamesOfEveryRecordAreClearedAndTheRestIsKept) {
    for (const bool locals : {true, false}) {
        SCOPED_TRACE(locals ? "with local environments" : "the global alone");
        envtest::EnvTestChunk chunk;
        // Keeps the global record and drops the locals, so the writer also has to handle a count
        // of 0 with a null array.
        if (!locals)
            chunk.root = {0, nullptr, chunk.root.dataGlobal};
        CMapWriter writer(1, 0);
        writer.WriteEnvironment(chunk.root);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(writer.WriteToBuffer(&bytes));
        IPackFile* source = maptest::OpenTestPack(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        ASSERT_NE(source, nullptr);
        // The empty pack takes its type from the written bytes, so it matches the source.
        IPackFile* stripped = PackFileCreateEmpty(PackFileGetType(bytes.Count(), bytes.Data()));
        const uint32_t client[1] = {1};
        ASSERT_TRUE(EnvStripEnvironmentChunk(client, source, stripped));

        const PackMapEnvironmentV75* out = LockEnv(stripped);
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(out->dataLocalCount, locals ? 6u : 0u);
        for (const std::u16string& name : EditorNames(*out->dataGlobal))
            EXPECT_EQ(name, u"");
        for (uint32_t i = 0; i < out->dataLocalCount; ++i)
            for (const std::u16string& name : EditorNames(out->dataLocalArray[i]))
                EXPECT_EQ(name, u"");
        // What the client reads stays: the star file, textures, a local's guid.
        EXPECT_EQ(StripName(out->dataGlobal->starFile), u"stars.dat");
        EXPECT_EQ(StripName(out->dataGlobal->clouds->layers[0].texture), u"clouds.dds");
        if (locals) {
            const uint64_t guid = out->dataLocalArray[1].guid;  // packed: read a copy
            EXPECT_EQ(guid, envtest::GUID_CYLINDER);
        }
        stripped->UnlockChunk(MAP_CHUNK_ENV);

        // The source keeps its names.
        const PackMapEnvironmentV75* in = LockEnv(source);
        // Fixes the order as well as the values: one cloud layer, two sky cards, then the record's
        // own name.
        EXPECT_EQ(EditorNames(*in->dataGlobal), (std::vector<std::u16string>{u"layer", u"card", u"card", u"environment"}));
        source->UnlockChunk(MAP_CHUNK_ENV);
        // A list holding only 2 makes the call return false, where the list holding 1 succeeded.
        const uint32_t server[1] = {2};
        EXPECT_FALSE(EnvStripEnvironmentChunk(server, source, stripped));
        stripped->Release();
        source->Release();
    }
}

}  // namespace
