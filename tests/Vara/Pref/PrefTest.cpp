// The preference context against a real local archive on disk and a client
// event context driven frame by frame on the test thread.

#include "Vara/Pref/Pref.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Core/Common/Prop.h"
#include "Engine/Event/Evt.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrPack.h"
#include "tests/Services/File3/FileTestArchive.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"

namespace {

constexpr uint32_t TEST_BUILD = 62094;

using Bytes = std::vector<uint8_t>;

Bytes Pattern(uint32_t bytes, uint8_t seed) {
    Bytes out(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(seed + i * 7);
    return out;
}

// A chunk owner that writes the chunks it is given and records what it sees.
class CTestOwner : public IPrefNotify {
public:
    struct Chunk {
        EPrefLocation location;
        uint32_t code;
        unsigned version;
        Bytes record;
    };
    struct Import {
        EPrefLocation location;
        bool hasPack;
        Bytes chunk;  // the first owned chunk of the location, when present
    };

    void Own(EPrefLocation location, const char (&code)[5], unsigned version, const Bytes& record) {
        m_chunks.push_back({location, PrefFourCC(code), version, record});
    }

    void OnPrefImport(EPrefLocation location, const CPrefPack* pack) override {
        Import import = {location, pack != nullptr, {}};
        for (const Chunk& chunk : m_chunks) {
            uint32_t bytes = 0;
            const void* data = pack && chunk.location == location ? pack->GetChunk(chunk.code, chunk.version, &bytes)
                                                                  : nullptr;
            if (data) {
                import.chunk.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
                break;
            }
        }
        imports.push_back(import);
    }
    void OnPrefImportDone(EPrefLocation location, uint32_t build) override { builds.push_back({location, build}); }
    void OnPrefExport(EPrefLocation location, CPrefPackWriter* writer, CTempHeap*) override {
        exports.push_back(location);
        for (const Chunk& chunk : m_chunks) {
            if (chunk.location == location)
                writer->WriteChunk(chunk.code, chunk.version, chunk.record.data(),
                                   static_cast<uint32_t>(chunk.record.size()));
        }
    }
    void OnPrefCharacterData(const void* data, uint32_t size) override {
        characterData.emplace_back(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }

    std::vector<Import> imports;
    std::vector<std::pair<EPrefLocation, uint32_t>> builds;
    std::vector<EPrefLocation> exports;
    std::vector<Bytes> characterData;

private:
    std::vector<Chunk> m_chunks;
};

Bytes s_accountData;
Bytes s_accountSent;

class PrefTest : public FileTestArchive {
protected:
    void SetUp() override {
        FileTestArchive::SetUp();
        static const bool started = [] {
            TimeEventStartup();
            EvtStartup();
            return true;
        }();
        (void)started;
        ParamReset();
        PrefReset();
        s_accountData.clear();
        s_accountSent.clear();
        PrefServices services = {};
        services.buildId = TEST_BUILD;
        services.getAccountData = [](TArray<uint8_t>* data) {
            data->Assign(s_accountData.data(), static_cast<unsigned>(s_accountData.size()));
        };
        services.setAccountData = [](uint32_t bytes, const void* data) {
            s_accountSent.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
            return true;
        };
        PrefSetServices(services);
        m_path = Wide(m_root + "/Local.dat");
        Open();
        PrefSetLocalArchive(m_fs);
        m_context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        Frame(0);
    }
    void TearDown() override {
        PrefContextGet()->RemoveNotify(&m_owner);
        PrefReset();
        ParamReset();
        PropContextDestroy(EvtContextGetPropContext(m_context));
        PropContextSet(nullptr);
        FileTestArchive::TearDown();
    }

    void Frame(uint32_t nowMs) { EvtRunFrame(m_context, nowMs, TIME_FILETIME_2001 + 1); }

    // The stored local pack.
    Bytes LocalFile() {
        Bytes bytes;
        Read(PREF_LOCAL_FILE_ID, 0, &bytes);
        return bytes;
    }
    void WriteLocalFile(const Bytes& bytes) {
        Write(PREF_LOCAL_FILE_ID, 0, bytes);
        m_fs->Flush();
    }
    static Bytes Pack(uint32_t type, const std::vector<CTestOwner::Chunk>& chunks) {
        CPrefPackWriter writer(type);
        for (const CTestOwner::Chunk& chunk : chunks)
            writer.WriteChunk(chunk.code, chunk.version, chunk.record.data(),
                              static_cast<uint32_t>(chunk.record.size()));
        TArray<uint8_t> bytes;
        writer.WriteToBuffer(&bytes);
        return Bytes(bytes.begin(), bytes.end());
    }
    static Bytes Core(uint32_t build) { return Bytes{uint8_t(build), uint8_t(build >> 8), uint8_t(build >> 16), 0}; }

    EvtContext* m_context = nullptr;
    CTestOwner m_owner;
};

using PrefDeathTest = PrefTest;

TEST(PrefPack, WrittenChunksReadBackInOrderAtTheirVersions) {
    CPrefPackWriter writer(PrefFourCC("locl"));
    writer.WriteChunk(PrefFourCC("core"), 0, "\x2e\x3f\x00\x00", 4);
    writer.WriteChunk(PrefFourCC("grfx"), 4, Pattern(35, 1).data(), 35);
    writer.WriteChunk(PrefFourCC("core"), 0, "\x2f\x3f\x00\x00", 4);
    TArray<uint8_t> bytes;
    writer.WriteToBuffer(&bytes);
    // Header, then 16 + 8 and 16 + 40 bytes: data is padded to 8.
    ASSERT_EQ(bytes.Count(), 12u + 24u + 56u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{'P', 'F', 1, 0}));
    EXPECT_EQ(PrefPackGetType(bytes.Count(), bytes.Data()), PrefFourCC("locl"));

    CPrefPack* pack = CPrefPack::Create(bytes.Count(), bytes.Data());
    ASSERT_NE(pack, nullptr);
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], PrefFourCC("core"));
    EXPECT_EQ(ids[1], PrefFourCC("grfx"));
    uint32_t size = 0;
    const auto* core = static_cast<const uint8_t*>(pack->GetChunk(PrefFourCC("core"), 0, &size));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core[0], 0x2f);
    EXPECT_EQ(pack->GetChunkVersion(PrefFourCC("grfx")), 4);
    EXPECT_EQ(pack->GetChunk(PrefFourCC("grfx"), 3, &size), nullptr);
    EXPECT_EQ(size, 0u);
    const auto* grfx = static_cast<const uint8_t*>(pack->GetChunk(PrefFourCC("grfx"), 4, &size));
    ASSERT_EQ(size, 40u);
    EXPECT_EQ(Bytes(grfx, grfx + 35), Pattern(35, 1));
    EXPECT_EQ(pack->GetChunkVersion(PrefFourCC("audo")), -1);
    pack->Release();
}

