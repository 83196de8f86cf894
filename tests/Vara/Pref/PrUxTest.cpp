// The interface's three chunks stored at older versions reach the current
// layouts through the registered steps, with the values each step sets.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/PrUx.h"
#include "tests/Support/TestPacked.h"

namespace {

// A record of an older layout, its fields set by name.
class CRecord {
public:
    explicit CRecord(const PackFieldDef* schema) : m_schema(schema), m_bytes(PackStructSize(schema, 8)) {}
    template <class T>
    CRecord& Set(const char* name, T value) {
        const uint32_t at = PackFieldOffset(m_schema, name);
        EXPECT_NE(at, PACK_FIELD_ABSENT) << name;
        std::memcpy(m_bytes.data() + at, &value, sizeof value);
        return *this;
    }
    // The chunk as a pack file stores it, upgraded to the current version.
    template <class Current>
    const Current* Upgraded(EPrefLocation location, uint32_t code, unsigned version, unsigned current) {
        const PrefRegistration* registration = PrefFindRegistration(location, code);
        EXPECT_TRUE(registration && PrefCanUpgrade(*registration, version));
        IPackFile* writer = PackFileCreateEmpty(PackFourCC("test"));
        writer->WriteChunk(code, version, m_schema, m_bytes.data());
        TArray<uint8_t> bytes;
        EXPECT_TRUE(writer->WriteToBuffer(&bytes, PACK_BITNESS_32));
        writer->Release();
        m_file.assign(bytes.begin(), bytes.end());
        m_pack = PackFileCreate(0, static_cast<uint32_t>(m_file.size()), m_file.data());
        if (!m_pack || !registration)
            return nullptr;
        m_pack->Filter(1, registration, nullptr);
        uint32_t size = 0;
        m_code = code;
        return static_cast<const Current*>(m_pack->LockChunk(code, current, &size));
    }
    ~CRecord() {
        if (m_pack) {
            m_pack->UnlockChunk(m_code);
            m_pack->Release();
        }
    }

private:
    const PackFieldDef* m_schema;
    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_file;
    IPackFile* m_pack = nullptr;
    uint32_t m_code = 0;
};

class PrUx : public ::testing::Test {
protected:
    void SetUp() override {
        PrefResetRegistry();
        PrefRegisterClientChunks();
    }
    void TearDown() override { PrefResetRegistry(); }
};

TEST_F(PrUx, AnAccountChunkOfVersionZeroTakesEveryStep) {
    uint32_t achievement = 7;
    (void)achievement;
    CRecord v0(PREF_PACK_UX_ACCOUNT_V0);
    v0.Set<uint32_t>("flags", 0x3).Set<uint8_t>("clockMode", 2).Set<uint16_t>("cameraDistance", 4000);
    v0.Set<uint8_t>("cameraRotation", 60).Set<uint8_t>("cameraShift", 3).Set<uint16_t>("worldMapFilterBits", 31);
    const auto* a = v0.Upgraded<PrefPackUxAccount>(PREF_LOCATION_ACCOUNT, PREF_CHUNK_UX_ACCOUNT, 0,
                                                   PREF_UX_ACCOUNT_VERSION);
    ASSERT_TRUE(a);
    const uint64_t marks = uint64_t{1} << 26 | uint64_t{1} << 1 | uint64_t{1} << 5 | uint64_t{1} << 39;
    EXPECT_EQ(TestValue(a->flags), 0x3 | marks);
    EXPECT_EQ(TestValue(a->clockMode), 2);
    EXPECT_EQ(TestValue(a->cameraDistance), 4000);
    EXPECT_EQ(TestValue(a->cameraRotation), 60);
    EXPECT_EQ(TestValue(a->teamColorMode), 1);
    EXPECT_EQ(TestValue(a->worldMapFilterBits), 0);  // the mistaken 31
    EXPECT_EQ(TestValue(a->cameraDollySensitivity), 0);
    EXPECT_EQ(TestValue(a->cameraFov), 50);
    EXPECT_EQ(TestValue(a->cameraOcclusionDetection), 1);
    EXPECT_EQ(TestValue(a->cameraShift), 20);  // the centre code 3
    EXPECT_EQ(TestValue(a->cameraShiftVertical), 20);
    EXPECT_EQ(TestValue(a->cameraShiftVerticalNear), 24);
}

TEST_F(PrUx, AccountStepsSixAndNineAsTheFormatHasThem) {
    const struct {
        uint16_t filter, expected;
    } filters[] = {{31, 0}, {30, 30}, {0, 0}};
    for (const auto& f : filters) {
        CRecord v6(PREF_PACK_UX_ACCOUNT_V6);
        v6.Set<uint16_t>("worldMapFilterBits", f.filter).Set<uint8_t>("teamScaleMode", 1);
        const auto* a = v6.Upgraded<PrefPackUxAccount>(PREF_LOCATION_ACCOUNT, PREF_CHUNK_UX_ACCOUNT, 6,
                                                       PREF_UX_ACCOUNT_VERSION);
        ASSERT_TRUE(a);
        EXPECT_EQ(TestValue(a->worldMapFilterBits), f.expected) << f.filter;
        EXPECT_EQ(TestValue(a->teamScaleMode), 1);
    }
    const struct {
        uint8_t shift, vertical, shiftOut, verticalOut;
    } shifts[] = {{5, 2, 32, 20}, {0, 9, 2, 40}, {6, 0, 38, 0}, {200, 1, 40, 10}};
    for (const auto& c : shifts) {
        CRecord v9(PREF_PACK_UX_ACCOUNT_V9);
        v9.Set<uint8_t>("cameraShift", c.shift).Set<uint8_t>("cameraShiftVertical", c.vertical);
        v9.Set<uint8_t>("cameraFov", 60).Set<uint64_t>("flags", uint64_t{1} << 50);
        const auto* a = v9.Upgraded<PrefPackUxAccount>(PREF_LOCATION_ACCOUNT, PREF_CHUNK_UX_ACCOUNT, 9,
                                                       PREF_UX_ACCOUNT_VERSION);
        ASSERT_TRUE(a);
        EXPECT_EQ(TestValue(a->cameraShift), c.shiftOut) << int(c.shift);
        EXPECT_EQ(TestValue(a->cameraShiftVertical), c.verticalOut) << int(c.vertical);
        EXPECT_EQ(TestValue(a->cameraShiftVerticalNear), 24);
        EXPECT_EQ(TestValue(a->cameraFov), 60);  // step 9 is behind it
        EXPECT_EQ(TestValue(a->flags), uint64_t{1} << 50 | uint64_t{1} << 39);
    }
}

TEST_F(PrUx, CharacterAndLocalChunksWidenAndGainTheirNewFields) {
    CRecord c0(PREF_PACK_UX_CHAR_V0);
    c0.Set<uint8_t>("flags", 0x21).Set<uint8_t>("inventoryBagState", 0x5A);
    const auto* c = c0.Upgraded<PrefPackUxChar>(PREF_LOCATION_CHARACTER, PREF_CHUNK_UX_CHAR, 0, PREF_UX_CHAR_VERSION);
    ASSERT_TRUE(c);
    EXPECT_EQ(TestValue(c->flags), 0x21);
    EXPECT_EQ(TestValue(c->inventoryBagState), 0x5A);

    const char16_t email[] = u"player@example.org";
    CRecord l0(PREF_PACK_UX_LOCAL_V0);
    l0.Set<uint8_t>("flags", 0x6).Set<uint8_t>("passwordVersion", 3).Set<const char16_t*>("email", email);
    l0.Set<uint8_t>("languageText", 2).Set<uint8_t>("territory", 1);
    const auto* l = l0.Upgraded<PrefPackUxLocal>(PREF_LOCATION_LOCAL, PREF_CHUNK_UX_LOCAL, 0, PREF_UX_LOCAL_VERSION);
    ASSERT_TRUE(l);
    EXPECT_EQ(TestValue(l->flags), 0x6);
    EXPECT_EQ(TestValue(l->passwordVersion), 3);
    EXPECT_EQ(TestText(TestValue(l->email)), email);
    EXPECT_EQ(TestValue(l->languageText), 2);
    EXPECT_EQ(TestValue(l->territory), 1);
    EXPECT_EQ(TestValue(l->uiScale), 1);
    ASSERT_TRUE(TestValue(l->provider));
    EXPECT_EQ(TestText(TestValue(l->provider)), u"");
    ASSERT_TRUE(TestValue(l->cligateName));
    EXPECT_EQ(std::string(TestValue(l->cligateName)), "");
    EXPECT_EQ(TestValue(l->varaDatacenter), 0);
    EXPECT_EQ(TestValue(l->streamingMode), 1);
    EXPECT_EQ(TestValue(l->achievementSortOrder), 0);
}

}  // namespace
