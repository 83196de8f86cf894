// The hint tray under the hint context: one popup at a time, faded in and
// out, one further hint kept waiting during a fade and any more dropped;
// the player's close by key and by click reported when the fade ends;
// optional hints timed out, essential ones kept; the world map and support
// dialogs, and anchors that move or go, retire a hint; the placement of
// attached and floating popups; the keys of the hint's input actions in its
// text and on its picture, and the movement keys' overlay.

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "Core/Basics/DataCheck.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/File3/FileId.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Widgets/Hint/HintImage.h"
#include "Vara/Ui/Widgets/Hint/HintTray.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Support/TestRandom.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace HintTrayTests {

using namespace Ui;
using HintClient::HintDef;

TEST(HintPlacement, AnAttachedPopupTakesTheFirstCornerThatFitsElseTheOrigin) {
    const Rect2f tray{0, 0, 1000, 800};
    const Coord2f size{200, 100};
    const struct {
        const char* what;
        Rect2f anchor;
        Coord2f pos;
    } cases[] = {
        // Above and to the left of the anchor's centre first.
        {"room everywhere", {490, 390, 510, 410}, {500 - 20 - 200, 400 + 25}},
        {"at the left edge", {90, 390, 110, 410}, {100 + 20, 400 + 25}},
        {"at the top left", {90, 740, 110, 760}, {100 + 20, 750 - 25 - 100}},
        {"at the top right", {900, 740, 920, 760}, {910 - 20 - 200, 750 - 25 - 100}},
        {"an anchor as a point", {500, 400, 500, 400}, {280, 425}},
    };
    for (const auto& c : cases) {
        const Coord2f pos = HintAttachedPosition(tray, c.anchor, size);
        EXPECT_FLOAT_EQ(pos.x, c.pos.x) << c.what;
        EXPECT_FLOAT_EQ(pos.y, c.pos.y) << c.what;
    }
    // Larger than the tray beside any corner: the origin.
    const Coord2f none = HintAttachedPosition(Rect2f{0, 0, 300, 200}, Rect2f{140, 90, 160, 110}, Coord2f{290, 190});
    EXPECT_FLOAT_EQ(none.x, 0);
    EXPECT_FLOAT_EQ(none.y, 0);
    const Coord2f floating = HintFloatingPosition(Coord2f{1000, 800}, size);
    EXPECT_FLOAT_EQ(floating.x, 150);
    EXPECT_FLOAT_EQ(floating.y, 580);
}

TEST(HintPlacement, TheOpacitySpringRisesAndRestsOnlyAtZero) {
    HintSpring spring;
    spring.smoothing = 0.1f;
    spring.target = 1;
    for (int i = 0; i < 60 && spring.current != 1; ++i)
        EXPECT_FALSE(spring.Step(1 / 60.0f));
    EXPECT_EQ(spring.current, 1);
    EXPECT_FALSE(spring.Step(1 / 60.0f));
    spring.target = 0;
    bool rested = false;
    for (int i = 0; i < 60 && !rested; ++i)
        rested = spring.Step(1 / 60.0f);
    EXPECT_TRUE(rested);
    EXPECT_EQ(spring.current, 0);
    EXPECT_EQ(spring.velocity, 0);
}

// The controlled character and its hint record.
class CTrayHintHost final : public HintClient::IHintHost {
public:
    bool HasControlledCharacter() override { return true; }
    bool HasHintRecord() override { return true; }
    bool HasSeen(const HintDef* hint) override { return seen.count(hint->id) != 0; }
    void RecordShown(const HintDef* hint, bool wasSeen) override {
        recorded.push_back(hint->id);
        if (wasSeen)
            seen.insert(hint->id);
    }
    std::set<uint32_t> seen;
    std::vector<uint32_t> recorded;
};

class CDismissals final : public HintClient::IHintContextNotify {
public:
    void OnHintDismissed(const HintDef* hint, uint32_t flag) override { lines.emplace_back(hint->id, flag); }
    std::vector<std::pair<uint32_t, uint32_t>> lines;
};

