// Definition announcements over definitions made in the content arena: the
// pieces a definition names and its timeline, the chat line, an early click
// and the alert it holds, and the pieces a damaged definition leaves out.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Ui/Scenes/Gameplay/GpParts.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/AnchorPoint/AnchorPoint.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Announcement/Announcement.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "tests/Engine/Text/TextTestSupport.h"
#include "tests/Vara/Ui/Widgets/Alert/AlTestSupport.h"

namespace Ui {
namespace {

namespace AnnFields = AnnouncementSchema;

struct AnnChatPost {
    uint32_t channel;
    std::u16string plain;
};
std::vector<AnnChatPost> g_annPosts;
uint32_t g_annTeam = ANNOUNCEMENT_NO_TEAM;

constexpr uint32_t ANN_TEXT_FIRST = 900, ANN_TEXT_SECOND = 901, ANN_TEXT_CHAT = 902, ANN_TEXT_TEAM = 903;

class AnnouncementTest : public AlertWidgetTest {
protected:
    void SetUp() override {
        AlertWidgetTest::SetUp();
        ASSERT_TRUE(ContentArenaStartup());
        g_annPosts.clear();
        g_annTeam = ANNOUNCEMENT_NO_TEAM;
        AnnouncementSinks sinks;
        sinks.chatLine = [](uint32_t channel, const char16_t* coded) {
            // The in-memory strings decode at once.
            TextResults results;
            TextDecodeAsync(TextCoded(coded), &TextResults::Store, &results);
            g_annPosts.push_back({channel, results.texts.empty() ? std::u16string() : results.texts[0]});
        };
        AnnouncementSetSinks(sinks);
        AnnouncementSetTeamIndex([] { return g_annTeam; });
        m_strings.Set(0, ANN_TEXT_FIRST, u"Hold %str1% until %str6%");
        m_strings.Set(0, ANN_TEXT_SECOND, u"The tide turns");
        m_strings.Set(0, ANN_TEXT_CHAT, u"[%str1%|%str2%]");
        m_strings.Set(0, ANN_TEXT_TEAM, u"Your team leads");
        m_strings.Set(0, ANNOUNCEMENT_TEXT_NO_TEAM, u"%str1%");
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        AnnouncementSetSinks({});
        AnnouncementSetTeamIndex(nullptr);
        AlertWidgetTest::TearDown();
    }
    static void Put(uint32_t at, uint32_t value) { BytesStoreLe32(ContentArenaRange(at, 4), value); }
    static uint32_t Block(std::initializer_list<uint32_t> words) {
        const uint32_t at = ContentArenaAlloc(words.size() * 4 + 4);
        uint32_t i = 0;
        for (uint32_t w : words)
            Put(at + 4 * i++, w);
        return at;
    }
    static uint32_t Text(uint32_t id, uint32_t type = 0) { return Block({id, type, 0}); }
    static uint32_t Message(uint32_t type, uint32_t data) { return Block({type, data}); }
    static uint32_t ContentVisual(uint32_t type, uint32_t file) {
        const uint32_t at = ContentArenaAlloc(AnnFields::CONTENT_VISUAL_BYTES);
        Put(at + ContentSchema::RECORD_TYPE, type);
        Put(at + AnnFields::CONTENT_VISUAL_FILE, file);
        return at;
    }
    struct Def {
        uint32_t first = 0, second = 0, background = 0, visual = 0, contentVisual = 0;
        float seconds = 2.0f;
        uint32_t flags = 0, chatText = 0, chatKind = 0;
    };
    static const void* Record(const Def& d) {
        const uint32_t at = ContentArenaAlloc(AnnFields::DEF_BYTES);
        Put(at + ContentSchema::RECORD_TYPE, AnnFields::CONTENT_TYPE_ANNOUNCEMENT);
        Put(at + AnnFields::DEF_MESSAGE_FIRST, d.first);
        Put(at + AnnFields::DEF_MESSAGE_SECOND, d.second);
        Put(at + AnnFields::DEF_BACKGROUND, d.background);
        Put(at + AnnFields::DEF_VISUAL, d.visual);
        uint32_t bits;
        std::memcpy(&bits, &d.seconds, 4);
        Put(at + AnnFields::DEF_SECONDS, bits);
        Put(at + AnnFields::DEF_CONTENT_VISUAL, d.contentVisual);
        Put(at + AnnFields::DEF_FLAGS, d.flags);
        Put(at + AnnFields::DEF_CHAT_TEXT, d.chatText);
        Put(at + AnnFields::DEF_CHAT_KIND, d.chatKind);
        return ContentArenaRange(at, AnnFields::DEF_BYTES);
    }
    AnnouncementDef* Show(const void* def, std::vector<const char16_t*> first = {},
                          std::vector<const char16_t*> second = {}) {
        m_frame = FrameCreate(m_parent, 0, 40, AnnouncementDefProc, nullptr);
        auto* frame = static_cast<AnnouncementDef*>(FrameGetInstance(m_frame));
        frame->Show(def, {first.data(), static_cast<uint32_t>(first.size())},
                    {second.data(), static_cast<uint32_t>(second.size())});
        if (FrameIsValid(m_frame))
            FrameSetPosSize(m_frame, Coord2f{100, 100}, FrameMeasureOrZero(m_frame, Coord2f{0, 0}));
        Update();
        return frame;
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frame, code); }
    std::u16string Line(uint32_t code) const { return Plain(FrameGetChild(Child(code), 0)); }
    uint32_t m_frame = 0;
};

// Both lines (the first with its parameters), the content's image over the
// predefined visual, the band behind; the pieces fade in, hold for the
// definition's seconds and fade out, and then the frame is gone.
TEST_F(AnnouncementTest, ShowsItsPiecesForItsSecondsThenGoes) {
    Show(Record({.first = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_FIRST)),
                 .second = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_SECOND)),
                 .background = Block({0, 3}),
                 .visual = Block({0}),
                 .contentVisual = ContentVisual(AnnFields::CONTENT_TYPE_VISUAL_IMAGE, 0x12345),
                 .seconds = 2.0f}),
         {u"the gate", u"", u"", u"", u"", u"dawn"});
    EXPECT_EQ(Line(ANNOUNCEMENT_CHILD_FIRST), u"Hold the gate until dawn");
    EXPECT_EQ(Line(ANNOUNCEMENT_CHILD_SECOND), u"The tide turns");
    auto* image = static_cast<SimpleImage*>(FrameGetInstance(Child(ANNOUNCEMENT_CHILD_VISUAL)));
    ASSERT_TRUE(image);
    EXPECT_EQ(CtlArtFileId(image->GetTexture()), 0x12345u);
    auto* band = static_cast<AnnouncementBackground*>(FrameGetInstance(Child(ANNOUNCEMENT_CHILD_BACKGROUND)));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->Art(), ANNOUNCEMENT_BACKGROUNDS[3]);
    // The visual leads the row; the first line sits above the second.
    const Rect2f visual = FrameGetScreenRect(Child(ANNOUNCEMENT_CHILD_VISUAL)),
                 first = FrameGetScreenRect(Child(ANNOUNCEMENT_CHILD_FIRST)),
                 second = FrameGetScreenRect(Child(ANNOUNCEMENT_CHILD_SECOND));
    EXPECT_LE(visual.x1, first.x0);
    EXPECT_GT(first.y0, second.y0);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(ANNOUNCEMENT_CHILD_FIRST)), 0.0f);
    Steps(10);  // 1 s: in
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(ANNOUNCEMENT_CHILD_FIRST)), 1.0f);
    Steps(14);  // 2.4 s: still held (0.5 s, then the definition's 2 s)
    EXPECT_TRUE(FrameIsValid(m_frame));
    EXPECT_FLOAT_EQ(FrameGetOpacity(Child(ANNOUNCEMENT_CHILD_SECOND)), 1.0f);
    Steps(3);  // 2.7 s: fading
    ASSERT_TRUE(FrameIsValid(m_frame));
    EXPECT_LT(FrameGetOpacity(Child(ANNOUNCEMENT_CHILD_SECOND)), 1.0f);
    Steps(4);  // 3.1 s: gone
    EXPECT_FALSE(FrameIsValid(m_frame));
    EXPECT_TRUE(g_annPosts.empty());  // no chat text: nothing posted
}

