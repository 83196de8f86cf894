// Text with chat links: which codes become links, which stay literal, the
// quoted pieces, who may click, and what a click does.

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlGameHooks.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

// Drives the text control that turns bracketed chat codes into links, with test doubles around it:
// a decoder that builds a fake object from a code's letters, an action log, a host frame that
// records notifications and a frame that records map broadcasts. Show wraps plain text as a coded
// literal and hands it to the control, which asks the decoder about each well formed code. Tests
// then read the shown text, the link table and the counters. Clicks and hovers are sent as
// notifications from the control's text child, so no pointer is involved.
int g_released = 0;
int g_decodes = 0;

// Lives on the heap and is freed only through its own Release, so the count of releases can be
// held against the count of decoded objects to see that none is kept too long.
class FakeLink final : public CtlDataLinkObject {
public:
    uint32_t kind = 2;
    std::u16string text;
    uint32_t color = 0xFF10A0F0;
    uint8_t user[16] = {};
    bool hasObject = true, hasPosition = false;
    Coord2f position{FLT_MAX, FLT_MAX};
    uint32_t id = 7;

    uint32_t Kind() const override { return kind; }
    // An empty text is reported as null, not as a pointer to an empty string.
    const char16_t* DisplayText() const override { return text.empty() ? nullptr : text.c_str(); }
    uint32_t LinkColor() const override { return color; }
    // Fills the buffer for every kind; only the return value tells whether the bytes are a user's
    // id.
    bool GetUserId(uint8_t out[16]) const override {
        for (int i = 0; i < 16; ++i)
            out[i] = user[i];
        return kind == CTL_DATA_LINK_USER;
    }
    bool HasObject() const override { return hasObject; }
    uint32_t ObjectId() const override { return id; }
    // Writes the position even when it returns false. The default of FLT_MAX on both axes then
    // reaches the caller, so the result has to be checked first.
    bool GetPosition(Coord2f* pos) const override {
        *pos = position;
        return hasPosition;
    }
    void Release() override {
        ++g_released;
        delete this;
    }
};

// "[&K<kind letter>...]": the letter after K names the kind ('A' + kind);
// a code whose third letter is 'x' has no object, 'v' an invalid text,
// 'm' names the local user, 'p' has a map position.
class FakeDecoder final : public ICtlDataLinkDecoder {
public:
    // The code arrives with its brackets, so the letters start at index 2. For "[&KMp]" the count
    // is 6, the kind is 'M' - 'A' = 12 and the flag is 'p'; for "[&KC]" the count is 5 and index 4
    // is the closing bracket, which is why the flag is read only above 5. Each success returns a
    // new object that the caller has to release.
    CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) override {
        ++g_decodes;
        if (count < 5 || code[2] != u'K')
            return nullptr;
        auto* link = new FakeLink;
        link->kind = static_cast<uint32_t>(code[3] - u'A');
        // String 12 is registered as "Sword" in SetUp, which is the name all decoded links show.
        link->text = Coded(u"{12}");
        const char16_t flag = count > 5 ? code[4] : 0;
        if (flag == u'x')
            link->hasObject = false;
        if (flag == u'v')
            link->text = std::u16string(u"\x0002\x0004", 2);
        // Matches the account id that SetUp's hook reports: a 1 followed by fifteen zeros.
        if (flag == u'm')
            link->user[0] = 1;
        if (flag == u'p') {
            link->hasPosition = true;
            link->position = Coord2f{10, 20};
        }
        return link;
    }
};

struct BroadcastLog {
    std::vector<uint32_t> ids;
    CtlWorldMapFocus focus{};
};
BroadcastLog g_broadcasts;

