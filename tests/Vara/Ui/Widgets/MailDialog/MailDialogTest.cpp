// The mail window as the tray's mail button opens it: the inbox's order,
// count and selection, the pages the dialog switches between, the read
// page's buttons for a letter's attachments and flags, the compose page's
// slots and reply, the answers' texts, and the letter marked read only
// after it was shown long enough.

#include <string>
#include <vector>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Widgets/Common/EditMeter/IconEditMeter.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/MailDialog/MailDialog.h"
#include "Vara/Ui/Widgets/MapInfo/MiMeter.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace MailDialogTestFile {

using namespace Ui;

uint32_t g_cap = 0;
bool g_canTake = true;

class MailDialogTest : public DlgSceneTest {
protected:
    void SetUp() override {
        static const bool registered = (CMailContextSlot::Register(), true);
        (void)registered;
        DlgSceneTest::SetUp();
        // The window stands wholly in the scene, where the clicks reach it.
        FrameSetPosSize(m_sceneFrame, Coord2f{0, 0}, Coord2f{1024, 768});
        m_strings.Set(0, IN_TEXT_COUNT, u"%num1% of %num2%");
        m_strings.Set(0, MAIL_TEXT_CAP_22, u"cap %num1%");
        m_strings.Set(0, 49804, u"%str1%");
        m_strings.Set(0, CTL_TEXT_LITERAL, u"%str1%");
        m_strings.Set(0, CTL_TEXT_EMPTY, u"");
        g_cap = 0;
        g_canTake = true;
        MailPanelHooks hooks;
        hooks.limitedCoinsCap = [] { return g_cap; };
        hooks.canTakeLimitedCoins = [](const MailClient::CParcel*) { return g_canTake; };
        hooks.sendDisabled = [] { return false; };
        MailPanelSetHooks(hooks);
        ScnDialogKindSetPanel(MAIL_DIALOG_SLOT, ScnDialogPanel{MailDialogProc, MailDialogPageOp});
        Play();
    }
    void TearDown() override {
        MailClientContext()->Reset();
        MailPanelSetHooks({});
        DlgSceneTest::TearDown();
    }
    static MailClient::CContext* Mail() { return MailClientContext(); }
    // A player letter: id, sent time, coins and items.
    static void Letter(uint32_t id, uint32_t sent, uint32_t coins = 0, std::vector<uint32_t> items = {},
                       uint32_t flags = 0, const char16_t* sender = u"Brannoc") {
        for (uint32_t item : items) {
            MailClient::MailItem record;
            record.itemId = item;
            record.contentId = 1;
            record.count = 1;
            ASSERT_TRUE(Mail()->IncomingItem(id, record));
        }
        ASSERT_TRUE(Mail()->IncomingParcelHeader(id, coins, flags, sent, sender, u"Hello"));
    }
    uint32_t Open() {
        EXPECT_TRUE(DialogManagerGet()->Toggle(MAIL_DIALOG_ID));
        Settle();
        return Page(MAIL_DIALOG_ID);
    }
    static uint32_t Child(uint32_t page, std::initializer_list<uint32_t> path) {
        uint32_t frame = page;
        for (uint32_t code : path)
            frame = FrameGetChild(frame, code);
        return frame;
    }
    static uint32_t Entries(uint32_t page) { return Child(page, {MAIL_CHILD_INBOX, IN_CHILD_LIST, IN_LIST_CHILD_ENTRIES}); }
    // The letters of the inbox from the top.
    static std::vector<uint32_t> Order(uint32_t page) {
        std::vector<uint32_t> codes;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetRelatedItem(Entries(page), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            uint32_t next = 0;
            CtlFrameListGetRelatedItem(Entries(page), CTL_FRAME_LIST_AFTER, code, &next, &code);
            frame = next;
        }
        return codes;
    }
    static uint32_t Read(uint32_t page, uint32_t child) { return Child(page, {MAIL_CHILD_READ, child}); }
    // A chat-link text shows its text in its child.
    static std::string Shows(uint32_t frame) {
        const uint32_t text = FrameGetChild(frame, 0);
        return Decoded(text ? text : frame);
    }
    static bool Enabled(uint32_t frame) { return frame && FrameIsEnabled(frame); }
    static bool Shown(uint32_t frame) { return frame && FrameIsShown(frame); }
    // Selects the letter's entry as a click on it does.
    void Select(uint32_t page, uint32_t parcelId) {
        const uint32_t entry = CtlFrameListGetItemFrameId(Entries(page), parcelId);
        ASSERT_NE(entry, 0u);
        ClickFrame(entry);
        Step(0);
    }
};

