// The reward-progress card and its kinds: the experience it releases once,
// the kinds' texts and scales from a table, a card whose alert went; the
// banner text's voice-over and copy filter; the level and invitation
// announcements closing with their alert.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Controls/CtlBtn.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AchievementManager/AchManager.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/Ui/Widgets/Alert/AlContents.h"
#include "Vara/Ui/Widgets/Alert/AlKinds.h"
#include "tests/Vara/Ui/Widgets/Alert/AlTestSupport.h"

namespace Ui {
namespace {

// The name text of a point of interest that has no name record.
constexpr uint32_t ALERT_CARD_TEST_POI_NAME = 640953;

class AlertCardTest : public AlertWidgetTest {
protected:
    void SetUp() override {
        AlertWidgetTest::SetUp();
        for (const auto& [id, text] : std::initializer_list<std::pair<uint32_t, const char16_t*>>{
                 {300340, u"Dye"}, {591419, u"Glider"}, {278878, u"Magic find %num1%"}, {49888, u"Award"},
                 {135673, u"Award 4"}, {697060, u"Track"}, {579853, u"Challenge"}, {48028, u"Took no part"},
                 {49515, u"Succeeded"}, {49116, u"Failed"}, {AL_TEXT_LEVEL_POINTS, u"%num1% points"},
                 {AL_TEXT_LEVEL_OPEN, u"Open"}, {ALERT_CARD_TEST_POI_NAME, u"Tidewatch Lighthouse"}})
            m_strings.Set(0, id, text);
    }
    // A card for the alert, made as the tray makes it, not yet shown.
    AlAlertRewardBase* MakeCard(uint32_t alertId) {
        m_card = FrameCreate(m_parent, 0, 30, AlAlertRewardBaseProc, nullptr);
        FrameSetPosSize(m_card, Coord2f{10, 10}, Coord2f{AL_CARD_WIDTH, AL_CARD_HEIGHT});
        auto* card = static_cast<AlAlertRewardBase*>(FrameGetInstance(m_card));
        card->SetAlert(*Alerts().GetAlertById(alertId));
        Update();
        return card;
    }
    uint32_t Kind(uint32_t child) const { return FrameGetChild(FrameGetChild(m_card, AL_CARD_CHILD_KIND), child); }
    uint32_t m_card = 0;
};

TEST_F(AlertCardTest, ExperienceIsReleasedOnceInTheRevealOrAtDestruction) {
    // Pressed (destroyed) before 1.5 s: released as it goes.
    AlAlertRewardBase* card = MakeCard(Add(AL_TYPE_TASK, u"Clear the quay"));
    EXPECT_EQ(card->Reason(), 16u);
    card->Show();
    Steps(10);
    EXPECT_TRUE(g_alReleases.empty());
    FrameDestroy(m_card);
    ASSERT_EQ(g_alReleases.size(), 1u);
    EXPECT_EQ(g_alReleases[0].reason, 16u);

    // Shown long enough: released at 1.5 s, and not again at destruction.
    g_alReleases.clear();
    card = MakeCard(Add(AL_TYPE_SKILL_CHALLENGE, u""));
    card->Show();
    Steps(14);
    EXPECT_TRUE(g_alReleases.empty());
    Steps(2);
    ASSERT_EQ(g_alReleases.size(), 1u);
    EXPECT_EQ(g_alReleases[0].reason, 15u);
    EXPECT_EQ(g_alReleases[0].card, m_card);
    FrameDestroy(m_card);
    EXPECT_EQ(g_alReleases.size(), 1u);

    // A kind without a reason (19) never asks.
    g_alReleases.clear();
    card = MakeCard(Add(AL_TYPE_MAGIC_FIND, u"", 150));
    EXPECT_EQ(card->Reason(), AL_REASON_NONE);
    card->Show();
    Steps(20);
    FrameDestroy(m_card);
    EXPECT_TRUE(g_alReleases.empty());
}

// The reveal: the icon fades in with the pulse, and the frame stops
// stepping once both the reveal and the release time are past.
TEST_F(AlertCardTest, TheRevealEndsAfterItsTime) {
    AlAlertRewardBase* card = MakeCard(Add(AL_TYPE_MAGIC_FIND, u"", 150));
    EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(m_card, AL_CARD_CHILD_ICON)), 0);
    card->Show();
    Steps(20);
    EXPECT_TRUE(card->Shown());
    EXPECT_GT(FrameGetOpacity(FrameGetChild(m_card, AL_CARD_CHILD_ICON)), 0.5f);
    EXPECT_FLOAT_EQ(FrameGetNativeSize(m_card).x, AL_CARD_WIDTH);
}