// Keeps the ids in order of arrival, so a test can check that the map is shown before it is
// focused. The focus record is copied by value and can be read after the broadcast has ended.
void MapRecorderProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == CTL_MSG_WORLD_MAP_SHOW || hdr->msgId == CTL_MSG_WORLD_MAP_FOCUS) {
        g_broadcasts.ids.push_back(hdr->msgId);
        if (hdr->msgId == CTL_MSG_WORLD_MAP_FOCUS)
            g_broadcasts.focus = *static_cast<const CtlWorldMapFocus*>(in);
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// The recording parent of the tests' frames reads a notification 3 as a
// list item's; the control's click (also 3) carries its own record.
std::vector<FrameNotifyRecord> g_linkNotices;

void LinkParentProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_NOTIFY) {
        g_linkNotices.push_back(*static_cast<const FrameNotifyRecord*>(in));
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

// Counts by id, so other notifications that reach the host do not change the number.
size_t Clicks() {
    size_t n = 0;
    for (const FrameNotifyRecord& r : g_linkNotices)
        n += r.notifyId == CTL_TEXT_DATA_LINK_NOTIFY_CLICK;
    return n;
}

struct ActionLog final : ICtlDataLinkActions {
    std::vector<uint32_t> kinds;
    void Act(uint32_t, const CtlDataLinkObject& object, uint32_t) override { kinds.push_back(object.Kind()); }
};

class CtlTextDataLinkTest : public UiCtlTest {
protected:
    // The base goes first because it provides the parent and the string table. The link templates
    // are replaced by readable ones, so a link shows up in plain text as "{link 0 #10A0F0:Sword}":
    // its index, its colour and its text.
    void SetUp() override {
        UiCtlTest::SetUp();
        g_released = g_decodes = 0;
        g_broadcasts = {};
        g_linkNotices.clear();
        m_host = FrameCreate(m_parent, 0, 8, LinkParentProc, nullptr);
        FrameSetPosSize(m_host, Coord2f{0, 0}, Coord2f{1024, 768});
        m_strings.Set(0, 12, u"Sword");
        // Passes its parameter straight through; Show puts the whole test text in as that literal.
        m_strings.Set(0, 30, u"%str1%");
        m_strings.Set(0, CTL_TEXT_EMPTY, u"");
        m_strings.Set(0, CTL_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, CTL_TEXT_LINK_PLAIN, u"{plain %num1% %str2%:%str1%}");
        m_strings.Set(0, CTL_TEXT_LINK_DEFAULT, u"{link %num1%:%str1%}");
        m_strings.Set(0, CTL_TEXT_LINK_COLORED, u"{link %num1% %str2%:%str1%}");
        CtlDataLinkSetDecoder(&m_decoder);
        CtlDataLinkSetActions(&m_actions);
        CtlUiSetLocalAccountHook([](uint8_t id[16]) {
            for (int i = 0; i < 16; ++i)
                id[i] = i == 0 ? 1 : 0;
            return true;
        });
    }
    // The decoder and the action log are members of the fixture but registered globally, so they
    // have to be unregistered before the fixture is destroyed.
    void TearDown() override {
        CtlDataLinkSetDecoder(nullptr);
        CtlDataLinkSetActions(nullptr);
        CtlUiSetLocalAccountHook(nullptr);
        UiCtlTest::TearDown();
    }
    // The control showing the literal text, decoded.
    uint32_t Show(const std::u16string& text, const CtlTextDataLinkParams* params = nullptr) {
        const uint32_t frame =
            FrameCreate(m_host, 0, 4, CtlTextDataLinkProc, const_cast<CtlTextDataLinkParams*>(params));
        FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{400, 40});
        TArray<char16_t> coded;
        const std::u16string literal = text + u'\0';
        TextSetBufferStrWithParams(&coded, 30, {TextParam::Literal(7, TextLiteral(literal.c_str()))});
        CtlTextDataLinkSetText(frame, coded.begin());
        Decode();
        Decode();
        return frame;
    }
    // The count includes the closing zero, hence the minus 1. An array with nothing in it gives
    // length 0 instead of a count that wraps below zero.
    static std::u16string Shown(uint32_t frame) {
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(frame, CTL_TEXT_DATA_LINK_CHILD_TEXT), &text);
        return std::u16string(text.begin(), text.Count() ? text.Count() - 1 : 0);
    }
    static void ClickLink(uint32_t frame, uint32_t index, uint32_t button = 0) {
        CtlTextLinkClicked clicked{index, button};
        FrameNotify(FrameGetChild(frame, CTL_TEXT_DATA_LINK_CHILD_TEXT), CTL_TEXT_NOTIFY_LINK_CLICKED, index,
                    &clicked);
    }
    FakeDecoder m_decoder;
    ActionLog m_actions;
    uint32_t m_host = 0;
};

TEST_F(CtlTextDataLinkTest, TextWithoutCodesShowsUnchangedWithNoLinks) {
    const uint32_t frame = Show(u"Hello [world] & [friends]");
    EXPECT_EQ(Shown(frame), u"Hello [world] & [friends]");
    EXPECT_EQ(CtlTextDataLinkGet(frame)->LinkCount(), 0u);
    // The brackets and the ampersand are there but never as "[&" together, so the decoder is not
    // even asked.
    EXPECT_EQ(g_decodes, 0);
    EXPECT_TRUE(CtlTextDataLinkGet(frame)->LinkCheck());
}

