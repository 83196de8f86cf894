// The debug-info context: the server's shapes kept by id or by expiry and
// removed by id, polygons made from the pending points, the heat grid
// replaced and removed, moving shapes shown together and removed by owner,
// the debug texts' listeners; and against the loopback game peer, the
// machine report, the metrics queued before the connection, and the log's
// error lines forwarded only when they carry nothing of the account.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/Log.h"
#include "Services/Log/LogProduct.h"
#include "Vara/World/Debug/DiCliContext.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/World/Frame/WldRequestTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using DiContext = DebugInfoClient::CContext;

// Checks the debug-info context in both directions. Message bytes put together by the helpers are
// fed in, and the tests then count shapes, look at the heat grid or read the lines a listener
// collected. The report test goes the other way: a test host supplies device and account data, and
// the loopback peer decodes what the context sends once connected. The context is reached through
// a global function, so both fixtures undo their registrations before they stop the agents. Time
// passes through explicit Advance calls, which makes expiry exact to the millisecond.
std::string DiNarrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

class CTexts : public DebugInfoClient::IDebugInfoNotify, public CTestLines {
public:
    // The fourth float is cut to a whole number, so the 4.0f a test sends reads as 4 in the line.
    void OnPositionedText(uint32_t value, const char16_t* text, const float xyzw[4]) override {
        lines.push_back("at " + std::to_string(value) + " " + DiNarrow(text) + " " +
                        std::to_string(static_cast<int>(xyzw[3])));
    }
    void OnText(uint32_t value, const char16_t* text) override {
        lines.push_back("text " + std::to_string(value) + " " + DiNarrow(text));
    }
    void OnClear(uint32_t value) override { lines.push_back("clear " + std::to_string(value)); }
};

// Appends to the caller's writer so that the fields particular to a shape can follow. The returned
// bytes are the message so far, and the callers here ignore them.
std::string Header(MsgPeerWriter& writer, uint32_t id, uint32_t rgba, uint32_t lifetime) {
    writer.Packed(id).Packed(rgba).Packed(lifetime);
    return writer.Bytes();
}

// The bits of a float are sent unconverted in a dword. Copying them with memcpy avoids the
// undefined behaviour of reading a float through an integer pointer.
MsgPeerWriter& Floats(MsgPeerWriter& writer, std::initializer_list<float> values) {
    for (float value : values) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        writer.Dword(bits);
    }
    return writer;
}

// Id 0 with a lifetime gives a shape that is kept until it expires; another id with lifetime 0
// gives one that is kept by its id.
std::string Sphere(uint32_t id, uint32_t lifetime) {
    MsgPeerWriter writer(567);
    Header(writer, id, 0xFF0000FF, lifetime);
    return Floats(writer, {0, 0, 0, 10}).Bytes();
}

class DiCliContextTest : public WorldContextTest {
protected:
    // The agents' startup comes before the world's setup and their start after it; TearDown stops
    // them before the world goes.
    void SetUp() override {
        chartest::AgentsStartup();
        WorldContextTest::SetUp();
        chartest::AgentsStart();
        Di()->AddNotify(&m_texts);
    }
    // Removes the listener before m_texts is destroyed, and clears shapes and grid while the
    // agents still run, so that the next test doesn't count them.
    void TearDown() override {
        Di()->RemoveNotify(&m_texts);
        Di()->DestroyShapes();
        Di()->SetHeatGrid(nullptr);
        chartest::AgentsStop();
        WorldContextTest::TearDown();
    }
    static DiContext* Di() { return DebugInfoClientContext(); }
    CTexts m_texts;
};