// The newest letter stands first and is shown; a letter that arrives stands
// at the top; removing the shown letter shows the next one down, or the one
// above when it was the last; the header counts the player letters.
TEST_F(MailDialogTest, TheInboxKeepsTheNewestFirstAndFollowsARemovedSelection) {
    Letter(1, 100);
    Letter(2, 300);
    Letter(3, 200);
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(DialogManagerGet()->IsDialogOpen(MAIL_DIALOG_ID));
    EXPECT_EQ(Order(page), (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_READING);
    EXPECT_EQ(Shows(Read(page, RD_CHILD_SENDER)), "Brannoc");
    EXPECT_EQ(Decoded(Child(page, {MAIL_CHILD_INBOX, IN_CHILD_COUNT, IN_COUNT_CHILD_TEXT})), "3 of 10");

    Letter(4, 400);
    Step(0);
    EXPECT_EQ(Order(page), (std::vector<uint32_t>{4, 2, 3, 1}));
    EXPECT_EQ(Decoded(Child(page, {MAIL_CHILD_INBOX, IN_CHILD_COUNT, IN_COUNT_CHILD_TEXT})), "4 of 10");

    Select(page, 3);
    Mail()->ParcelRemoved(3);
    Step(0);
    EXPECT_EQ(Order(page), (std::vector<uint32_t>{4, 2, 1}));
    EXPECT_TRUE(CtlFrameListGetItemFrameId(Entries(page), 1));
    // The next one down (1) is shown now; removing it, the last, shows 2.
    Mail()->ParcelRemoved(1);
    Step(0);
    EXPECT_EQ(Order(page), (std::vector<uint32_t>{4, 2}));
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_READING);
    Mail()->ParcelRemoved(2);
    Mail()->ParcelRemoved(4);
    Step(0);
    // Nothing left to show: both pages hide and the background is plain.
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_NONE);
    EXPECT_FALSE(Shown(Child(page, {MAIL_CHILD_READ})));
    EXPECT_FALSE(Shown(Child(page, {MAIL_CHILD_COMPOSE})));
    EXPECT_EQ(Decoded(Child(page, {MAIL_CHILD_INBOX, IN_CHILD_COUNT, IN_COUNT_CHILD_TEXT})), "0 of 10");

    // The button toggles the window closed again.
    EXPECT_TRUE(DialogManagerGet()->Toggle(MAIL_DIALOG_ID));
    EXPECT_TRUE(Closed(MAIL_DIALOG_ID));
}

struct ButtonCase {
    const char* what;
    uint32_t coins;
    std::vector<uint32_t> items;
    uint32_t flags;
    bool canTake;
    bool reply, ret, del, takeShown, takeEnabled, report;
};

