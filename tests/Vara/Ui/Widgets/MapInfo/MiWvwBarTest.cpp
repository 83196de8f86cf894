// The map info's world-versus-world bars: participation (the reward meter
// through the WvW definition's tiers, its time left inside the bar, the
// fill's colour by that time, the tier's value, on the hub scaled, the
// match timer) and the active reward track (its tier's progress and the
// tier's reward); a click on either asks for the WvW dialog's page. The map
// info frame holds both on WvW maps only. The definition's tiers are read
// from a content record.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlProgress.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/MapInfo/MiFrame.h"
#include "Vara/Ui/Widgets/MapInfo/MiProgressBar.h"
#include "Vara/World/Wvw/WvwCliContext.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

using namespace Ui::MapInfo;

struct WvwWorld {
    bool hasMeter = true;
    float meter = 0;
    uint32_t msLeft = 0;
    std::vector<float> thresholds;
    float maximum = 0, hubFactor = 1;
    uint32_t timerMs = 0;
    bool frozen = false, onHub = false;
    bool hasTrack = false;
    uint32_t points = 0;
    std::vector<uint32_t> trackTiers;
    std::vector<const void*> rewards;
};
inline WvwWorld g_wvwWorld;
inline bool g_wvwMap = false;
// Stand-ins for item records: no icon text.
alignas(8) inline uint8_t g_items[3][64] = {};

class MiWvwBarTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        UiStartup();
        UiReset();
        Ui::UiHooks hooks = {};
        hooks.setDirty = [](EPrefLocation, unsigned) {};
        Ui::UiSetHooks(hooks);
        g_wvwWorld = {};
        g_wvwMap = false;
        MiBarSources sources;
        sources.meter = [](float* value, uint32_t* msLeft) {
            *value = g_wvwWorld.meter;
            *msLeft = g_wvwWorld.msLeft;
            return g_wvwWorld.hasMeter;
        };
        sources.tiers = [](MiParticipationTiers* out) {
            for (float t : g_wvwWorld.thresholds)
                out->thresholds.Add(t);
            out->maximum = g_wvwWorld.maximum;
            out->hubFactor = g_wvwWorld.hubFactor;
            return true;
        };
        sources.timerMs = [](bool* frozen) {
            *frozen = g_wvwWorld.frozen;
            return g_wvwWorld.timerMs;
        };
        sources.onHub = [] { return g_wvwWorld.onHub; };
        sources.track = [](MiTrackState* out) {
            if (!g_wvwWorld.hasTrack)
                return false;
            out->track = &g_wvwWorld;
            out->points = g_wvwWorld.points;
            for (uint32_t t : g_wvwWorld.trackTiers)
                out->thresholds.Add(t);
            for (const void* r : g_wvwWorld.rewards)
                out->rewards.Add(r);
            return true;
        };
        MiBarSetSources(sources);
        MiInfoSources info;
        info.mapIsWvw = [] { return g_wvwMap; };
        info.mapIsWvwHub = [] { return false; };
        info.wvwTrackActive = [] { return g_wvwWorld.hasTrack; };
        info.mapName = [] { return static_cast<const char16_t*>(nullptr); };
        MiInfoSetSources(info);
        for (const auto& [id, text] :
             {std::pair{MI_BAR_TEXT_TIER, u"Tier"}, {MI_BAR_TEXT_TIER_NUMBER, u" %num1%"}, {MI_BAR_TEXT_TIMER, u"%str1%:%str2%"},
              {MI_BAR_TEXT_PARTICIPATION, u"Participation"}, {MI_BAR_TEXT_TRACK, u"Track"},
              {MI_FRAME_TEXT_WVW, u"World War"}, {MI_BAR_TEXT_EMPTY, u""}})
            m_strings.Set(0, id, text);
    }
    void TearDown() override {
        FrameDestroyChildren(m_parent);
        MiBarSetSources({});
        MiInfoSetSources({});
        Ui::UiSetHooks(Ui::UiHooks{});
        UiCtlTest::TearDown();
    }
    CMiProgressBar* Make(bool participation) {
        CMiProgressBar* bar = MapProgressBarCreate(m_parent, 4, 0);
        if (participation)
            bar->InitParticipation();
        else
            bar->InitActiveRewardTrack();
        m_bar = FrameGetChild(m_parent, 4);
        FrameSetPosSize(m_bar, {0, 0}, {300, 60});
        FrameUpdate(0, 0, 0);
        return bar;
    }
    std::u16string Text(uint32_t child) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(FrameGetChild(m_bar, child), &out);
        return out.Count() ? std::u16string(out.Data()) : std::u16string();
    }
    uint32_t m_bar = 0;
};

