// Audio script files written by the pack writer and read back: the records
// arrive whole, names are found by their sorted arrays, and damaged images
// are refused without a crash.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Engine/Audio/AuCache.h"
#include "Engine/Audio/AuScriptData.h"
#include "tests/Engine/Audio/AuFrameClock.h"
#include "tests/Engine/Audio/AuPackFiles.h"
#include "tests/Engine/Audio/AuScriptBuilder.h"
#include "tests/Support/TestPacked.h"

namespace {

using Audio::CScriptData;

// Serves script files from memory and runs the clock and the audio cache around each test, so that
// data loaded by one test is flushed before the next.
class AuScriptDataTest : public testing::Test {
protected:
    void SetUp() override {
        m_clock.Start();
        AudioCacheStartup();
    }
    void TearDown() override {
        AudioCacheFlush();
        m_clock.Stop();
    }
    // One script with something in each array but the trigger keys. The tests read its values back
    // literally, so a change here needs the same change there; the damage test uses it as its
    // intact image.
    std::vector<uint8_t> Sample() {
        AuTest::ScriptBuilder b;
        b.Handler(Token64("start"), {0, 0, 0}, AU_HANDLER_RUN_AT_START);
        b.Handler(Token64("alpha"), {5, 6});
        b.Handler(Token64("zulu"), {7});
        // Two files, so that the reading test can check the second entry of a nested array and not
        // just the first.
        MetaSoundData& m = b.MetaSound(Token64("step"), Token64("steps"), {u"Sound\\a.snd", u"Sound\\b.snd"});
        m.channelMax = 2;
        m.flags = 0x4004;
        m.initialDelay = RangeData{1.0f, 1.0f, 0};
        m.repeatTimeFrom = 1;
        b.MetaSound(Token64("bell"), Token64("steps"), {u"Sound\\c.snd"});
        b.SubScript(Token64("child"), u"Script\\child.amx");
        b.Property(Token64("speed"), 2.5f);
        b.Record().volume = 0.75f;
        b.Record().musicCuePriority = 9;
        return b.Write();
    }
    AuTest::FrameClock m_clock;
    AuTest::MemoryAssets m_assets;
};

TEST_F(AuScriptDataTest, AWrittenScriptReadsBackWhole) {
    m_assets.Put(u"Script\\s.amx", Sample());
    CScriptData* data = CScriptData::Create();
    ASSERT_TRUE(data->LoadFromFile(u"Script\\s.amx", true));
    ASSERT_TRUE(data->Poll());
    const ScriptFileData* r = data->GetData();
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(TestValue(r->volume), 0.75f);
    EXPECT_EQ(TestValue(r->musicCuePriority), 9);
    EXPECT_FALSE(r->musicCue.IsValid());
    ASSERT_EQ(r->handler.Count(), 3u);
    // Looked up and not indexed: "alpha" was added second, but the writer's sort decides where it
    // lies.
    const int alpha = AuScriptFind(r->handler, Token64("alpha"));
    ASSERT_GE(alpha, 0);
    EXPECT_EQ(r->handler[static_cast<unsigned>(alpha)].byteCode.Count(), 2u);
    // The second byte of {5, 6}: the bytecode has followed its handler through the sort.
    EXPECT_EQ(r->handler[static_cast<unsigned>(alpha)].byteCode[1], 6);
    // A negative result means not found, which is why the index is tested before each cast to
    // unsigned.
    EXPECT_LT(AuScriptFind(r->handler, Token64("missing")), 0);
    const int step = AuScriptFind(r->metaSound, Token64("step"));
    ASSERT_GE(step, 0);
    const MetaSoundData& m = r->metaSound[static_cast<unsigned>(step)];
    EXPECT_EQ(TestValue(m.channelMax), 2u);
    EXPECT_EQ(TestValue(m.flags), 0x4004u);
    EXPECT_FLOAT_EQ(TestValue(m.initialDelay.min), 1.0f);
    EXPECT_EQ(TestValue(m.repeatTimeFrom), 1);
    ASSERT_EQ(m.fileName.Count(), 2u);
    char16_t name[64];
    ASSERT_TRUE(PackTextCopy(m.fileName[1].fileName, name, 64));
    EXPECT_EQ(std::u16string(name), u"Sound\\b.snd");
    ASSERT_EQ(r->scriptRef.Count(), 1u);
    ASSERT_EQ(r->property.Count(), 1u);
    EXPECT_FLOAT_EQ(TestValue(r->property[0].floatValue), 2.5f);
    // Sample() builds the file anew; equal sizes show that the data counts the whole image, nested
    // arrays and texts included.
    EXPECT_EQ(data->GetSize(), Sample().size());
    data->Release();
    // The test held the last reference, so the release must have destroyed the data.
    EXPECT_EQ(CScriptData::GetLiveCount(), 0u);
}

// A builder with nothing added writes each array with count 0 and a null pointer; a search there
// must report "not found" without reading an element.
TEST_F(AuScriptDataTest, EmptyArraysFindNothing) {
    AuTest::ScriptBuilder b;
    const std::vector<uint8_t> bytes = b.Write();
    CScriptData* data = CScriptData::Create();
    ASSERT_TRUE(data->LoadFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_LT(AuScriptFind(data->GetData()->handler, Token64("any")), 0);
    EXPECT_LT(AuScriptFind(data->GetData()->metaSound, Token64("any")), 0);
    EXPECT_LT(AuScriptFind(data->GetData()->triggerKey, Token64("any")), 0);
    data->Release();
}

TEST_F(AuScriptDataTest, UnknownAndForeignFilesAreRefused) {
    m_assets.Put(u"empty.amx", {});
    // A well-formed file of another kind: loading starts, because there are bytes to read, and the
    // refusal comes only from Poll. The missing and the empty file already fail in LoadFromFile.
    m_assets.Put(u"sound.amx", AuTest::WriteSoundFile(std::vector<uint8_t>(300, 1), 1, 0));
    struct Case {
        const char16_t* path;
        bool starts;
    } cases[] = {{u"missing.amx", false}, {u"empty.amx", false}, {u"sound.amx", true}};
    for (const Case& c : cases) {
        CScriptData* data = CScriptData::Create();
        EXPECT_EQ(data->LoadFromFile(c.path, false), c.starts);
        // Expected in all three cases: polling data whose load never started has to fail as well.
        EXPECT_FALSE(data->Poll());
        EXPECT_FALSE(data->IsLoaded());
        data->Release();
    }
    CScriptData* data = CScriptData::Create();
    // A null buffer is refused even though its stated size is 10.
    EXPECT_FALSE(data->LoadFromBuffer(nullptr, 10));
    const uint8_t junk[] = {'P', 'F', 1, 2, 3};
    EXPECT_FALSE(data->LoadFromBuffer(junk, sizeof(junk)));
    data->Release();
    EXPECT_EQ(CScriptData::GetLiveCount(), 0u);
}

// Truncations and random byte changes: each image parses or is refused; a
// parsed one keeps its arrays readable.
TEST_F(AuScriptDataTest, DamagedImagesNeverCrash) {
    const std::vector<uint8_t> good = Sample();
    // A fixed seed gives the same 400 images on every run, so a failing round can be repeated.
    std::mt19937 random(52);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        if (round < 100) {
            // The remainder is at most size - 1, so a truncated image always lacks at least its
            // last byte, and it may be empty.
            bytes.resize(static_cast<size_t>(random() % good.size()));
        } else {
            // One to eight changes: round 107 makes 1 + 107 % 8 = 4. A change may hit the same
            // byte twice or write the value it already had, so an image that still parses is no
            // error.
            for (int k = 0; k < 1 + round % 8; ++k)
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
        CScriptData* data = CScriptData::Create();
        if (data->LoadFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()))) {
            const ScriptFileData* r = data->GetData();
            unsigned sum = 0;
            // Reads each bytecode byte through the parsed pointers, so an array reaching outside
            // the image is touched here and does not go unnoticed.
            for (const HandlerData& h : r->handler)
                for (uint8_t byte : h.byteCode)
                    sum += byte;
            for (const MetaSoundData& m : r->metaSound)
                sum += m.fileName.Count();
            (void)sum;
        }
        data->Release();
    }
    // Refused images count too: a failed load must leave nothing behind once its object is
    // released.
    EXPECT_EQ(CScriptData::GetLiveCount(), 0u);
}

}  // namespace
