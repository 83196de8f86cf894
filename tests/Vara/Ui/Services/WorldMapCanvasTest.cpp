// The world map's canvas over a model of its own: clicks ping (once per
// half second), drags draw strokes sampled every 0.05 s, both are sent in
// batches ten times a second while a character can send, and other
// players' pings and strokes are shown.

#include "Vara/Ui/Services/WorldMapCanvas/WorldMapCanvas.h"

#include <string>
#include <vector>

#include "Vara/WorldMapModel/WmmPing.h"
#include "Vara/WorldMapModel/WmmStroke.h"
#include "tests/Vara/WorldMapModel/WmmFixture.h"

namespace {

using Ui::CWorldMapCanvas;

struct Sent {
    std::vector<std::string> lines;
    bool ready = true;
    bool refuse = false;
};
Sent* g_sent = nullptr;

std::string Points(const CharRequestPoint* points, uint32_t count) {
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        text += " " + std::to_string(static_cast<int>(points[i].x)) + "," + std::to_string(static_cast<int>(points[i].y));
    return text;
}

class WorldMapCanvasTest : public wmmtest::WmmTest {
protected:
    void SetUp() override {
        WmmTest::SetUp();
        g_sent = &sent;
        Ui::WorldMapCanvasSender sender;
        sender.ready = [] { return g_sent->ready; };
        sender.pings = [](const CharRequestPoint* points, uint32_t count, uint32_t floor) {
            g_sent->lines.push_back("91 " + std::to_string(count) + Points(points, count) + " floor " +
                                    std::to_string(floor));
            return !g_sent->refuse;
        };
        sender.stroke = [](uint32_t id, const CharRequestPoint* points, uint32_t count, uint32_t floor) {
            g_sent->lines.push_back("92 id " + std::to_string(id) + " " + std::to_string(count) +
                                    Points(points, count) + " floor " + std::to_string(floor));
            return !g_sent->refuse;
        };
        canvas.SetSender(sender);
        canvas.SetModel(model);
        model->Start();
    }
    void TearDown() override {
        g_sent = nullptr;
        WmmTest::TearDown();
    }
    std::vector<std::string> Lines() { return std::exchange(sent.lines, {}); }
    // Frames of 50 ms (two make a send interval exactly).
    void Frames(unsigned count) {
        for (unsigned i = 0; i < count; ++i)
            canvas.Advance(0.05f);
    }
    WmmStroke* LocalStroke(uint8_t id) const { return model->FindStroke(id, 0); }

    Sent sent;
    CWorldMapCanvas canvas;
};

// A click sends one ping at the release's position with the next send; a
// second click within half a second places none; after it, another.
TEST_F(WorldMapCanvasTest, AClickPingsAndASecondWithinHalfASecondDoesNot) {
    canvas.BeginInput({100, 100}, {5, 5}, 2);
    canvas.EndInput({110, 100}, {6, 5}, 2);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), 1u);
    canvas.BeginInput({300, 300}, {5, 5}, 2);
    canvas.EndInput({300, 300}, {5, 5}, 2);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), 1u);
    Frames(2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"91 1 110,100 floor 2"}));
    Frames(10);
    canvas.BeginInput({400, 400}, {5, 5}, 2);
    canvas.EndInput({400, 400}, {5, 5}, 2);
    Frames(2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"91 1 400,400 floor 2"}));
    // A cancelled press that never moved places nothing.
    Frames(12);
    canvas.BeginInput({500, 500}, {5, 5}, 2);
    canvas.CancelInput();
    Frames(2);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(canvas.GetFlags(), 0u);
}

