// The interface's chunks through real packs: records the pack writer made,
// read at their stored version through the preference registry into the
// context, and the context's exports read back.

#include <cstring>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrUx.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPacked.h"
#include "tests/Vara/Ui/UiTestSupport.h"

namespace {

// Preference records are written into real packs, imported into a UI context, and the context's
// exports are written and read back. CPack turns a raw record into a filtered pack, which Import
// hands to the context; CExport goes the other way and exposes the exported record through its
// arrow operator. Both write 32-bit pack bytes and reopen them, so values cross the serialised
// form in each direction. The registry must hold the client chunks before a CPack is built, which
// the fixture's SetUp sees to. Location values 0 to 2 index the code, schema and version tables,
// so their order must follow EPrefLocation.
uint32_t CodeOf(EPrefLocation location) {
    const uint32_t codes[] = {PREF_CHUNK_UX_ACCOUNT, PREF_CHUNK_UX_CHAR, PREF_CHUNK_UX_LOCAL};
    return codes[location];
}

// A pack holding one chunk at a version, filtered to the current version as
// the preference context does before it hands the pack to its owners.
class CPack {
public:
    // The record arrives untyped, so the caller must pair it with the matching schema and version.
    // The filter gets exactly one registration, the one for this location's chunk, and a missing
    // registration fails the test and skips the filter.
    CPack(EPrefLocation location, unsigned version, const PackFieldDef* schema, const void* record) {
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(location));
        writer->WriteChunk(CodeOf(location), version, schema, record);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        m_bytes.assign(bytes.begin(), bytes.end());
        m_pack = PackFileCreate(0, static_cast<uint32_t>(m_bytes.size()), m_bytes.data());
        const PrefRegistration* registration = PrefFindRegistration(location, CodeOf(location));
        EXPECT_TRUE(m_pack && registration);
        if (m_pack && registration)
            m_pack->Filter(1, registration, nullptr);
    }
    ~CPack() {
        if (m_pack)
            m_pack->Release();
    }
    IPackFile* Get() const { return m_pack; }

private:
    // Held beside the pack because the pack was opened on this buffer; the destructor body
    // releases the pack before the vector goes.
    std::vector<uint8_t> m_bytes;
    IPackFile* m_pack = nullptr;
};

// The context's export of a location, read back from the written pack.
template <class Record>
class CExport {
public:
    // LockChunk is asked for one version, so a chunk that is absent or cannot be had at that
    // version leaves the record null and fails the test. A caller must not go through the arrow
    // operator after that.
    CExport(Ui::CContext* ui, EPrefLocation location, unsigned version) : m_code(CodeOf(location)) {
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(location));
        ui->ExportLocation(location, writer, &m_heap);
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        m_bytes.assign(bytes.begin(), bytes.end());
        m_pack = PackFileCreate(0, static_cast<uint32_t>(m_bytes.size()), m_bytes.data());
        uint32_t size = 0;
        m_record = m_pack ? static_cast<const Record*>(m_pack->LockChunk(m_code, version, &size)) : nullptr;
        EXPECT_TRUE(m_record);
    }
    // The lock is given back before the pack is released, and the record pointer ends with it, so
    // nothing read through the arrow operator may be kept longer.
    ~CExport() {
        if (m_record)
            m_pack->UnlockChunk(m_code);
        if (m_pack)
            m_pack->Release();
    }
    const Record* operator->() const { return m_record; }
    IPackFile* Pack() const { return m_pack; }

private:
    uint32_t m_code;
    CTempHeap m_heap{256};
    std::vector<uint8_t> m_bytes;
    IPackFile* m_pack = nullptr;
    const Record* m_record = nullptr;
};

// Reads one 16-bit unit at a time by memcpy, since a string inside a pack need not be aligned for
// char16_t. The text must end in a zero unit, the sole stop of the loop; a leading zero gives an
// empty string.
std::u16string WideAt(const char16_t* text) {
    std::u16string out;
    for (const uint8_t* p = reinterpret_cast<const uint8_t*>(text);; p += 2) {
        char16_t unit;
        std::memcpy(&unit, p, 2);
        if (!unit)
            return out;
        out += unit;
    }
}