TEST_F(CtlTextDataLinkTest, CodesThatAreNotCodesOrDoNotDecodeStayLiteral) {
    struct Case {
        std::u16string text;
        int decodes;
    };
    const Case cases[] = {
        {u"[&]", 0},                 // no code characters
        {u"a [&ab*c] b", 0},         // a character outside Base64
        {u"[&abc", 0},               // not closed
        {u"[&ab\u00e9c]", 0},        // above 0xFF
        {u"[&Zm9v]", 1},             // well formed, the decoder knows nothing of it
        {u"x[&KFx]y", 1},            // a PvP game that is gone
        {u"[&KKx] [&KLx]", 2},       // a skin and an outfit that are gone
        {u"[&KCv]", 1},              // an item whose text is not coded text
    };
    for (const Case& c : cases) {
        // SetUp runs once for the whole test, so each case has to clear the counters itself.
        g_decodes = g_released = 0;
        const uint32_t frame = Show(c.text);
        EXPECT_EQ(Shown(frame), c.text) << Narrow(c.text);
        EXPECT_EQ(CtlTextDataLinkGet(frame)->LinkCount(), 0u) << Narrow(c.text);
        EXPECT_EQ(g_decodes, c.decodes) << Narrow(c.text);
        // An object that yields no link is released at once, before the frame is destroyed.
        // "[&KKx] [&KLx]" gives two decodes and two releases; "[&Zm9v]" is decoded to null, which
        // leaves nothing to release.
        EXPECT_EQ(g_released, c.decodes == 0 || c.text == u"[&Zm9v]" ? 0 : c.decodes) << Narrow(c.text);
        FrameDestroy(frame);
    }
}

TEST_F(CtlTextDataLinkTest, LinksTakeTheirColourAndTheLocalUserIsNotClickable) {
    const uint32_t frame = Show(u"see [&KC] and [&KIm] or [&KI], [&KD]");
    EXPECT_EQ(Shown(frame), u"see {link 0 #10A0F0:Sword} and {plain 1 #FFFFFF:Sword} or "
                            u"{link 2 #10A0F0:Sword}, {plain 3 #FFFFFF:Sword}");
    ICtlTextDataLink* links = CtlTextDataLinkGet(frame);
    // Links that are not clickable keep their place in the table, so the indexes run on: the local
    // user is 1 and the last item is 3.
    ASSERT_EQ(links->LinkCount(), 4u);
    EXPECT_EQ(links->Link(1)->Kind(), CTL_DATA_LINK_USER);
    // A user first and a later user: not a plain mention.
    EXPECT_TRUE(links->LinkCheck());
    const uint32_t mention = Show(u"[&KI] [&KC] [&KI]");
    // The first text also holds two users but opens with an item, and it passes the check.
    EXPECT_FALSE(CtlTextDataLinkGet(mention)->LinkCheck());
    FrameDestroy(frame);
    FrameDestroy(mention);
    // Destroying the frames releases their objects: 4 from the first text and 3 from the second.
    EXPECT_EQ(g_released, 7);
}

TEST_F(CtlTextDataLinkTest, TextAfterAQuoteMarkerIsQuotedAndTheMarkerHidden) {
    const uint32_t frame = Show(u"Ann: <quote>hi [&KC]!<quote>");
    // Each piece of quoted text gets its own numbered marker, before and after the link. The
    // closing marker has no text behind it and leaves nothing.
    EXPECT_EQ(Shown(frame), u"Ann: <quote=3>hi {link 0 #10A0F0:Sword}<quote=1>!");
    // Characters a literal cannot carry are dropped, not asserted on.
    TArray<CtlDataLinkObject*> links;
    TArray<char16_t> coded;
    // The literal is split before the b because b is a hex digit and would otherwise become part
    // of the escape.
    CtlTextDataLinkProcess(u"a\x0001\x0005" u"b", 0, nullptr, &links, &coded);
    EXPECT_TRUE(TextValidateCoded(coded.begin()));
}

