// The character record reader over byte fixtures of every layout the server
// has sent: versions 7 to 10 upgraded and compared field by field with the
// version-11 record they become, and the records it refuses.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Core/Basics/Bytes.h"
#include "Services/Crc/Crc.h"
#include "Vara/Services/VaraServices.h"
#include "Vara/World/Mission/MsCliRecord.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// A content pack holding these two items and one skin is loaded before each test, because version
// 7 records name items and the reader has to look their skins up in content. Records are then
// built as raw bytes, passed to the reader as size, data and output buffer, and the output is read
// back at fixed offsets. Accepted input must come out in the version 11 layout, and refused input
// must leave the empty record behind.
constexpr uint32_t ARMOR_ITEM = 501;
constexpr uint32_t WEAPON_ITEM = 502;
constexpr uint32_t ARMOR_SKIN = 9001;

// One entry takes 12 bytes in the record: the id at 0 and the dyes at 4, 6, 8 and 10.
struct Visual {
    uint32_t first;  // skin id (item id in version 7)
    uint16_t dyes[4];
};

// A record of a version's layout written field by field.
std::string WriteRecord(uint8_t version, const Visual (&visuals)[6], uint32_t v10Word = 0, uint16_t v11Half = 0) {
    std::string bytes(1, static_cast<char>(version));
    // The bytes run from 0x40 to 0x7B without repeating, so a copy shifted by even one byte fails
    // the comparison.
    for (int i = 0; i < 60; ++i)
        bytes.push_back(static_cast<char>(0x40 + i));
    for (const Visual& v : visuals) {
        uint8_t entry[12];
        BytesStoreLe32(entry, v.first);
        for (int d = 0; d < 4; ++d)
            BytesStoreLe16(entry + 4 + 2 * d, v.dyes[d]);
        bytes.append(reinterpret_cast<const char*>(entry), sizeof entry);
    }
    for (int i = 0; i < 16; ++i)
        bytes.push_back(static_cast<char>(0xD0 + i));
    uint8_t word[4];
    if (version >= 10) {
        BytesStoreLe32(word, v10Word);
        bytes.append(reinterpret_cast<const char*>(word), 4);
    }
    // The half word reuses the word buffer, so just its first two bytes are appended.
    if (version >= 11) {
        BytesStoreLe16(word, v11Half);
        bytes.append(reinterpret_cast<const char*>(word), 2);
    }
    BytesStoreLe32(word, 0x0BADC0DE);  // the old CRC: never checked, never kept
    bytes.append(reinterpret_cast<const char*>(word), 4);
    return bytes;
}

class MsCliRecordTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        // An armour item with its default skin, and a weapon.
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(25);
        pack.SetStandardTypeInfo(49);
        const uint32_t global = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        const Guid skinGuid = MakeGuid(ARMOR_SKIN);
        // The skin goes in before the items because each item's data slot needs its record offset.
        const uint32_t skin = pack.AddStandardRecord(49, global, &skinGuid, 0, ARMOR_SKIN, u"Skins.Coat", nullptr,
                                                     ContentSchema::SKIN_RECORD_BYTES);
        // Type 0 is the armour and type 18 the weapon.
        for (const auto& [id, type] : {std::pair{ARMOR_ITEM, 0u}, {WEAPON_ITEM, 18u}}) {
            const Guid guid = MakeGuid(id);
            const uint32_t item = pack.AddStandardRecord(25, global, &guid, 0, id, u"Items.Gear", nullptr,
                                                         ContentSchema::ITEM_RECORD_BYTES);
            const uint32_t offset = pack.RecordOffset(item);
            pack.SetU32(offset + ContentSchema::ITEM_TYPE, type);
            const uint32_t data = pack.AddBytes(ContentSchema::ITEM_DATA_BYTES);
            pack.SetLocalSlot(offset + ContentSchema::ITEM_TYPE_DATA, data);
            // The weapon links to the skin as well, so when a version 7 weapon yields skin 0, its
            // item type is the reason and not a missing link.
            pack.SetLocalSlot(data + ContentSchema::ITEM_DATA_SKIN, pack.RecordOffset(skin));
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }

    static bool Read(const std::string& bytes, uint8_t* out) {
        return MissionCliReadCharacterRecord(static_cast<uint32_t>(bytes.size()), bytes.data(), out);
    }
    // The ASSERT stops at the first non-zero byte and leaves this helper only; the calling test
    // runs on.
    static void ExpectEmpty(const uint8_t* out) {
        EXPECT_EQ(out[0], MS_CHAR_RECORD_EMPTY);
        for (uint32_t i = 1; i < MS_CHAR_RECORD_BYTES; ++i)
            ASSERT_EQ(out[i], 0) << i;
    }
};