// The scene under the tray takes Escape with any modifiers, as the gameplay
// scene does for its cancel chain.
uint32_t g_sceneEscapes = 0;
void EscapeSceneProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CREATE)
        FrameRegisterKeyCode(hdr->frameId, 9, FRAME_KEY_ANY_MODIFIERS);
    if (hdr->msgId == FRAME_MSG_KEYCODE_DOWN && static_cast<const FrameKeyRecord*>(in)->code == 9) {
        ++g_sceneEscapes;
        return;
    }
    FrameDefaultProc(hdr, in, out);
}

class HintTrayTest : public UiCtlTest {
protected:
    void SetUp() override {
        static const bool started = (HintContextStartup(), true);
        (void)started;
        // The attention burst starts at a random phase.
        TestRandomStartup();
        UiCtlTest::SetUp();
        AnchorPointReset();
        m_hints = HintClientContext();
        ASSERT_NE(m_hints, nullptr);
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        UiLiteral(&m_body, u"Press the key to jump.");
        m_hints->SetHost(&m_host);
        m_hints->AddNotify(&m_dismissals);
        m_tray = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 22, HintTrayProc, nullptr);
        Update();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_tray);
        for (uint32_t dialog : {HINT_DIALOG_WORLD_MAP, HINT_DIALOG_SUPPORT})
            while (DialogManagerGet()->IsDialogOpen(dialog))
                DialogManagerGet()->ReleaseDialog(dialog);
        m_hints->RemoveNotify(&m_dismissals);
        m_hints->DismissCurrentForced();
        m_hints->SetHost(nullptr);
        AnchorPointReset();
        UiCtlTest::TearDown();
    }
    CHintTray* Tray() const { return HintTrayGet(m_tray); }
    uint32_t Popup() const { return Tray()->GetPopup(); }
    CHintPopup* PopupObject() const {
        return Popup() ? static_cast<CHintPopup*>(FrameGetInstance(Popup())) : nullptr;
    }
    // Frames of a sixtieth of a second.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Step(1 / 60.0f);
    }
    // The fixture keeps each hint until the context has let go of it (the
    // tear-down dismisses the hint still shown).
    HintDef& Hint(uint32_t id, uint32_t kind = 1) {
        HintDef& hint = m_defs.emplace_back();
        hint.id = id;
        hint.kind = kind;
        hint.text = m_body.Data();
        return hint;
    }
    void KeyToPopup(uint32_t code) {
        Press(code);
        Update();
    }
    void ClickOn(uint32_t frame) {
        const Rect2f r = FrameGetScreenRect(frame);
        const float x = (r.x0 + r.x1) / 2, y = (r.y0 + r.y1) / 2;
        MoveTo(x, y);
        Update();
        Click(x, y);
        Update();
    }

    HintClient::CContext* m_hints = nullptr;
    TArray<char16_t> m_body;
    std::deque<HintDef> m_defs;
    CTrayHintHost m_host;
    CDismissals m_dismissals;
    uint32_t m_tray = 0;
};

TEST_F(HintTrayTest, ASecondHintFadesTheFirstAndAThirdDuringTheFadeIsDropped) {
    HintDef &first = Hint(1), &second = Hint(2), &third = Hint(3);
    m_hints->HintShow(&first);
    ASSERT_EQ(Tray()->GetShown(), &first);
    ASSERT_TRUE(Popup());
    EXPECT_TRUE(PopupObject()->IsFloating());
    EXPECT_EQ(g_uiSounds, std::vector<uint32_t>{HINT_SOUND_SHOW});
    Frames(60);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Popup()), 1.0f);
    // Placed low on the left of the screen, inside the tray.
    const Rect2f placed = FrameGetRect(Popup());
    EXPECT_GT(placed.x1 - placed.x0, 100.0f);
    EXPECT_LE(placed.y1, 768 * 0.85f + 0.5f);

    Tray()->OnHintShown(&second);
    Tray()->OnHintShown(&third);
    EXPECT_EQ(Tray()->GetShown(), &first);
    EXPECT_EQ(Tray()->GetPending(), &second);
    Frames(60);
    EXPECT_EQ(Tray()->GetShown(), &second);
    EXPECT_EQ(Tray()->GetPending(), nullptr);
    ASSERT_TRUE(Popup());
    EXPECT_EQ(PopupObject()->GetHint(), &second);
    // A waiting hint the context ends before it shows is forgotten.
    Tray()->OnHintShown(&third);
    Tray()->OnHintDismissed(&third, 1);
    Frames(60);
    EXPECT_EQ(Tray()->GetShown(), nullptr);
    EXPECT_FALSE(Popup());
}