TEST_F(MiWvwBarTest, ParticipationShowsItsTierTheTimeLeftInsideTheBarAndTheMatchTimer) {
    g_wvwWorld.thresholds = {100, 250, 400};
    g_wvwWorld.maximum = 500;
    g_wvwWorld.hubFactor = 1.5f;
    g_wvwWorld.meter = 180;
    g_wvwWorld.msLeft = 120000;
    g_wvwWorld.timerMs = 125000;
    CMiProgressBar* bar = Make(true);
    EXPECT_EQ(bar->GetType(), MI_BAR_PARTICIPATION);
    EXPECT_EQ(bar->GetButtonFlag(), MI_BAR_FLAG_PARTICIPATION);
    EXPECT_EQ(bar->GetParticipationMarkers().GetMarkerCount(), 3u);
    // 180 lies in the second tier: 80 of its 150 filled; its text names the
    // threshold reached.
    EXPECT_EQ(bar->GetParticipationTier(), 1u);
    EXPECT_NEAR(bar->GetValue(), 80.0 / 150, 1e-3);
    EXPECT_EQ(Text(MI_BAR_CHILD_TIER), u"Tier 100");
    EXPECT_EQ(Text(MI_BAR_CHILD_TIMER), u"02:05");
    // Two minutes left: shown inside the bar, the fill at its full colour.
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_bar, MI_BAR_CHILD_TIME_LEFT)));
    EXPECT_EQ(Text(MI_BAR_CHILD_TIME_LEFT), u"02:00");
    EXPECT_EQ(bar->GetFillColor(), MI_BAR_COLOR_PARTICIPATION_HIGH);

    // The meter rises past 250 and its time runs out: the tier follows as
    // the bar moves there, the time left goes, the colour falls.
    g_wvwWorld.meter = 300;
    g_wvwWorld.msLeft = 0;
    FrameMsgSend(FrameFromId(m_bar), FRAME_MSG_TIMER, nullptr, nullptr);  // no record: nothing
    bar->RefreshParticipation();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_bar, MI_BAR_CHILD_TIME_LEFT)));
    EXPECT_EQ(bar->GetFillColor(), MI_BAR_COLOR_PARTICIPATION_LOW);
    // The reward manager's notification gives the markers their target.
    bar->OnRewardMeterChanged(180);
    for (int i = 0; i < 300; ++i)
        FrameUpdate(0.01f, 0, 0);
    EXPECT_EQ(bar->GetParticipationTier(), 2u);
    EXPECT_EQ(Text(MI_BAR_CHILD_TIER), u"Tier 250");
    // A frozen or spent match timer shows dashes.
    g_wvwWorld.frozen = true;
    FrameUpdate(0.01f, 0, 0);
    EXPECT_EQ(Text(MI_BAR_CHILD_TIMER), u"--:--");
    // A click asks for the WvW dialog's page.
    UiContextGet()->SetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG, 0);
    FrameMsgSend(FrameFromId(m_bar), FRAME_MSG_MOUSE_DOWN, nullptr, nullptr);
    EXPECT_EQ(UiContextGet()->GetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG), MI_BAR_WVW_DIALOG_PAGE);
}

TEST_F(MiWvwBarTest, WithoutADefinitionOrAMeterTheParticipationBarIsEmptyAndSafe) {
    g_wvwWorld.hasMeter = false;
    CMiProgressBar* bar = Make(true);
    EXPECT_EQ(bar->GetParticipationTier(), 0u);
    EXPECT_EQ(bar->GetValue(), 0.0f);
    EXPECT_EQ(Text(MI_BAR_CHILD_TIER), u"Tier 0");
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_bar, MI_BAR_CHILD_TIME_LEFT)));
    for (int i = 0; i < 10; ++i)
        FrameUpdate(0.1f, 0, 0);
    bar->Reset();
    EXPECT_EQ(bar->GetType(), MI_BAR_NOT_SET);
}

