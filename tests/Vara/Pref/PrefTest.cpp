// The preference context against a real local archive on disk and a client
// event context driven frame by frame on the test thread.

#include "Vara/Pref/Pref.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPacked.h"

namespace {

// The build the context runs as, handed over by SetServices. An export stores it in the core
// chunk, and it lies above 15214, the lowest build whose local pack is applied, so a pack written
// by one test run is accepted when read back.
constexpr uint32_t TEST_BUILD = 62094;

using Bytes = std::vector<uint8_t>;

// Each byte is seed + 7 * i, cut to 8 bits: Pattern(3, 250) gives 250, 1, 8. As 7 is odd, no value
// comes twice within 256 bytes, so a shifted or truncated copy does not compare equal.
Bytes Pattern(uint32_t bytes, uint8_t seed) {
    Bytes out(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

// A record as an owner holds it: the struct's bytes (64-bit layout) and its schema.
struct Record {
    const PackFieldDef* schema;
    Bytes bytes;
};
// Copies the struct's own bytes, pointers included, but not what the pointers lead to. Arrays and
// strings of the value must therefore outlive the record, as s_chatTabs and s_chatMappings do.
template <typename T>
Record RecordOf(const PackFieldDef* schema, const T& value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return {schema, bytes};
}

// A chunk owner that writes the chunks it is given and records what it sees.
class CTestOwner : public IPrefNotify {
public:
    struct Chunk {
        EPrefLocation location;
        uint32_t code;
        unsigned version;
        Record record;
    };
    struct Import {
        EPrefLocation location;
        bool hasPack;
        Bytes chunk;  // the first owned chunk of the location that the pack holds
    };

    void Own(EPrefLocation location, uint32_t code, unsigned version, const Record& record) {
        m_chunks.push_back({location, code, version, record});
    }

    // Keeps a copy of at most one chunk, the first in Own order that can be locked at its owned
    // version. A location whose pack is null is recorded too, with hasPack false and an empty
    // chunk, which is how the tests see that an owner was told to use its defaults.
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override {
        Import import = {location, pack != nullptr, {}};
        for (const Chunk& chunk : m_chunks) {
            uint32_t bytes = 0;
            const void* data =
                pack && chunk.location == location ? pack->LockChunk(chunk.code, chunk.version, &bytes) : nullptr;
            if (data) {
                import.chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
                // Unlocked once the bytes are copied, so each lock has its unlock and onImport
                // below can lock the same chunk itself.
                pack->UnlockChunk(chunk.code);
                break;
            }
        }
        // Runs just for a real pack, so the callbacks use it without a null check. A test that
        // relies on checks inside a callback also needs a flag or a copied value to show that the
        // callback ran.
        if (onImport && pack)
            onImport(location, pack);
        imports.push_back(import);
    }
    void OnPrefImportDone(EPrefLocation location, uint32_t build) override { builds.push_back({location, build}); }
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap*) override {
        // Recorded even when the owner has no chunk for the location. The delay tests rely on
        // this: their owner has no chunks, and the entry alone shows when an export took place.
        exports.push_back(location);
        // Chunks go out in the order of the Own calls, each with the version and schema it was
        // given. Nothing is checked here, so a wrong code or version reaches the writer as it is.
        for (const Chunk& chunk : m_chunks) {
            if (chunk.location == location)
                writer->WriteChunk(chunk.code, chunk.version, chunk.record.schema, chunk.record.bytes.data());
        }
    }
    void OnPrefCharacterData(const void* data, uint32_t size) override {
        characterData.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }

    std::function<void(EPrefLocation, IPackFile*)> onImport;
    std::vector<Import> imports;
    std::vector<std::pair<EPrefLocation, uint32_t>> builds;
    std::vector<EPrefLocation> exports;
    std::vector<Bytes> characterData;

private:
    std::vector<Chunk> m_chunks;
};

// A stored chunk: its code, version and data bytes as the file holds them.
struct StoredChunk {
    uint32_t code;
    unsigned version;
    Bytes data;
};

// A preference pack in the byte layout the client has always written,
// built field by field: header "PF" with the stripped flag, then per chunk
// a 16-byte header (no pointer list) and the record padded to 8 bytes.
Bytes StoredPack(uint32_t type, const std::vector<StoredChunk>& chunks) {
    // These 8 bytes and the type that follows make a 12-byte header. Multi-byte values are stored
    // low byte first.
    Bytes out = {'P', 'F', 1, 0, 0, 0, 12, 0};
    const auto put32 = [&out](uint32_t v) {
        for (unsigned i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(type);
    for (const StoredChunk& chunk : chunks) {
        // Rounds up to a multiple of 8: a 30-byte record takes 32 bytes, a 35-byte one 40, and a
        // 24-byte one stays at 24.
        const uint32_t padded = (static_cast<uint32_t>(chunk.data.size()) + 7) & ~7u;
        put32(chunk.code);
        // The size counts what comes after this field: the 8 header bytes that remain (version,
        // two single bytes, one 32-bit zero) and the padded data. A 30-byte record gives 32 + 8 =
        // 40, and the whole chunk takes 48 bytes.
        put32(padded + 8);
        out.push_back(static_cast<uint8_t>(chunk.version));
        out.push_back(static_cast<uint8_t>(chunk.version >> 8));
        out.push_back(16);
        out.push_back(0);
        put32(0);
        out.insert(out.end(), chunk.data.begin(), chunk.data.end());
        // The data is already in out, so this adds just the padding, as zeros: for 30 data bytes,
        // 32 - 30 = 2 more.
        out.resize(out.size() + padded - chunk.data.size());
    }
    return out;
}

// A zeroed record, or a patterned one when the record holds no pointers.
Record SampleRecord(const PackFieldDef* schema, uint8_t seed) {
    // A pointer takes 8 bytes in the 64-bit layout and 4 in the 32-bit one, so equal sizes mean a
    // record without pointers. Patterned bytes in a pointer field would be a wild address for the
    // writer to follow; zeros give null pointers and zero counts instead.
    const uint32_t size = PackStructSize(schema, 8);
    return {schema, PackStructSize(schema, 4) == size ? Pattern(size, seed) : Bytes(size)};
}

// The service callbacks capture nothing, so what they share with the tests lives at this level.
// SetUp puts all four variables back, or one test's uploads would show up in the next.
Bytes s_accountData;
Bytes s_accountSent;
// Whether the login connection can send now, and how many uploads it sent.
bool s_accountSendable = true;
// Counts just the uploads taken by the connection: a call made while s_accountSendable is false
// leaves both this and s_accountSent unchanged.
unsigned s_accountSends = 0;

class PrefTest : public FileTestArchive {
protected:
    void SetUp() override {
        FileTestArchive::SetUp();
        // SetUp runs for every test, but the time event and event services are started once per
        // process; the initializer of a static local runs a single time.
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        // Parameters and preferences may hold state from an earlier test, so both are reset before
        // the services and the archive are handed over. A test that resets the preferences midway
        // hands over what it needs again.
        ParamReset();
        PrefReset();
        s_accountData.clear();
        s_accountSent.clear();
        s_accountSendable = true;
        s_accountSends = 0;
        SetServices();
        m_path = Wide(m_root + "/Local.dat");
        Open();
        PrefSetLocalArchive(m_fs);
        m_context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        // A first frame at 0 ms gives the context a time to count from; the tests then pass rising
        // times of their own.
        Frame(0);
    }
    void TearDown() override {
        // m_owner is a member of the fixture, so it has to leave the list before the context ends.
        // Some tests never add it or have already removed it, so this call also covers an owner
        // that is not registered.
        PrefContextGet()->RemoveNotify(&m_owner);
        PrefReset();
        ParamReset();
        // The event context's property context is destroyed first, then the current one is set to
        // null so that no pointer to the destroyed one stays in use.
        PropContextDestroy(EvtContextGetPropContext(m_context));
        PropContextSet(nullptr);
        FileTestArchive::TearDown();
    }

    // The login server's side: what it holds and what it was last sent.
    static void SetServices() {
        PrefServices services = {};
        services.buildId = TEST_BUILD;
        services.getAccountData = [](TArray<uint8_t>* data) {
            data->Assign(s_accountData.data(), static_cast<unsigned>(s_accountData.size()));
        };
        // Returning false says that nothing was sent, and the context then keeps the account
        // dirty. Returning true says only that the bytes went out; the server's verdict comes
        // separately through OnAccountDataAnswer.
        services.setAccountData = [](uint32_t bytes, const void* data) {
            if (!s_accountSendable)
                return false;
            ++s_accountSends;
            s_accountSent.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
            return true;
        };
        PrefSetServices(services);
    }
    // Only the millisecond clock moves; the file time is the same in each frame. Exports that wait
    // for a delay run inside these calls, so a test decides to the millisecond when one may
    // happen.
    void Frame(uint32_t nowMs) { EvtRunFrame(m_context, nowMs, TIME_FILETIME_2001 + 1); }

    // The stored local pack.
    Bytes LocalFile() {
        Bytes bytes;
        Read(PREF_LOCAL_FILE_ID, 0, &bytes);
        return bytes;
    }
    void WriteLocalFile(const Bytes& bytes) {
        Write(PREF_LOCAL_FILE_ID, 0, bytes);
        // Flushed at once so that the archive on disk holds the pack. The damage test depends on
        // it, as it edits that file directly.
        m_fs->Flush();
    }
    // The build as four bytes, low byte first: 62094 is 0xF28E and gives 8E F2 00 00. The top byte
    // is fixed at 0, so the build must stay below 2^24.
    static Bytes Core(uint32_t build) { return Bytes{uint8_t(build), uint8_t(build >> 8), uint8_t(build >> 16), 0}; }
    static StoredChunk CoreChunk(uint32_t build) { return {PREF_CHUNK_CORE, 0, Core(build)}; }

    EvtContext* m_context = nullptr;
    CTestOwner m_owner;
};

using PrefDeathTest = PrefTest;

// Records of the local location with the values an owner would hold.
PrefPackGraphics SampleGraphics() {
    PrefPackGraphics graphics = {};
    graphics.mode = 2;
    // Uses the highest of the 32 bits, so a flag word cut short or read with the wrong sign would
    // fail the comparison after the import.
    graphics.flags = 0x80000021;
    graphics.fullscreenSize = {2560, 1440};
    graphics.windowPos = {40, 30};
    graphics.windowSize = {1280, 720};
    graphics.charQuality = 3;
    return graphics;
}
PrefPackAudio SampleAudio() {
    PrefPackAudio audio = {};
    audio.deviceId[0] = 0xdeadbeef;
    audio.deviceId[3] = 7;
    audio.volumeMaster = 200;
    audio.flags = 0x5;
    return audio;
}

// Checks both directions with one file: a pack built by hand is imported at start-up, and the
// export at shutdown has to reproduce every byte of it, headers and padding included.
TEST_F(PrefTest, PacksOfTheEarlierWriterAreReadAndWrittenAgainByteForByte) {
    const PrefPackGraphics graphics = SampleGraphics();
    const PrefPackAudio audio = SampleAudio();
    const Record graphicsRecord = RecordOf(PREF_PACK_GRAPHICS_V4, graphics);
    const Record audioRecord = RecordOf(PREF_PACK_AUDIO_V3, audio);
    // The core chunk carries TEST_BUILD because the export writes the running build there. Any
    // other number would be imported just as well but would make the final comparison fail.
    const Bytes stored = StoredPack(PrefFourCC("locl"), {CoreChunk(TEST_BUILD),
                                                         {PREF_CHUNK_GRAPHICS, 4, graphicsRecord.bytes},
                                                         {PREF_CHUNK_AUDIO, 3, audioRecord.bytes}});
    WriteLocalFile(stored);
    // Owned in the order the chunks have in the stored pack, as the owner writes them in this
    // order.
    m_owner.Own(PREF_LOCATION_LOCAL, PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, graphicsRecord);
    m_owner.Own(PREF_LOCATION_LOCAL, PREF_CHUNK_AUDIO, PREF_AUDIO_VERSION, audioRecord);
    PrefPackAudio readAudio = {};
    // The owner's own record keeps just the first chunk it finds, here the graphics, so the audio
    // record is read in the callback.
    m_owner.onImport = [&](EPrefLocation, IPackFile* pack) {
        uint32_t bytes = 0;
        if (const void* data = pack->LockChunk(PREF_CHUNK_AUDIO, PREF_AUDIO_VERSION, &bytes)) {
            // At least, not equal: stored records are padded to 8 bytes, so the chunk may be
            // longer than the struct. Only the struct's size is copied.
            EXPECT_GE(bytes, sizeof readAudio);
            std::memcpy(&readAudio, data, sizeof readAudio);
            pack->UnlockChunk(PREF_CHUNK_AUDIO);
        }
    };
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    ASSERT_EQ(m_owner.imports.size(), 1u);
    ASSERT_TRUE(m_owner.imports[0].hasPack);
    ASSERT_GE(m_owner.imports[0].chunk.size(), sizeof graphics);
    PrefPackGraphics readGraphics;
    std::memcpy(&readGraphics, m_owner.imports[0].chunk.data(), sizeof readGraphics);
    EXPECT_EQ(TestValue(readGraphics.windowSize.x), 1280);
    EXPECT_EQ(TestValue(readGraphics.flags), 0x80000021u);
    EXPECT_EQ(TestValue(readGraphics.charQuality), 3);
    EXPECT_EQ(TestValue(readAudio.deviceId[0]), 0xdeadbeefu);
    EXPECT_EQ(TestValue(readAudio.volumeMaster), 200);
    EXPECT_EQ(TestValue(readAudio.flags), 0x5);

    // Written back by the same build, the file is the one it was.
    PrefContextGet()->ShutDown();
    EXPECT_EQ(LocalFile(), stored);
}

// The client thread registers its owners while the main thread's interface
// leaves at shutdown: owners come and go from two threads at once, and each
// is registered once while it is there.
TEST_F(PrefTest, OwnersComeAndGoFromTwoThreadsAtOnce) {
    CPrefContext* context = PrefContextGet();
    // A local of the test, destroyed before the tear-down runs. A registration left behind would
    // be a pointer to a dead object in the context's list.
    CTestOwner other;
    std::thread client([&] {
        for (int i = 0; i < 2000; ++i) {
            context->AddNotify(&other);
            // The second add has to change nothing. If it made a second entry, the single remove
            // below would leave one behind in each of the 2000 rounds.
            context->AddNotify(&other);
            context->RemoveNotify(&other);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        context->AddNotify(&m_owner);
        context->RemoveNotify(&m_owner);
    }
    // Joined before the test returns, since the thread uses both context and other by reference.
    client.join();
    // Neither is left: the context's end (the tear-down's) finds its list empty.
}

TEST_F(PrefTest, TheLocalPackWrittenAtShutdownIsReadAtTheNextStart) {
    const Record graphics = RecordOf(PREF_PACK_GRAPHICS_V4, SampleGraphics());
    m_owner.Own(PREF_LOCATION_LOCAL, PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, graphics);
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    ASSERT_EQ(m_owner.imports.size(), 1u);
    // Nothing is stored yet, but the owner is still called once, with a null pack, and the build
    // reported is 0.
    EXPECT_FALSE(m_owner.imports[0].hasPack);
    EXPECT_EQ(m_owner.builds, (std::vector<std::pair<EPrefLocation, uint32_t>>{{PREF_LOCATION_LOCAL, 0}}));

    PrefContextGet()->ShutDown();
    EXPECT_FALSE(PrefContextGet()->IsStartedUp());
    const Bytes stored = LocalFile();
    ASSERT_EQ(PackFileGetType(static_cast<uint32_t>(stored.size()), stored.data()), PrefFourCC("locl"));
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(stored.size()), stored.data());
    ASSERT_NE(pack, nullptr);
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    // The owner wrote one chunk, the graphics; the other is the core chunk, which the context puts
    // in front by itself.
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], PREF_CHUNK_CORE);
    pack->Release();

    // The next run: the archive opened again, a fresh context.
    PrefContextGet()->RemoveNotify(&m_owner);
    // Drops the old context, so what the next owner receives can only come from the archive. Open
    // gives a new m_fs, which has to be handed to the preferences before StartUp reads from it.
    PrefReset();
    Open();
    PrefServices services = {};
    services.buildId = TEST_BUILD;
    PrefSetServices(services);
    PrefSetLocalArchive(m_fs);
    CTestOwner next;
    next.Own(PREF_LOCATION_LOCAL, PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, graphics);
    PrefContextGet()->AddNotify(&next);
    PrefContextGet()->StartUp();
    ASSERT_EQ(next.imports.size(), 1u);
    EXPECT_TRUE(next.imports[0].hasPack);
    ASSERT_GE(next.imports[0].chunk.size(), graphics.bytes.size());
    // Only the record's length is compared, because the chunk read back may end in padding.
    EXPECT_EQ(Bytes(next.imports[0].chunk.begin(), next.imports[0].chunk.begin() + graphics.bytes.size()),
              graphics.bytes);
    EXPECT_EQ(next.builds, (std::vector<std::pair<EPrefLocation, uint32_t>>{{PREF_LOCATION_LOCAL, TEST_BUILD}}));
    // next is a local and must be off the list before it goes out of scope; the tear-down removes
    // just m_owner.
    PrefContextGet()->RemoveNotify(&next);
}

TEST_F(PrefTest, OnlyAValidLocalPackOfARecentBuildReachesTheOwners) {
    const uint32_t locl = PrefFourCC("locl");
    // The audio record of 30 bytes is padded to 32. The case that cuts 3 bytes off the end thus
    // loses the 2 padding bytes and one byte of data, while the chunk's size still promises all
    // 32.
    const Bytes sound = StoredPack(locl, {CoreChunk(20000), {PREF_CHUNK_AUDIO, 3, Pattern(30, 1)}});
    // For each file, whether its pack reaches the owner and which build is reported. The limit
    // lies between 15213 and 15214; a pack that is merely too old still reports its build, while
    // the other rejected files report 0. One bad chunk of these kinds rejects the whole pack, even
    // with a good core chunk. The short record has 24 bytes because that needs no padding, which
    // could otherwise hide the missing part.
    const struct {
        const char* what;
        Bytes file;
        bool applied;
        uint32_t build;
    } cases[] = {
        {"build 15214", StoredPack(locl, {CoreChunk(15214)}), true, 15214},
        {"build 15213", StoredPack(locl, {CoreChunk(15213)}), false, 15213},
        {"no core chunk", StoredPack(locl, {{PREF_CHUNK_AUDIO, 3, Pattern(30, 1)}}), false, 0},
        {"account pack", StoredPack(PrefFourCC("acct"), {CoreChunk(20000)}), false, 0},
        {"unregistered chunk", StoredPack(locl, {CoreChunk(20000), {PREF_CHUNK_CHAT, 5, Pattern(21, 1)}}), false, 0},
        {"newer version", StoredPack(locl, {CoreChunk(20000), {PREF_CHUNK_AUDIO, 4, Pattern(30, 1)}}), false, 0},
        {"short record", StoredPack(locl, {CoreChunk(20000), {PREF_CHUNK_AUDIO, 2, Pattern(24, 1)}}), false, 0},
        {"record with pointers but no pointer list",
         StoredPack(locl, {CoreChunk(20000), {PREF_CHUNK_PVP, 1, Pattern(24, 1)}}), false, 0},
        {"cut in its last chunk", Bytes(sound.begin(), sound.end() - 3), false, 0},
        {"not a pack", Bytes(64, 0x5a), false, 0},
    };
    // Every case gets a fresh context and overwrites the same stored file, so the cases do not
    // depend on each other's order.
    for (const auto& c : cases) {
        PrefReset();
        PrefSetLocalArchive(m_fs);
        WriteLocalFile(c.file);
        CTestOwner owner;
        PrefContextGet()->AddNotify(&owner);
        PrefContextGet()->StartUp();
        // Rejected files also lead to exactly one import call, with a null pack, so an owner can
        // rely on being called to set its defaults.
        ASSERT_EQ(owner.imports.size(), 1u) << c.what;
        EXPECT_EQ(owner.imports[0].hasPack, c.applied) << c.what;
        ASSERT_EQ(owner.builds.size(), 1u) << c.what;
        EXPECT_EQ(owner.builds[0].second, c.build) << c.what;
        PrefContextGet()->RemoveNotify(&owner);
    }
}

#pragma pack(push, 1)
// Packed to single bytes, so the struct's layout is the plain sequence of fields that its schema
// describes.
struct TestRecordV0 {
    uint32_t count;
};
struct TestRecordV1 {
    uint32_t count;
    uint32_t doubled;
    const char16_t* label;
};
#pragma pack(pop)
constexpr PackFieldDef TEST_RECORD_V0[] = {PackField(PACK_FIELD_DWORD, "count"), PackFieldEnd("TestRecord", 4)};
PACK_SCHEMA_CHECK(TestRecordV0, TEST_RECORD_V0);
// The size at the end is that of the 32-bit layout, where the label pointer takes 4 bytes: 4 + 4 +
// 4 = 12. In a 64-bit build the packed struct takes 16.
constexpr PackFieldDef TEST_RECORD_V1[] = {PackField(PACK_FIELD_DWORD, "count"), PackField(PACK_FIELD_DWORD, "doubled"),
                                           PackField(PACK_FIELD_WSTRING, "label"), PackFieldEnd("TestRecord", 12)};
PACK_SCHEMA_CHECK(TestRecordV1, TEST_RECORD_V1);

TEST_F(PrefTest, OlderChunksReachTheirOwnersUpgradedOrNotAtAll) {
    // The index in this array is the chunk's version. An entry's function fills a record of its
    // own version from one of the version before, so version 0 has none.
    static const PrefVersion versions[] = {
        {TEST_RECORD_V0, nullptr, 0},
        {TEST_RECORD_V1,
         [](void*, const void* oldRecord, void* newRecord, CTempHeap*) {
             // The function does not set count, yet the owner reads 21 from it below: a field that
             // both versions have is carried over without its help. It supplies just what is new,
             // here doubled = 2 * 21 = 42 and the label.
             auto* record = static_cast<TestRecordV1*>(newRecord);
             record->doubled = 2 * static_cast<const TestRecordV0*>(oldRecord)->count;
             record->label = u"upgraded";
         },
         0},
    };
    const uint32_t test = PrefFourCC("tsto");
    // Has to come before StartUp, after which registering a chunk is an assertion failure.
    PrefRegisterChunks(PREF_LOCATION_LOCAL, test, versions, 2);
    // Audio stored at a version whose layout only its owner knows, and which
    // no upgrade function leaves: the owner keeps its defaults.
    WriteLocalFile(StoredPack(PrefFourCC("locl"), {CoreChunk(20000),
                                                   {test, 0, {21, 0, 0, 0}},
                                                   {PREF_CHUNK_AUDIO, 2, Pattern(31, 5)},
                                                   {PREF_CHUNK_GRAPHICS, 4, Pattern(35, 6)}}));
    m_owner.Own(PREF_LOCATION_LOCAL, PREF_CHUNK_AUDIO, PREF_AUDIO_VERSION, SampleRecord(PREF_PACK_AUDIO_V3, 1));
    // A failed ASSERT in the callback leaves the callback but not the test. This flag shows at the
    // end that the chunk was found and the checks below were reached.
    bool read = false;
    m_owner.onImport = [&](EPrefLocation, IPackFile* pack) {
        uint32_t bytes = 0;
        const auto* record = static_cast<const TestRecordV1*>(pack->LockChunk(test, 1, &bytes));
        ASSERT_NE(record, nullptr);
        read = true;
        EXPECT_EQ(record->count, 21u);
        EXPECT_EQ(record->doubled, 42u);
        EXPECT_EQ(std::u16string(record->label), u"upgraded");
        pack->UnlockChunk(test);
        // A version of -1 means that the pack offers no such chunk. The audio chunk is withheld
        // alone: the graphics beside it stay at version 4 and the import still has its pack. This
        // differs from a malformed chunk, which rejects the whole file.
        EXPECT_EQ(pack->GetChunkVersion(PREF_CHUNK_AUDIO), -1);
        EXPECT_EQ(pack->GetChunkVersion(PREF_CHUNK_GRAPHICS), 4);
    };
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    ASSERT_EQ(m_owner.imports.size(), 1u);
    EXPECT_TRUE(m_owner.imports[0].hasPack);
    EXPECT_TRUE(m_owner.imports[0].chunk.empty());
    EXPECT_TRUE(read);
}

TEST_F(PrefTest, ADamagedLocalPackLeavesTheDefaultsAndReportsNoCorruptArchive) {
    WriteLocalFile(StoredPack(PrefFourCC("locl"), {CoreChunk(20000), {PREF_CHUNK_AUDIO, 3, Pattern(30, 4)}}));
    // Finds where the archive keeps the local pack, by the record whose id range contains its file
    // id. The offset stays 0 if there is none, which the assertion after the loop catches.
    TArray<ArchiveFileRecord> records;
    m_fs->EnumerateFiles(&records);
    uint64_t offset = 0;
    for (const ArchiveFileRecord& record : records)
        offset = record.lowestId <= PREF_LOCAL_FILE_ID && PREF_LOCAL_FILE_ID <= record.highestId ? record.offset : offset;
    ASSERT_NE(offset, 0u);
    // The preferences let go of the archive and the test releases it before the file is edited
    // from outside; Open then reads the changed bytes afresh.
    PrefSetLocalArchive(nullptr);
    m_fs->Release();
    m_fs = nullptr;
    {
        std::fstream file(m_root + "/Local.dat", std::ios::binary | std::ios::in | std::ios::out);
        char byte = 0;
        file.seekg(static_cast<std::streamoff>(offset + 20));
        file.read(&byte, 1);
        // Flips a single bit, so the file keeps its length and the damage shows only in the
        // content. Reading moves the file position, hence the second seek before the write.
        byte ^= 0x10;
        file.seekp(static_cast<std::streamoff>(offset + 20));
        file.write(&byte, 1);
    }
    Open();
    PrefSetLocalArchive(m_fs);
    // Static because the corruption callback captures nothing. The callback is installed just
    // around the start-up and taken out again, so it does not count for later tests.
    static unsigned s_reports = 0;
    s_reports = 0;
    FileSetCorruptionCallback([](uint32_t, unsigned) -> unsigned { return ++s_reports, 0u; });
    CLogCapture log;
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    FileSetCorruptionCallback(nullptr);
    ASSERT_EQ(m_owner.imports.size(), 1u);
    EXPECT_FALSE(m_owner.imports[0].hasPack);
    EXPECT_EQ(s_reports, 0u);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("Preferences: the local pack cannot be read") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(PrefTest, StartUpRemovesTheObsoleteFile) {
    // Stored and flushed first, so that the file is really there for StartUp to remove.
    Write(PREF_OBSOLETE_FILE_ID, 0, Pattern(10, 1));
    m_fs->Flush();
    PrefContextGet()->StartUp();
    EXPECT_FALSE(m_fs->FindFile(PREF_OBSOLETE_FILE_ID, 0));
}

TEST_F(PrefTest, PrefresetIgnoresTheFirstDataOfEachLocationOnly) {
    const Bytes stored = StoredPack(PrefFourCC("locl"), {CoreChunk(20000)});
    WriteLocalFile(stored);
    // The reset applies once per location. The local pack is passed over at start-up although it
    // is sound, then the first character pack, while the second character pack is applied: three
    // imports, of which just the last has a pack.
    ParamSetFlag(PARAM_FLAG_PREFRESET, 1);
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    ASSERT_EQ(m_owner.imports.size(), 1u);
    EXPECT_FALSE(m_owner.imports[0].hasPack);

    const Bytes character = StoredPack(PrefFourCC("char"), {CoreChunk(20000)});
    PrefContextGet()->OnCharacterData(character.data(), static_cast<uint32_t>(character.size()));
    PrefContextGet()->OnCharacterData(character.data(), static_cast<uint32_t>(character.size()));
    ASSERT_EQ(m_owner.imports.size(), 3u);
    EXPECT_FALSE(m_owner.imports[1].hasPack);
    EXPECT_TRUE(m_owner.imports[2].hasPack);

    // The next export writes the defaults over what was stored.
    PrefContextGet()->ShutDown();
    // The owner has no chunks, so the difference lies in the core chunk: build 20000 was stored,
    // and the export writes the running build.
    EXPECT_NE(LocalFile(), stored);
}

TEST_F(PrefTest, ALaterRequestOnlyEverBringsTheExportEarlier) {
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    // Delay 0 is 15 s and delay 1 is 45 s. With {2, 0} the second request, at 1 s, brings the
    // export to 1 + 15 = 16 s; with {0, 2} the first one's 15 s stand; with {1, 1} the repeat
    // would mean 46 s and is ignored, so 45 s stay.
    const struct {
        unsigned first;
        unsigned second;
        uint32_t exportAt;  // after the first request; the second comes 1 s later
    } cases[] = {{2, 0, 16000}, {0, 2, 15000}, {1, 1, 45000}};
    uint32_t now = 1000;
    for (const auto& c : cases) {
        m_owner.exports.clear();
        Frame(now);
        PrefContextGet()->SetDirty(PREF_LOCATION_LOCAL, c.first);
        Frame(now + 1000);
        PrefContextGet()->SetDirty(PREF_LOCATION_LOCAL, c.second);
        EXPECT_TRUE(PrefContextGet()->IsDirty(PREF_LOCATION_LOCAL));
        // One frame a millisecond early and one on time pin the moment exactly from both sides.
        Frame(now + c.exportAt - 1);
        EXPECT_TRUE(m_owner.exports.empty()) << c.first << " " << c.second;
        Frame(now + c.exportAt);
        EXPECT_EQ(m_owner.exports, std::vector<EPrefLocation>{PREF_LOCATION_LOCAL}) << c.first << " " << c.second;
        EXPECT_FALSE(PrefContextGet()->IsDirty(PREF_LOCATION_LOCAL));
        // Long after the second request would have come due by itself: the one export has served
        // both.
        Frame(now + 200000);
        EXPECT_EQ(m_owner.exports.size(), 1u);
        // Goes beyond the frame at now + 200000, so the clock does not run backwards between the
        // cases.
        now += 300000;
    }
    EXPECT_FALSE(LocalFile().empty());
}

// At namespace level because the record holds pointers to these arrays, which are followed when
// the chunk is written. The second tab's mask needs more than 32 bits, so a shortened field would
// be noticed.
PrefPackChatTab s_chatTabs[] = {{1, 0x3, u"General", 0}, {2, 0x100000002ull, u"Guild", 1}};
uint32_t s_chatMappings[][4] = {{11, 22, 33, 44}};
const PrefPackChat s_chat = {1, 2, 3, 0, 2, s_chatTabs, 640, 480, 1, s_chatMappings};

TEST_F(PrefTest, TheAccountPackHoldsEveryAccountChunkAndIsSentOnlyAfterItsImport) {
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_ACCOUNT, &count);
    for (unsigned i = 0; i < count; ++i) {
        const PrefRegistration& r = registrations[i];
        // The core chunk is left out because the context writes it itself. The other chunks are
        // owned at their newest version, which is versionCount - 1 as versions count from 0.
        if (r.code != PREF_CHUNK_CORE && r.code != PREF_CHUNK_CHAT)
            m_owner.Own(PREF_LOCATION_ACCOUNT, r.code, r.versionCount - 1,
                        SampleRecord(r.versions[r.versionCount - 1].rootType, uint8_t(i)));
        // The chat record stands for the records with arrays and strings.
        if (r.code == PREF_CHUNK_CHAT)
            m_owner.Own(PREF_LOCATION_ACCOUNT, r.code, PREF_CHAT_VERSION, RecordOf(PREF_PACK_CHAT_V5, s_chat));
    }
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();

    // Before the import nothing is scheduled.
    PrefContextGet()->SetDirty(PREF_LOCATION_ACCOUNT, 0);
    // The request is dropped, not kept for later: an upload before the import would replace the
    // server's options with defaults.
    EXPECT_FALSE(PrefContextGet()->IsDirty(PREF_LOCATION_ACCOUNT));
    Frame(200000);
    EXPECT_TRUE(s_accountSent.empty());

    s_accountData = StoredPack(PrefFourCC("acct"), {CoreChunk(30000)});
    PrefContextGet()->ImportAccount();
    ASSERT_EQ(m_owner.builds.back(), (std::pair<EPrefLocation, uint32_t>{PREF_LOCATION_ACCOUNT, 30000}));
    PrefContextGet()->SetDirty(PREF_LOCATION_ACCOUNT, 0);
    // The last frame was at 200000 ms, and delay 0 adds 15000.
    Frame(215000);
    ASSERT_FALSE(s_accountSent.empty());
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(s_accountSent.size()), s_accountSent.data());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetType(), PrefFourCC("acct"));
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    std::string codes;
    for (uint32_t id : ids)
        codes += std::string{char(id), char(id >> 8), char(id >> 16), char(id >> 24)} + " ";
    // The letters of a code sit low byte first. The last code has three letters and a zero byte,
    // so that zero is appended as a character; inside a literal it would end the string early.
    EXPECT_EQ(codes, std::string("core gusu plrs chat inpt sqwd uxac dlog umap noti pex") + '\0' + " ");
    EXPECT_EQ(pack->GetChunkVersion(PREF_CHUNK_UX_ACCOUNT), 12);
    EXPECT_LE(s_accountSent.size(), PREF_ACCOUNT_MAX_BYTES);
    pack->Release();

    // The next login reads the chat record back with its tabs and names.
    PrefContextGet()->RemoveNotify(&m_owner);
    PrefReset();
    SetServices();
    // What was uploaded becomes what the server holds, so the second context imports the very
    // bytes the first one sent.
    s_accountData = s_accountSent;
    CTestOwner next;
    bool read = false;
    next.onImport = [&read](EPrefLocation location, IPackFile* imported) {
        uint32_t bytes = 0;
        const auto* chat =
            static_cast<const PrefPackChat*>(imported->LockChunk(PREF_CHUNK_CHAT, PREF_CHAT_VERSION, &bytes));
        ASSERT_EQ(location, PREF_LOCATION_ACCOUNT);
        ASSERT_NE(chat, nullptr);
        read = true;
        EXPECT_EQ(TestValue(chat->width), 640);
        ASSERT_EQ(TestValue(chat->tabCount), 2u);
        EXPECT_EQ(std::u16string(chat->tabs[0].name), u"General");
        EXPECT_EQ(std::u16string(chat->tabs[1].name), u"Guild");
        EXPECT_EQ(TestValue(chat->tabs[1].channelMask), 0x100000002ull);
        ASSERT_EQ(TestValue(chat->guildChannelMappingCount), 1);
        EXPECT_EQ(TestValue(chat->guildChannelMappings[0][3]), 44u);
        imported->UnlockChunk(PREF_CHUNK_CHAT);
    };
    PrefContextGet()->AddNotify(&next);
    PrefContextGet()->StartUp();
    PrefContextGet()->ImportAccount();
    EXPECT_TRUE(read);
    PrefContextGet()->RemoveNotify(&next);
}

// The account's options stay dirty until the login server has taken them:
// an upload that cannot go out, or that the server answers with a refusal,
// goes out again with the next timed export, or with ExportDirty before the
// account is left.
TEST_F(PrefTest, AnAccountUploadNotTakenIsSentAgain) {
    PrefContextGet()->StartUp();
    // The server has no data here, yet this counts as the import that allows the account to be
    // scheduled.
    PrefContextGet()->ImportAccount();
    CPrefContext* prefs = PrefContextGet();
    Frame(100);

    s_accountSendable = false;
    prefs->SetDirty(PREF_LOCATION_ACCOUNT, 0);
    // Requested at 100 ms with the 15 s delay, so the upload is due at 15100. It cannot go out,
    // the account stays dirty and the delay starts over, which puts the next try at 30100, before
    // the frame at 30200.
    Frame(15100);
    EXPECT_EQ(s_accountSends, 0u);
    EXPECT_TRUE(prefs->IsDirty(PREF_LOCATION_ACCOUNT));
    s_accountSendable = true;
    Frame(30200);
    EXPECT_EQ(s_accountSends, 1u);
    EXPECT_FALSE(prefs->IsDirty(PREF_LOCATION_ACCOUNT));

    // Refused: the next timed export sends it again; taken: nothing more.
    prefs->OnAccountDataAnswer(false, "the login server refused them: error 3");
    EXPECT_TRUE(prefs->IsDirty(PREF_LOCATION_ACCOUNT));
    // The refusal arrived at 30200 and set the account dirty again, so the third try is due at
    // 45200.
    Frame(45300);
    EXPECT_EQ(s_accountSends, 2u);
    prefs->OnAccountDataAnswer(true, nullptr);
    Frame(200000);
    EXPECT_EQ(s_accountSends, 2u);
    EXPECT_FALSE(prefs->IsDirty(PREF_LOCATION_ACCOUNT));

    // Refused just before the account is left: the leave's ExportDirty sends it.
    prefs->OnAccountDataAnswer(false, "the login connection failed first: error 7 at 3:528");
    // Has to come before AccountLeave, which drops whatever is still pending. It sends at once,
    // without waiting for a frame.
    prefs->ExportDirty();
    prefs->AccountLeave();
    EXPECT_EQ(s_accountSends, 3u);
    // An answer after the leave cannot be sent again (it is logged).
    prefs->OnAccountDataAnswer(false, "the login server refused them: error 3");
    EXPECT_FALSE(prefs->IsDirty(PREF_LOCATION_ACCOUNT));
    Frame(400000);
    EXPECT_EQ(s_accountSends, 3u);
}

TEST_F(PrefTest, LeavingTheAccountDropsThePendingCharacterExportUnlessSavedFirst) {
    m_owner.Own(PREF_LOCATION_CHARACTER, PREF_CHUNK_UX_CHAR, PREF_UX_CHAR_VERSION,
                SampleRecord(PREF_PACK_UX_CHAR_V1, 3));
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    // The order of the two rounds matters: each clears characterData at its start, so the bytes
    // examined after the loop are those of the second round, the one that saved.
    for (const bool saveFirst : {false, true}) {
        m_owner.exports.clear();
        m_owner.characterData.clear();
        PrefContextGet()->Connect();
        PrefContextGet()->ImportAccount();
        PrefContextGet()->CharacterReady();
        PrefContextGet()->SetDirty(PREF_LOCATION_ACCOUNT, 1);
        PrefContextGet()->SetDirty(PREF_LOCATION_CHARACTER, 1);
        if (saveFirst)
            PrefContextGet()->ExportDirty();
        PrefContextGet()->AccountLeave();
        EXPECT_FALSE(PrefContextGet()->IsDirty(PREF_LOCATION_CHARACTER));
        // Far beyond the 45 s of delay 1, so a request that survived the leave would have been
        // exported by now. In the saving round it also shows that nothing goes out a second time.
        // The later round has the later time, as the clock must rise.
        Frame(saveFirst ? 600000 : 300000);
        const std::vector<EPrefLocation> expected =
            saveFirst ? std::vector<EPrefLocation>{PREF_LOCATION_ACCOUNT, PREF_LOCATION_CHARACTER}
                      : std::vector<EPrefLocation>{};
        EXPECT_EQ(m_owner.exports, expected) << saveFirst;
        EXPECT_EQ(m_owner.characterData.size(), saveFirst ? 1u : 0u);
        PrefContextGet()->CharacterLeave();
        PrefContextGet()->Disconnect();
    }
    // The character's bytes are a character pack the character context sends.
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(m_owner.characterData[0].size()),
                                     m_owner.characterData[0].data());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetType(), PrefFourCC("char"));
    EXPECT_EQ(pack->GetChunkVersion(PREF_CHUNK_UX_CHAR), 1);
    pack->Release();
}