TEST_F(HintTrayTest, ThePlayersCloseByKeyOrClickEndsTheHintWhenTheFadeIsOver) {
    g_sceneEscapes = 0;
    const uint32_t scene = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 23, EscapeSceneProc, nullptr);
    FrameSetDepth(m_tray, 1);
    Update();
    HintDef& hint = Hint(7);
    m_hints->HintShow(&hint);
    Frames(30);
    KeyToPopup(9);
    // The hint takes the first Escape before the scene; still in the
    // context while it fades, the fading popup lets the next Escape through.
    EXPECT_EQ(g_sceneEscapes, 0u);
    EXPECT_EQ(m_hints->GetCurrentHint(), &hint);
    EXPECT_TRUE(m_dismissals.lines.empty());
    Frames(3);
    ASSERT_TRUE(Popup());
    KeyToPopup(9);
    EXPECT_EQ(g_sceneEscapes, 1u);
    Frames(60);
    EXPECT_FALSE(Popup());
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    ASSERT_EQ(m_dismissals.lines.size(), 1u);
    EXPECT_EQ(m_dismissals.lines[0], (std::pair<uint32_t, uint32_t>{7, 0}));
    EXPECT_TRUE(m_host.seen.count(7));
    FrameDestroy(scene);

    // The close button's press closes it the same way.
    HintDef& other = Hint(8);
    m_hints->HintShow(&other);
    Frames(30);
    const uint32_t close = FrameGetChild(Popup(), HINT_FLOATING_CLOSE);
    ASSERT_TRUE(close);
    ClickOn(close);
    Frames(60);
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    ASSERT_EQ(m_dismissals.lines.size(), 2u);
    EXPECT_EQ(m_dismissals.lines[1], (std::pair<uint32_t, uint32_t>{8, 0}));

    // A hint that cannot be closed has no button and ignores the key.
    HintDef& fixed = Hint(9);
    fixed.flags = HintClient::HINT_FLAG_NO_CLOSE;
    m_hints->HintShow(&fixed);
    Frames(30);
    EXPECT_FALSE(FrameGetChild(Popup(), HINT_FLOATING_CLOSE));
    KeyToPopup(9);
    ClickOn(Popup());
    Frames(60);
    EXPECT_EQ(Tray()->GetShown(), &fixed);
    EXPECT_FLOAT_EQ(FrameGetOpacity(Popup()), 1.0f);
}

TEST_F(HintTrayTest, ClosingAHintThatFadesForTheNextStillShowsTheNextAndEndsIt) {
    HintDef &first = Hint(1), &next = Hint(2, 0), &later = Hint(3);
    m_hints->HintShow(&first);
    Frames(30);
    // The context puts the next in its place: the first fades, the next waits.
    m_hints->HintShow(&next);
    ASSERT_EQ(m_hints->GetCurrentHint(), &next);
    ASSERT_EQ(Tray()->GetPending(), &next);
    // The player closes the fading one.
    KeyToPopup(9);
    Frames(60);
    EXPECT_EQ(Tray()->GetShown(), &next);
    ASSERT_TRUE(Popup());
    EXPECT_EQ(PopupObject()->GetHint(), &next);
    EXPECT_EQ(m_hints->GetCurrentHint(), &next);
    // Closed in turn, it ends in the context, which takes the next hint again.
    KeyToPopup(9);
    Frames(60);
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    EXPECT_EQ(m_dismissals.lines,
              (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 0}}));
    m_hints->HintShow(&later);
    EXPECT_EQ(m_hints->GetCurrentHint(), &later);
    EXPECT_EQ(Tray()->GetShown(), &later);
}

TEST_F(HintTrayTest, AnOptionalHintGoesAfterAMinuteAndAnEssentialOneStays) {
    HintDef &optional = Hint(1, 1), &essential = Hint(2, 0);
    m_hints->HintShow(&optional);
    Frames(2);
    Step(59.0f);
    EXPECT_EQ(m_hints->GetCurrentHint(), &optional);
    Step(1.5f);
    Frames(2);
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    ASSERT_EQ(m_dismissals.lines.size(), 1u);
    EXPECT_EQ(m_dismissals.lines[0], (std::pair<uint32_t, uint32_t>{1, 1}));
    EXPECT_FALSE(m_host.seen.count(1));
    Frames(60);
    EXPECT_FALSE(Popup());

    m_hints->HintShow(&essential);
    Frames(2);
    Step(61.0f);
    Frames(2);
    EXPECT_EQ(m_hints->GetCurrentHint(), &essential);
    EXPECT_TRUE(Popup());
}

