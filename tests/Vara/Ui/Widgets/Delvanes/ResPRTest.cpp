// The Delvane results' personal-rank page over a real content pack (the
// running Delvane season's record and its ladder), the season context and
// the controlled player's ladder manager: what it builds, what its refresh
// shows, and the ladder bar's, tiers' and pips' own paths under it.

#include <gtest/gtest.h>

#include <vector>

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLadder.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Delvanes/Results/ResPR.h"
#include "Vara/Ui/Widgets/Ladder/LdrWidgets.h"
#include "Vara/World/Season/SeasonContext.h"
#include "tests/Vara/Content/ContentTestArchive.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace ResPRTestFile {

using namespace Ui::Delvanes;
using namespace Ui::Ladder;
using namespace ContentSchema::SeasonRecord;

constexpr uint32_t PACK = 7400;
constexpr uint32_t SEASON_LADDER_ID = 2, SEASON_PLAIN_ID = 3, SEASON_BROKEN_ID = 4;
constexpr uint32_t BRONZE = 0xFFC07840, SILVER = 0xFFB8C8D8;
constexpr uint32_t NAME_SEASON = 900, NAME_BRONZE = 901, NAME_SILVER = 902;

// A ladder of Bronze (3, 4 and 5 points) and the repeatable Silver (three
// tiers of 5), as the content server writes it.
void AddLadder(CContentPackBuilder& pack, uint32_t season) {
    const uint32_t ladder = pack.AddBytes(LADDER_BYTES);
    const uint32_t divisions = pack.AddBytes(2 * DIVISION_BYTES);
    const std::vector<uint32_t> tiers[2] = {{3, 4, 5}, {5, 5, 5}};
    for (uint32_t d = 0; d < 2; ++d) {
        const uint32_t division = divisions + d * DIVISION_BYTES;
        Guid guid = {};
        guid.data1 = 0xD0 + d;
        pack.SetGuid(division + DIVISION_GUID, guid);
        pack.SetU32(division + DIVISION_FLAGS, d ? LADDER_DIVISION_REPEATABLE : 0);
        pack.SetU32(division + DIVISION_COLOR, d ? SILVER : BRONZE);
        pack.SetU32(division + DIVISION_NAME_TEXT, d ? NAME_SILVER : NAME_BRONZE);
        const uint32_t at = pack.AddBytes(3 * TIER_BYTES);
        for (uint32_t t = 0; t < 3; ++t) {
            guid.data2 = static_cast<uint16_t>(t + 1);
            pack.SetGuid(at + t * TIER_BYTES + TIER_GUID, guid);
            pack.SetU32(at + t * TIER_BYTES + TIER_POINTS, tiers[d][t]);
        }
        pack.SetLocalSlot(division + DIVISION_TIERS, at);
        pack.SetU32(division + DIVISION_TIER_COUNT, 3);
    }
    pack.SetLocalSlot(ladder + LADDER_DIVISIONS, divisions);
    pack.SetU32(ladder + LADDER_DIVISION_COUNT, 2);
    pack.SetLocalSlot(season + SEASON_LADDER, ladder);
    pack.SetU32(season + SEASON_NAME_TEXT, NAME_SEASON);
}

