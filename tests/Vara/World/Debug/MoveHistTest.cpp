// The movement history overlay over XML files the test writes: the rows of
// the named character on the current map, sections relative to their first
// point, rows whose times join merged, a malformed line skipped, paths and
// markers handed to the debug-info context, the chat summary, a file that
// cannot be read, and where a marker runs along its segment.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Debug/MoveHist.h"
#include "Vara/World/Frame/WldChat.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

// The chat the loader reports to. It ignores the coded text and keeps the literal, with the
// channel and kind in front, so a test compares a whole message as one string.
class CMoveHistChat : public IWldChat, public CTestLines {
public:
    void AddCoded(uint32_t channel, uint32_t kind, TextCoded, const char16_t* literal) override {
        std::string line = std::to_string(channel) + "/" + std::to_string(kind) + " ";
        // A newline becomes a bar, which keeps a summary of several lines on one line. A null
        // literal leaves just the "channel/kind " prefix. The cast keeps ASCII text intact and
        // nothing wider.
        for (; literal && *literal; ++literal)
            line += *literal == u'\n' ? '|' : static_cast<char>(*literal);
        lines.push_back(line);
    }
};

class MoveHistTest : public WorldContextTest {
protected:
    void SetUp() override {
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        WldSetChat(&m_chat);
    }
    // The histories and the chat pointer are global, while m_chat dies with the fixture, so both
    // are cleared here before the base class takes the world down.
    void TearDown() override {
        MovementHistoryClearAll();
        WldSetChat(nullptr);
        DebugInfoClientContext()->DestroyShapes();
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    std::u16string WriteFile(const std::string& xml) {
        const std::string path = m_dir + "/history.xml";
        // The stream is a temporary: it closes at the end of this statement, so the file is
        // complete before a test loads it. The path is then widened byte by byte, which suits
        // ASCII paths.
        std::ofstream(path) << xml;
        return std::u16string(path.begin(), path.end());
    }
    static std::string Row(const std::string& name, const std::string& map, const std::string& data) {
        return "<Row><CharName>" + name + "</CharName><MapID>" + map + "</MapID><HistoryData>" + data +
               "</HistoryData></Row>";
    }
    std::string m_dir = testing::TempDir();
    CMoveHistChat m_chat;
};

TEST_F(MoveHistTest, RowsOfTheCharacterOnThisMapBecomeSegmentsPathsAndMarkers) {
    // S opens a server section and C a client one. "0x0" names the same map as "0". The second
    // Hero row starts at 121, just after the first ends at 120, so 3 and 2 server points become
    // one segment of 5. The rows for Other and for map 0x11 add nothing.
    const std::u16string path = WriteFile(
        "<Histories>" +
        Row("Hero", "0", "S\n100 0 0 0 0 0\n110 0 10 0 0 0\n120 1 10 0 0 0\nC\n100 0 5 5 0 0\nbad line\n") +
        Row("Hero", "0x0", "S\n121 0 50 0 0 0\n130 0 10 0 0 0\n") +  // joins the first: one merge
        Row("Other", "0", "S\n1 0 0 0 0 0\n2 0 1 0 0 0\n") + Row("Hero", "0x11", "S\n1 0 0 0 0 0\n") +
        "</Histories>");
    MoveHistCounts counts{};
    ASSERT_TRUE(MovementHistoryLoad(path.c_str(), u"Hero", &counts));
    EXPECT_EQ(counts.points[0], 5u);
    EXPECT_EQ(counts.segments[0], 1u);
    EXPECT_EQ(counts.merges[0], 1u);
    EXPECT_EQ(counts.points[1], 1u);  // the malformed line is skipped
    EXPECT_EQ(counts.segments[1], 1u);
    EXPECT_EQ(m_chat.Take(),
              std::vector<std::string>{"14/6 Server: 5 points in 1 segments (1 merges)|Client: 1 points in 1 segments "
                                       "(0 merges)|"});
    DebugInfoClient::CContext* debug = DebugInfoClientContext();
    EXPECT_EQ(debug->GetTimedShapeCount(), 1u);   // one path: the client's one point has none
    EXPECT_EQ(debug->GetMovingShapeCount(), 2u);  // a marker for each segment
    EXPECT_TRUE(debug->AreMovingShapesShown());
    MovementHistoryClearAll();
    EXPECT_EQ(debug->GetMovingShapeCount(), 0u);
    // The markers are gone right after the clear. The paths are counted after an advance of zero
    // time.
    debug->Advance(0);
    EXPECT_EQ(debug->GetTimedShapeCount(), 0u);
}

TEST_F(MoveHistTest, AFileOfOtherRowsReportsNothingAndAMissingFileSaysSo) {
    const std::u16string path = WriteFile(Row("Other", "0", "S\n1 0 0 0 0 0\n"));
    MoveHistCounts counts{};
    ASSERT_TRUE(MovementHistoryLoad(path.c_str(), u"Hero", &counts));
    // True means that the file was read, not that a row matched: the counts stay zero, yet the
    // load is still held as one history.
    EXPECT_EQ(counts.points[0] + counts.points[1], 0u);
    EXPECT_EQ(MovementHistoryCount(), 1u);
    m_chat.Take();
    // The counts argument may be left out. The Take before this call emptied the chat, so the
    // failure is the only line found.
    EXPECT_FALSE(MovementHistoryLoad(u"/nonexistent/history.xml", u"Hero"));
    EXPECT_EQ(m_chat.Take(), std::vector<std::string>{"14/6 Failed to load file!"});
}

TEST(MoveHistMarker, RunsAlongTheSegmentInALoop) {
    const uint32_t times[3] = {100, 110, 150};
    const Coord3f positions[3] = {{0, 0, 0}, {10, 0, 0}, {10, 40, 0}};
    const struct {
        double seconds;
        float x, y;
    } cases[] = {{0, 0, 0}, {0.2, 5, 0}, {0.4, 10, 0}, {1.2, 10, 20}, {2.0, 0, 0}, {2.2, 5, 0}};
    for (const auto& c : cases) {
        const Coord3f at = MoveHistMarkerPosition(times, positions, 3, c.seconds);
        EXPECT_NEAR(at.x, c.x, 1e-4) << c.seconds;
        EXPECT_NEAR(at.y, c.y, 1e-4) << c.seconds;
    }
    // One point has no leg to run along, so the marker rests on it whatever the time. With no
    // points the result has x 0.
    const Coord3f still = MoveHistMarkerPosition(times, positions, 1, 5);
    EXPECT_EQ(still.x, 0);
    EXPECT_EQ(MoveHistMarkerPosition(times, positions, 0, 5).x, 0);
}

}  // namespace