TEST_F(PrefDeathTest, ChunksAreRegisteredOncePerLocationAndOnlyDuringStartUp) {
    static const PrefVersion versions[] = {{PREF_PACK_CHAT_V5, nullptr, 0}};
    // The same code in another location is allowed.
    PrefRegisterChunks(PREF_LOCATION_LOCAL, PrefFourCC("chat"), versions, 1);
    // Chat is already registered for the account, and a code may occur just once within a
    // location.
    EXPECT_ASSERTION(PrefRegisterChunks(PREF_LOCATION_ACCOUNT, PrefFourCC("chat"), versions, 1),
                     "Duplicate chunkId detected, chunkIds must be unique.");
    EXPECT_ASSERTION(
        {
            PrefContextGet()->StartUp();
            PrefRegisterChunks(PREF_LOCATION_LOCAL, PrefFourCC("xtra"), versions, 1);
        },
        "Must add chunks at static initialization time using AUTO_INIT_FUNC()");
}

TEST_F(PrefDeathTest, AnExportedChunkMustBeRegisteredForItsLocationAtAKnownVersion) {
    // Each case breaks one rule: chat belongs to the account and not to the local pack, and the
    // graphics version is one above the newest registered. The fault surfaces at ShutDown, where
    // the export writes the chunk.
    const struct {
        uint32_t code;
        unsigned version;
    } cases[] = {{PREF_CHUNK_CHAT, PREF_CHAT_VERSION}, {PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION + 1}};
    for (const auto& c : cases) {
        EXPECT_ASSERTION(
            {
                m_owner.Own(PREF_LOCATION_LOCAL, c.code, c.version, RecordOf(PREF_PACK_GRAPHICS_V4, SampleGraphics()));
                PrefContextGet()->AddNotify(&m_owner);
                PrefContextGet()->StartUp();
                PrefContextGet()->ShutDown();
            },
            "error == PACK_ERROR_NONE");
    }
}

}  // namespace