TEST(PrefPack, DamagedImagesAreRefusedOrCutWithoutReadingPastThem) {
    CPrefPackWriter writer(PrefFourCC("locl"));
    writer.WriteChunk(PrefFourCC("core"), 0, "\x2e\x3f\x00\x00", 4);
    writer.WriteChunk(PrefFourCC("audo"), 3, Pattern(30, 2).data(), 30);
    TArray<uint8_t> good;
    writer.WriteToBuffer(&good);
    const auto changed = [&](unsigned offset, uint8_t value) {
        Bytes bytes(good.begin(), good.end());
        bytes[offset] = value;
        return bytes;
    };
    const struct {
        const char* what;
        Bytes image;
        bool opens;
        unsigned chunks;
    } cases[] = {
        {"whole", Bytes(good.begin(), good.end()), true, 2},
        {"11 bytes", Bytes(good.begin(), good.begin() + 11), false, 0},
        {"header only", Bytes(good.begin(), good.begin() + 12), true, 0},
        {"bad signature", changed(0, 'Q'), false, 0},
        {"reserved word", changed(4, 1), false, 0},
        {"header size 13", changed(6, 13), false, 0},
        {"second chunk cut", Bytes(good.begin(), good.end() - 1), true, 1},
        {"chunk size past the end", changed(16, 0xF0), true, 0},
        {"chunk header size 13", changed(12 + 10, 13), false, 0},
        {"chunk header size past the chunk", changed(12 + 10, 40), false, 0},
        {"chunk header size 8", changed(12 + 10, 8), false, 0},
    };
    for (const auto& c : cases) {
        CPrefPack* pack = CPrefPack::Create(static_cast<uint32_t>(c.image.size()), c.image.data());
        EXPECT_EQ(pack != nullptr, c.opens) << c.what;
        if (!pack)
            continue;
        TArray<uint32_t> ids;
        pack->GetChunkIds(&ids);
        EXPECT_EQ(ids.Count(), c.chunks) << c.what;
        pack->Release();
    }
    // A chunk of no data is dropped.
    writer.WriteChunk(PrefFourCC("audo"), 3, nullptr, 0);
    TArray<uint8_t> empty;
    writer.WriteToBuffer(&empty);
    CPrefPack* pack = CPrefPack::Create(empty.Count(), empty.Data());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetChunkVersion(PrefFourCC("audo")), -1);
    EXPECT_EQ(pack->GetChunkVersion(PrefFourCC("core")), 0);
    pack->Release();
}