struct KindCase {
    const char* name;
    uint32_t type;
    uint32_t value0;
    const char16_t* text;
    const char16_t* header;  // the kind's first line
    const char16_t* name_;   // its second line
    float scale;
    uint32_t reason;
    bool logged;
};

class AlertKindTest : public AlertCardTest, public testing::WithParamInterface<KindCase> {};

TEST_P(AlertKindTest, FillsItsLinesAndScale) {
    const KindCase& c = GetParam();
    const unsigned failures = DataCheckGetFailures();
    AlAlertRewardBase* card = MakeCard(Add(c.type, c.text, c.value0));
    card->Show();
    EXPECT_EQ(Plain(Kind(AL_KIND_CHILD_HEADER)), c.header);
    EXPECT_EQ(Plain(Kind(AL_KIND_CHILD_NAME)), c.name_);
    EXPECT_FLOAT_EQ(card->IconScale(), c.scale);
    EXPECT_EQ(card->Reason(), c.reason);
    EXPECT_EQ(DataCheckGetFailures() > failures, c.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AlertKindTest,
    testing::Values(KindCase{"Dye", AL_TYPE_DYE_UNLOCK, 0, u"Sky Blue", u"Dye", u"Sky Blue", 1.6f, 19, false},
                    KindCase{"Glider", AL_TYPE_GLIDER_SKIN_UNLOCK, 0, u"Kite", u"Glider", u"Kite", 0.8f, 19, false},
                    KindCase{"MagicFind", AL_TYPE_MAGIC_FIND, 150, u"", u"Magic find 150", u"", 0.8f, 19, false},
                    KindCase{"TrackProgress", AL_TYPE_REWARD_TRACK_PROGRESS, 0, u"", u"Track", u"", 0.4f, 19, false},
                    // Level 0, no experience: nothing held back.
                    KindCase{"EventLevel0", AL_TYPE_EVENT, 0, u"", u"Took no part", u"", 1.0f, 19, false},
                    KindCase{"EventLevel2", AL_TYPE_EVENT, 2, u"", u"Failed", u"", 1.0f, 19, false},
                    // Past the medals: no line, logged.
                    KindCase{"EventLevel4", AL_TYPE_EVENT, 4, u"", u"", u"", 1.0f, 19, true},
                    // The stat's name on the second line; a reason past the
                    // five titles leaves the title out, logged.
                    KindCase{"PvpReason0", AL_TYPE_PVP_AWARD, 0, u"Kills", u"", u"Kills", 0.5f, 19, false},
                    KindCase{"PvpReason5", AL_TYPE_PVP_AWARD, 5, u"Kills", u"", u"Kills", 0.5f, 19, true},
                    KindCase{"SkillChallenge", AL_TYPE_SKILL_CHALLENGE, 0, u"", u"", u"", 0.8f, 15, false},
                    KindCase{"Task", AL_TYPE_TASK, 0, u"Clear the quay", u"", u"", 0.8f, 16, false}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// The icons: the progress and award kinds' fixed art, a point of interest's
// by its type (an unlock or an unknown type none, logged), reward track
// progress only for its amount kind; the unlocks their record's icon text,
// a track its last tier's reward or content record's, a track without
// tiers none (logged).
TEST_F(AlertCardTest, TheKindsIconsComeFromTheirTableOrTheirRecord) {
    ASSERT_TRUE(ContentArenaStartup());
    m_strings.Set(0, AL_TEXT_TRACK_AMOUNT, u"%num1% more");
    const auto put = [](uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); };
    const auto text = [](const char16_t* chars) {
        const uint32_t length = static_cast<uint32_t>(std::char_traits<char16_t>::length(chars)) + 1;
        const uint32_t at = ContentArenaAlloc(2 * length);
        std::memcpy(ContentArenaRange(at, 2 * length), chars, 2 * length);
        return at;
    };
    const auto record = [&](uint32_t type, std::initializer_list<std::pair<uint32_t, uint32_t>> words) {
        const uint32_t at = ContentArenaAlloc(96);
        put(at + ContentSchema::RECORD_TYPE, type);
        for (const auto& [offset, value] : words)
            put(at + offset, value);
        return at;
    };
    const auto track = [&](std::initializer_list<std::pair<uint32_t, uint32_t>> lastTier, uint32_t count) {
        const uint32_t tiers = ContentArenaAlloc(2 * CharRewardTrackSchema::TIER_BYTES);
        for (const auto& [offset, value] : lastTier)
            put(tiers + CharRewardTrackSchema::TIER_BYTES + offset, value);
        return record(280, {{CharRewardTrackSchema::TIERS, tiers}, {CharRewardTrackSchema::TIER_COUNT, count}});
    };
    const auto fixed = [](uint32_t fileId) {
        char16_t name[FILE_ID_PATH_CHARS];
        FileConvertIdToPath(fileId, 0, name);
        return std::u16string(name);
    };
    const uint32_t reward = record(25, {{ContentSchema::ITEM_ICON_FILE, text(u"icons/crown.png")}});
    const uint32_t skill = record(AL_TRACK_CONTENT_B, {{AL_TRACK_CONTENT_B_ICON, text(u"icons/leap.png")}});
    const uint32_t other = record(12, {{56, text(u"icons/none.png")}});
    const struct {
        const char* name;
        uint32_t type, value0, value1, record;
        std::u16string icon, line;
        bool logged;
    } cases[] = {
        {"magic find", AL_TYPE_MAGIC_FIND, 150, 0, 0, fixed(AL_ICON_MAGIC_FIND), u"", false},
        {"PvP award", AL_TYPE_PVP_AWARD, 0, 0, 0, fixed(AL_ICON_PVP_AWARD), u"", false},
        {"skill challenge", AL_TYPE_SKILL_CHALLENGE, 0, 0, 0, fixed(AL_ICON_SKILL_CHALLENGE), u"", false},
        {"task", AL_TYPE_TASK, 0, 0, 0, fixed(AL_ICON_TASK), u"", false},
        {"track amount", AL_TYPE_REWARD_TRACK_PROGRESS, 6, 40, 0, fixed(AL_ICON_TRACK_PROGRESS), u"40 more", false},
        {"track progress", AL_TYPE_REWARD_TRACK_PROGRESS, 2, 40, 0, u"", u"", false},
        {"POI type 0", AL_TYPE_POINT_OF_INTEREST, 0, 0, record(1, {{PoiSchema::POI_TYPE, 0}}), fixed(AL_ICON_POI[0]), u"", false},
        {"POI type 1", AL_TYPE_POINT_OF_INTEREST, 0, 0, record(1, {{PoiSchema::POI_TYPE, 1}}), fixed(AL_ICON_POI[1]), u"", false},
        {"POI type 3", AL_TYPE_POINT_OF_INTEREST, 0, 0, record(1, {{PoiSchema::POI_TYPE, 3}}), fixed(AL_ICON_POI[2]), u"", false},
        {"POI unlock", AL_TYPE_POINT_OF_INTEREST, 0, 0, record(1, {{PoiSchema::POI_TYPE, 2}}), u"", u"", true},
        {"POI type 4", AL_TYPE_POINT_OF_INTEREST, 0, 0, record(1, {{PoiSchema::POI_TYPE, 4}}), u"", u"", true},
        {"skin", AL_TYPE_SKIN_UNLOCK, 0, 0, record(25, {{ContentSchema::ITEM_ICON_FILE, text(u"icons/cape.png")}}),
         u"icons/cape.png", u"", false},
        {"skin without icon", AL_TYPE_SKIN_UNLOCK, 0, 0, record(25, {}), u"", u"", false},
        // The reward at word 4 wins over word 1.
        {"track reward", AL_TYPE_REWARD_TRACK_UNLOCK, 0, 0,
         track({{AL_TRACK_TIER_REWARD, reward}, {AL_TRACK_TIER_REWARD_ALT, skill}}, 2), u"icons/crown.png", u"", false},
        {"track second reward", AL_TYPE_REWARD_TRACK_UNLOCK, 0, 0, track({{AL_TRACK_TIER_REWARD_ALT, reward}}, 2),
         u"icons/crown.png", u"", false},
        {"track content", AL_TYPE_REWARD_TRACK_UNLOCK, 0, 0, track({{AL_TRACK_TIER_CONTENT, skill}}, 2),
         u"icons/leap.png", u"", false},
        {"track other content", AL_TYPE_REWARD_TRACK_UNLOCK, 0, 0, track({{AL_TRACK_TIER_CONTENT, other}}, 2), u"", u"",
         false},
        {"track without tiers", AL_TYPE_REWARD_TRACK_UNLOCK, 0, 0, track({{AL_TRACK_TIER_REWARD, reward}}, 0), u"", u"",
         true},
    };
    for (const auto& c : cases) {
        const unsigned failures = DataCheckGetFailures();
        Alert::CAlert alert(c.type);
        alert.SetValues(c.value0, c.value1, 0).SetRecord(c.record ? ContentArenaRange(c.record, 96) : nullptr);
        ASSERT_TRUE(Alerts().AddAlert(alert));
        AlAlertRewardBase* card = MakeCard(alert.GetId());
        EXPECT_EQ(std::u16string(card->IconName()), c.icon) << c.name;
        EXPECT_EQ(Plain(Kind(AL_KIND_CHILD_NAME)), c.line) << c.name;
        EXPECT_EQ(DataCheckGetFailures() > failures, c.logged) << c.name;
        FrameDestroy(m_card);
        Update();
    }
}

// The collections' unlocks: each its record's icon at 64 x 64, an
// achievement its own icon else its category's, a dye the swatch its flags
// pick tinted with its colour; a minipet and a finisher named after the
// record they refer to (nothing when it is missing), the others after the
// alert; a record without an icon gives none.
TEST_F(AlertCardTest, TheUnlockKindsShowTheirRecordsIconsAndNames) {
    ASSERT_TRUE(ContentArenaStartup());
    m_strings.Set(0, 302963, u"Achievement");
    const auto put = [](uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); };
    const auto text = [](const char16_t* chars) {
        const uint32_t length = static_cast<uint32_t>(std::char_traits<char16_t>::length(chars)) + 1;
        const uint32_t at = ContentArenaAlloc(2 * length);
        std::memcpy(ContentArenaRange(at, 2 * length), chars, 2 * length);
        return at;
    };
    const auto record = [&](uint32_t type, std::initializer_list<std::pair<uint32_t, uint32_t>> words,
                            const char16_t* name = nullptr) {
        const uint32_t at = ContentArenaAlloc(128);
        put(at + ContentSchema::RECORD_TYPE, type);
        if (name) {
            const uint32_t nameRecord = ContentArenaAlloc(4);
            put(nameRecord, text(name));
            put(at + ContentSchema::RECORD_NAME, nameRecord);
        }
        for (const auto& [offset, value] : words)
            put(at + offset, value);
        return at;
    };
    const auto art = [](uint32_t fileId) { return std::u16string(CtlArtFileName(fileId).chars); };
    const uint32_t icon = ContentSchema::UNLOCK_ICON_FILE;
    const uint32_t category = record(1, {{CharAchieveSchema::CATEGORY_ICON, text(u"icons/category.png")}});
    const uint32_t pet = record(25, {}, u"Mini Crab");
    const uint32_t unnamed = record(25, {});
    const struct {
        const char* name;
        uint32_t type, record;
        const char16_t* alertText;
        std::u16string icon, line;
        uint32_t iconColor;
    } cases[] = {
        {"achievement", AL_TYPE_ACHIEVEMENT_UNLOCK, record(2, {{CharAchieveSchema::ICON, text(u"icons/medal.png")}}),
         u"Harbour Collection", u"icons/medal.png", u"", 0xFFFFFFFF},
        // No player: no category to ask.
        {"achievement without its own icon", AL_TYPE_ACHIEVEMENT_UNLOCK, record(2, {}), u"Harbour Collection", u"",
         u"", 0xFFFFFFFF},
        {"dye, swatch bit set", AL_TYPE_DYE_UNLOCK, record(8, {{ContentSchema::DYE_FLAGS, 0x4}}), u"Sky Blue",
         art(DYE_FLAG_IMAGE_SET), u"Sky Blue", DyeGetSwatchColor(nullptr)},
        {"dye, swatch bit clear", AL_TYPE_DYE_UNLOCK, record(8, {{ContentSchema::DYE_FLAGS, 0x10}}), u"Sky Blue",
         art(DYE_FLAG_IMAGE_CLEAR), u"Sky Blue", DyeGetSwatchColor(nullptr)},
        {"finisher", AL_TYPE_FINISHER_UNLOCK,
         record(0, {{icon, text(u"icons/crash.png")}, {ContentSchema::UNLOCK_REFERRED, record(25, {}, u"Tidal Crash")}}),
         u"ignored", u"icons/crash.png", u"Tidal Crash", 0xFFFFFFFF},
        {"finisher whose record has no name", AL_TYPE_FINISHER_UNLOCK,
         record(0, {{icon, text(u"icons/crash.png")}, {ContentSchema::UNLOCK_REFERRED, unnamed}}), u"ignored",
         u"icons/crash.png", u"", 0xFFFFFFFF},
        {"finisher without its record", AL_TYPE_FINISHER_UNLOCK, record(0, {{icon, text(u"icons/crash.png")}}),
         u"ignored", u"icons/crash.png", u"", 0xFFFFFFFF},
        {"glider skin", AL_TYPE_GLIDER_SKIN_UNLOCK, record(17, {{icon, text(u"icons/wings.png")}}), u"Gull Wings",
         u"icons/wings.png", u"Gull Wings", 0xFFFFFFFF},
        {"glider skin without icon", AL_TYPE_GLIDER_SKIN_UNLOCK, record(17, {}), u"Gull Wings", u"", u"Gull Wings",
         0xFFFFFFFF},
        {"mail carrier", AL_TYPE_MAIL_CARRIER_UNLOCK, record(29, {{icon, text(u"icons/pelican.png")}}),
         u"Pelican Post", u"icons/pelican.png", u"Pelican Post", 0xFFFFFFFF},
        {"minipet", AL_TYPE_MINIPET_UNLOCK,
         record(33, {{icon, text(u"icons/crab.png")}, {ContentSchema::UNLOCK_REFERRED, pet}}), u"ignored",
         u"icons/crab.png", u"Mini Crab", 0xFFFFFFFF},
        {"outfit", AL_TYPE_OUTFIT_UNLOCK, record(36, {{icon, text(u"icons/deckhand.png")}}), u"Deckhand",
         u"icons/deckhand.png", u"Deckhand", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        Alert::CAlert alert(c.type);
        alert.SetText(c.alertText).SetRecord(ContentArenaRange(c.record, 4));
        ASSERT_TRUE(Alerts().AddAlert(alert));
        AlAlertRewardBase* card = MakeCard(alert.GetId());
        EXPECT_EQ(std::u16string(card->IconName()), c.icon) << c.name;
        EXPECT_EQ(Plain(Kind(AL_KIND_CHILD_NAME)), c.line) << c.name;
        const auto* image =
            static_cast<const SimpleImage*>(FrameGetInstance(FrameGetChild(m_card, AL_CARD_CHILD_ICON)));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->GetColor(), c.iconColor) << c.name;
        if (c.type == AL_TYPE_ACHIEVEMENT_UNLOCK) {
            EXPECT_EQ(Plain(FrameGetChild(m_card, AL_CARD_CHILD_TITLE)), c.alertText) << c.name;
        }
        FrameDestroy(m_card);
        Update();
    }
    // The achievement's own icon wins over the category's given.
    const void* bare = ContentArenaRange(record(2, {}), 4);
    const void* own = ContentArenaRange(record(2, {{CharAchieveSchema::ICON, text(u"icons/medal.png")}}), 4);
    const void* categoryDef = ContentArenaRange(category, 4);
    EXPECT_EQ(std::u16string(AchievementUiManager()->GetAchievementIcon(bare, categoryDef)), u"icons/category.png");
    EXPECT_EQ(std::u16string(AchievementUiManager()->GetAchievementIcon(own, categoryDef)), u"icons/medal.png");
    EXPECT_FALSE(AchievementUiManager()->GetAchievementIcon(bare, nullptr));
}

TEST_F(AlertCardTest, TitlesOfTheKindsThatNameTheCard) {
    MakeCard(Add(AL_TYPE_PVP_AWARD, u"Kills", 4));
    EXPECT_EQ(Plain(FrameGetChild(m_card, AL_CARD_CHILD_TITLE)), u"Award 4");
    FrameDestroy(m_card);
    MakeCard(Add(AL_TYPE_TASK, u"Clear the quay"));
    EXPECT_EQ(Plain(FrameGetChild(m_card, AL_CARD_CHILD_TITLE)), u"Clear the quay");
    FrameDestroy(m_card);
    // A revealed point named only by its text id is titled by that text.
    Alert::CAlert poi(AL_TYPE_POINT_OF_INTEREST);
    poi.AddCodedText(ALERT_CARD_TEST_POI_NAME);
    ASSERT_TRUE(Alerts().AddAlert(poi));
    MakeCard(poi.GetId());
    EXPECT_EQ(Plain(FrameGetChild(m_card, AL_CARD_CHILD_TITLE)), u"Tidewatch Lighthouse");
}

// A type without a kind, and a kind whose alert went before it was filled:
// the card shows only its frame.
TEST_F(AlertCardTest, ACardWithoutItsAlertShowsOnlyItsFrame) {
    AlAlertRewardBase* card = MakeCard(Add(AL_TYPE_FEEDBACK, u"not a card"));
    EXPECT_FALSE(card->Kind());
    card->Show();
    FrameDestroy(m_card);

    const uint32_t id = Add(AL_TYPE_TASK, u"Clear the quay");
    card = MakeCard(id);
    Alerts().DismissAlertById(id);
    Alerts().Purge();
    ASSERT_TRUE(card->Kind());
    card->Kind()->FillCard(card);
    card->Kind()->Show();
    Steps(20);
    EXPECT_TRUE(FrameIsValid(m_card));
}

TEST_F(AlertCardTest, CopiedBannerTextLosesItsLinkTags) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"<a=12>Quay</a> is open", u"Quay is open"},
        {u"a <a>b</a> <b>c</b>", u"a b <b>c</b>"},
        {u"cut <a=1", u"cut "},
        {u"<ab>", u"<ab>"},
    };
    for (const auto& [in, out] : cases) {
        TArray<char16_t> text;
        for (const char16_t* p = in; *p; ++p)
            text.Add(*p);
        AlStripLinkTags(&text);
        EXPECT_EQ(std::u16string(text.Data(), text.Count()), out) << std::u16string(in).size();
    }
}

