// The portrait cache without a graphics device: where portraits go in the
// shared target, what a token keeps, and how long an agent's entry stays.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/Ui/Services/Portraits/PortraitManager.h"
#include "tests/Support/LogCapture.h"

namespace {

using Ui::CPortrait;
using Ui::CPortraitManager;

// Tests the portrait cache from two sides: the placement search alone, as a static function over a
// list of used rectangles, and a started manager that hands out tokens. The fixture's model source
// answers null for each agent, so these tests look at places, counts and lifetimes, not at drawn
// portraits. A token comes from GetPortrait and goes back through ReleaseToken; in between, the
// used rectangles, the entry count and the reference count show what the cache holds. Advance
// moves the clock that ends an entry nobody holds.
class PortraitManagerTest : public testing::Test {
protected:
    void SetUp() override {
        m_manager.SetModelSource([](uint32_t) -> const char16_t* { return nullptr; });
        m_manager.Start();
    }
    void TearDown() override { m_manager.Stop(); }

    CPortraitManager m_manager;
};

TEST(PortraitPlacement, FirstFitOnTheGrid) {
    struct Case {
        const char* name;
        std::vector<Rect2f> used;
        uint32_t w, h;
        bool found;
        Rect2f place;
    };
    // Rectangles include their last pixel, so a 64 wide portrait at 0 ends at 63. In the full row
    // four of them cover 0 to 255 and the search goes on at y = 64. The refused case has only rows
    // 0 to 31 free, and 64 are asked for.
    const Case cases[] = {
        {"empty target", {}, 64, 64, true, {0, 0, 63, 63}},
        // x = 32 overlaps the first: the grid step is 32, the next place is 64.
        {"beside the first", {{0, 0, 63, 63}}, 64, 64, true, {64, 0, 127, 63}},
        {"row full", {{0, 0, 63, 63}, {64, 0, 127, 63}, {128, 0, 191, 63}, {192, 0, 255, 63}}, 64, 64, true,
         {0, 64, 63, 127}},
        {"a narrow one in a gap", {{0, 0, 31, 255}, {64, 0, 255, 255}}, 32, 32, true, {32, 0, 63, 31}},
        {"too tall for what is left", {{0, 32, 255, 255}}, 64, 64, false, {}},
        {"the bounds are inclusive", {{0, 0, 255, 223}}, 256, 32, true, {0, 224, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TArray<Rect2f> used;
        for (const Rect2f& r : c.used)
            used.Add(r);
        Rect2f place = {};
        ASSERT_EQ(CPortraitManager::FindPlace(used, Coord2u{256, 256}, c.w, c.h, &place), c.found);
        // On a refusal only the return value counts; the place is not looked at.
        if (c.found) {
            EXPECT_EQ(place.x0, c.place.x0);
            EXPECT_EQ(place.y0, c.place.y0);
            EXPECT_EQ(place.x1, c.place.x1);
            EXPECT_EQ(place.y1, c.place.y1);
        }
    }
}

TEST_F(PortraitManagerTest, SixteenSmallPortraitsFillTheTargetAndTheNextIsRefusedWithALine) {
    CLogCapture log;
    std::vector<CPortrait*> tokens;
    for (uint32_t agent = 1; agent <= 16; ++agent) {
        CPortrait* token = m_manager.GetPortrait(agent, 64, 64, 0, 0);
        ASSERT_TRUE(token) << agent;
        EXPECT_FALSE(token->IsLarge());
        tokens.push_back(token);
    }
    // The search goes along a row before it goes down: the second portrait sits at x = 64, and the
    // sixteenth is in the fourth row, at 3 * 64 = 192.
    EXPECT_EQ(tokens[1]->GetRect().x0, 64);
    EXPECT_EQ(tokens[15]->GetRect().y0, 192);
    // 256 / 64 gives four places a row and four rows, so the seventeenth agent finds none.
    EXPECT_EQ(m_manager.GetPortrait(17, 64, 64, 0, 0), nullptr);
    bool reported = false;
    for (const std::string& line : CLogCapture::Take())
        reported |= line.find("Unable to reserve portrait space in render target (64 x 64)") != std::string::npos;
    EXPECT_TRUE(reported);
    // 128 x 128 is still small (and finds no room now); 129 x 64 takes the
    // large target whole, whatever the small one holds.
    EXPECT_EQ(m_manager.GetPortrait(18, 128, 128, 0, 0), nullptr);
    // One pixel over 128 in one direction is enough for the large target, even though the height
    // is only 64.
    CPortrait* large = m_manager.GetPortrait(18, 129, 64, 0, 0);
    ASSERT_TRUE(large);
    EXPECT_TRUE(large->IsLarge());
    EXPECT_EQ(large->GetRect().x1, 256);
    const Ui::PortraitTexture texture = m_manager.GetPortraitTexture(large);
    // The token's rectangle spans the whole large target, but the texture rectangle covers only
    // the part asked for, as a share of 256: 129 / 256 across and 64 / 256 = 0.25 down.
    EXPECT_FLOAT_EQ(texture.rect.x1, 129.0f / 256.0f);
    EXPECT_FLOAT_EQ(texture.rect.y1, 0.25f);
    // The large portrait adds nothing to this count, which still holds the sixteen small places.
    EXPECT_EQ(m_manager.UsedRectCount(), 16u);
    m_manager.ReleaseToken(&large);
    EXPECT_EQ(large, nullptr);
    for (CPortrait*& token : tokens)
        m_manager.ReleaseToken(&token);
    EXPECT_EQ(m_manager.UsedRectCount(), 0u);
    EXPECT_EQ(m_manager.GetPortraitTexture(nullptr).texture, nullptr);
}

TEST_F(PortraitManagerTest, ASecondTokenKeepsThePortraitAndTheLastOneFreesItsPlace) {
    CPortrait* first = m_manager.GetPortrait(7, 64, 64, 1, 0);
    CPortrait* second = m_manager.GetPortrait(7, 64, 64, 1, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->GetRefCount(), 3u);  // the cache's and two tokens
    // Another camera kind or size is another portrait of the same entry.
    CPortrait* other = m_manager.GetPortrait(7, 64, 64, 0, 0);
    // The entry belongs to the agent and the place to the portrait: one entry, two rectangles.
    EXPECT_NE(other, first);
    EXPECT_EQ(m_manager.EntryCount(), 1u);
    EXPECT_EQ(m_manager.UsedRectCount(), 2u);
    m_manager.ReleaseToken(&second);
    EXPECT_EQ(m_manager.UsedRectCount(), 2u);
    EXPECT_EQ(first->GetRefCount(), 2u);
    m_manager.ReleaseToken(&first);
    EXPECT_EQ(m_manager.UsedRectCount(), 1u);
    // The freed place is the next one given.
    CPortrait* again = m_manager.GetPortrait(8, 64, 64, 0, 0);
    // The first portrait had x = 0 and the other one x = 64, which is still held, so the new one
    // lands at 0.
    EXPECT_EQ(again->GetRect().x0, 0);
    m_manager.ReleaseToken(&again);
    m_manager.ReleaseToken(&other);
}

TEST_F(PortraitManagerTest, AnEntryStaysAMinuteAfterItsLastTokenAndWhileOneIsHeld) {
    CPortrait* token = m_manager.GetPortrait(5, 32, 32, 0, 0);
    ASSERT_TRUE(token);
    // Held: the countdown keeps going back to 60.
    for (int i = 0; i < 100; ++i)
        m_manager.Advance(1.0f);
    EXPECT_EQ(m_manager.EntryCount(), 1u);
    m_manager.ReleaseToken(&token);
    for (int i = 0; i < 60; ++i)
        m_manager.Advance(0.999f);
    EXPECT_EQ(m_manager.EntryCount(), 1u) << "59.94 s after the last token";
    // 59.94 + 0.1 = 60.04 seconds, just past the minute.
    m_manager.Advance(0.1f);
    EXPECT_EQ(m_manager.EntryCount(), 0u);
    EXPECT_EQ(m_manager.PendingCount(), 0u) << "the dropped entry leaves the pending list";
}

TEST_F(PortraitManagerTest, NothingIsGivenBeforeTheStartOrForNoAgent) {
    EXPECT_EQ(m_manager.GetPortrait(0, 64, 64, 0, 0), nullptr);
    m_manager.Stop();
    EXPECT_FALSE(m_manager.IsStarted());
    EXPECT_EQ(m_manager.GetPortrait(3, 64, 64, 0, 0), nullptr);
    // Started again so that TearDown stops a running manager, as in the other tests.
    m_manager.Start();
}

}  // namespace
