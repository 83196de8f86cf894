// The compass's settings: setters that tell their listeners only of changes
// (the pointer's state each time), the account chunk written and read back
// through real packs (defaults without one, stored values taken as they
// are), and the fixed view of a PvP game's play area.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Services/CompassManager/CompassManager.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using Ui::CCompassManager;

class CCompassListener final : public Ui::ICompassMgrNotify, public CTestLines {
public:
    void OnCompassMouseOver(bool over) override { lines.push_back("over " + std::to_string(over)); }
    void OnCompassOpacity(float opacity) override { lines.push_back("opacity " + std::to_string(opacity)); }
    void OnCompassAutoSize(uint32_t value) override { lines.push_back("auto " + std::to_string(value)); }
    void OnCompassAtBottom(uint32_t value) override { lines.push_back("bottom " + std::to_string(value)); }
    void OnCompassRotate(uint32_t value) override { lines.push_back("rotate " + std::to_string(value)); }
    void OnCompassSize(Coord2f size) override {
        lines.push_back("size " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    }
    void OnCompassZoom(uint32_t zoom) override { lines.push_back("zoom " + std::to_string(zoom)); }
};

// The account pack as the preference context hands it to its owners.
IPackFile* AccountPack(const PrefPackCompassV0* record, std::vector<uint8_t>* bytes) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    if (record)
        writer->WriteChunk(PREF_CHUNK_COMPASS, PREF_COMPASS_VERSION, PREF_PACK_COMPASS_V0, record);
    TArray<uint8_t> out;
    EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
    writer->Release();
    bytes->assign(out.begin(), out.end());
    return PackFileCreate(0, static_cast<uint32_t>(bytes->size()), bytes->data());
}

class CompassManagerTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        PrefStartup();
        compass.AddNotify(&listener);
        compass.Initialize();
    }
    void TearDown() override {
        compass.Shutdown();
        compass.RemoveNotify(&listener);
        PvpVaraClientContext()->ResetVara();
        WorldContextTest::TearDown();
    }
    // The compass's export, read back.
    PrefPackCompassV0 Exported() {
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
        compass.ExportPrefs(PREF_LOCATION_ACCOUNT, writer);
        TArray<uint8_t> out;
        EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
        writer->Release();
        std::vector<uint8_t> bytes(out.begin(), out.end());
        IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        PrefPackCompassV0 record = {};
        uint32_t size = 0;
        if (const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_COMPASS, PREF_COMPASS_VERSION, &size) : nullptr) {
            EXPECT_GE(size, sizeof record);
            std::memcpy(&record, chunk, sizeof record);
            pack->UnlockChunk(PREF_CHUNK_COMPASS);
        } else {
            ADD_FAILURE() << "no compass chunk exported";
        }
        if (pack)
            pack->Release();
        return record;
    }

    CCompassManager compass;
    CCompassListener listener;
};

TEST_F(CompassManagerTest, SettersTellOnlyChangesWithTheValueGivenAndThePointerEveryTime) {
    compass.SetRotate(5);  // set: heard as given
    compass.SetRotate(1);  // already set
    compass.SetAutoSize(0);
    compass.SetAtBottom(1);
    compass.SetOpacity(2.0f);  // stored clamped, heard as given, again each time
    compass.SetOpacity(2.0f);
    compass.SetSize({128, 128});
    compass.SetSize({200, 90});
    compass.SetZoom(1);
    compass.SetZoom(3);
    compass.SetMouseOver(true);
    compass.SetMouseOver(true);
    compass.SetMaxSizeTop({300, 200});  // stored quietly
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"rotate 5", "bottom 1", "opacity 2.000000",
                                                         "opacity 2.000000", "size 200x90", "zoom 3", "over 1",
                                                         "over 1"}));
    EXPECT_EQ(compass.GetOpacity(), 1.0f);
    EXPECT_TRUE(compass.IsCompassRotating());
    EXPECT_TRUE(compass.IsAtBottom());
    EXPECT_TRUE(compass.IsMouseOver());
    EXPECT_EQ(compass.GetMaxSizeTop().x, 300.0f);
}