// 20 units on, the press becomes a stroke of two points at once (the press
// and the pointer); held still it adds a point every 0.05 s; the release
// sends the rest at once and the next stroke takes the next id.
TEST_F(WorldMapCanvasTest, ADragDrawsAStrokeSampledAndSentInBatches) {
    canvas.BeginInput({0, 0}, {1, 1}, 1);
    canvas.MoveInput({15, 0}, {2, 1});  // under 16 units: nothing
    EXPECT_EQ(canvas.GetFlags(), uint32_t{CWorldMapCanvas::CANVAS_FLAG_PRESSED});
    canvas.MoveInput({20, 0}, {3, 1});
    ASSERT_NE(LocalStroke(0), nullptr);
    EXPECT_EQ(LocalStroke(0)->GetPointCount(), 2u);
    EXPECT_EQ(canvas.GetPendingPointCount(), 2u);
    canvas.MoveInput({30, 0}, {4, 1});  // the end follows the pointer
    EXPECT_EQ(LocalStroke(0)->GetPoint(1).x, 4.0f);
    Frames(2);  // 0.1 s: two samples, then the send
    EXPECT_EQ(LocalStroke(0)->GetPointCount(), 4u);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"92 id 0 4 1,1 3,1 4,1 4,1 floor 1"}));
    canvas.EndInput({40, 0}, {9, 9}, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"92 id 0 1 9,9 floor 1"}));
    EXPECT_EQ(canvas.GetStrokeId(), 1u);
    EXPECT_EQ(canvas.GetFlags(), 0u);
    EXPECT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), 0u) << "a drag places no ping";
}

TEST_F(WorldMapCanvasTest, StrokeIdsWrapAndACancelledStrokeStillEnds) {
    for (unsigned i = 0; i < 256; ++i) {
        canvas.BeginInput({0, 0}, {0, 0}, 1);
        canvas.MoveInput({20, 0}, {1, 0});
        if (i % 2)
            canvas.CancelInput();
        else
            canvas.EndInput({20, 0}, {1, 0}, 1);
    }
    EXPECT_EQ(canvas.GetStrokeId(), 0u);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[255], "92 id 255 3 0,0 1,0 1,0 floor 1");
}

// Without a character nothing goes and what waits is capped; once one can
// send, pings go ten to a message; a stroke the model dropped is not moved.
TEST_F(WorldMapCanvasTest, WithoutACharacterPendingItemsAreCappedThenSentInBatches) {
    sent.ready = false;
    for (unsigned i = 0; i < 60; ++i) {
        canvas.BeginInput({static_cast<float>(i), 0}, {0, 0}, 1);
        canvas.EndInput({static_cast<float>(i), 0}, {0, 0}, 1);
        Frames(12);
    }
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(canvas.GetPendingPingCount(), CWorldMapCanvas::PENDING_PINGS_MAX);
    sent.ready = true;
    Frames(2);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines)
        EXPECT_EQ(line.rfind("91 10 ", 0), 0u) << line;
    EXPECT_EQ(canvas.GetPendingPingCount(), 0u);

    // A refused send keeps the batch for the next one.
    sent.refuse = true;
    Frames(12);
    canvas.BeginInput({1, 1}, {0, 0}, 1);
    canvas.EndInput({1, 1}, {0, 0}, 1);
    Frames(2);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(canvas.GetPendingPingCount(), 1u);
    sent.refuse = false;

    canvas.BeginInput({0, 0}, {0, 0}, 1);
    canvas.MoveInput({20, 0}, {1, 0});
    model->RemoveItem(LocalStroke(canvas.GetStrokeId()));
    canvas.MoveInput({30, 0}, {2, 0});  // nothing to move: skipped
    EXPECT_EQ(LocalStroke(canvas.GetStrokeId()), nullptr);
}

TEST_F(WorldMapCanvasTest, OtherPlayersPingsAndABatchOfFourStrokePointsAreShown) {
    canvas.AddRemotePing({1, 2}, 1);
    const Coord2f many[] = {{3, 4}, {5, 6}};
    canvas.AddRemotePings(many, 2, 1);
    ASSERT_EQ(Count(WORLD_MAP_MODEL_TYPE_PING), 3u);
    EXPECT_EQ(model->GetTable(WORLD_MAP_MODEL_TYPE_PING)[0]->GetCoordMode(), WORLD_MAP_COORD_MAP);
    EXPECT_EQ(model->GetTable(WORLD_MAP_MODEL_TYPE_PING)[1]->GetCoordMode(), WORLD_MAP_COORD_CONTINENT);
    const Coord2f four[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    canvas.AddRemoteStroke(7, 3, four, 4, 1);
    const WmmStroke* stroke = model->FindStroke(3, 7);
    ASSERT_NE(stroke, nullptr);
    ASSERT_EQ(stroke->GetPointCount(), 4u);
    const float ages[] = {0.1f, 0.075f, 0.05f, 0.025f};
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_NEAR(stroke->GetPointAge(i), ages[i], 1e-6f) << i;
    EXPECT_TRUE(Lines().empty()) << "what others draw is not sent back";
}

}  // namespace