TEST_F(PrefTest, TheLocalPackWrittenAtShutdownIsReadAtTheNextStart) {
    m_owner.Own(PREF_LOCATION_LOCAL, "grfx", 4, Pattern(35, 9));
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    ASSERT_EQ(m_owner.imports.size(), 1u);
    EXPECT_FALSE(m_owner.imports[0].hasPack);
    EXPECT_EQ(m_owner.builds, (std::vector<std::pair<EPrefLocation, uint32_t>>{{PREF_LOCATION_LOCAL, 0}}));

    PrefContextGet()->ShutDown();
    EXPECT_FALSE(PrefContextGet()->IsStartedUp());
    const Bytes stored = LocalFile();
    CPrefPack* pack = CPrefPack::Create(static_cast<uint32_t>(stored.size()), stored.data());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetType(), PrefFourCC("locl"));
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    ASSERT_EQ(ids.Count(), 2u);
    EXPECT_EQ(ids[0], PrefFourCC("core"));
    pack->Release();

    // The next run: the archive opened again, a fresh context.
    PrefContextGet()->RemoveNotify(&m_owner);
    PrefReset();
    Open();
    PrefServices services = {};
    services.buildId = TEST_BUILD;
    PrefSetServices(services);
    PrefSetLocalArchive(m_fs);
    CTestOwner next;
    next.Own(PREF_LOCATION_LOCAL, "grfx", 4, Pattern(35, 9));
    PrefContextGet()->AddNotify(&next);
    PrefContextGet()->StartUp();
    ASSERT_EQ(next.imports.size(), 1u);
    EXPECT_TRUE(next.imports[0].hasPack);
    ASSERT_GE(next.imports[0].chunk.size(), 35u);
    EXPECT_EQ(Bytes(next.imports[0].chunk.begin(), next.imports[0].chunk.begin() + 35), Pattern(35, 9));
    EXPECT_EQ(next.builds, (std::vector<std::pair<EPrefLocation, uint32_t>>{{PREF_LOCATION_LOCAL, TEST_BUILD}}));
    PrefContextGet()->RemoveNotify(&next);
}

TEST_F(PrefTest, OnlyAValidLocalPackOfARecentBuildReachesTheOwners) {
    const uint32_t locl = PrefFourCC("locl");
    const uint32_t core = PrefFourCC("core");
    const uint32_t audo = PrefFourCC("audo");
    const struct {
        const char* what;
        Bytes file;
        bool applied;
        uint32_t build;
    } cases[] = {
        {"build 15214", Pack(locl, {{PREF_LOCATION_LOCAL, core, 0, Core(15214)}}), true, 15214},
        {"build 15213", Pack(locl, {{PREF_LOCATION_LOCAL, core, 0, Core(15213)}}), false, 15213},
        {"no core chunk", Pack(locl, {{PREF_LOCATION_LOCAL, audo, 3, Pattern(30, 1)}}), false, 0},
        {"account pack", Pack(PrefFourCC("acct"), {{PREF_LOCATION_LOCAL, core, 0, Core(20000)}}), false, 0},
        {"unregistered chunk",
         Pack(locl, {{PREF_LOCATION_LOCAL, core, 0, Core(20000)},
                     {PREF_LOCATION_LOCAL, PrefFourCC("chat"), 5, Pattern(21, 1)}}),
         false, 0},
        {"newer version",
         Pack(locl, {{PREF_LOCATION_LOCAL, core, 0, Core(20000)}, {PREF_LOCATION_LOCAL, audo, 4, Pattern(30, 1)}}),
         false, 0},
        {"short record",
         Pack(locl, {{PREF_LOCATION_LOCAL, core, 0, Core(20000)}, {PREF_LOCATION_LOCAL, audo, 2, Pattern(24, 1)}}),
         false, 0},
        {"not a pack", Bytes(64, 0x5a), false, 0},
    };
    for (const auto& c : cases) {
        PrefReset();
        PrefSetLocalArchive(m_fs);
        WriteLocalFile(c.file);
        CTestOwner owner;
        PrefContextGet()->AddNotify(&owner);
        PrefContextGet()->StartUp();
        ASSERT_EQ(owner.imports.size(), 1u) << c.what;
        EXPECT_EQ(owner.imports[0].hasPack, c.applied) << c.what;
        ASSERT_EQ(owner.builds.size(), 1u) << c.what;
        EXPECT_EQ(owner.builds[0].second, c.build) << c.what;
        PrefContextGet()->RemoveNotify(&owner);
    }
}