class UiPrefTest : public UiContextFixture {
protected:
    // The registry is global, so it is emptied before the client chunks are registered and again
    // in TearDown, which keeps one test's registrations out of the next.
    void SetUp() override {
        UiContextFixture::SetUp();
        PrefResetRegistry();
        PrefRegisterClientChunks();
    }
    void TearDown() override {
        PrefResetRegistry();
        UiContextFixture::TearDown();
    }
    // Writes the record at its location's current version, so it must be the PrefPackUx struct of
    // that same location. The pack lives just for this call, and so need the arrays the record
    // points to.
    void Import(EPrefLocation location, const void* record) {
        const PackFieldDef* schemas[] = {PREF_PACK_UX_ACCOUNT_V12, PREF_PACK_UX_CHAR_V1, PREF_PACK_UX_LOCAL_V6};
        const unsigned versions[] = {PREF_UX_ACCOUNT_VERSION, PREF_UX_CHAR_VERSION, PREF_UX_LOCAL_VERSION};
        CPack pack(location, versions[location], schemas[location], record);
        ui->ImportLocation(location, pack.Get());
    }
};

// The record carries ids 100 to 124, more than the context has slots. Slot i must hold 100 + i, so
// slot 3 holds 103, and the surplus ids are dropped without disturbing the leading ones.
TEST_F(UiPrefTest, AnAccountChunkWithTwentyFiveAchievementsImportsTheFirstTwenty) {
    uint32_t ids[25];
    for (uint32_t i = 0; i < 25; ++i)
        ids[i] = 100 + i;
    PrefPackUxAccount record = {};
    record.achievementCount = 25;
    record.achievements = ids;
    Import(PREF_LOCATION_ACCOUNT, &record);
    for (unsigned i = 0; i < UI_ACHIEVEMENTS; ++i)
        EXPECT_EQ(ui->GetTrackedAchievement(i), 100 + i);
}

// Slot 1 stays empty between ids 5 and 7. The export stops at that gap, so the count is 1 and the
// 7 in slot 2 is not written.
TEST_F(UiPrefTest, TheExportWritesTheLeadingTrackedAchievementsOnly) {
    ui->SetTrackedAchievement(0, 5);
    ui->SetTrackedAchievement(2, 7);
    CExport<PrefPackUxAccount> out(ui, PREF_LOCATION_ACCOUNT, PREF_UX_ACCOUNT_VERSION);
    ASSERT_EQ(TestValue(out->achievementCount), 1u);
    uint32_t first;
    std::memcpy(&first, out->achievements, 4);
    EXPECT_EQ(first, 5u);
}