class ResPRTest : public DlgSceneTest {
protected:
    void SetUp() override {
        DlgSceneTest::SetUp();
        ASSERT_TRUE(m_archive.Open(m_root + "/ResPR.dat"));
        CContentPackBuilder pack(0);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.SetStandardTypeInfo(ContentSchema::CONTENT_TYPE_SEASON);
        const auto season = [&](uint32_t id) {
            return pack.RecordOffset(pack.AddStandardRecord(ContentSchema::CONTENT_TYPE_SEASON, ns, nullptr, 0, id,
                                                            u"Seasons.Test", nullptr, SEASON_RECORD_BYTES));
        };
        AddLadder(pack, season(SEASON_LADDER_ID));
        season(SEASON_PLAIN_ID);
        // A ladder whose divisions lie outside the content.
        const uint32_t broken = season(SEASON_BROKEN_ID);
        const uint32_t ladder = pack.AddBytes(LADDER_BYTES);
        pack.SetU32(ladder + LADDER_DIVISION_COUNT, 40);
        pack.SetLocalSlot(broken + SEASON_LADDER, ladder);
        ASSERT_TRUE(m_archive.Write(PACK, pack));
        ASSERT_TRUE(CTestContentArchive::Load(PACK));
        m_strings.Set(0, NAME_BRONZE, u"Bronze");
        m_strings.Set(0, NAME_SILVER, u"Silver");
        m_strings.Set(0, NAME_SEASON, u"Season of the Deep");
        m_strings.Set(0, LDR_TEXT_NUMBER, u"%num1%");
        m_strings.Set(0, LDR_TEXT_REPEAT, u"Round %num1%");
        SwapSlot(PROP_SLOT_SEASON_CLIENT, &m_seasons);
        m_player = CharClientContext()->PlayerCreate(1, u"Tamsin", Guid{}, 0);
        CharClientContext()->SetControlledPlayer(m_player);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_page);
        Step(0);
        RestoreSlot(PROP_SLOT_SEASON_CLIENT);
        DlgSceneTest::TearDown();
        LadderSeasonCacheClear();
        m_archive.Close();
    }
    // The running Delvane season is the record of that id (0: none).
    void Season(uint32_t id) {
        const void* def =
            id ? ContentContext()->FindByDataId(ContentSchema::CONTENT_TYPE_SEASON, id) : nullptr;
        ASSERT_TRUE(!id || def);
        m_seasons.SetSeason(DELVANE_SEASON_TYPE, 0, def, -1000, 1000000000000LL, 0);
    }
    ResPR* Open() {
        FrameDestroyIfValid(m_page);
        m_page = FrameCreate(m_parent, 0x30, 40, TCtlInstance<ResPR>::Proc, nullptr);
        FrameSetPosSize(m_page, Coord2f{0, 0}, Coord2f{600, 260});
        Step(0);
        return m_page ? static_cast<ResPR*>(FrameGetInstance(m_page)) : nullptr;
    }
    template <class T>
    T* Get(std::initializer_list<uint32_t> path) {
        uint32_t frame = m_page;
        for (uint32_t code : path)
            frame = frame ? FrameGetChild(frame, code) : 0;
        return frame ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
    }
    LdrDivisionSegment* Segment() {
        LdrBar* bar = Get<LdrBar>({RESPR_BAR});
        return bar ? bar->Segment() : nullptr;
    }
    // The filled pips of each tier of the segment on show.
    std::vector<uint32_t> Filled() {
        std::vector<uint32_t> filled;
        LdrDivisionSegment* segment = Segment();
        for (uint32_t i = 0; segment && segment->GetDivision() && i < segment->GetDivision()->tierCount; ++i)
            if (uint32_t tier = FrameGetChild(segment->m_frameId, LDR_SEGMENT_TIERS + i))
                filled.push_back(static_cast<LdrTier*>(FrameGetInstance(tier))->FilledPips());
        return filled;
    }
    void RunFor(float seconds) {
        for (float t = 0; t < seconds; t += 0.05f)
            Tick();
    }

    CTestContentArchive m_archive;
    SeasonClient::CContext m_seasons;
    CharClient::CPlayer* m_player = nullptr;
    uint32_t m_page = 0;
};

// No running season, a season record without a ladder and one whose ladder
// lies outside the content build nothing, and a refresh then changes
// nothing.
TEST_F(ResPRTest, WithoutASeasonLadderThePageStaysEmptyAndItsRefreshDoesNothing) {
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 15, 9);
    for (uint32_t id : {0u, SEASON_PLAIN_ID, SEASON_BROKEN_ID}) {
        SCOPED_TRACE(id);
        Season(id);
        ResPR* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetLadder(), nullptr);
        page->Refresh();
        for (uint32_t code = 0; code <= RESPR_RECORD_NAME; ++code)
            EXPECT_EQ(FrameGetChild(m_page, code), 0u) << code;
        EXPECT_EQ(FrameGetNativeSizeOrZero(m_page).y, 0.0f);
    }
}