TEST_F(CompassManagerTest, TheAccountChunkRoundTripsWithRoundingAndClampsAndDefaultsWithoutOne) {
    compass.SetSize({70000.4f, -3.0f});
    compass.SetOpacity(0.5f);
    compass.SetRotate(1);
    compass.SetZoom(2);
    compass.SetMouseOver(true);  // never stored
    const PrefPackCompassV0 record = Exported();
    // The record is packed: its fields are read as values.
    EXPECT_EQ((std::vector<uint32_t>{uint32_t{record.width}, uint32_t{record.height}, uint32_t{record.opacity},
                                     uint32_t{record.zoom}, uint32_t{record.flags}}),
              (std::vector<uint32_t>{65535, 0, 128, 2, CCompassManager::COMPASS_FLAG_ROTATE}));

    // Stored values are taken as they are, quietly, but for a zoom past the
    // last level (255 here), read as level 3; bit 3 of the pointer keeps its
    // own value whatever the stored byte holds.
    listener.Take();
    PrefPackCompassV0 stored = {0xFF, 128, 255, 300, 40};
    std::vector<uint8_t> bytes;
    IPackFile* pack = AccountPack(&stored, &bytes);
    ASSERT_TRUE(pack);
    compass.SetMouseOver(false);
    listener.Take();
    compass.ImportPrefs(PREF_LOCATION_ACCOUNT, pack);
    pack->Release();
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_TRUE(compass.IsAutoSize());
    EXPECT_TRUE(compass.IsAtBottom());
    EXPECT_TRUE(compass.IsCompassRotating());
    EXPECT_FALSE(compass.IsMouseOver());
    EXPECT_FLOAT_EQ(compass.GetOpacity(), 128.0f / 255.0f);
    EXPECT_EQ(compass.GetZoom(), 3u);
    EXPECT_EQ(compass.GetSize().x, 300.0f);

    // Another location leaves everything; a pack without the chunk, or none,
    // brings the defaults through the setters (at-bottom stays).
    compass.ImportPrefs(PREF_LOCATION_LOCAL, nullptr);
    EXPECT_EQ(compass.GetZoom(), 3u);
    pack = AccountPack(nullptr, &bytes);
    compass.ImportPrefs(PREF_LOCATION_ACCOUNT, pack);
    pack->Release();
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"size 128x128", "opacity 1.000000", "rotate 0", "zoom 1"}));
    EXPECT_TRUE(compass.IsAutoSize());
    EXPECT_TRUE(compass.IsAtBottom());
    EXPECT_FALSE(compass.IsCompassRotating());
}

// A pack whose compass chunk holds fewer bytes than the record: the
// stored record, with its size cut to the given count.
class CShortChunkPack final : public IPackFile {
public:
    CShortChunkPack(IPackFile* pack, uint32_t bytes) : m_pack(pack), m_bytes(bytes) {}
    void Release() override { m_pack->Release(); }
    void AddRef() override { m_pack->AddRef(); }
    unsigned GetRefCount() const override { return m_pack->GetRefCount(); }
    bool Filter(unsigned n, const PackFilter* f, void* c) override { return m_pack->Filter(n, f, c); }
    void GetChunkIds(TArray<uint32_t>* ids) override { m_pack->GetChunkIds(ids); }
    const PackFieldDef* GetChunkSchema(uint32_t code, CTempHeap* heap) override {
        return m_pack->GetChunkSchema(code, heap);
    }
    int GetChunkVersion(uint32_t code) override { return m_pack->GetChunkVersion(code); }
    int GetChunkFileVersion(uint32_t code) override { return m_pack->GetChunkFileVersion(code); }
    uint32_t GetType() override { return m_pack->GetType(); }
    bool Is64Bit() override { return m_pack->Is64Bit(); }
    void* LockChunk(uint32_t code, unsigned version, uint32_t* outBytes) override {
        void* data = m_pack->LockChunk(code, version, outBytes);
        if (data && outBytes && code == PREF_CHUNK_COMPASS)
            *outBytes = m_bytes;
        return data;
    }
    void UnlockChunk(uint32_t code) override { m_pack->UnlockChunk(code); }
    void DeleteChunk(uint32_t code) override { m_pack->DeleteChunk(code); }
    bool TakeChunk(uint32_t code, unsigned v, TArray<uint8_t>* out) override { return m_pack->TakeChunk(code, v, out); }
    bool RewritePaths(PackPathProc p, unsigned n, const PackFilter* f) override { return m_pack->RewritePaths(p, n, f); }
    bool Commit(TArray<uint8_t>* b, unsigned n, const PackRoot* r, unsigned bits) override {
        return m_pack->Commit(b, n, r, bits);
    }
    bool WriteToBuffer(TArray<uint8_t>* b, unsigned bits) override { return m_pack->WriteToBuffer(b, bits); }
    bool Strip(PackResolveProc r, const char16_t* name, unsigned n, const PackFilter* f) override {
        return m_pack->Strip(r, name, n, f);
    }
    bool CanFilter(unsigned n, const PackFilter* f) override { return m_pack->CanFilter(n, f); }
    bool CheckFilterTable(unsigned n, const PackFilter* f) override { return m_pack->CheckFilterTable(n, f); }
    void WriteChunk(uint32_t code, unsigned v, const PackFieldDef* schema, const void* data) override {
        m_pack->WriteChunk(code, v, schema, data);
    }

private:
    IPackFile* m_pack;
    uint32_t m_bytes;
};