// The chat line names both lines (parameter 14 empty without a second
// message) on the channel of its kind; an unknown kind posts on the first.
TEST_F(AnnouncementTest, TheChatLineNamesBothLinesOnItsKindsChannel) {
    const struct {
        uint32_t kind, channel;
    } cases[] = {{0, 24}, {2, 27}, {5, 32}, {9, 24}};
    for (const auto& c : cases) {
        g_annPosts.clear();
        Show(Record({.first = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_SECOND)), .chatText = ANN_TEXT_CHAT,
                     .chatKind = c.kind}));
        ASSERT_EQ(g_annPosts.size(), 1u) << c.kind;
        EXPECT_EQ(g_annPosts[0].channel, c.channel) << c.kind;
        EXPECT_EQ(g_annPosts[0].plain, u"[The tide turns|]") << c.kind;
        FrameDestroy(m_frame);
    }
}

// A clickable announcement clicked early closes at once and lets go of the
// banner alert carrying its definition when it holds it; one that does not
// hold it leaves the alert, and a click on one not clickable does nothing.
TEST_F(AnnouncementTest, AClickClosesItAndLetsGoOfItsAlert) {
    const struct {
        uint32_t flags;
        bool closes, dismisses;
    } cases[] = {{AnnFields::DEF_FLAG_CLICKABLE | AnnFields::DEF_FLAG_HOLDS_ALERT, true, true},
                 {AnnFields::DEF_FLAG_CLICKABLE, true, false},
                 {AnnFields::DEF_FLAG_HOLDS_ALERT, false, false}};
    for (const auto& c : cases) {
        const void* def = Record({.first = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_SECOND)), .flags = c.flags});
        Alert::CAlert alert(AL_TYPE_CHAT_BANNER);
        alert.SetRecord(def).SetText(u"banner");
        ASSERT_TRUE(Alerts().AddAlert(alert));
        Show(def);
        Steps(5);
        FrameMouseRecord mouse{};
        FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
        Update();
        EXPECT_EQ(FrameIsValid(m_frame), !c.closes) << c.flags;
        EXPECT_EQ(Dismissed(alert.GetId()), c.dismisses) << c.flags;
        FrameDestroyIfValid(m_frame);
        Alerts().DismissAlertById(alert.GetId());
        Alerts().Purge();
    }
}