TEST_F(MiWvwBarTest, TheTrackBarShowsItsTiersProgressAndTheTiersReward) {
    g_wvwWorld.hasTrack = true;
    g_wvwWorld.trackTiers = {10, 30, 60};
    g_wvwWorld.rewards = {g_items[0], g_items[1], g_items[2]};
    g_wvwWorld.points = 15;
    CMiProgressBar* bar = Make(false);
    EXPECT_EQ(bar->GetType(), MI_BAR_ACTIVE_TRACK);
    EXPECT_EQ(bar->GetButtonFlag(), MI_BAR_FLAG_TRACK);
    EXPECT_EQ(bar->GetFillColor(), MI_BAR_COLOR_TRACK);
    EXPECT_TRUE(FrameGetChild(m_bar, MI_BAR_CHILD_TRACK_HEADER));
    // 15 points: tier 1 (10 to 30), 5 of 20, its reward the second item.
    EXPECT_EQ(bar->GetTrackProgress().GetTier(), 1u);
    EXPECT_NEAR(bar->GetValue(), 5.0 / 20, 1e-3);
    EXPECT_EQ(bar->GetTrackReward(), g_items[1]);
    // New points move the bar through the next tier; its reward follows.
    bar->SetTrackProgress(45);
    for (int i = 0; i < 300; ++i)
        FrameUpdate(0.01f, 0, 0);
    EXPECT_EQ(bar->GetTrackProgress().GetTier(), 2u);
    EXPECT_EQ(bar->GetTrackReward(), g_items[2]);
    EXPECT_NEAR(bar->GetValue(), 15.0 / 30, 1e-3);
    UiContextGet()->SetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG, 0);
    FrameMsgSend(FrameFromId(m_bar), FRAME_MSG_MOUSE_DOWN, nullptr, nullptr);
    EXPECT_EQ(UiContextGet()->GetUnsaved(Ui::CContext::UNSAVED_WVW_DIALOG), MI_BAR_WVW_DIALOG_PAGE);

    // Without an active track the bar stays empty.
    FrameDestroyChildren(m_parent);
    g_wvwWorld.hasTrack = false;
    bar = Make(false);
    EXPECT_EQ(bar->GetType(), MI_BAR_ACTIVE_TRACK);
    EXPECT_FALSE(FrameGetChild(m_bar, MI_BAR_CHILD_PROGRESS));
    bar->SetTrackProgress(20);
    FrameUpdate(0.1f, 0, 0);
}

TEST_F(MiWvwBarTest, TheMapInfoFrameHoldsBothBarsOnWvwMapsOnly) {
    g_wvwWorld.hasTrack = true;
    g_wvwWorld.trackTiers = {10};
    g_wvwWorld.thresholds = {100};
    const auto make = [&] {
        const uint32_t frame = FrameCreate(m_parent, 0, 26, MiFrameProc, nullptr);
        FrameSetPosSize(frame, {0, 0}, {300, 200});
        FrameUpdate(0, 0, 0);
        return frame;
    };
    uint32_t frame = make();
    EXPECT_FALSE(FrameGetChild(frame, MI_FRAME_CHILD_BAR_PARTICIPATION));
    EXPECT_FALSE(FrameGetChild(frame, MI_FRAME_CHILD_BAR_TRACK));
    EXPECT_FALSE(MiInfoAvailable());
    FrameDestroy(frame);
    g_wvwMap = true;
    EXPECT_TRUE(MiInfoAvailable());
    frame = make();
    auto* info = static_cast<CMiFrame*>(FrameGetInstance(frame));
    ASSERT_TRUE(info->GetBar(MI_FRAME_CHILD_BAR_PARTICIPATION));
    ASSERT_TRUE(info->GetBar(MI_FRAME_CHILD_BAR_TRACK));
    EXPECT_EQ(info->GetBar(MI_FRAME_CHILD_BAR_PARTICIPATION)->GetType(), MI_BAR_PARTICIPATION);
    EXPECT_EQ(info->GetBar(MI_FRAME_CHILD_BAR_TRACK)->GetType(), MI_BAR_ACTIVE_TRACK);
    EXPECT_FALSE(info->IsMapInfoHidden());
    // Both stand under the title row, the participation first.
    const Rect2f a = FrameGetRect(FrameGetChild(frame, MI_FRAME_CHILD_BAR_PARTICIPATION));
    const Rect2f b = FrameGetRect(FrameGetChild(frame, MI_FRAME_CHILD_BAR_TRACK));
    EXPECT_LE(a.y1, 200.0f - MI_FRAME_TITLE_HEIGHT + 1e-3f);
    EXPECT_GT(a.y0, b.y1);
}