TEST_F(CtlTextDataLinkTest, ClicksNotifyAndOpenTheMapOnlyWhereThereIsAPlace) {
    const uint32_t recorder = FrameCreate(m_parent, 0, 9, MapRecorderProc, nullptr);
    FrameSubscribeMsg(recorder, CTL_MSG_WORLD_MAP_SHOW);
    FrameSubscribeMsg(recorder, CTL_MSG_WORLD_MAP_FOCUS);
    const uint32_t frame = Show(u"[&KM] [&KMp] [&KF] [&KC] [&KE]");
    // Drops whatever was recorded while the control was set up, so index 0 is the first click's
    // record.
    g_linkNotices.clear();
    ClickLink(frame, 0);  // an objective without a position
    EXPECT_TRUE(g_broadcasts.ids.empty());
    ASSERT_EQ(Clicks(), 1u);
    EXPECT_EQ(g_linkNotices[0].value, 0u);
    EXPECT_EQ(static_cast<const CtlTextDataLinkClick*>(g_linkNotices[0].data)->object,
              CtlTextDataLinkGet(frame)->Link(0));
    // The 'p' flag gives this objective the position (10, 20), so the click opens the map and
    // hands it the object's id and place.
    ClickLink(frame, 1);
    EXPECT_EQ(g_broadcasts.ids, (std::vector<uint32_t>{CTL_MSG_WORLD_MAP_SHOW, CTL_MSG_WORLD_MAP_FOCUS}));
    EXPECT_EQ(g_broadcasts.focus.byLocation, 0u);
    EXPECT_EQ(g_broadcasts.focus.id, 7u);
    EXPECT_FLOAT_EQ(g_broadcasts.focus.y, 20);
    ClickLink(frame, 2);     // the PvP game
    ClickLink(frame, 3, 0);  // an item with the left button: nothing
    // The same item with button 2 does act, which accounts for the single item in the log.
    ClickLink(frame, 3, 2);
    ClickLink(frame, 9);  // no such link
    EXPECT_EQ(m_actions.kinds, (std::vector<uint32_t>{CTL_DATA_LINK_PVP_GAME, CTL_DATA_LINK_ITEM}));
    // Links 0, 1 and 2 count once and link 3 twice, even where no action followed; index 9 adds
    // nothing.
    EXPECT_EQ(Clicks(), 5u);

    // Without the control's own notification clicks still act.
    const CtlTextDataLinkParams quiet{1};
    const uint32_t other = Show(u"[&KMp]", &quiet);
    g_linkNotices.clear();
    g_broadcasts = {};
    ClickLink(other, 0);
    EXPECT_EQ(Clicks(), 0u);
    EXPECT_EQ(g_broadcasts.ids.size(), 2u);
}

}  // namespace

namespace {

std::vector<const void*> g_tooltipParams;

// On create the input points to the caller's parameter pointer, so one dereference gives the value
// that was passed.
void RecipeTooltipProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        g_tooltipParams.push_back(in ? *static_cast<void**>(in) : nullptr);
    FrameDefaultProc(hdr, in, out);
}

TEST_F(CtlTextDataLinkTest, HoveredLinksOpenTheirKindsTooltipAndUnregisteredKindsNone) {
    g_tooltipParams.clear();
    m_strings.Set(0, CTL_TEXT_PVP_GAME_TOOLTIP, u"A match");
    CtlUiSetTooltipProc(CTL_DATA_LINK_RECIPE, RecipeTooltipProc);
    const uint32_t frame = Show(u"[&KJ] [&KF] [&KH]");
    const uint32_t text = FrameGetChild(frame, CTL_TEXT_DATA_LINK_CHILD_TEXT);
    // The tooltip goes under the hovered link's frame with the record's
    // child code.
    const uint32_t anchor = FrameCreate(m_parent, 0, 40, FrameDefaultProc, nullptr);
    // Reports the hover as the text child would, naming the frame and child code under which the
    // tooltip is to open.
    auto hover = [&](uint32_t index, uint32_t on) {
        CtlTextLinkHover record{index, on, anchor, 5};
        FrameNotify(text, CTL_TEXT_NOTIFY_LINK_HOVER, index, &record);
    };
    hover(0, 1);  // a recipe: the registered procedure, handed the object
    ASSERT_EQ(g_tooltipParams.size(), 1u);
    // The procedure gets the link's own object from the table, not a copy.
    EXPECT_EQ(g_tooltipParams[0], CtlTextDataLinkGet(frame)->Link(0));
    EXPECT_TRUE(FrameGetChild(anchor, 5));
    EXPECT_FALSE(FrameGetChild(frame, CTL_TEXT_DATA_LINK_CHILD_TOOLTIP));
    // Frees child code 5; otherwise the next check would find the recipe's tooltip.
    FrameDestroy(FrameGetChild(anchor, 5));
    hover(2, 1);  // kind 7: nothing registered
    EXPECT_FALSE(FrameGetChild(anchor, 5));
    hover(1, 1);  // a PvP game: the fixed text
    EXPECT_TRUE(FrameGetChild(anchor, 5));
    // There are only three links, so this index must be ignored.
    hover(7, 1);  // outside the table
    // TearDown does not reset this registration, so the test undoes it here.
    CtlUiSetTooltipProc(CTL_DATA_LINK_RECIPE, nullptr);
}

}  // namespace