// A 'umap' chunk shorter than its seven bytes (a damaged file) is not read
// past its end: the defaults come instead, whatever the bytes there hold.
TEST_F(CompassManagerTest, AShortAccountChunkGivesTheDefaults) {
    PrefPackCompassV0 stored = {0xFF, 10, 3, 300, 40};
    std::vector<uint8_t> bytes;
    for (const uint32_t size : {0u, 3u, 6u}) {
        compass.SetZoom(2);
        compass.SetSize({300, 40});
        compass.SetRotate(1);
        compass.SetAutoSize(0);
        IPackFile* pack = AccountPack(&stored, &bytes);
        ASSERT_TRUE(pack);
        CShortChunkPack shortPack(pack, size);
        listener.Take();
        compass.ImportPrefs(PREF_LOCATION_ACCOUNT, &shortPack);
        pack->Release();
        EXPECT_EQ(listener.Take(), (std::vector<std::string>{"size 128x128", "auto 1", "rotate 0", "zoom 1"})) << size;
        EXPECT_EQ(compass.GetZoom(), 1u) << size;
        EXPECT_FLOAT_EQ(compass.GetOpacity(), 1.0f) << size;
    }
}

TEST_F(CompassManagerTest, APlayAreaFixesTheCompassToARectangleThatHoldsTheOrigin) {
    compass.SetRotate(1);
    EXPECT_FALSE(compass.IsCompassFixed());
    EXPECT_TRUE(compass.IsCompassRotating());
    // Entries of 16 bytes: only their first point counts.
    const float entries[][4] = {{10, 20, -500, -500}, {40, 5, -500, -500}, {25, 60, 900, 900}};
    const PvpVaraClient::PvpPlayArea area = {PvpVaraClient::PvpPlayArea::LOCATION_ENTRY_POINTS, entries, 3};
    PvpVaraClientContext()->SetPlayArea(&area);
    EXPECT_TRUE(compass.IsCompassFixed());
    EXPECT_FALSE(compass.IsCompassRotating());
    Ui::CompassRect rect = compass.GetFixedPosition();
    EXPECT_EQ((std::vector<float>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<float>{0, 0, 40, 60}));
    const float points[][2] = {{-8, 3}, {4, -2}};
    const PvpVaraClient::PvpPlayArea pointArea = {PvpVaraClient::PvpPlayArea::LOCATION_POINTS, points, 2};
    PvpVaraClientContext()->SetPlayArea(&pointArea);
    rect = compass.GetFixedPosition();
    EXPECT_EQ((std::vector<float>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<float>{-8, -2, 4, 3}));
    // The game's end takes the area away: the rectangle is zero again.
    PvpVaraClientContext()->ResetVara();
    EXPECT_FALSE(compass.IsCompassFixed());
    rect = compass.GetFixedPosition();
    EXPECT_EQ((std::vector<float>{rect.x0, rect.y0, rect.x1, rect.y1}), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(compass.IsCompassRotating());
}

}  // namespace