TEST_F(DiCliContextTest, ShapesLiveByIdOrUntilTheirExpiryInOrder) {
    // The three shapes with id 0 don't replace one another. Their lifetimes arrive out of order,
    // so looking at the oldest shape alone would find the 300 ms one and miss the two that are due
    // first.
    ASSERT_TRUE(Feed(Sphere(0, 300) + Sphere(0, 100) + Sphere(0, 200) + Sphere(5, 0) + Sphere(6, 0)));
    EXPECT_EQ(Di()->GetTimedShapeCount(), 3u);
    EXPECT_EQ(Di()->GetShapeCount(), 2u);
    Di()->Advance(250);  // the 100 and 200 ms shapes, in one step
    EXPECT_EQ(Di()->GetTimedShapeCount(), 1u);
    // 250 + 49 = 299 leaves the last shape one millisecond. The step after it reaches 300 exactly,
    // and that is enough to expire it.
    Di()->Advance(49);
    EXPECT_EQ(Di()->GetTimedShapeCount(), 1u);
    Di()->Advance(1);
    EXPECT_EQ(Di()->GetTimedShapeCount(), 0u);
    // The same id again replaces the shape; a removal of an id never sent
    // is dropped.
    ASSERT_TRUE(Feed(Sphere(5, 0)));
    EXPECT_EQ(Di()->GetShapeCount(), 2u);
    // Empties the log so that the search below sees lines written from here on.
    m_log.Take();
    ASSERT_TRUE(Feed(MsgPeerWriter(569).Packed(5).Bytes() + MsgPeerWriter(569).Packed(77).Bytes()));
    EXPECT_EQ(Di()->GetShapeCount(), 1u);
    bool logged = false;
    for (const std::string& line : m_log.Take())
        logged = logged || line.find("no shape 77 to remove") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DiCliContextTest, PolygonsTakeThePendingPointsAndABadCountDropsThem) {
    MsgPeerWriter points(566);
    // Eight floats are four x, y pairs: the corners of a square with sides of 10.
    Floats(points, {0, 0, 10, 0, 10, 10, 0, 10});
    MsgPeerWriter polygon(565);
    Header(polygon, 8, 0xFFFFFFFF, 0);
    Floats(polygon, {0, 50}).Packed(4);
    ASSERT_TRUE(Feed(points.Bytes() + polygon.Bytes()));
    EXPECT_EQ(Di()->GetShapeCount(), 1u);
    MsgPeerWriter tooMany(565);
    Header(tooMany, 9, 0xFFFFFFFF, 0);
    Floats(tooMany, {0, 50}).Packed(5);  // only four were sent
    MsgPeerWriter tooFew(565);
    Header(tooFew, 10, 0xFFFFFFFF, 0);
    Floats(tooFew, {0, 50}).Packed(2);
    // The points are sent again before the second polygon, so that it is refused for its count of
    // 2 and not for want of points. A refused polygon doesn't make the feed fail.
    ASSERT_TRUE(Feed(points.Bytes() + tooMany.Bytes() + points.Bytes() + tooFew.Bytes()));
    EXPECT_EQ(Di()->GetShapeCount(), 1u);
}

TEST_F(DiCliContextTest, AHeatGridIsReplacedAndAGridWithoutValuesRemovesIt) {
    MsgPeerWriter grid(564);
    // The word after the colour is the number of values that follow, here four for a grid two
    // cells wide.
    Floats(grid, {0, 0, 0, 8}).Packed(2).Packed(0xFF8000).Word(4);
    Floats(grid, {0.25f, 0.26f, 1, 1});
    ASSERT_TRUE(Feed(grid.Bytes()));
    ASSERT_NE(Di()->GetHeatGrid(), nullptr);
    MsgPeerWriter none(564);
    Floats(none, {0, 0, 0, 8}).Packed(2).Packed(0).Word(0);
    ASSERT_TRUE(Feed(none.Bytes()));
    EXPECT_EQ(Di()->GetHeatGrid(), nullptr);
}

// Position source for the moving shapes. It doesn't use its first argument, so the tests can pass
// null for it.
bool Origin(void*, Coord3f* position) {
    *position = {0, 0, 0};
    return true;
}

TEST_F(DiCliContextTest, MovingShapesShowTogetherAndGoByOwner) {
    // The first argument is the owner. Two shapes belong to 1 and one to 2, so removing owner 1
    // leaves one.
    Di()->AddMovingShape(1, nullptr, 20, 15, 0xFF00FF80, &Origin);
    Di()->AddMovingShape(2, nullptr, 20, 15, 0xFF00FF80, &Origin);
    Di()->AddMovingShape(1, nullptr, 20, 15, 0xFF00FF80, &Origin);
    Di()->SetMovingShapesShown(true);
    Di()->Advance(16);
    Di()->RemoveMovingShapes(1);
    EXPECT_EQ(Di()->GetMovingShapeCount(), 1u);
    const Coord3f path[2] = {{0, 0, 0}, {100, 0, 0}};
    Di()->AddPath(path, 2, 0x00FF0080, 10);
    Di()->ExpireTimedShapes();
    // No time passes in this step, so a timed shape that goes here goes because of
    // ExpireTimedShapes and not because of its age.
    Di()->Advance(0);
    EXPECT_EQ(Di()->GetTimedShapeCount(), 0u);
}

TEST_F(DiCliContextTest, DebugTextsReachTheListeners) {
    MsgPeerWriter at(570);
    // On the wire the value comes after the text, while the callbacks get it first.
    Floats(at, {1, 2, 3, 4}).String(u"here").Packed(7);
    ASSERT_TRUE(Feed(at.Bytes() + MsgPeerWriter(571).String(u"note").Packed(8).Bytes() +
                     MsgPeerWriter(572).Packed(9).Bytes()));
    EXPECT_EQ(m_texts.Take(), (std::vector<std::string>{"at 7 here 4", "text 8 note", "clear 9"}));
}