// What the read page lets the player do with a letter.
TEST_F(MailDialogTest, TheReadPagesButtonsFollowTheLettersAttachmentsAndFlags) {
    const std::vector<ButtonCase> cases = {
        {"plain letter", 0, {}, 0, true, true, false, true, false, true, true},
        {"items", 0, {70, 71}, 0, true, true, true, false, true, true, true},
        {"coins", 50, {}, 0, true, true, true, false, true, true, true},
        {"coins over the cap", 50, {}, 0, false, true, true, false, true, false, true},
        {"items over the cap", 50, {72}, 0, false, true, true, false, true, true, true},
        {"no reply, no return", 50, {}, 0x60, true, false, false, false, true, true, true},
        {"not reportable", 0, {}, 0x100, true, true, false, true, false, true, false},
        {"from the game", 0, {}, 0x2, true, true, false, true, false, true, false},
    };
    uint32_t id = 10;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_canTake = c.canTake;
        g_cap = 500;
        Mail()->Reset();
        Letter(++id, 100, c.coins, c.items, c.flags);
        const uint32_t page = Open();
        ASSERT_NE(page, 0u);
        EXPECT_EQ(Enabled(Read(page, RD_CHILD_REPLY)), c.reply);
        EXPECT_EQ(Enabled(Read(page, RD_CHILD_RETURN)), c.ret);
        EXPECT_EQ(Enabled(Read(page, RD_CHILD_DELETE)), c.del);
        EXPECT_EQ(Shown(Read(page, RD_CHILD_TAKE_ALL)), c.takeShown);
        if (c.takeShown) {
            EXPECT_EQ(Enabled(Read(page, RD_CHILD_TAKE_ALL)), c.takeEnabled);
        }
        EXPECT_EQ(Shown(Read(page, RD_CHILD_REPORT)), c.report);
        EXPECT_EQ(Shown(Read(page, RD_CHILD_SLOT_FIRST)), !c.items.empty());
        EXPECT_EQ(Shown(Read(page, RD_CHILD_COINS)), c.coins > 0);
        EXPECT_TRUE(DialogManagerGet()->Toggle(MAIL_DIALOG_ID));
        EXPECT_TRUE(Closed(MAIL_DIALOG_ID));
    }
}

// A letter is marked read once it was shown for a second and a half; one
// closed sooner stays unread.
// The read page's slots show the letter's attachments one an index, and
// are flagged shown after each refresh; the slots past its items are empty.
// A slot on its own: a new attachment clears the flag (the red tint), the
// same one keeps it, and the mailbox's changes to its letter show again.
TEST_F(MailDialogTest, TheAttachmentSlotsFollowTheLettersItemsAndTheirFlag) {
    using namespace MapInfo;
    EXPECT_FLOAT_EQ(MiMailSlotGetSize(), 48.0f);
    Letter(1, 100, 0, {11, 12});
    const uint32_t page = Open();
    const auto slot = [&](unsigned i) {
        return static_cast<CMiMailSlot*>(FrameGetInstance(Read(page, RD_CHILD_SLOT_FIRST + i)));
    };
    for (unsigned i = 0; i < 5; ++i) {
        ASSERT_NE(slot(i), nullptr);
        EXPECT_EQ(slot(i)->GetItemId(), i < 2 ? 11 + i : 0u) << i;
        EXPECT_EQ(slot(i)->GetMailId(), i < 2 ? 1u : MI_MAIL_SLOT_NONE) << i;
        EXPECT_TRUE(slot(i)->GetSlotFlag()) << i;
        // No record in this content: no item image, the faint tint.
        EXPECT_EQ(slot(i)->GetTint(), MI_MAIL_SLOT_COLOR_EMPTY) << i;
        EXPECT_FLOAT_EQ(FrameGetRect(slot(i)->m_frameId).x1 - FrameGetRect(slot(i)->m_frameId).x0, 48.0f);
    }

    const uint32_t own = FrameCreate(m_parent, 0, 40, MiMailSlotProc, nullptr);
    auto* lone = static_cast<CMiMailSlot*>(FrameGetInstance(own));
    EXPECT_EQ(lone->GetTint(), MI_MAIL_SLOT_COLOR_UNSHOWN);
    lone->SetAttachment(1, 1);
    EXPECT_EQ(lone->GetItemId(), 12u);
    EXPECT_EQ(lone->GetCount(), 1u);
    lone->SetSlotFlag(true);
    lone->SetAttachment(1, 1);
    EXPECT_TRUE(lone->GetSlotFlag()) << "the same attachment";
    lone->SetAttachment(1, 0);
    EXPECT_FALSE(lone->GetSlotFlag()) << "another attachment";
    EXPECT_EQ(lone->GetTint(), MI_MAIL_SLOT_COLOR_UNSHOWN);
    EXPECT_EQ(lone->GetItemId(), 11u);
    lone->SetAttachment(1, 7);
    EXPECT_EQ(lone->GetItemId(), 0u) << "past the letter's items";
    EXPECT_EQ(lone->GetCount(), 1u);
    // Taking the letter's first item moves the second up to index 0.
    lone->SetAttachment(1, 0);
    ASSERT_TRUE(Mail()->ItemTaken(1, 11));
    EXPECT_EQ(lone->GetItemId(), 12u);
    Mail()->ParcelRemoved(1);
    EXPECT_EQ(lone->GetItemId(), 0u);
    EXPECT_EQ(lone->GetMailId(), MI_MAIL_SLOT_NONE);
    FrameDestroy(own);
}