TEST_F(HintTrayTest, TheWorldMapOrSupportRetireTheHintAndHoldBackThoseNotMeantOverTheMap) {
    HintDef &plain = Hint(1), &overMap = Hint(2);
    overMap.flags = HintClient::HINT_FLAG_OVER_WORLD_MAP;
    for (uint32_t dialog : {HINT_DIALOG_WORLD_MAP, HINT_DIALOG_SUPPORT}) {
        m_dismissals.lines.clear();
        m_hints->HintShow(&overMap);
        Frames(10);
        ASSERT_EQ(Tray()->GetShown(), &overMap);
        DialogManagerGet()->HoldDialog(dialog);
        // Retired whatever its flags.
        ASSERT_EQ(m_dismissals.lines.size(), 1u) << dialog;
        EXPECT_EQ(m_dismissals.lines[0], (std::pair<uint32_t, uint32_t>{2, 1}));
        Frames(60);
        EXPECT_FALSE(Popup());
        // While it is open, a plain hint ends at once; one meant for the
        // map may start, but not over support.
        m_hints->HintShow(&plain);
        EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
        EXPECT_FALSE(Popup());
        m_hints->HintShow(&overMap);
        EXPECT_EQ(Popup() != 0, dialog == HINT_DIALOG_WORLD_MAP) << dialog;
        m_hints->DismissCurrentForced();
        Frames(60);
        DialogManagerGet()->ReleaseDialog(dialog);
    }
}

TEST_F(HintTrayTest, AChainThatLoopsBackWhileSupportIsOpenEndsAfterOneStep) {
    HintDef &first = Hint(1), &second = Hint(2);
    first.next = &second;
    second.next = &first;
    DialogManagerGet()->HoldDialog(HINT_DIALOG_SUPPORT);
    // Neither can show: the first ends, chains to the second, which ends too.
    m_hints->HintShow(&first);
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    EXPECT_FALSE(Popup());
    EXPECT_EQ(m_dismissals.lines, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}, {2, 1}}));
    DialogManagerGet()->ReleaseDialog(HINT_DIALOG_SUPPORT);

    // Shown, the chain follows the player's close as before.
    m_dismissals.lines.clear();
    m_hints->HintShow(&first);
    Frames(30);
    KeyToPopup(9);
    Frames(60);
    EXPECT_EQ(m_hints->GetCurrentHint(), &second);
    Frames(30);
    EXPECT_EQ(Tray()->GetShown(), &second);
    EXPECT_EQ(m_dismissals.lines, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
    // The two hints live on this test's stack: the chain ends here, before
    // the tray goes (its going ends the second, which chains to the first).
    first.next = nullptr;
    FrameDestroyIfValid(m_tray);
    m_hints->DismissCurrentForced();
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
}

