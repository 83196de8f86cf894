/*
 * Builds zone records by hand, loads them with MapZone::Fill and compares what ReadRow returns
 * with the cells the bytes stand for. RawZone owns the arrays and its record points into them, so
 * a changed array needs Sync before the next Fill. One test feeds the writer's own runs back
 * through the loader; another damages a good record and expects a refusal that the data-check
 * counter notices. The last loads pages into a MapZonePageTable and looks them up by chunk.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Engine/Map/MapPrefs.h"
#include "Engine/Map/Zones/ZnZone.h"
#include "tests/Engine/Map/Zones/ZnTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace {

struct RawZone {
    PackMapZoneV22 record = {};
    std::vector<uint8_t> bytes;
    std::vector<PackMapZoneEncodingDataV22> rows;
    std::vector<PackMapZoneCollideDataV22> collide;
    std::vector<uint16_t> offsets;

    // x1 and y1 are exclusive: {0, 0, 4, 2} is four columns by two rows, eight cells. Without row
    // entries the bytes are read as raw cells, one per byte.
    RawZone(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, std::vector<uint8_t> b,
            std::vector<PackMapZoneEncodingDataV22> r = {})
        : bytes(std::move(b)), rows(std::move(r)) {
        const uint32_t rect[4] = {x0, y0, x1, y1};
        std::memcpy(record.vertRect, rect, sizeof(rect));
        record.broadId = 1;
        Sync();
    }
    void Sync() {
        record.flagsCount = static_cast<uint32_t>(bytes.size());
        record.flags = bytes.data();
        record.encodeDataCount = static_cast<uint32_t>(rows.size());
        record.encodeData = rows.data();
        record.collideDataCount = static_cast<uint32_t>(collide.size());
        record.collideData = collide.data();
        record.offsetDataCount = static_cast<uint32_t>(offsets.size());
        record.offsetData = offsets.data();
    }
    // The 0xEE filler makes a byte that ReadRow leaves unwritten show up in the comparison. end
    // must not be below start, or the unsigned difference wraps to a huge size.
    std::vector<uint8_t> Row(const MapZone& zone, uint32_t row, uint32_t start, uint32_t end) const {
        std::vector<uint8_t> out(end - start, 0xEE);
        EXPECT_TRUE(zone.ReadRow(row, start, end, out.data()));
        return out;
    }
};

constexpr MapRect MAP = {0, 0, 6144, 6144};

TEST(ZnZoneTest, RunLengthRowsStartInsideTheirRuns) {
    // Runs (3, 0x21), (5, 0x00): row 1 starts one cell into the second run.
    RawZone z(0, 0, 4, 2, {3, 0x21, 5, 0x00}, {{0, 0}, {1, 1}});
    MapZone zone;
    ASSERT_TRUE(zone.Fill(z.record, 1, MAP));
    EXPECT_EQ(z.Row(zone, 0, 0, 4), (std::vector<uint8_t>{0x21, 0x21, 0x21, 0x00}));
    EXPECT_EQ(z.Row(zone, 1, 0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(z.Row(zone, 0, 2, 4), (std::vector<uint8_t>{0x21, 0x00}));
    // Raw bytes: columns 2..4 are bytes 2 and 3 of the row.
    RawZone raw(0, 0, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    MapZone rawZone;
    ASSERT_TRUE(rawZone.Fill(raw.record, 1, MAP));
    EXPECT_EQ(raw.Row(rawZone, 1, 2, 4), (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(rawZone.VertexIndex(0, 0), 0u);
    EXPECT_EQ(rawZone.VertexIndex(3, 1), 7u);
    EXPECT_EQ(rawZone.DefToken(), 1u);  // token 0 reads as the first definition
    EXPECT_FALSE(rawZone.Flags() & MAP_ZONE_FLAG_COLLIDE);
}

TEST(ZnZoneTest, TheWritersRunsReadBackAsTheRawRows) {
    std::mt19937 random(62);
    for (const auto& [w, h] : {std::pair{1u, 1u}, {5u, 3u}, {32u, 32u}, {77u, 13u}, {300u, 4u}}) {
        std::vector<uint8_t> raw(w * h);
        // About one cell in four draws 0, 0x11 or 0x22 and the rest repeat the cell before, which
        // gives runs that can cross row ends.
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = (random() % 4 == 0) ? static_cast<uint8_t>(random() % 3 * 0x11) : (i ? raw[i - 1] : 0);
        TArray<uint8_t> runs;
        TArray<PackMapZoneEncodingDataV22> rows;
        ASSERT_TRUE(MapZoneEncodeRows(raw.data(), w, h, &runs, &rows));
        RawZone z(3, 5, 3 + w, 5 + h, std::vector<uint8_t>(runs.begin(), runs.end()),
                  std::vector<PackMapZoneEncodingDataV22>(rows.begin(), rows.end()));
        MapZone zone;
        ASSERT_TRUE(zone.Fill(z.record, 1, MAP));
        for (uint32_t r = 0; r < h; ++r) {
            // Start columns move along with the row, 0, 1, 2 for the 5x3 zone, and r % w stays
            // below w, so at least one cell is read.
            const uint32_t start = r % w;
            EXPECT_EQ(z.Row(zone, r, start, w), std::vector<uint8_t>(raw.begin() + r * w + start, raw.begin() + (r + 1) * w))
                << w << "x" << h << " row " << r;
        }
    }
}

// Zones from a damaged file are refused at load with a log line, so that
// nothing later reads past what was stored.
TEST(ZnZoneTest, RecordsThatDoNotHoldTogetherAreRefused) {
    // Each case starts from the same good zone of eight cells. A row entry is a run index, counted
    // in pairs, and the number of cells of that run to skip: {1, 4} skips four of the five cells
    // in run 1 and leaves one where the row needs four. With the rows cleared the zone counts as
    // raw, and three bytes can't fill eight cells.
    const struct {
        const char* what;
        void (*damage)(RawZone&);
    } cases[] = {
        {"runs end early", [](RawZone& z) { z.bytes = {3, 0x21, 2, 0}; }},
        {"a row past the runs", [](RawZone& z) { z.rows[1].index = 9; }},
        {"a row starting on a count without its value",
         [](RawZone& z) { z.bytes.push_back(7), z.rows[1] = {2, 0}; }},
        {"a row whose first run earlier rows used up", [](RawZone& z) { z.rows[1] = {1, 4}; }},
        {"rows missing", [](RawZone& z) { z.rows.pop_back(); }},
        {"inverted rectangle", [](RawZone& z) { z.record.vertRect[2] = 0, z.record.vertRect[0] = 4; }},
        {"raw bytes short", [](RawZone& z) { z.rows.clear(), z.bytes = {1, 2, 3}; }},
        {"ground cursor past its records",
         [](RawZone& z) {
             z.collide = {{0, 0, 5}};
             z.offsets = {0};
         }},
        {"ground cursors missing", [](RawZone& z) { z.collide = {{0, 0, 5}, {0, 0, 5}, {0, 0, 5}}; }},
    };
    for (const auto& c : cases) {
        RawZone z(0, 0, 4, 2, {3, 0x21, 5, 0x00}, {{0, 0}, {1, 1}});
        c.damage(z);
        // Needed after the damage because counts change and a vector may have moved its storage;
        // it leaves vertRect as the case set it.
        z.Sync();
        CLogCapture log;
        // Read before each Fill, so that failures counted in earlier cases can't satisfy the
        // check.
        const unsigned failures = DataCheckGetFailures();
        MapZone zone;
        EXPECT_FALSE(zone.Fill(z.record, 1, MAP)) << c.what;
        EXPECT_GT(DataCheckGetFailures(), failures) << c.what;
    }
    // Three non-empty bytes need three ground records from the chunk's cursor.
    RawZone ok(0, 0, 4, 2, {3, 0x21, 5, 0x00}, {{0, 0}, {1, 1}});
    ok.collide = {{0, 0, 5}, {0, 0, 6}, {0, 0, 7}};
    ok.offsets = {0};
    ok.Sync();
    MapZone zone;
    EXPECT_TRUE(zone.Fill(ok.record, 1, MAP));
    EXPECT_TRUE(zone.Flags() & MAP_ZONE_FLAG_COLLIDE);
    // Rows stored out of order still load when each covers its width.
    RawZone reversed(0, 0, 4, 2, {3, 0x21, 5, 0x00}, {{1, 1}, {0, 0}});
    MapZone reversedZone;
    ASSERT_TRUE(reversedZone.Fill(reversed.record, 1, MAP));
    EXPECT_EQ(reversed.Row(reversedZone, 1, 0, 4), (std::vector<uint8_t>{0x21, 0x21, 0x21, 0x00}));
}

TEST(ZnZoneTest, PagesShorterThanAChunkAreDropped) {
    MapFileNamePoolAddRef();
    std::vector<uint8_t> full(1024, 0x11), shortPage(1000, 0x11);
    PackMapZonePageV10 pages[3] = {};
    pages[0] = {1024, full.data(), {1, 2}, 9, 0, nullptr, nullptr};
    pages[1] = {1000, shortPage.data(), {2, 2}, 9, 0, nullptr, nullptr};
    pages[2] = {1024, full.data(), {1, 2}, 3, 0, nullptr, nullptr};  // the same chunk again
    CLogCapture log;
    MapZonePageTable table(5);
    EXPECT_TRUE(table.Load({3, pages, 0}));
    // Load succeeds although it keeps one page of three: the 1000-byte page is dropped, and the
    // second page for chunk (1, 2) loses to the first, whose seed is 9.
    EXPECT_EQ(table.PageCount(), 1u);
    ASSERT_NE(table.Find(1, 2), nullptr);
    EXPECT_EQ(table.Find(1, 2)->seed, 9);
    EXPECT_EQ(table.Find(2, 2), nullptr);
    MapFileNamePoolRelease();
}

}  // namespace