// A run's limit on the export delays: no export waits longer than it, and
// a shorter delay stays as it is.
TEST_F(PrefTest, TheExportDelayLimitShortensOnlyTheLongerDelays) {
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    PrefSetExportDelayLimit(20000);
    // Under the limit of 20 s, delay 0 keeps its 15 s, while delay 1 comes down from 45 s to 20 s
    // and delay 2 is cut to 20 s as well.
    const struct {
        unsigned delay;
        uint32_t exportAt;
    } cases[] = {{0, 15000}, {1, 20000}, {2, 20000}};
    uint32_t now = 1000;
    for (const auto& c : cases) {
        m_owner.exports.clear();
        Frame(now);
        PrefContextGet()->SetDirty(PREF_LOCATION_LOCAL, c.delay);
        Frame(now + c.exportAt - 1);
        EXPECT_TRUE(m_owner.exports.empty()) << c.delay;
        Frame(now + c.exportAt);
        EXPECT_EQ(m_owner.exports, std::vector<EPrefLocation>{PREF_LOCATION_LOCAL}) << c.delay;
        now += 300000;
    }
    // Puts the limit back to the last delay of the table, so that tests run after this one in the
    // same process get their usual delays. The checks above do not end the test when they fail, so
    // this line is still reached.
    PrefSetExportDelayLimit(PREF_EXPORT_DELAY_MS[PREF_DELAYS - 1]);
}