// A server text list naming a definition is a banner alert the banner tray
// plays as its banner, the list's texts filling the lines' parameters: one
// that holds its alert keeps it until it closes, then the next banner
// shows; one that does not lets it go at once. A list whose record is no
// definition (a coded-text record) is logged and dismissed.
TEST_F(AnnouncementTest, TheBannerTrayPlaysTheDefinitionAServerListNames) {
    const uint32_t text = ContentArenaAlloc(AnnFields::DEF_BYTES);
    Put(text + ContentSchema::RECORD_TYPE, 82);
    const struct {
        uint32_t flags;
        const void* record;
        bool plays, held;
    } cases[] = {
        {AnnFields::DEF_FLAG_HOLDS_ALERT, nullptr, true, true},
        {0, nullptr, true, false},
        {0, ContentArenaRange(text, AnnFields::DEF_BYTES), false, false},
    };
    for (const auto& c : cases) {
        const void* def = c.record ? c.record
                                   : Record({.first = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_FIRST)),
                                             .second = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_SECOND)),
                                             .seconds = 1.0f,
                                             .flags = c.flags});
        const unsigned failures = DataCheckGetFailures();
        MakeTray(AlTrayBannerProc);
        Alert::CAlert list(AL_TYPE_SERVER_TEXTS);
        list.SetRecord(def).SetValues(5, 1, 0).AddLine(u"the quay");
        ASSERT_TRUE(Alerts().AddAlert(list));
        const uint32_t after = Add(AL_TYPE_CHAT_BANNER, u"The fair opens");
        Update();
        const uint32_t shown = AlertWidgetTest::Child(0);
        ASSERT_TRUE(shown) << c.flags;
        EXPECT_EQ(Dismissed(list.GetId()), !c.held) << c.flags;
        EXPECT_EQ(DataCheckGetFailures(), failures + (c.plays ? 0 : 1)) << c.flags;
        if (c.plays) {
            EXPECT_EQ(Plain(FrameGetChild(FrameGetChild(shown, ANNOUNCEMENT_CHILD_FIRST), 0)), u"Hold the quay until ")
                << c.flags;
            EXPECT_EQ(Plain(FrameGetChild(FrameGetChild(shown, ANNOUNCEMENT_CHILD_SECOND), 0)), u"The tide turns");
            EXPECT_FALSE(Dismissed(after));
            // In, one second, out: then the list's alert goes and the next
            // banner shows.
            Steps(25);
            EXPECT_TRUE(Dismissed(list.GetId())) << c.flags;
        }
        ASSERT_TRUE(AlertWidgetTest::Child(0)) << c.flags;
        EXPECT_EQ(Plain(FrameGetChild(AlertWidgetTest::Child(0), 0)), u"The fair opens") << c.flags;
        EXPECT_TRUE(Dismissed(after));
        FrameDestroyIfValid(m_tray);
        m_tray = 0;
        Alerts().DismissAlertById(list.GetId());
        Alerts().DismissAlertById(after);
        Alerts().Purge();
    }
}