TEST_F(MsCliRecordTest, EveryLayoutBecomesTheCurrentOneFieldByField) {
    // The last entry holds the largest id and dye, which must survive unchanged where dyes are not
    // converted.
    const Visual current[6] = {{ARMOR_SKIN, {1, 2, 3, 4}}, {0, {0, 0, 0, 0}}, {7, {10, 11, 12, 13}},
                               {8, {5, 6, 7, 8}},          {9, {9, 9, 9, 9}}, {0xFFFFFFFF, {0xFFFF, 1, 0, 2}}};
    // Version 7's visuals name items: armour gives its skin, a weapon or a
    // missing item none; bit 31 of the item id is a flag.
    const Visual v7[6] = {{ARMOR_ITEM | 0x80000000, {1, 2, 3, 4}}, {WEAPON_ITEM, {0, 0, 0, 0}},
                          {777, {10, 11, 12, 13}},                 {ARMOR_ITEM, {5, 6, 7, 8}},
                          {0, {9, 9, 9, 9}},                       {WEAPON_ITEM | 0x80000000, {20, 1, 0, 2}}};
    const struct {
        uint8_t version;
        std::string bytes;
        // Expected ids after the upgrade. In the version 7 row 0x800001F5 loses bit 31, becomes
        // item 501 and gives skin 9001, while item 777 is not in the pack and gives 0. Later
        // versions already store skin ids, so 7, 8 and 9 pass through without a lookup.
        uint32_t skins[6];
        // Versions 7 and 8 store dyes as legacy indices that must be converted; from version 9 on
        // they are kept as they are.
        bool legacyDyes;
        uint32_t v10Word;
        uint16_t v11Half;
    } cases[] = {
        {7, WriteRecord(7, v7), {ARMOR_SKIN, 0, 0, ARMOR_SKIN, 0, 0}, true, 0, 0},
        {8, WriteRecord(8, current), {ARMOR_SKIN, 0, 7, 8, 9, 0xFFFFFFFF}, true, 0, 0},
        {9, WriteRecord(9, current), {ARMOR_SKIN, 0, 7, 8, 9, 0xFFFFFFFF}, false, 0, 0},
        {10, WriteRecord(10, current, 0x12345678), {ARMOR_SKIN, 0, 7, 8, 9, 0xFFFFFFFF}, false, 0x12345678, 0},
        {11, WriteRecord(11, current, 0x12345678, 0xBEEF), {ARMOR_SKIN, 0, 7, 8, 9, 0xFFFFFFFF}, false, 0x12345678,
         0xBEEF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.bytes.size(), c.version == 11 ? 159u : c.version == 10 ? 157u : 153u);
        uint8_t out[MS_CHAR_RECORD_BYTES];
        ASSERT_TRUE(Read(c.bytes, out));
        EXPECT_EQ(out[0], MS_CHAR_RECORD_VERSION);
        EXPECT_EQ(std::memcmp(out + 1, c.bytes.data() + 1, 60), 0);
        const Visual(&source)[6] = c.version == 7 ? v7 : current;
        for (unsigned i = 0; i < 6; ++i) {
            const uint8_t* entry = out + MS_CHAR_RECORD_VISUALS + 12 * i;
            EXPECT_EQ(BytesLoadLe32(entry), c.skins[i]) << i;
            for (unsigned d = 0; d < 4; ++d) {
                const uint16_t dye = source[i].dyes[d];
                const uint32_t expected = c.legacyDyes ? ArmorColorFromLegacyIndex(dye) : dye;
                // A converted colour that does not fit in 16 bits is expected as 0, not cut short.
                // Unconverted dyes always fit, so 0xFFFF stays 0xFFFF.
                EXPECT_EQ(BytesLoadLe16(entry + 4 + 2 * d), expected <= 0xFFFF ? expected : 0) << i << " " << d;
            }
        }
        // The same offset serves input and output, since the fields added by versions 10 and 11
        // come after these 16 bytes.
        EXPECT_EQ(std::memcmp(out + MS_CHAR_RECORD_JOIN_DATA, c.bytes.data() + MS_CHAR_RECORD_JOIN_DATA, 16), 0);
        // Versions without this word, or the half word after it, must read as 0 there.
        EXPECT_EQ(BytesLoadLe32(out + MS_CHAR_RECORD_V10_WORD), c.v10Word);
        EXPECT_EQ(BytesLoadLe16(out + MS_CHAR_RECORD_V11_HALF), c.v11Half);
        // A current record is copied as it stands, its CRC too; the others
        // get a CRC of their upgraded bytes.
        const uint32_t crc = c.version == 11 ? 0x0BADC0DE : CrcCompute(0, out, 155);
        EXPECT_EQ(BytesLoadLe32(out + MS_CHAR_RECORD_CRC), crc);
    }
}

TEST_F(MsCliRecordTest, ShortRecordsOldVersionsAndSizesOfAnotherVersionAreRefused) {
    const Visual none[6] = {};
    uint8_t out[MS_CHAR_RECORD_BYTES];
    // The non-zero fill shows that a refusal writes the whole output and does not merely leave it
    // alone.
    std::memset(out, 0x77, sizeof out);
    EXPECT_FALSE(Read(std::string(4, '\x0B'), out));  // four bytes: the version is never read
    ExpectEmpty(out);
    EXPECT_FALSE(MissionCliReadCharacterRecord(0, nullptr, out));
    ExpectEmpty(out);
    for (uint8_t version = 0; version <= 6; ++version) {
        // The 153 bytes are a valid version 9 record, so the changed version byte alone causes the
        // refusal.
        std::string record = WriteRecord(9, none);
        record[0] = static_cast<char>(version);
        const uint32_t failures = DataCheckGetFailures();
        EXPECT_FALSE(Read(record, out)) << int(version);
        EXPECT_EQ(DataCheckGetFailures(), failures + 1) << int(version);  // logged, no assertion
        ExpectEmpty(out);
    }
    std::string nine = WriteRecord(10, none);  // 157 bytes that say version 9
    nine[0] = 9;
    EXPECT_FALSE(Read(nine, out));
    ExpectEmpty(out);
    // The record has the full 159 bytes of version 11, so length cannot be what refuses these
    // newer versions.
    for (uint8_t version : {12, 0x7F, 0xFF}) {
        std::string record = WriteRecord(11, none);
        record[0] = static_cast<char>(version);
        EXPECT_FALSE(Read(record, out)) << int(version);
        ExpectEmpty(out);
    }
    // One byte too many, 160 in all, is refused too: the size must match exactly, not just
    // suffice.
    EXPECT_FALSE(Read(WriteRecord(11, none) + "x", out));
    ExpectEmpty(out);
}

}  // namespace