// With the player's progress (best 15, now 9) the bar counts from the start
// of Bronze up to 9 points a step at a time: tiers of 3 and 4 filled, 2 of
// the last 5; the emblem shows Bronze dimmed, the rules two lines.
TEST_F(ResPRTest, TheProgressFillsTheBarOnePointAStepAndShowsItsDivision) {
    Season(SEASON_LADDER_ID);
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 15, 9);
    ResPR* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetLadder(), nullptr);
    for (uint32_t code = 0; code <= RESPR_RECORD_NAME; ++code)
        EXPECT_NE(FrameGetChild(m_page, code), 0u) << code;
    LdrDivisionSegment* segment = Segment();
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->GetDivision(), &page->GetLadder()->divisions[0]);
    EXPECT_EQ(segment->TargetPoints(), 9u);
    EXPECT_EQ(segment->ShownPoints(), 0u);
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{0, 0, 0}));
    Tick();
    EXPECT_GE(segment->ShownPoints(), 1u);
    EXPECT_LT(segment->ShownPoints(), 9u);
    RunFor(1.0f);
    EXPECT_EQ(segment->ShownPoints(), 9u);
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{3, 4, 2}));
    auto* icon = Get<LdrDivisionIcon>({RESPR_ICON});
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetDisplay(), BRONZE);
    EXPECT_TRUE(icon->IsDimmed());
    EXPECT_FLOAT_EQ(FrameGetOpacity(m_page ? FrameGetChild(m_page, RESPR_ICON) : 0), 0.5f);
    EXPECT_NE(FrameGetChild(FrameGetChild(m_page, RESPR_RULES), LdrDivisionRules::CHILD_RULE_2), 0u);
    EXPECT_EQ(FrameGetChild(FrameGetChild(m_page, RESPR_RULES), LdrDivisionRules::CHILD_RULE_3), 0u);
    Decode();
    EXPECT_EQ(Decoded(FrameGetChild(m_page, RESPR_RECORD_NAME)), "Season of the Deep");
    EXPECT_EQ(Decoded(FrameGetChild(segment->m_frameId, LDR_SEGMENT_NAME)), "Bronze");
}

// Without progress the page is built but the bar shows no division and the
// emblem and rules nothing; the season's progress arriving while the page
// is shown (message 250 into the ladder manager) refreshes it.
TEST_F(ResPRTest, ProgressArrivingWhileShownRefreshesThePage) {
    Season(SEASON_LADDER_ID);
    ResPR* page = Open();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Segment(), nullptr);
    EXPECT_EQ(Get<LdrDivisionIcon>({RESPR_ICON})->GetDisplay(), 0u);
    EXPECT_EQ(FrameGetChild(FrameGetChild(m_page, RESPR_RULES), LdrDivisionRules::CHILD_HEADER), 0u);
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 6, 6);
    ASSERT_NE(Segment(), nullptr);
    RunFor(1.0f);
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{3, 3, 0}));
    EXPECT_EQ(Get<LdrDivisionIcon>({RESPR_ICON})->GetDisplay(), BRONZE);
}