TEST_F(MailDialogTest, ALetterTurnsReadOnlyAfterItWasShownLongEnough) {
    Letter(1, 100);
    uint32_t page = Open();  // Settle: half a second shown
    ASSERT_NE(page, 0u);
    EXPECT_FALSE(Mail()->FindParcel(1)->IsRead());
    EXPECT_TRUE(DialogManagerGet()->Toggle(MAIL_DIALOG_ID));
    EXPECT_TRUE(Closed(MAIL_DIALOG_ID));
    EXPECT_FALSE(Mail()->FindParcel(1)->IsRead());

    page = Open();
    for (int i = 0; i < 30; ++i)
        Tick();
    EXPECT_TRUE(Mail()->FindParcel(1)->IsRead());
    // Its entry dims at once.
    const uint32_t entry = CtlFrameListGetItemFrameId(Entries(page), 1);
    const SimpleImage* image = SimpleImageGet(FrameGetChild(entry, IN_ENTRY_CHILD_IMAGE));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetColor(), 0x4DFFFFFFu);
}

// New mail and Reply switch to the compose page; a reply fills the
// recipient and the subject from the letter.
TEST_F(MailDialogTest, NewMailAndReplyOpenTheComposePage) {
    Letter(1, 100, 0, {}, 0, u"Ilsa");
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    Press(Read(page, RD_CHILD_REPLY));
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_COMPOSING);
    EXPECT_TRUE(Shown(Child(page, {MAIL_CHILD_COMPOSE})));
    EXPECT_FALSE(Shown(Child(page, {MAIL_CHILD_READ})));
    char16_t recipient[80] = {}, subject[40] = {};
    CtlEditGetText(Child(page, {MAIL_CHILD_COMPOSE, CMP_CHILD_RECIPIENT}), 80, recipient);
    CtlEditGetText(Child(page, {MAIL_CHILD_COMPOSE, CMP_CHILD_SUBJECT}), 40, subject);
    EXPECT_EQ(std::u16string(recipient), u"Ilsa");
    EXPECT_EQ(std::u16string(subject), u"Hello");

    // Another letter selected goes back to reading; New mail composes.
    Select(page, 1);
    Letter(2, 200);
    Step(0);
    Select(page, 2);
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_READING);
    Press(Child(page, {MAIL_CHILD_NEW}));
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_COMPOSING);

    // A name handed in by another panel opens the compose page with it.
    EXPECT_TRUE(MailDialogComposeTo(u"Brannoc"));
    CtlEditGetText(Child(page, {MAIL_CHILD_COMPOSE, CMP_CHILD_RECIPIENT}), 80, recipient);
    EXPECT_EQ(std::u16string(recipient), u"Brannoc");
}

// The coin entry takes at most the weekly cap of limited coins, or its own
// maximum without a cap.
TEST_F(MailDialogTest, TheCoinEntryStopsAtTheWeeklyCapOfLimitedCoins) {
    for (const uint32_t cap : {500u, 0u}) {
        SCOPED_TRACE(cap);
        g_cap = cap;
        const uint32_t page = Open();
        ASSERT_NE(page, 0u);
        const auto* coins = static_cast<const MoneyEditMeter*>(
            FrameGetInstance(Child(page, {MAIL_CHILD_COMPOSE, CMP_CHILD_COINS})));
        ASSERT_NE(coins, nullptr);
        EXPECT_EQ(coins->GetMax(), cap ? cap : CMP_COINS_DEFAULT_MAX);
        EXPECT_TRUE(DialogManagerGet()->Toggle(MAIL_DIALOG_ID));
        EXPECT_TRUE(Closed(MAIL_DIALOG_ID));
    }
}