// What a damaged definition leaves out, each logged, the rest shown: a PvP
// line for a character on no team (a chat error) or an unknown team, a
// team list without the character's team, an unknown message or text type,
// more than six parameters (the first six kept), a background row past the
// table or of another type, a predefined visual row past its table, a
// content image whose file id encodes no name and a content visual of an
// unknown type.
TEST_F(AnnouncementTest, ADamagedDefinitionLeavesOutThePieceAndSaysSo) {
    const uint32_t pvp = Block({0, 0, Text(ANN_TEXT_TEAM), 0});
    const uint32_t teamList = Block({Block({1, Text(ANN_TEXT_SECOND), 2, Text(ANN_TEXT_TEAM)}), 2});
    // A count far past the list's bytes ends with the content.
    const uint32_t longList = Block({Block({1, Text(ANN_TEXT_SECOND)}), 0xFFFFFFFF});
    const struct {
        const char* name;
        uint32_t team;
        Def def;
        uint32_t missing;  // the child left out
        size_t posts;
    } cases[] = {
        {"pvp, no team", 4, {.first = Message(AnnFields::MESSAGE_TYPE_PVP, pvp)}, ANNOUNCEMENT_CHILD_FIRST, 1},
        {"pvp, team 9", 9, {.first = Message(AnnFields::MESSAGE_TYPE_PVP, pvp)}, ANNOUNCEMENT_CHILD_FIRST, 0},
        {"team list, team 3", 3, {.first = Message(AnnFields::MESSAGE_TYPE_TEAM_LIST, teamList)}, ANNOUNCEMENT_CHILD_FIRST, 1},
        {"message type 3", 0, {.first = Message(3, Text(ANN_TEXT_SECOND))}, ANNOUNCEMENT_CHILD_FIRST, 0},
        {"text type 1", 0, {.first = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_SECOND, 1))}, ANNOUNCEMENT_CHILD_FIRST, 0},
        {"background row 4", 0, {.first = Message(0, Text(ANN_TEXT_SECOND)), .background = Block({0, 4})},
         ANNOUNCEMENT_CHILD_BACKGROUND, 0},
        {"background type 1", 0, {.first = Message(0, Text(ANN_TEXT_SECOND)), .background = Block({1, 0})},
         ANNOUNCEMENT_CHILD_BACKGROUND, 0},
        {"visual row 2", 0, {.first = Message(0, Text(ANN_TEXT_SECOND)), .visual = Block({2})}, ANNOUNCEMENT_CHILD_VISUAL, 0},
        {"content image of no file name", 0,
         {.first = Message(0, Text(ANN_TEXT_SECOND)),
          .contentVisual = ContentVisual(AnnFields::CONTENT_TYPE_VISUAL_IMAGE, 0xFFFFFFF0)},
         ANNOUNCEMENT_CHILD_VISUAL, 0},
        {"content visual 85", 0, {.first = Message(0, Text(ANN_TEXT_SECOND)), .contentVisual = ContentVisual(85, 7)},
         ANNOUNCEMENT_CHILD_VISUAL, 0},
    };
    for (const auto& c : cases) {
        g_annPosts.clear();
        g_annTeam = c.team;
        Def def = c.def;
        def.second = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_SECOND));
        const unsigned failures = DataCheckGetFailures();
        Show(Record(def));
        EXPECT_EQ(DataCheckGetFailures(), failures + 1) << c.name;
        ASSERT_TRUE(FrameIsValid(m_frame)) << c.name;
        const uint32_t piece = Child(c.missing);  // a line's frame stays without its text
        EXPECT_TRUE(!piece || (c.missing == ANNOUNCEMENT_CHILD_FIRST && !FrameGetChild(piece, 0))) << c.name;
        EXPECT_EQ(Line(ANNOUNCEMENT_CHILD_SECOND), u"The tide turns") << c.name;
        EXPECT_EQ(g_annPosts.size(), c.posts) << c.name;
        FrameDestroy(m_frame);
    }
    // A team list whose count runs far past the content stops where the
    // content ends (it used to walk four billion entries).
    g_annTeam = 3;
    Show(Record({.first = Message(AnnFields::MESSAGE_TYPE_TEAM_LIST, longList)}));
    EXPECT_TRUE(FrameIsValid(m_frame));
    FrameDestroy(m_frame);
    // The team's own lines: PvP by index, the list by team.
    g_annTeam = 2;
    Show(Record({.first = Message(AnnFields::MESSAGE_TYPE_PVP, pvp), .second = Message(AnnFields::MESSAGE_TYPE_TEAM_LIST, teamList)}));
    EXPECT_EQ(Line(ANNOUNCEMENT_CHILD_FIRST), u"Your team leads");
    EXPECT_EQ(Line(ANNOUNCEMENT_CHILD_SECOND), u"Your team leads");
    FrameDestroy(m_frame);

    const unsigned failures = DataCheckGetFailures();
    Show(Record({.first = Message(AnnFields::MESSAGE_TYPE_TEXT, Text(ANN_TEXT_FIRST))}),
         {u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    EXPECT_EQ(DataCheckGetFailures(), failures + 1);
    EXPECT_EQ(Line(ANNOUNCEMENT_CHILD_FIRST), u"Hold a until f");
    auto* line = static_cast<AnnouncementMessage*>(FrameGetInstance(Child(ANNOUNCEMENT_CHILD_FIRST)));
    EXPECT_EQ(line->ParamCount(), ANNOUNCEMENT_PARAMS_MAX);
}

// Without a definition the frame goes at once; from the queue's create
// parameter, an unknown data id is no definition.
TEST_F(AnnouncementTest, WithoutADefinitionItGoes) {
    Show(nullptr);
    EXPECT_FALSE(FrameIsValid(m_frame));
    GpAnnounceDefParam param{{0, 0, 424242}, {}};
    m_frame = FrameCreate(m_parent, 0, 41, AnnouncementDefProc, &param);
    Update();
    EXPECT_FALSE(FrameIsValid(m_frame));
}

// ---- text announcements ----

std::vector<uint32_t> g_textNotes;
void TextQueueProc(const FrameMsgHeader* hdr, void* in, void*) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && in)
        g_textNotes.push_back(static_cast<const FrameNotifyRecord*>(in)->notifyId);
}