inline uint32_t g_voiceLeftMs = 0;

// A banner whose voice-over lasts 6 s: fully visible until the first check
// after the voice ends, then a fade of a second.
TEST_F(AlertCardTest, ABannerHoldsWhileItsVoicePlays) {
    AlSetVoiceHooks([](uint32_t) { g_voiceLeftMs = 6000; }, [](uint32_t) { return g_voiceLeftMs > 0; });
    const uint32_t banner = FrameCreate(m_parent, 0, 40, AlAlertContentsBannerProc, nullptr);
    TArray<char16_t> text;
    AlLiteralText(u"Hear ye", &text);
    AlBannerText set{text.Data(), 77};
    FrameSendMsg(banner, AL_BANNER_MSG_SET_TEXT, &set, nullptr);
    for (int i = 0; i < 70; ++i) {  // 7 s: the voice ends at 6.5 s
        Steps(1);
        g_voiceLeftMs = g_voiceLeftMs > 100 ? g_voiceLeftMs - 100 : 0;
        if (i == 64) {
            EXPECT_FLOAT_EQ(FrameGetOpacity(FrameGetChild(banner, 0)), 1.0f);
        }
    }
    EXPECT_LT(FrameGetOpacity(FrameGetChild(banner, 0)), 1.0f);
    Steps(12);
    EXPECT_FALSE(FrameIsValid(banner));
    AlSetVoiceHooks(nullptr, nullptr);
}