TEST_F(PrefTest, ADamagedLocalPackLeavesTheDefaultsAndReportsNoCorruptArchive) {
    WriteLocalFile(Pack(PrefFourCC("locl"), {{PREF_LOCATION_LOCAL, PrefFourCC("core"), 0, Core(20000)},
                                             {PREF_LOCATION_LOCAL, PrefFourCC("audo"), 3, Pattern(30, 4)}}));
    TArray<ArchiveFileRecord> records;
    m_fs->EnumerateFiles(&records);
    uint64_t offset = 0;
    for (const ArchiveFileRecord& record : records)
        offset = record.lowestId <= PREF_LOCAL_FILE_ID && PREF_LOCAL_FILE_ID <= record.highestId ? record.offset : offset;
    ASSERT_NE(offset, 0u);
    PrefSetLocalArchive(nullptr);
    m_fs->Release();
    m_fs = nullptr;
    {
        std::fstream file(m_root + "/Local.dat", std::ios::binary | std::ios::in | std::ios::out);
        char byte = 0;
        file.seekg(static_cast<std::streamoff>(offset + 20));
        file.read(&byte, 1);
        byte ^= 0x10;
        file.seekp(static_cast<std::streamoff>(offset + 20));
        file.write(&byte, 1);
    }
    Open();
    PrefSetLocalArchive(m_fs);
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
    Write(PREF_OBSOLETE_FILE_ID, 0, Pattern(10, 1));
    m_fs->Flush();
    PrefContextGet()->StartUp();
    EXPECT_FALSE(m_fs->FindFile(PREF_OBSOLETE_FILE_ID, 0));
}

TEST_F(PrefTest, PrefresetIgnoresTheFirstDataOfEachLocationOnly) {
    const Bytes stored = Pack(PrefFourCC("locl"), {{PREF_LOCATION_LOCAL, PrefFourCC("core"), 0, Core(20000)}});
    WriteLocalFile(stored);
    ParamSetFlag(PARAM_FLAG_PREFRESET, 1);
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
    ASSERT_EQ(m_owner.imports.size(), 1u);
    EXPECT_FALSE(m_owner.imports[0].hasPack);

    const Bytes character = Pack(PrefFourCC("char"), {{PREF_LOCATION_CHARACTER, PrefFourCC("core"), 0, Core(20000)}});
    PrefContextGet()->OnCharacterData(character.data(), static_cast<uint32_t>(character.size()));
    PrefContextGet()->OnCharacterData(character.data(), static_cast<uint32_t>(character.size()));
    ASSERT_EQ(m_owner.imports.size(), 3u);
    EXPECT_FALSE(m_owner.imports[1].hasPack);
    EXPECT_TRUE(m_owner.imports[2].hasPack);

    // The next export writes the defaults over what was stored.
    PrefContextGet()->ShutDown();
    EXPECT_NE(LocalFile(), stored);
}

TEST_F(PrefTest, ALaterRequestOnlyEverBringsTheExportEarlier) {
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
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
        Frame(now + c.exportAt - 1);
        EXPECT_TRUE(m_owner.exports.empty()) << c.first << " " << c.second;
        Frame(now + c.exportAt);
        EXPECT_EQ(m_owner.exports, std::vector<EPrefLocation>{PREF_LOCATION_LOCAL}) << c.first << " " << c.second;
        EXPECT_FALSE(PrefContextGet()->IsDirty(PREF_LOCATION_LOCAL));
        Frame(now + 200000);
        EXPECT_EQ(m_owner.exports.size(), 1u);
        now += 300000;
    }
    EXPECT_FALSE(LocalFile().empty());
}