TEST(MiParticipation, TheFillsColourAndTheTiersValue) {
    const struct {
        float seconds;
        uint32_t color;
    } colors[] = {{0, MI_BAR_COLOR_PARTICIPATION_LOW},   {-5, MI_BAR_COLOR_PARTICIPATION_LOW},
                  {90, MI_BAR_COLOR_PARTICIPATION_HIGH}, {600, MI_BAR_COLOR_PARTICIPATION_HIGH},
                  {NAN, MI_BAR_COLOR_PARTICIPATION_LOW}};
    for (const auto& c : colors)
        EXPECT_EQ(MiParticipationColor(c.seconds), c.color) << c.seconds;
    const uint32_t half = MiParticipationColor(45);
    EXPECT_NE(half, MI_BAR_COLOR_PARTICIPATION_LOW);
    EXPECT_NE(half, MI_BAR_COLOR_PARTICIPATION_HIGH);

    MiParticipationTiers tiers;
    for (float t : {100.0f, 250.0f, 401.0f})
        tiers.thresholds.Add(t);
    tiers.hubFactor = 0.5f;
    const struct {
        unsigned tier;
        bool hub;
        uint32_t value;
    } values[] = {{0, false, 0}, {1, false, 100}, {3, false, 401}, {3, true, 201}, {4, false, 0}, {2, true, 125}};
    for (const auto& c : values)
        EXPECT_EQ(MiParticipationTierValue(tiers, c.tier, c.hub), c.value) << c.tier << c.hub;
}

class MiParticipationContentTest : public ContentArchiveTest {};

// The definition's tiers as the content writes them: only rising ones
// count, a maximum below the last tier is the last tier, a factor of 0 is 1;
// of two definitions the first is read.
TEST_F(MiParticipationContentTest, TheDefinitionsTiersAreReadRisingWithTheirMaximumAndHubFactor) {
    namespace WS = WvwSchema;
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(62);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const uint32_t def = pack.RecordOffset(pack.AddStandardRecord(62, 0, nullptr, 0, 0, nullptr, nullptr, WS::DEF_BYTES));
    const float values[] = {100, 250, 250, 900};
    const uint32_t list = pack.AddBytes(sizeof values);
    for (unsigned i = 0; i < 4; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &values[i], 4);
        pack.SetU32(list + 4 * i, bits);
    }
    pack.SetLocalSlot(def + WS::DEF_PARTICIPATION_TIERS, list);
    pack.SetU32(def + WS::DEF_PARTICIPATION_TIER_COUNT, 4);
    const float maximum = 200;
    uint32_t bits;
    std::memcpy(&bits, &maximum, 4);
    pack.SetU32(def + WS::DEF_PARTICIPATION_MAX, bits);
    // A second definition (the content should hold one) is not read.
    const uint32_t other =
        pack.RecordOffset(pack.AddStandardRecord(62, 0, nullptr, 0, 0, nullptr, nullptr, WS::DEF_BYTES));
    const uint32_t otherList = pack.AddBytes(4);
    const float otherTier = 5000;
    std::memcpy(&bits, &otherTier, 4);
    pack.SetU32(otherList, bits);
    pack.SetLocalSlot(other + WS::DEF_PARTICIPATION_TIERS, otherList);
    pack.SetU32(other + WS::DEF_PARTICIPATION_TIER_COUNT, 1);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    MiParticipationTiers tiers;
    ASSERT_TRUE(MiReadParticipationTiers(ContentContext()->GetWvwDef(), &tiers));
    ASSERT_EQ(tiers.thresholds.Count(), 2u);
    EXPECT_EQ(tiers.thresholds[1], 250.0f);
    EXPECT_EQ(tiers.maximum, 250.0f);
    EXPECT_EQ(tiers.hubFactor, 1.0f);
    EXPECT_FALSE(MiReadParticipationTiers(nullptr, &tiers));
    EXPECT_EQ(tiers.thresholds.Count(), 0u);
}

}  // namespace