// The level announcement: the points line and its button only with
// points; it closes when its alert is dismissed elsewhere, and another
// alert's dismissal leaves it.
TEST_F(AlertCardTest, TheLevelAnnouncementClosesWithItsAlert) {
    uint32_t id = Add(AL_TYPE_CONTENTS_LEVEL, u"", 2);
    const uint32_t other = Add(AL_TYPE_CONTENTS_LEVEL, u"", 3);
    uint32_t level = FrameCreate(m_parent, 0, 41, AlAlertContentsLevelProc, &id);
    Update();
    EXPECT_FALSE(FrameIsShown(FrameGetChild(level, 1)));
    EXPECT_EQ(Plain(FrameGetChild(level, 3)), u"");
    Alerts().DismissAlertById(other);
    Steps(1);
    ASSERT_TRUE(FrameIsValid(level));
    Alerts().DismissAlertById(id);
    Steps(1);
    EXPECT_FALSE(FrameIsValid(level));

    AlSetTraitPoints([] { return 3u; });
    id = Add(AL_TYPE_CONTENTS_LEVEL, u"", 4);
    level = FrameCreate(m_parent, 0, 41, AlAlertContentsLevelProc, &id);
    Update();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(level, 1)));
    EXPECT_EQ(Plain(FrameGetChild(level, 3)), u"3 points");
    AlSetTraitPoints(nullptr);
    FrameDestroy(level);

    // An id the context no longer holds: the frame closes itself, logged.
    const unsigned failures = DataCheckGetFailures();
    uint32_t gone = 999999;
    level = FrameCreate(m_parent, 0, 41, AlAlertContentsLevelProc, &gone);
    Steps(1);
    EXPECT_FALSE(FrameIsValid(level));
    EXPECT_GT(DataCheckGetFailures(), failures);
}