TEST_F(PrefTest, TheAccountPackHoldsEveryAccountChunkAndIsSentOnlyAfterItsImport) {
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_ACCOUNT, &count);
    for (unsigned i = 0; i < count; ++i) {
        const PrefRegistration& r = registrations[i];
        char code[5] = {char(r.chunkId), char(r.chunkId >> 8), char(r.chunkId >> 16), char(r.chunkId >> 24), 0};
        if (r.chunkId != PrefFourCC("core"))
            m_owner.Own(PREF_LOCATION_ACCOUNT, code, r.versionCount - 1,
                        Pattern(r.versions[r.versionCount - 1].record->bytes, uint8_t(i)));
    }
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();

    // Before the import nothing is scheduled.
    PrefContextGet()->SetDirty(PREF_LOCATION_ACCOUNT, 0);
    EXPECT_FALSE(PrefContextGet()->IsDirty(PREF_LOCATION_ACCOUNT));
    Frame(200000);
    EXPECT_TRUE(s_accountSent.empty());

    s_accountData = Pack(PrefFourCC("acct"), {{PREF_LOCATION_ACCOUNT, PrefFourCC("core"), 0, Core(30000)}});
    PrefContextGet()->ImportAccount();
    ASSERT_EQ(m_owner.builds.back(), (std::pair<EPrefLocation, uint32_t>{PREF_LOCATION_ACCOUNT, 30000}));
    PrefContextGet()->SetDirty(PREF_LOCATION_ACCOUNT, 0);
    Frame(215000);
    ASSERT_FALSE(s_accountSent.empty());
    CPrefPack* pack = CPrefPack::Create(static_cast<uint32_t>(s_accountSent.size()), s_accountSent.data());
    ASSERT_NE(pack, nullptr);
    TArray<uint32_t> ids;
    pack->GetChunkIds(&ids);
    std::string codes;
    for (uint32_t id : ids)
        codes += std::string{char(id), char(id >> 8), char(id >> 16), char(id >> 24)} + " ";
    EXPECT_EQ(codes, std::string("core gusu plrs chat inpt sqwd uxac dlog umap noti pex") + '\0' + " ");
    EXPECT_EQ(pack->GetChunkVersion(PrefFourCC("uxac")), 12);
    EXPECT_LE(s_accountSent.size(), PREF_ACCOUNT_MAX_BYTES);
    pack->Release();
}

TEST_F(PrefTest, LeavingTheAccountDropsThePendingCharacterExportUnlessSavedFirst) {
    m_owner.Own(PREF_LOCATION_CHARACTER, "uxch", 1, Pattern(19, 3));
    PrefContextGet()->AddNotify(&m_owner);
    PrefContextGet()->StartUp();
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
    CPrefPack* pack = CPrefPack::Create(static_cast<uint32_t>(m_owner.characterData[0].size()),
                                        m_owner.characterData[0].data());
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->GetType(), PrefFourCC("char"));
    EXPECT_EQ(pack->GetChunkVersion(PrefFourCC("uxch")), 1);
    pack->Release();
}

TEST_F(PrefDeathTest, ChunksAreRegisteredOncePerLocationAndOnlyDuringStartUp) {
    static const PrefRecord record = {"PrefPackChat", 21};
    static const PrefVersion versions[] = {{&record, nullptr, 0}};
    // The same code in another location is allowed.
    PrefRegisterChunks(PREF_LOCATION_LOCAL, PrefFourCC("chat"), versions, 1);
    EXPECT_ASSERTION(PrefRegisterChunks(PREF_LOCATION_ACCOUNT, PrefFourCC("chat"), versions, 1),
                     "Duplicate chunkId detected, chunkIds must be unique.");
    EXPECT_ASSERTION(
        {
            PrefContextGet()->StartUp();
            PrefRegisterChunks(PREF_LOCATION_LOCAL, PrefFourCC("xtra"), versions, 1);
        },
        "Must add chunks at static initialization time using AUTO_INIT_FUNC()");
}

}  // namespace