// Stored codes differ from the live values. Distance counts from 100, so 350 gives 250 steps'
// worth of range; rotation counts from 50, so 137 gives 87; shift is moved up by 20, so -7 becomes
// 13. Flags and filter bits change position, as flag 27 does in going to packed bit 45.
TEST_F(UiPrefTest, ValuesPackIntoTheirCodesAndComeBack) {
    ui->ApplyAccountDefaults();
    ui->SetTeamScaleMode(0);
    ui->SetContentDirectionMode(1);
    ui->SetCameraDollySensitivity(2);
    ui->SetCameraDistance(350.0f);
    ui->SetCameraRotation(137.0f);
    ui->SetCameraShift(-7);
    ui->SetGuildRosterFilter(1u << 3 | 1u << 7);
    ui->SetWorldMapFilterBits(1u << 2 | 1u << 9);  // bit 9 has no packed bit
    ui->SetWvwSimpleFloaterMode(1);
    ui->SetUiFlag(27, true);
    CExport<PrefPackUxAccount> out(ui, PREF_LOCATION_ACCOUNT, PREF_UX_ACCOUNT_VERSION);
    EXPECT_EQ(TestValue(out->teamScaleMode), 1);
    EXPECT_EQ(TestValue(out->contentDirectionMode), 2);
    EXPECT_EQ(TestValue(out->cameraDollySensitivity), 4);
    EXPECT_EQ(TestValue(out->cameraDistance), 32768);  // 250 x 131.072
    EXPECT_EQ(TestValue(out->cameraRotation), 148);     // 87 x 1.7066667 = 148.48
    EXPECT_EQ(TestValue(out->cameraShift), 13);
    EXPECT_EQ(TestValue(out->guildRosterFilter), 1u << 7 | 1u << 6);
    EXPECT_EQ(TestValue(out->worldMapFilterBits), 1u << 6);
    EXPECT_EQ(TestValue(out->flags) >> 45 & 1, 1u);
    EXPECT_EQ(TestValue(out->flags) >> 1 & 1, 1u);  // flag 4, on by default

    // The export owns its bytes, so it outlives the context it came from. Its pack goes back in
    // without a filter because it was written at the current version.
    Fresh();
    ui->ImportLocation(PREF_LOCATION_ACCOUNT, out.Pack());
    EXPECT_EQ(ui->GetTeamScaleMode(), 0u);
    EXPECT_EQ(ui->GetContentDirectionMode(), 1u);
    EXPECT_EQ(ui->GetCameraDollySensitivity(), 2u);
    EXPECT_FLOAT_EQ(ui->GetCameraDistance(), 350.0f);
    // The fraction lost in packing shows here: code 148 / 1.7066667 is 86.72, plus 50 is 136.72,
    // not the 137 that was set. One code step is about 0.59 degrees, so an exact comparison would
    // fail.
    EXPECT_NEAR(ui->GetCameraRotation(), 136.72f, 0.01f);
    EXPECT_EQ(ui->GetCameraShift(), -7);
    uint32_t bits = 0;
    ui->GetGuildRosterFilter(&bits);
    EXPECT_EQ(bits, 1u << 3 | 1u << 7);
    ui->GetWorldMapFilterBits(&bits);
    EXPECT_EQ(bits, 1u << 2);
    EXPECT_EQ(ui->GetWvwSimpleFloaterModeStored(), 1u);
    EXPECT_TRUE(ui->IsUiFlagSet(27));
}

// Flags 0, 2 and 3 are set by hand, while flag 1 arrives as packed bit 25 of the account record.
// The character and local records have no flag bits at all, and such a field must not wipe what
// the context holds.
TEST_F(UiPrefTest, AnAllClearFlagSetKeepsTheFlagsAlreadySet) {
    ui->SetUiFlag(2, true);
    ui->SetUiFlag(0, true);
    ui->SetUiFlag(3, true);
    PrefPackUxAccount account = {};
    account.flags = uint64_t{1} << 25;  // flag 1
    Import(PREF_LOCATION_ACCOUNT, &account);
    PrefPackUxChar character = {};
    Import(PREF_LOCATION_CHARACTER, &character);
    PrefPackUxLocal local = {};
    Import(PREF_LOCATION_LOCAL, &local);
    for (unsigned flag : {0, 1, 2, 3})
        EXPECT_TRUE(ui->IsUiFlagStored(flag)) << flag;
}