// The invitation's accept and decline are 32 x 32 icons the player can
// press (they had neither art nor size); each press answers the
// invitation once through the game's hook, and its alert's dismissal
// closes the widget.
TEST_F(AlertCardTest, TheInvitationsButtonsAnswerItOnceAndCloseIt) {
    static std::vector<std::pair<uint32_t, bool>> answers;
    answers.clear();
    AlSetInviteAnswer([](const Alert::CAlert& alert, bool accept) { answers.emplace_back(alert.GetId(), accept); });
    for (const bool accept : {true, false}) {
        uint32_t id = Add(AL_TYPE_CONTENTS_INVITE, u"Rowan", 1);
        const uint32_t invite = FrameCreate(m_parent, 0, 42, AlAlertContentsInviteProc, &id);
        Update();
        for (uint32_t child : {0u, 1u})
            EXPECT_EQ(FrameGetNativeSizeOrZero(FrameGetChild(invite, child)).x, AL_ICON_BUTTON_SIZE) << child;
        FrameNotify(FrameGetChild(invite, accept ? 0 : 1), CTL_BTN_NOTIFY_CLICKED, 0, nullptr);
        Steps(1);
        EXPECT_FALSE(FrameIsValid(invite)) << accept;
        ASSERT_EQ(answers.size(), 1u) << accept;
        EXPECT_EQ(answers[0], std::make_pair(id, accept));
        answers.clear();
    }
    AlSetInviteAnswer(nullptr);
}

}  // namespace
}  // namespace Ui