TEST_F(HintTrayTest, AnAnchoredHintPointsAtItsAnchorFollowsItAndEndsWhenItGoes) {
    constexpr uint32_t anchor = 20;
    AnchorPointSetWithFlags(anchor, Coord2f{700, 300}, ANCHOR_POINT_FLAG_USABLE);
    AnchorPointFlush();
    HintDef& hint = Hint(5);
    hint.anchor = anchor;
    hint.flags = HintClient::HINT_FLAG_HIGHLIGHT;
    m_hints->HintShow(&hint);
    ASSERT_TRUE(Popup());
    EXPECT_FALSE(PopupObject()->IsFloating());
    EXPECT_TRUE(FrameGetChild(Popup(), HINT_ATTACHED_ARROW));
    EXPECT_TRUE(Tray()->IsHighlighting());
    Frames(30);
    const Coord2f size = FrameGetSize(Popup());
    Rect2f at = FrameGetRect(Popup());
    EXPECT_FLOAT_EQ(at.x0, 700 - 20 - size.x);
    EXPECT_FLOAT_EQ(at.y0, 300 + 25);
    // It moves: the popup follows.
    AnchorPointSetWithFlags(anchor, Coord2f{400, 200}, ANCHOR_POINT_FLAG_USABLE);
    AnchorPointFlush();
    Frames(2);
    at = FrameGetRect(Popup());
    EXPECT_FLOAT_EQ(at.x0, 400 - 20 - size.x);
    EXPECT_FLOAT_EQ(at.y0, 200 + 25);
    // It turns unusable: the hint ends, and a new one for it ends at once.
    AnchorPointSetFlags(anchor, 0);
    AnchorPointFlush();
    ASSERT_EQ(m_dismissals.lines.size(), 1u);
    EXPECT_EQ(m_dismissals.lines[0], (std::pair<uint32_t, uint32_t>{5, 1}));
    EXPECT_FALSE(Tray()->IsHighlighting());
    Frames(60);
    EXPECT_FALSE(Popup());
    m_hints->HintShow(&hint);
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    EXPECT_EQ(m_dismissals.lines.size(), 2u);
    EXPECT_FALSE(Popup());
}

TEST_F(HintTrayTest, ATrayMadeWhileAHintIsShownShowsItAndEndsItWhenItGoes) {
    HintDef& hint = Hint(4);
    FrameDestroy(m_tray);
    m_hints->HintShow(&hint);
    m_tray = FrameCreate(m_parent, FRAME_STYLE_FILL_PARENT, 22, HintTrayProc, nullptr);
    Update();
    EXPECT_EQ(Tray()->GetShown(), &hint);
    FrameDestroy(m_tray);
    m_tray = 0;
    EXPECT_EQ(m_hints->GetCurrentHint(), nullptr);
    ASSERT_EQ(m_dismissals.lines.size(), 1u);
    EXPECT_EQ(m_dismissals.lines[0], (std::pair<uint32_t, uint32_t>{4, 1}));
}

TEST_F(HintTrayTest, AnImageTheArtCannotNameIsLeftOutAndTheHintStillShows) {
    const struct {
        uint32_t image;
        bool shown;
    } cases[] = {
        {0x71C10, true},
        {FILE_ID_MAX_ENCODABLE, true},
        {0xFF000141, true},  // a packed name above the file ids
        {0xFF000001, false},
        {0xFE0100FF, false},
    };
    for (const auto& c : cases) {
        HintDef& hint = Hint(30);
        hint.image = c.image;
        const unsigned before = DataCheckGetFailures();
        m_hints->HintShow(&hint);
        ASSERT_TRUE(Popup()) << std::hex << c.image;
        EXPECT_EQ(FrameGetChild(Popup(), HINT_FLOATING_IMAGE) != 0, c.shown) << std::hex << c.image;
        EXPECT_EQ(DataCheckGetFailures() - before, c.shown ? 0u : 1u) << std::hex << c.image;
        m_hints->DismissCurrentForced();
        Frames(60);
        ASSERT_FALSE(Popup());
    }
}

// The default bindings: H opens the hero panel; W (and Up) moves forward,
// S backward, Q and E turn; the dodge loses its keys below.
constexpr uint32_t ACTION_FORWARD = 0, ACTION_BACKWARD = 1, ACTION_TURN_LEFT = 4, ACTION_TURN_RIGHT = 5,
                   ACTION_DODGE = 6, ACTION_HERO = 52;
constexpr uint32_t TEXT_ONE_KEY = 5001, TEXT_THREE_KEYS = 5002;

