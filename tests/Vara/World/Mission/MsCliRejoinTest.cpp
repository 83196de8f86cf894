// The rejoin record in file 11 of a local archive: written for an instance
// map and read back whole; records that are not sound (size, version, CRC,
// build, age, map) read as none and are deleted.

#include <gtest/gtest.h>

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Mission/MsCliRejoin.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// Tests the rejoin record through a real local archive. The fixture first stores a two-entry map
// table there, then gives the mission client the archive and a build number, and takes both back
// on the way down. One test goes through the client's own writer and reader; the other plants
// encoded bytes, mostly altered in one respect, straight into the archive. Both then look at what
// the reader returns and at whether the file is still there.
constexpr uint32_t BUILD = 41234;
constexpr uint32_t INSTANCE_MAP = 40;
constexpr uint32_t OPEN_MAP = 5;

class MsCliRejoinTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        // Apart from the ids only the second value differs, so it alone makes map 40 count as an
        // instance and map 5 not. Map 999, used further down, is left out of the table on purpose
        // of the unknown-map case.
        const PackMapMetadataMap maps[] = {{OPEN_MAP, 3}, {INSTANCE_MAP, 4}};
        TArray<uint8_t> bytes;
        ASSERT_TRUE(ContentWriteMapMetadata(maps, 2, &bytes));
        WriteBytes(CONTENT_MAP_METADATA_FILE_ID, bytes);
        MissionCliSetRejoinStore(m_archive, BUILD);
    }
    void TearDown() override {
        // Takes the archive away from the mission client before the base fixture is torn down.
        MissionCliSetRejoinStore(nullptr, 0);
        ContentReleaseMapTypes();
        WorldContextTest::TearDown();
    }
    static MsRejoinConnect Connect(uint32_t mapId) {
        MsRejoinConnect connect = {};
        connect.kind = 1;
        connect.data = 0xDA7A;
        connect.mapId = mapId;
        connect.address.family = 2;
        connect.address.port = 0x5B1A;
        connect.address.ipv4 = 0x0100007F;
        connect.value = 77;
        connect.extra = 3;
        // Fills every byte of the character id, so a copy that stops short shows up in the memcmp.
        std::memset(&connect.character, 0xC1, sizeof connect.character);
        return connect;
    }
    static uint32_t MinutesNow() {
        return static_cast<uint32_t>((TimeGetRealFileTimeUtc() - TIME_FILETIME_2001) / TIME_TICKS_PER_MINUTE);
    }
    bool FileExists() {
        uint32_t size = 0;
        return m_archive->GetFileSize(MS_REJOIN_FILE_ID, 0, &size);
    }
    void WriteRecord(const std::string& bytes) {
        m_archive->Write(MS_REJOIN_FILE_ID, 0, static_cast<uint32_t>(bytes.size()), bytes.data(), 0, nullptr, nullptr);
        m_archive->Flush();
    }
    static std::string Encoded(uint32_t mapId, uint32_t build, uint32_t minutes) {
        uint8_t record[MS_REJOIN_RECORD_BYTES];
        MissionCliEncodeRejoinRecord(Connect(mapId), build, minutes, record);
        return std::string(reinterpret_cast<const char*>(record), sizeof record);
    }
};

TEST_F(MsCliRejoinTest, AnInstanceConnectionIsWrittenAndReadBackWhole) {
    MissionCliWriteRejoinRecord(Connect(INSTANCE_MAP));
    uint32_t size = 0;
    ASSERT_TRUE(m_archive->GetFileSize(MS_REJOIN_FILE_ID, 0, &size));
    EXPECT_EQ(size, MS_REJOIN_RECORD_BYTES);
    MsRejoinConnect read = {};
    ASSERT_TRUE(MissionCliReadRejoinRecord(&read));
    const MsRejoinConnect expected = Connect(INSTANCE_MAP);
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);
    EXPECT_TRUE(FileExists());  // a sound record stays
    // Outside an instance the record goes.
    MissionCliWriteRejoinRecord(Connect(OPEN_MAP));
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(MissionCliReadRejoinRecord(&read));
}

TEST_F(MsCliRejoinTest, RecordsThatAreNotSoundReadAsNoneAndAreDeleted) {
    // Read once, so all cases count from the same minute. If the clock moves on by a minute
    // meanwhile, now - 11 only grows older and now + 2 still lies one minute ahead.
    const uint32_t now = MinutesNow();
    std::string badCrc = Encoded(INSTANCE_MAP, BUILD, now);
    // Flips a single bit and keeps the length and the first byte, so the stored checksum no longer
    // fits the rest.
    badCrc[20] ^= 1;
    std::string version = Encoded(INSTANCE_MAP, BUILD, now);
    version[0] = 1;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short", Encoded(INSTANCE_MAP, BUILD, now).substr(0, 76)},
        {"long", Encoded(INSTANCE_MAP, BUILD, now) + "x"},
        {"empty", ""},
        {"version", version},
        {"crc", badCrc},
        {"another build", Encoded(INSTANCE_MAP, BUILD + 1, now)},
        {"eleven minutes old", Encoded(INSTANCE_MAP, BUILD, now - 11)},
        {"from the future", Encoded(INSTANCE_MAP, BUILD, now + 2)},
        {"not an instance", Encoded(OPEN_MAP, BUILD, now)},
        {"unknown map", Encoded(999, BUILD, now)},
    };
    for (const auto& c : cases) {
        WriteRecord(c.bytes);
        // Starts out filled, with address family 2, so the 0 checked below can only come from the
        // reader clearing it.
        MsRejoinConnect read = Connect(INSTANCE_MAP);
        EXPECT_FALSE(MissionCliReadRejoinRecord(&read)) << c.name;
        EXPECT_EQ(read.address.family, 0) << c.name;  // a cleared address
        EXPECT_FALSE(FileExists()) << c.name;
    }
    // Ten minutes is still in time.
    WriteRecord(Encoded(INSTANCE_MAP, BUILD, now - 10));
    MsRejoinConnect read = {};
    EXPECT_TRUE(MissionCliReadRejoinRecord(&read));
}

}  // namespace