TEST(DiCliForward, OnlyBrowserAndClientErrorLinesWithoutSecretsGo) {
    // The prefix has to match in case, as the lower-case row shows, while a withheld word is also
    // found in capitals. A line with neither prefix stays here, and so does a null line.
    const struct {
        const char16_t* line;
        bool forwarded;
    } cases[] = {
        {u"[ClientError] texture missing: ui/hero.tex", true},
        {u"WebBrowser: page failed to load", true},
        {u"Error: something else", false},
        {u"[ClientError] login failed, password rejected", false},
        {u"[ClientError] session TOKEN expired", false},
        {u"[ClientError] key 3f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c", false},
        {u"[clienterror] lower case prefix", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiContext::MayForward(c.line), c.forwarded) << (c.line ? DiNarrow(c.line) : "null");
}

class CHost : public DebugInfoClient::IDebugInfoHost {
public:
    bool DeviceAvailable() override { return true; }
    // Metric 36 is answered in bytes: 512 << 20 is 536870912, which the machine report carries as
    // 512. Any other metric returns its own number.
    uint32_t DeviceMetric(uint32_t metric) override { return metric == 36 ? 512u << 20 : metric; }
    // The report test logs a line containing this same text; the two have to stay equal for that
    // line to be held back.
    const char16_t* AccountName() override { return u"player@example.org"; }
    // Clears the report first, so that what isn't set here is zero. The sizes 13 and 129 equal the
    // string limits in the peer's schema for 180.
    void GetMachineReport(DebugInfoClient::MachineReport* report) override {
        *report = {};
        StrCopy(report->vendor, u"GenuineTest", 13);
        StrCopy(report->adapter, u"Null adapter", 129);
    }
};

// The fields stand in the order in which they are sent. A change to one of these messages has to
// be made here too, or the peer reads the rest of it from the wrong place.
const MsgPeerSchema& DiPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        const MsgPeerField b(PEER_BYTE), w(PEER_WORD), d(PEER_DWORD), p(PEER_PACKED), g(PEER_BYTES, 16);
        s[180] = {b, b, d, w, MsgPeerField(PEER_STRING, 13), d, MsgPeerField(PEER_STRING, 129), w, d, d, d, w, d,
                  w, w, w, w, w, b, g, MsgPeerField(PEER_STRING, 257)};
        s[181] = {p, MsgPeerField(PEER_ARRAY8, 32, {p}), g, b};
        s[182] = {MsgPeerField(PEER_STRING, 1024)};
        return s;
    }();
    return schema;
}

class DiCliReportTest : public WorldRequestTest {
protected:
    DiCliReportTest() : WorldRequestTest(DiPeerSchema()) {}
    void SetUp() override {
        // The initialiser of a function static runs once, so the log product is started once for
        // the process however many tests use the fixture. The comma expression just supplies a
        // value to store.
        static const bool logged = (LogProductStartup(), true);
        (void)logged;
        chartest::AgentsStartup();
        WorldRequestTest::SetUp();
        chartest::AgentsStart();
        DebugInfoClient::DiSetHost(&m_host);
    }
    // The host is a member of the fixture, so the context has to let go of it before the fixture
    // is destroyed.
    void TearDown() override {
        DebugInfoClient::DiSetHost(nullptr);
        DebugInfoClientContext()->Disconnect();
        chartest::AgentsStop();
        WorldRequestTest::TearDown();
    }
    CHost m_host;
};

TEST_F(DiCliReportTest, TheMachineReportThenTheQueuedMetricThenTheForwardableErrorLines) {
    unsigned firstStep = 0, secondStep = 0;
    const std::vector<std::string> sent = Sent([&] {
        DiContext* di = DebugInfoClientContext();
        di->NewReportId();
        const uint32_t values[3] = {1, 2, 3};
        // Before Connect the metric can only wait in the queue. Connecting sends the machine
        // report first and then the queue, so the metric is found at sent[1].
        di->SendMetric(44, values, 3);
        EXPECT_EQ(di->GetQueuedMetricCount(), 1u);
        di->Connect();
        EXPECT_EQ(di->GetQueuedMetricCount(), 0u);
        for (int i = 0; i < 14; ++i)
            LogPrintfA(LOG_ERROR, "[ClientError] line %d", i);
        LogPrintfA(LOG_ERROR, "[ClientError] player@example.org could not load");
        // Fifteen lines are waiting: fourteen numbered ones and the one with the account name. The
        // calls take 10 and then 5, so the withheld line counts as handled although nothing is
        // sent for it.
        firstStep = di->ForwardErrorLines();
        secondStep = di->ForwardErrorLines();
    });
    EXPECT_EQ(firstStep, 10u);
    EXPECT_EQ(secondStep, 5u);
    // Has to stop the test on failure, because the next lines index sent[0] and sent[1].
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].substr(0, 7), "180 32 ");
    EXPECT_NE(sent[0].find(" 512 "), std::string::npos);  // video memory in MiB
    EXPECT_EQ(sent[1].substr(0, 7), "181 44 ");
    std::vector<std::string> lines;
    for (size_t i = 2; i < sent.size(); ++i)
        if (sent[i].rfind("182 ", 0) == 0)
            lines.push_back(sent[i]);
    EXPECT_EQ(lines.size(), 14u);  // the line naming the account stays here
}

}  // namespace