// A letter that could not leave (no game connection here) gets no answer:
// Send is usable again at once and a notice says the letter did not go.
TEST_F(MailDialogTest, ALetterThatDidNotLeaveLeavesSendUsable) {
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    Press(Child(page, {MAIL_CHILD_NEW}));
    const uint32_t compose = Child(page, {MAIL_CHILD_COMPOSE});
    CtlEditSetText(FrameGetChild(compose, CMP_CHILD_RECIPIENT), u"Ilsa");
    ASSERT_TRUE(Enabled(FrameGetChild(compose, CMP_CHILD_SEND)));
    Press(FrameGetChild(compose, CMP_CHILD_SEND));
    EXPECT_TRUE(Enabled(FrameGetChild(compose, CMP_CHILD_SEND)));
    EXPECT_NE(FrameGetChild(compose, CMP_CHILD_NOTICE), 0u);
    char16_t recipient[80] = {};
    CtlEditGetText(FrameGetChild(compose, CMP_CHILD_RECIPIENT), 80, recipient);
    EXPECT_EQ(std::u16string(recipient), u"Ilsa");  // the form is kept
}

// A mailbox emptied for the next game leaves an open window working: it
// shows the next game's letters, reads them and sends again.
TEST_F(MailDialogTest, AnOpenWindowFollowsTheMailboxAcrossAReset) {
    Letter(1, 100);
    const uint32_t page = Open();
    ASSERT_NE(page, 0u);
    ASSERT_EQ(Order(page), (std::vector<uint32_t>{1}));
    Mail()->Reset();
    Step(0);
    EXPECT_EQ(Order(page), (std::vector<uint32_t>{})) << "the old letter is gone";
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_NONE);

    Letter(2, 200, 0, {}, 0, u"Ilsa");
    Step(0);
    EXPECT_EQ(Order(page), (std::vector<uint32_t>{2}));
    Select(page, 2);
    EXPECT_EQ(MailDialogGetPageState(page), MAIL_PAGE_READING);
    EXPECT_EQ(Shows(Read(page, RD_CHILD_SUBJECT)), "Hello");
    for (int i = 0; i < 40; ++i)  // two seconds shown
        Tick();
    EXPECT_TRUE(Mail()->FindParcel(2)->IsRead());

    // Sending is answered again (here: no connection, so the notice).
    Press(Child(page, {MAIL_CHILD_NEW}));
    const uint32_t compose = Child(page, {MAIL_CHILD_COMPOSE});
    CtlEditSetText(FrameGetChild(compose, CMP_CHILD_RECIPIENT), u"Ilsa");
    Press(FrameGetChild(compose, CMP_CHILD_SEND));
    EXPECT_NE(FrameGetChild(compose, CMP_CHILD_NOTICE), 0u);
}

// The answers' texts: the compose page's table ends in the text for answers
// past it, the read page shows none for success.
TEST(MailAnswerTextTest, EachAnswerHasItsText) {
    EXPECT_EQ(MailComposeAnswerText(0), CMP_TEXT_SENT);
    EXPECT_EQ(MailComposeAnswerText(21), MAIL_TEXT_CAP_21);
    EXPECT_EQ(MailComposeAnswerText(22), MAIL_TEXT_CAP_22);
    EXPECT_EQ(MailComposeAnswerText(23), 436521u);
    EXPECT_EQ(MailComposeAnswerText(24), CMP_TEXT_ANSWER_PAST_TABLE);
    EXPECT_EQ(MailComposeAnswerText(200), CMP_TEXT_ANSWER_PAST_TABLE);
    EXPECT_EQ(MailComposeAnswerText(2), CMP_TEXT_UNKNOWN_ANSWER);
    EXPECT_EQ(MailComposeAnswerText(13), 0u);
    EXPECT_EQ(MailReadAnswerText(0), 0u);
    EXPECT_EQ(MailReadAnswerText(20), 305513u);
    EXPECT_EQ(MailReadAnswerText(7), CMP_TEXT_ANSWER_PAST_TABLE);
}

}  // namespace MailDialogTestFile