class HintKeysTest : public HintTrayTest {
protected:
    void SetUp() override {
        HintTrayTest::SetUp();
        m_strings.Set(0, TEXT_ONE_KEY, u"Press %str1%.");
        m_strings.Set(0, TEXT_THREE_KEYS, u"Keys %str1%, %str2%, %str3%.");
        m_strings.Set(0, HINT_TEXT_NO_KEY, u"(no key)");
        TextSetBufferStr(&m_oneKey, TEXT_ONE_KEY);
        TextSetBufferStr(&m_threeKeys, TEXT_THREE_KEYS);
        m_bindings = InputBinding::InputBindingContext();
        ASSERT_NE(m_bindings, nullptr);
        m_bindings->ReloadActions();
        for (uint32_t slot : {InputBinding::BIND_PRIMARY, InputBinding::BIND_SECONDARY})
            m_bindings->GetAction(ACTION_DODGE)->Bind(slot).Clear();
    }
    void TearDown() override {
        m_bindings->ReloadActions();
        HintTrayTest::TearDown();
    }
    std::u16string Shown(uint32_t textFrame) {
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(textFrame, &text);
        return std::u16string(text.Data(), text.Count() && !text[text.Count() - 1] ? text.Count() - 1 : text.Count());
    }
    // Shows the hint and waits for its popup to settle.
    void Show(HintDef* hint) {
        m_hints->HintShow(hint);
        ASSERT_TRUE(Popup());
        Frames(30);
    }
    void Retire() {
        m_hints->DismissCurrentForced();
        Frames(60);
        ASSERT_FALSE(Popup());
    }

    TArray<char16_t> m_oneKey, m_threeKeys;
    InputBinding::CContext* m_bindings = nullptr;
};

TEST_F(HintKeysTest, TheBodyNamesEachActionsKeyAndTheNoKeyTextWhereNoBindingGivesOne) {
    const struct {
        const char* what;
        bool three;
        uint32_t first;
        std::vector<uint32_t> further;
        const char16_t* shown;
    } cases[] = {
        {"the first action's key", false, ACTION_HERO, {}, u"Press H."},
        {"an action without a key", false, ACTION_DODGE, {}, u"Press (no key)."},
        {"the first, then the further ones", true, ACTION_TURN_LEFT, {ACTION_HERO, ACTION_DODGE},
         u"Keys Q, H, (no key)."},
    };
    for (const auto& c : cases) {
        HintDef& hint = Hint(40);
        hint.text = (c.three ? m_threeKeys : m_oneKey).Data();
        hint.firstAction = c.first;
        for (uint32_t action : c.further)
            hint.furtherActions[hint.furtherActionCount++] = action;
        Show(&hint);
        EXPECT_EQ(Shown(FrameGetChild(Popup(), HINT_FLOATING_BODY)), c.shown) << c.what;
        Retire();
    }
    // A hint without actions keeps its text as it is; the secondary key
    // stands in for a primary one the player cleared.
    HintDef& plain = Hint(41);
    Show(&plain);
    EXPECT_EQ(Shown(FrameGetChild(Popup(), HINT_FLOATING_BODY)), u"Press the key to jump.");
    Retire();
    m_bindings->GetAction(ACTION_FORWARD)->Bind(InputBinding::BIND_PRIMARY).Clear();
    HintDef& secondary = Hint(42);
    secondary.text = m_oneKey.Data();
    secondary.firstAction = ACTION_FORWARD;
    Show(&secondary);
    const std::u16string up = Shown(FrameGetChild(Popup(), HINT_FLOATING_BODY));
    EXPECT_NE(up, u"Press (no key).");
    EXPECT_NE(up, u"Press W.");
}

TEST_F(HintKeysTest, ThePictureCarriesTheFirstActionsPrimaryKeyOnlyWhenTheHintAsksForIt) {
    constexpr uint32_t picture = 0x71C10;
    m_bindings->GetAction(ACTION_BACKWARD)->Bind(InputBinding::BIND_PRIMARY).Clear();
    const struct {
        const char* what;
        uint32_t flags, first;
        const char16_t* label;  // null: none
    } cases[] = {
        {"asked for", HintClient::HINT_FLAG_ACTION_KEY, ACTION_HERO, u"H"},
        {"not asked for", 0, ACTION_HERO, nullptr},
        {"asked for without an action", HintClient::HINT_FLAG_ACTION_KEY, HintClient::HINT_ACTION_NONE, nullptr},
        {"no primary key", HintClient::HINT_FLAG_ACTION_KEY, ACTION_BACKWARD, nullptr},
    };
    for (const auto& c : cases) {
        HintDef& hint = Hint(43);
        hint.image = picture;
        hint.flags = c.flags;
        hint.firstAction = c.first;
        Show(&hint);
        const uint32_t image = FrameGetChild(Popup(), HINT_FLOATING_IMAGE);
        ASSERT_TRUE(image && FrameHasClass(image, HintImageProc)) << c.what;
        EXPECT_NE(CtlArtFindPiece(image, 0, picture), nullptr) << c.what;
        const uint32_t label = FrameGetChild(image, HINT_IMAGE_CHILD_KEY);
        EXPECT_EQ(label != 0, c.label != nullptr) << c.what;
        if (label && c.label) {
            EXPECT_EQ(Shown(label), c.label) << c.what;
            // A third across the picture and a little below its middle.
            const Rect2f at = FrameGetScreenRect(label), in = FrameGetScreenRect(image);
            EXPECT_NEAR(at.x0 - in.x0, 0.33f * HINT_IMAGE_SIZE, 0.5f);
            EXPECT_NEAR(FrameGetPosTopLeft(label).y, (1 - 0.45f) * HINT_IMAGE_SIZE - (at.y1 - at.y0), 0.5f);
        }
        Retire();
    }
}