// Climbing out of Bronze into the repeatable Silver's second round (12 +
// 15 + 7 points): Bronze fills to its end, waits a second and slides out
// left while Silver slides in empty, then Silver counts up to 7 with its
// repeat line and tier numbers 4 to 6. Falling back into Bronze slides the
// other way: Silver empties, Bronze comes in full and counts down.
TEST_F(ResPRTest, AChangeOfDivisionFillsTheOldOneThenSlidesToTheNew) {
    Season(SEASON_LADDER_ID);
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 6, 6);
    ResPR* page = Open();
    ASSERT_NE(page, nullptr);
    LdrBar* bar = Get<LdrBar>({RESPR_BAR});
    ASSERT_NE(bar, nullptr);
    RunFor(1.0f);
    const LadderDivisionDef* bronze = &page->GetLadder()->divisions[0];
    const LadderDivisionDef* silver = &page->GetLadder()->divisions[1];
    const auto slide = [&](uint32_t outTarget, uint32_t inStart, bool leftwards) {
        LdrDivisionSegment* outgoing = bar->Outgoing();
        ASSERT_NE(outgoing, nullptr);
        EXPECT_EQ(outgoing->TargetPoints(), outTarget);
        EXPECT_EQ(bar->Segment()->ShownPoints(), inStart);
        const uint32_t outFrame = outgoing->m_frameId;
        bool slid = false;
        for (int i = 0; i < 200 && bar->Outgoing(); ++i) {
            Tick();
            if (bar->IsSliding() && bar->GetSlide() > 0.2f && bar->GetSlide() < 0.8f && FrameIsValid(outFrame)) {
                slid = true;
                const float x = FrameGetRect(outFrame).x0;
                EXPECT_EQ(x < 0, leftwards) << x;
            }
            // The incoming segment waits for the slide.
            if (bar->Outgoing()) {
                EXPECT_EQ(bar->Segment()->ShownPoints(), inStart);
            }
        }
        EXPECT_TRUE(slid);
        EXPECT_EQ(bar->Outgoing(), nullptr);
    };
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 34, 34);
    EXPECT_EQ(bar->Segment()->GetDivision(), silver);
    slide(12, 0, true);
    RunFor(1.0f);
    LdrDivisionSegment* segment = bar->Segment();
    EXPECT_EQ(segment->ShownPoints(), 7u);
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{5, 2, 0}));
    EXPECT_EQ(Get<LdrDivisionIcon>({RESPR_ICON})->GetDisplay(), SILVER);
    EXPECT_NE(FrameGetChild(FrameGetChild(m_page, RESPR_RULES), LdrDivisionRules::CHILD_RULE_3), 0u);
    Decode();
    EXPECT_EQ(Decoded(FrameGetChild(segment->m_frameId, LDR_SEGMENT_REPEAT)), "Round 2");
    EXPECT_EQ(Decoded(FrameGetChild(FrameGetChild(FrameGetChild(segment->m_frameId, LDR_SEGMENT_TIERS), LDR_TIER_BADGE), 0)),
              "4");
    // Points lost within the round count down in place.
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 34, 30);
    EXPECT_EQ(bar->Outgoing(), nullptr);
    RunFor(1.0f);
    EXPECT_EQ(segment->ShownPoints(), 3u);
    m_player->GetLadderMgr().SetSeasonProgress(SEASON_LADDER_ID, 34, 10);
    EXPECT_EQ(bar->Segment()->GetDivision(), bronze);
    slide(0, 12, false);
    RunFor(1.0f);
    EXPECT_EQ(bar->Segment()->ShownPoints(), 10u);
    EXPECT_EQ(Filled(), (std::vector<uint32_t>{3, 4, 3}));
}

// A tier lights its number once the count reaches it, even at 0 points,
// and not before; pips of the small looks measure half height.
TEST_F(ResPRTest, TierBadgesLightFromZeroAndPipsMeasureByTheirLook) {
    static const uint8_t display[DIVISION_BYTES] = {};
    auto* tier = CtlInstanceCreateChild<LdrTier>(m_parent, 0x130, 41, nullptr);
    ASSERT_NE(tier, nullptr);
    tier->Setup(1, 4, display);
    const struct {
        int32_t count;
        uint32_t filled;
        bool lit;
    } cases[] = {{-2, 0, false}, {0, 0, true}, {3, 3, true}, {9, 4, true}};
    for (const auto& c : cases) {
        tier->SetFill(c.count, true);
        EXPECT_EQ(tier->FilledPips(), c.filled) << c.count;
        auto* badge = static_cast<LdrTierBadge*>(FrameGetInstance(FrameGetChild(tier->m_frameId, LDR_TIER_BADGE)));
        EXPECT_EQ(badge->IsLit(), c.lit) << c.count;
    }
    auto* pip = static_cast<LdrPip*>(FrameGetInstance(FrameGetChild(tier->m_frameId, 0)));
    for (uint32_t state : {0u, 1u, 2u, 3u, 7u}) {
        pip->SetState(state, false);
        Step(0);
        EXPECT_EQ(FrameGetNativeSizeOrZero(tier->m_frameId ? FrameGetChild(tier->m_frameId, 0) : 0).y,
                  state == 2 || state == 3 ? 32.0f : 64.0f)
            << state;
    }
    FrameDestroyIfValid(tier->m_frameId);
}

}  // namespace ResPRTestFile