// With flags 16 and 17 clear, the export blanks the email, provider, password hash and encrypted
// pass, yet still writes the gate name and the UI scale. With both set, all four login values are
// written.
TEST_F(UiPrefTest, TheLocalExportKeepsTheLoginOnlyWhileItsFlagsAreSet) {
    const uint8_t sealed[] = {9, 8, 7, 6};
    ui->SetEmail(u"player@example.org");
    ui->SetProvider(u"prov");
    ui->SetCligateName("gate");
    ui->SetPasswordHash(sealed, 4);
    ui->SetEncryptedPass(sealed, 2);
    ui->SetUiScale(2);
    {
        CExport<PrefPackUxLocal> out(ui, PREF_LOCATION_LOCAL, PREF_UX_LOCAL_VERSION);
        EXPECT_EQ(WideAt(out->email), u"");
        EXPECT_EQ(WideAt(out->provider), u"");
        EXPECT_EQ(TestValue(out->passwordHashCount), 0u);
        EXPECT_EQ(TestValue(out->encryptedPassCount), 0u);
        EXPECT_STREQ(out->cligateName, "gate");
        EXPECT_EQ(TestValue(out->uiScale), 2);
    }
    EXPECT_EQ(std::u16string(ui->GetEmail()), u"player@example.org");  // still held
    ui->SetUiFlag(16, true);
    ui->SetUiFlag(17, true);
    CExport<PrefPackUxLocal> out(ui, PREF_LOCATION_LOCAL, PREF_UX_LOCAL_VERSION);
    EXPECT_EQ(WideAt(out->email), u"player@example.org");
    EXPECT_EQ(WideAt(out->provider), u"prov");
    EXPECT_EQ(TestValue(out->passwordHashCount), 4u);
    EXPECT_EQ(TestValue(out->encryptedPassCount), 2u);
    // Compared as a whole, so flags 16 and 17 must take packed bits 1 and 2 and no other local
    // flag may be set.
    EXPECT_EQ(TestValue(out->flags), 1u << 1 | 1u << 2);

    Fresh();
    ui->ImportLocation(PREF_LOCATION_LOCAL, out.Pack());
    EXPECT_EQ(std::u16string(ui->GetEmail()), u"player@example.org");
    EXPECT_EQ(ui->GetPasswordHash().Count(), 4u);
    EXPECT_EQ(ui->GetUiScale(), 2u);
    EXPECT_TRUE(ui->IsUiFlagSet(17));
    // Unlike an account import, a local one does tell the listeners, once.
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"local"});
}

TEST_F(UiPrefTest, AnOldAccountChunkArrivesWithItsUpgradedValues) {
    // The old record is built as zeroed bytes and filled by field offset, so every field not named
    // below is 0.
    std::vector<uint8_t> v9(PackStructSize(PREF_PACK_UX_ACCOUNT_V9, 8));
    v9[PackFieldOffset(PREF_PACK_UX_ACCOUNT_V9, "cameraShift")] = 5;
    v9[PackFieldOffset(PREF_PACK_UX_ACCOUNT_V9, "cameraShiftVertical")] = 2;
    v9[PackFieldOffset(PREF_PACK_UX_ACCOUNT_V9, "cameraFov")] = 60;
    CPack pack(PREF_LOCATION_ACCOUNT, 9, PREF_PACK_UX_ACCOUNT_V9, v9.data());
    ui->ImportLocation(PREF_LOCATION_ACCOUNT, pack.Get());
    // A current code of 5 would mean 5 - 20 = -15. Getting 12 shows that the upgrade rescaled the
    // old value before it was unpacked.
    EXPECT_EQ(ui->GetCameraShift(), 12);
    EXPECT_EQ(ui->GetCameraShiftVertical(), 20);
    // The test sets no near shift, so this value comes out of the import itself.
    EXPECT_EQ(ui->GetCameraShiftVerticalNear(), 24);
    EXPECT_EQ(ui->GetCameraFov(), 60u);
    EXPECT_TRUE(ui->IsUiFlagSet(47));  // packed bit 39, from step 11
    EXPECT_FALSE(ui->IsUiFlagSet(4));  // step 9's bits came before this version
}

// Each bad code must still leave a usable value. A field of view of 3 is raised to 25, and a shift
// code of 250, which would unpack to 230, ends at 20.
TEST_F(UiPrefTest, CodesNoTableHoldsFallBackAndDamagedOnesAreLogged) {
    PrefPackUxAccount record = {};
    record.clockMode = 9;
    record.teamColorMode = 7;
    record.teamScaleMode = 7;
    record.cameraDollySensitivity = 200;
    record.cameraOcclusionDetection = 10;
    record.cameraFov = 3;
    record.cameraShift = 250;
    // The failure count runs on across tests, so the difference is what counts: two of the seven
    // bad codes are logged, the other five fall back silently.
    const unsigned failures = DataCheckGetFailures();
    Import(PREF_LOCATION_ACCOUNT, &record);
    EXPECT_EQ(DataCheckGetFailures(), failures + 2);
    EXPECT_EQ(ui->GetClockMode(), 0u);
    EXPECT_EQ(ui->GetTeamColorModeStored(), 1u);
    EXPECT_EQ(ui->GetTeamScaleMode(), 1u);
    EXPECT_EQ(ui->GetCameraDollySensitivity(), 6u);
    EXPECT_EQ(ui->GetCameraOcclusionDetection(), 1u);
    EXPECT_EQ(ui->GetCameraFov(), 25u);
    EXPECT_EQ(ui->GetCameraShift(), 20);
    EXPECT_TRUE(recorder.heard.empty());  // an import tells no listener
}