class AnnouncementTextTest : public AlertWidgetTest {
protected:
    void TearDown() override {
        FrameDestroyIfValid(m_queue);
        AnchorPointSetFlags(30, 0);
        AlertWidgetTest::TearDown();
    }
    AnnouncementText* Start(uint32_t anchor, uint32_t flags) {
        g_textNotes.clear();
        m_queue = FrameCreate(FrameGetRootId(), 0, 90, TextQueueProc, nullptr);
        FrameSetPosSize(m_queue, Coord2f{0, 0}, Coord2f{1024, 768});
        const TArray<char16_t> coded = UiLiteral(u"The gate holds");
        AnnouncementTextParam param{anchor, coded.Data(), flags, 0xFF00FF00};
        m_text = FrameCreate(m_queue, 0, 1, AnnouncementTextProc, &param);
        Update();
        FrameSetPosSize(m_text, Coord2f{300, 300}, FrameMeasureOrZero(m_text, Coord2f{0, 0}));
        FrameSendMsg(m_text, FRAME_MSG_EX, nullptr, nullptr);
        return static_cast<AnnouncementText*>(FrameGetInstance(m_text));
    }
    uint32_t m_queue = 0, m_text = 0;
};

// In 0.5 s, held 2 s, out over the last second while it flies: to the
// anchor's point when the anchor is usable (centred on it), to the frame's
// own corner otherwise; at 4 s the queue hears it is done. The band wipes
// in and out over the first second unless flag 0x40 leaves it out.
TEST_F(AnnouncementTextTest, FadesInHoldsAndFliesToItsAnchorInFourSeconds) {
    AnchorPointSetWithFlags(30, Coord2f{800, 600}, ANCHOR_POINT_FLAG_USABLE);
    struct Case {
        uint32_t anchor, flags;
        bool band;
        Coord2f centre;  // of the text at the end, on the screen; (0, 0): the frame's corner
    } const cases[] = {{30, 0, true, {800, 600}}, {ANCHOR_POINTS, ANNOUNCEMENT_TEXT_NO_BAND, false, {0, 0}}};
    for (const Case& c : cases) {
        AnnouncementText* text = Start(c.anchor, c.flags);
        EXPECT_EQ(text->Wiping(), c.band);
        const uint32_t line = FrameGetChild(m_text, 0);
        EXPECT_EQ(Plain(line), u"The gate holds");
        EXPECT_EQ(CtlTextGetFont(line), 10);
        Steps(10);
        EXPECT_GT(FrameGetOpacity(line), 0.9f);
        EXPECT_FALSE(text->Wiping());
        Steps(19);
        EXPECT_FALSE(text->Moving());
        Steps(3);
        EXPECT_TRUE(text->Moving());
        EXPECT_TRUE(g_textNotes.empty());
        Steps(9);
        EXPECT_EQ(g_textNotes, std::vector<uint32_t>{3});
        const Rect2f r = FrameGetScreenRect(line);
        const Rect2f frame = FrameGetScreenRect(m_text);
        const float inset = (frame.y1 - frame.y0 - (r.y1 - r.y0)) / 2;
        if (c.anchor < ANCHOR_POINTS) {
            EXPECT_NEAR((r.x0 + r.x1) / 2 - inset, c.centre.x, 10.0f);
        } else {
            EXPECT_NEAR(r.x0, frame.x0 + inset, 1.0f);
        }
        EXPECT_LT(FrameGetOpacity(line), 0.05f);
        FrameDestroyIfValid(m_queue);
    }
}

TEST_F(AnnouncementTextTest, LinkTagsAreStrippedFromTheText) {
    const struct {
        const char16_t *in, *out;
    } cases[] = {{u"<a=3>Tidewatch</a> holds", u"Tidewatch holds"},
                 {u"<a>x</a><b>y</b>", u"x<b>y</b>"},
                 {u"plain", u"plain"},
                 {u"cut <a=1", u"cut "}};
    for (const auto& c : cases) {
        TArray<char16_t> text;
        for (const char16_t* at = c.in; *at; ++at)
            text.Add(*at);
        AnnouncementStripLinks(&text);
        EXPECT_EQ(std::u16string(text.Data()), std::u16string(c.out));
    }
}

}  // namespace
}  // namespace Ui