TEST_F(HintKeysTest, TheMovementOverlayShowsTheFourKeysForwardAboveBackwardAndTogglesAway) {
    HintDef& hint = Hint(44);
    Show(&hint);
    CHintPopup* popup = PopupObject();
    ASSERT_TRUE(popup && popup->IsFloating());
    EXPECT_FALSE(FrameGetChild(Popup(), HINT_FLOATING_OVERLAY)) << "only the movement hint has one";
    popup->ToggleOverlay(HintMovementOverlayProc);
    Update();
    const uint32_t overlay = FrameGetChild(Popup(), HINT_FLOATING_OVERLAY);
    ASSERT_TRUE(overlay);
    const Rect2f whole = FrameGetScreenRect(Popup()), over = FrameGetScreenRect(overlay);
    EXPECT_FLOAT_EQ(over.x0, whole.x0);
    EXPECT_FLOAT_EQ(over.y1, whole.y1);
    EXPECT_FLOAT_EQ(over.x1, whole.x1);
    const char16_t* keys[] = {u"W", u"Q", u"S", u"E"};
    Rect2f at[HINT_OVERLAY_CHILDREN];
    for (uint32_t code = 0; code < HINT_OVERLAY_CHILDREN; ++code) {
        const uint32_t label = FrameGetChild(overlay, code);
        ASSERT_TRUE(label) << code;
        EXPECT_EQ(Shown(label), keys[code]) << code;
        at[code] = FrameGetScreenRect(label);
    }
    // Turn left, backward and turn right in a row 27.5 apart, 166 left of
    // the right edge and 109 below the top; forward 29 above backward.
    EXPECT_NEAR(at[HINT_OVERLAY_CHILD_TURN_LEFT].x0, over.x1 - 166, 0.5f);
    EXPECT_NEAR(at[HINT_OVERLAY_CHILD_BACKWARD].x0 - at[HINT_OVERLAY_CHILD_TURN_LEFT].x0, 27.5f, 0.01f);
    EXPECT_NEAR(at[HINT_OVERLAY_CHILD_TURN_RIGHT].x0 - at[HINT_OVERLAY_CHILD_BACKWARD].x0, 27.5f, 0.01f);
    EXPECT_FLOAT_EQ(at[HINT_OVERLAY_CHILD_FORWARD].x0, at[HINT_OVERLAY_CHILD_BACKWARD].x0);
    EXPECT_NEAR(at[HINT_OVERLAY_CHILD_FORWARD].y0 - at[HINT_OVERLAY_CHILD_BACKWARD].y0, 29, 0.01f);
    popup->ToggleOverlay(HintMovementOverlayProc);
    Update();
    EXPECT_FALSE(FrameGetChild(Popup(), HINT_FLOATING_OVERLAY));
    // A movement key without a primary binding is left out.
    m_bindings->GetAction(ACTION_TURN_RIGHT)->Bind(InputBinding::BIND_PRIMARY).Clear();
    popup->ToggleOverlay(HintMovementOverlayProc);
    Update();
    EXPECT_TRUE(FrameGetChild(FrameGetChild(Popup(), HINT_FLOATING_OVERLAY), HINT_OVERLAY_CHILD_FORWARD));
    EXPECT_FALSE(FrameGetChild(FrameGetChild(Popup(), HINT_FLOATING_OVERLAY), HINT_OVERLAY_CHILD_TURN_RIGHT));
}

}  // namespace HintTrayTests