// A null pack means the chunk is missing. Values are first moved off their defaults, so that the
// checks can tell a value reset by its location from one left alone.
TEST_F(UiPrefTest, MissingChunksApplyTheirLocationsDefaults) {
    ui->SetUiFlag(1, true);
    ui->SetUiFlag(45, true);
    ui->SetUiFlag(52, true);
    ui->SetDyeFavorite(3, 4);
    ui->SetTrackedAchievement(0, 5);
    ui->SetEmail(u"x");
    ui->SetCligateName("gate");
    // The setters above may have told the listeners, so their entries are dropped before the
    // imports are counted.
    recorder.heard.clear();
    ui->ImportLocation(PREF_LOCATION_ACCOUNT, nullptr);
    ui->ImportLocation(PREF_LOCATION_CHARACTER, nullptr);
    ui->ImportLocation(PREF_LOCATION_LOCAL, nullptr);
    EXPECT_FALSE(ui->IsUiFlagSet(1));
    for (unsigned flag : {4, 6, 8, 9, 10, 19, 26, 30, 31, 33, 35, 36, 43})
        EXPECT_TRUE(ui->IsUiFlagSet(flag)) << flag;
    EXPECT_FALSE(ui->IsUiFlagSet(7));
    EXPECT_FALSE(ui->IsUiFlagSet(45));
    EXPECT_TRUE(ui->IsUiFlagSet(52));  // the character defaults leave it
    EXPECT_FLOAT_EQ(ui->GetCameraDistance(), 600.0f);
    EXPECT_EQ(ui->GetTeamColorModeStored(), 1u);
    uint32_t value = 0;
    ui->GetGuildRosterFilter(&value);
    EXPECT_EQ(value, 0xFFu);
    ui->GetInventoryBagState(&value);
    EXPECT_EQ(value, 0xFFFFu);
    EXPECT_EQ(ui->GetDyeFavorite(3), 0u);
    EXPECT_EQ(ui->GetTrackedAchievement(0), 0u);
    EXPECT_EQ(ui->GetUiScale(), 1u);
    EXPECT_EQ(ui->GetStreamingMode(), 1u);
    EXPECT_EQ(std::u16string(ui->GetEmail()), u"");
    EXPECT_STREQ(ui->GetCligateName(), "gate");  // the local defaults leave it
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"local"});
    // A change to character selection brings the character defaults back.
    ui->SetInventoryBagState(3);
    // The bag state was just set to 3, so reading 0xFFFF again proves the defaults were applied
    // anew and not left over from the import.
    ui->ViewNotify()->OnViewChanged(16, 4);
    ui->GetInventoryBagState(&value);
    EXPECT_EQ(value, 0xFFFFu);
}

// SetClockMode takes 5 without complaint; the mismatch comes up when the export looks for its
// code. The defaults go in first so that clock mode is the one value put out of range here.
TEST_F(UiPrefTest, ExportingAValueNoCodeHoldsIsAnAssertion) {
    ui->ApplyAccountDefaults();
    ui->SetClockMode(5);
    EXPECT_ASSERTION(CExport<PrefPackUxAccount>(ui, PREF_LOCATION_ACCOUNT, PREF_UX_ACCOUNT_VERSION),
                     "Packing mismatch");
    // The three locations are 0 to 2, so 3 is the first value outside the enum's cases.
    EXPECT_ASSERTION(ui->ImportLocation(static_cast<EPrefLocation>(3), nullptr),
                     "No valid case for switch variable 'EPrefLocation'");
}

}  // namespace
