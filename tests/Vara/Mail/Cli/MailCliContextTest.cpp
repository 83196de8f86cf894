// The mailbox through the game server's messages: parcels built from their
// pieces, the pieces and answers that break the server's order dropped with
// the mailbox as it was, removal, template letters and a full mailbox, the
// pickup box, what taking leaves returnable, and the texts a letter shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Mail/Cli/MailCliMsg.h"
#include "tests/Vara/Mail/Cli/MailTestSupport.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using namespace MailTest;
using MailClient::CParcel;

// Drives the client mailbox with the server messages it would receive and checks what it holds,
// what it tells its listeners and what it drops. Helpers such as Header, Item and PickupItem each
// return a message as a string; joined strings go through Feed in order, so the order of the
// pieces is part of each test. State() then puts the mailbox in one line to compare, and
// m_recorder collects the notifications until Take empties them. Reset lets the listeners go, so a
// test that resets midway adds m_recorder again before it expects further notes.
class MailCliContextTest : public WorldContextTest {
protected:
    void SetUp() override {
        // The static initializer runs Register once for the whole process, although SetUp runs
        // before each test; the comma expression exists only to give the bool a value.
        static const bool started = (CMailContextSlot::Register(), true);
        (void)started;
        WorldContextTest::SetUp();
        // The mail module joins the game channel before a connection opens it.
        m_conn.reset();
        MailCliMsgStartup();
        m_conn = std::make_unique<CMsgLocalConn>(MSG_PROTOCOL_GAME);
        // A fatal failure here or below ends the set-up and skips the test body, but TearDown
        // still runs and resets the mailbox.
        ASSERT_TRUE(m_conn->Setup().IsSuccess());
        CContentPackBuilder pack(0);
        MailTest::Add(pack, pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        Mail()->AddNotify(&m_recorder);
    }
    void TearDown() override {
        // m_recorder dies with the fixture, so the context has to let go of it first; Reset does
        // that and also drops parcels a test left half built.
        Mail()->Reset();
        m_log.Take();
        WorldContextTest::TearDown();
    }
    static MailClient::CContext* Mail() { return MailClientContext(); }

    // The mailbox in one line: each parcel (id, coins, extra, flags, items
    // with their counts), the pickup box, the item records and the parcel
    // being built.
    static std::string State() {
        MailClient::CContext* mail = Mail();
        std::string out;
        for (unsigned i = 0; i < mail->GetParcelCount(); ++i) {
            const CParcel* p = mail->GetParcel(i);
            out += "[" + std::to_string(p->GetId()) + " c" + std::to_string(p->GetCoins()) + " e" +
                   std::to_string(p->GetExtra()) + " f" + std::to_string(p->GetFlags());
            // An item whose id is in the parcel but whose record is missing reads as "x0", so a
            // lost record shows in the comparison instead of crashing on a null pointer.
            for (unsigned k = 0; k < p->GetItemCount(); ++k)
                out += " " + std::to_string(p->GetItemId(k)) + "x" +
                       std::to_string(p->GetItem(k) ? p->GetItem(k)->count : 0);
            out += "]";
        }
        out += " box" + std::to_string(mail->GetPickupCoins());
        for (unsigned i = 0; i < mail->GetPickupItemCount(); ++i)
            out += " " + std::to_string(mail->GetPickupItem(i)->itemId) + "x" +
                   std::to_string(mail->GetPickupItem(i)->count);
        out += " records" + std::to_string(mail->GetItemRecordCount());
        // The suffix appears only while a parcel waits for its header. Without it, a message that
        // wrongly started or abandoned a parcel would leave the line unchanged.
        if (const CParcel* incoming = mail->GetIncomingParcel())
            out += " building" + std::to_string(incoming->GetId());
        return out;
    }
    // Whether a log line since the last look holds the words.
    bool Logged(const char* words) {
        // Take hands over the lines and empties the log, so a second question about the same
        // messages finds nothing. Ask once per step, after the call that should log.
        bool found = false;
        for (const std::string& line : m_log.Take())
            found = found || line.find(words) != std::string::npos;
        return found;
    }
    // The copy makes the comparison go by content, not by pointer, and null words become an empty
    // string because a u16string cannot be built from null.
    static std::u16string Words(TextCoded coded) { return coded.words ? std::u16string(coded.words) : u""; }
    static std::u16string Id(uint32_t textId) { return Words(TextEncodeStr(textId)); }
    static std::u16string Lit(uint32_t textId, const char16_t* text) {
        return Words(TextEncodeStrWithParams(textId,
                                             {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))}));
    }

    CMailRecorder m_recorder;
};

TEST_F(MailCliContextTest, PiecesBuildAParcelThatItsHeaderCompletesWithTextsCheckedLikeTheSubject) {
    // Items, text and store delivery arrive first; nothing shows until the header.
    ASSERT_TRUE(Feed(Item(1, 100, 400, 2) + Item(1, 101, 401, 1) + Body(1, u"Hello there") +
                     StoreInfo(1, 9, StoreGuid())));
    EXPECT_TRUE(m_recorder.Take().empty());
    EXPECT_EQ(Mail()->GetParcelCount(), 0u);
    ASSERT_TRUE(Feed(Header(1, 50, 0x80, u"Ilsa", u"Greetings", 77)));
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"added 1"});
    // Traced from the messages: 50 coins and flags 0x80, printed as 128, come from the header, and
    // items 100 and 101 keep the order in which they arrived ahead of it. Each has its record,
    // hence records2.
    EXPECT_EQ(State(), "[1 c50 e0 f128 100x2 101x1] box0 records2");
    const CParcel* parcel = Mail()->FindParcel(1);
    ASSERT_NE(parcel, nullptr);
    EXPECT_EQ(std::u16string(parcel->GetSenderRaw()), u"Ilsa");
    EXPECT_EQ(std::u16string(parcel->GetSubjectRaw()), u"Greetings");
    EXPECT_EQ(std::u16string(parcel->GetTextRaw()), u"Hello there");
    EXPECT_EQ(parcel->GetValue(), 77u);
    EXPECT_EQ(parcel->GetStoreValue(), 9u);
    const Guid store = StoreGuid();
    EXPECT_EQ(std::memcmp(parcel->GetStoreId(), &store, 16), 0);
    EXPECT_EQ(parcel->GetItemById(101)->contentId, 401u);
    EXPECT_EQ(parcel->GetItemById(101)->value, 3u);
    EXPECT_EQ(parcel->GetItemById(555), nullptr);
    // Two items occupy indexes 0 and 1, so index 2 is the first one past the end and gives null,
    // just as an unknown item id does.
    EXPECT_EQ(parcel->GetItem(2), nullptr);
    EXPECT_FALSE(parcel->IsFromVara());
    EXPECT_TRUE(Mail()->HasUnopenedParcel());

    // Sender, subject and text that are not plain text all show as "...";
    // an empty sender stays empty and marks a letter from the game.
    ASSERT_TRUE(Feed(Body(2, u"bad\u0002text") + Header(2, 0, 0, u"Ev\u0001l", u"Sub\u0003")));
    ASSERT_TRUE(Feed(Header(3, 0, 0, u"", u"")));
    const CParcel* bad = Mail()->FindParcel(2);
    EXPECT_EQ(std::u16string(bad->GetSenderRaw()), u"...");
    EXPECT_EQ(std::u16string(bad->GetSubjectRaw()), u"...");
    EXPECT_EQ(std::u16string(bad->GetTextRaw()), u"...");
    EXPECT_TRUE(Mail()->FindParcel(3)->IsFromVara());
    // The index is the position in arrival order, counted from 0, so the third parcel is at 2.
    // Absent ids give -1, which makes the result signed; test it before using it as an index.
    EXPECT_EQ(Mail()->FindParcelIndex(3), 2);
    EXPECT_EQ(Mail()->FindParcelIndex(0), -1);
    EXPECT_EQ(Mail()->FindParcelIndex(4), -1);
}

TEST_F(MailCliContextTest, MessagesThatBreakTheServersOrderAreDroppedWithTheMailboxAsItWas) {
    // A complete parcel 1 (50 coins, item 100), pickup item 300, and parcel
    // 3 under construction with item 200.
    const std::string base = Item(1, 100, 400, 1) + Header(1, 50, 0, u"Ilsa", u"Hi") + PickupItem(300, 401, 4) +
                             Item(3, 200, 400, 1);
    // The ids play against the base: item 100 sits in the complete parcel, 200 in the one being
    // built and 300 in the pickup box. An item id may be in just one of these places at a time,
    // and while parcel 3 is open no piece may name another parcel.
    struct Case {
        const char* what;
        std::string message;
    } cases[] = {
        {"a piece for another parcel while one is built", Item(4, 201, 400, 1)},
        {"a text for another parcel", Body(4, u"x")},
        {"a header for another parcel", Header(4, 0, 0, u"A", u"B")},
        {"a template letter for another parcel", TemplateParcel(4, TEMPLATE)},
        {"an item id twice in one parcel", Item(3, 200, 400, 1)},
        {"an item of another parcel", Item(3, 100, 400, 1)},
        {"a pickup item in a parcel", Item(3, 300, 400, 1)},
        {"a parcel's item in the pickup box", PickupItem(100, 400, 1)},
        {"a pickup item twice", PickupItem(300, 400, 1)},
        {"a piece for a parcel already complete", Body(1, u"again")},
        {"parcel id 0", Header(0, 0, 0, u"A", u"B")},
        {"coins of a parcel not held", Two(752, 9, 1)},
        {"more coins than the parcel holds", Two(752, 1, 51)},
        {"an item the parcel does not hold", Two(753, 1, 200)},
        {"the extra of a parcel not held", One(754, 9)},
        {"an answer to transaction 0", Response(0, 1, 2)},
        {"the count of an item the parcel does not hold", ItemCount(1, 300, 2)},
        {"the count of an item of a parcel not held", ItemCount(9, 100, 2)},
        {"a pickup item not held", One(987, 55)},
        {"a parcel's item out of the pickup box", One(987, 100)},
        {"the count of a pickup item not held", PickupCount(100, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Feed(base));
        const std::string before = State();
        // The base itself causes notes, for the added parcel and the pickup item; they are thrown
        // away so that the check below sees only what the bad message caused.
        m_recorder.Take();
        // Feed still succeeds: a message out of order is counted as one drop and does not fail the
        // connection. It is refused whole, so taking 51 of 50 coins takes none.
        EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(c.message)); }), 1u);
        EXPECT_EQ(State(), before);
        EXPECT_TRUE(m_recorder.Take().empty());
        EXPECT_TRUE(Logged("world message"));
        // Without the reset, feeding the base again would itself break the order, since items 100,
        // 200 and 300 would still be held and parcel 3 still open.
        Mail()->Reset();
        Mail()->AddNotify(&m_recorder);
    }
}

TEST_F(MailCliContextTest, RemovalTakesTheParcelAndItsItemsAndIgnoresIdsNotHeld) {
    ASSERT_TRUE(Feed(Header(1, 0, 0, u"A", u"a") + Item(2, 20, 400, 1) + Header(2, 0, 0, u"B", u"b") +
                     Header(3, 0, 0, u"C", u"c")));
    m_recorder.Take();
    // Removing id 99, which is not held, is no drop, unlike taking coins from a parcel not held.
    // It also causes no note.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(One(750, 2) + One(750, 99))); }), 0u);
    // The number after "at" is the index the parcel had before it went: parcel 2 stood at 1
    // between parcels 1 and 3, which keep their order.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"removed 2 at 1"});
    EXPECT_EQ(State(), "[1 c0 e0 f0][3 c0 e0 f0] box0 records0");
    // The item's id is free again.
    ASSERT_TRUE(Feed(PickupItem(20, 400, 1)));
    EXPECT_EQ(Mail()->GetPickupItemCount(), 1u);
}

// The mail notice shows the body of the template under the notice's Guid;
// without a player its text takes no names.
TEST_F(MailCliContextTest, TheMailNoticeIsTheTemplateUnderTheNoticesGuid) {
    const void* record = MailCliNoticeRecord();
    ASSERT_NE(record, nullptr);
    // Compares addresses: the notice must be the very record the content holds under that Guid,
    // not an equal copy.
    EXPECT_EQ(record, ContentContext()->GetDef28(MailTest::NOTICE_TEMPLATE));
    TArray<char16_t> text;
    ASSERT_TRUE(MailCliNoticeText(&text));
    const TextCoded expected = TextEncodeStr(703);
    EXPECT_EQ(std::u16string(text.Data()), std::u16string(expected.words));
}

TEST_F(MailCliContextTest, TemplateLettersDoNotFillTheMailboxAndAMissingTemplateChangesNothing) {
    // A template that cannot be found is not a break of the order, so the drop count stays 0 even
    // though no parcel is added.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(TemplateParcel(1, 4444, 5))); }), 0u);
    EXPECT_EQ(State(), " box0 records0");
    EXPECT_TRUE(m_recorder.Take().empty());
    // Its pieces that came first go with it: nothing could complete that
    // parcel, and while it was being built every later letter was refused.
    EXPECT_EQ(DropsDuring([&] {
                  ASSERT_TRUE(Feed(Item(6, 60, 400, 1) + Body(6, u"lost") + TemplateParcel(6, 4444, 5)));
              }),
              0u);
    EXPECT_EQ(State(), " box0 records0");
    // Both messages depend on the clean-up of parcel 6: header 7 would be refused while 6 was
    // still being built, and item 60 could not enter the pickup box while its id was taken.
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Header(7, 0, 0, u"A", u"a") + PickupItem(60, 400, 1))); }), 0u);
    EXPECT_EQ(State(), "[7 c0 e0 f0] box0 60x1 records1");
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 7", "pickup"}));
    // Parcel 7 came without a template and would count towards the full mailbox below, so the
    // count has to start from nothing.
    Mail()->Reset();
    Mail()->AddNotify(&m_recorder);
    m_recorder.Take();

    ASSERT_TRUE(Feed(TemplateParcel(1, TEMPLATE, 5, 7, 0x2000) + TemplateParcel(2, PLAIN_TEMPLATE) +
                     TemplateParcel(3, TEMPLATE)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 1", "added 2", "added 3"}));
    const CParcel* first = Mail()->FindParcel(1);
    EXPECT_EQ(first->GetCoins(), 5u);
    EXPECT_EQ(first->GetExtra(), 7u);
    EXPECT_EQ(first->GetValue(), 8u);
    EXPECT_TRUE(first->HasFlags2600());
    EXPECT_FALSE(first->IsPlain());
    EXPECT_TRUE(Mail()->FindParcel(2)->IsPlain());
    // Ids 10 to 18 make nine letters, twelve parcels with the three from templates, and the
    // mailbox is still not full. Parcel 2 is plain yet made from a template; if plain letters were
    // what counted, these would already be ten. Id 19 is the tenth that counts.
    for (uint32_t id = 10; id < 19; ++id)
        ASSERT_TRUE(Feed(Header(id, 0, 0, u"A", u"a")));
    EXPECT_TRUE(Mail()->FindParcel(10)->IsPlain());
    EXPECT_FALSE(Mail()->IsMailboxFull()) << "9 letters without template";
    ASSERT_TRUE(Feed(Header(19, 0, 0, u"A", u"a")));
    EXPECT_TRUE(Mail()->IsMailboxFull()) << "10 letters without template";
}

TEST_F(MailCliContextTest, ThePickupBoxKeepsItsItemsUnorderedAndItsCoins) {
    ASSERT_TRUE(Feed(PickupItem(1, 400, 1) + PickupItem(2, 401, 2) + PickupItem(3, 402, 3) + One(986, 120)));
    EXPECT_EQ(State(), " box120 1x1 2x2 3x3 records3");
    ASSERT_TRUE(Feed(One(987, 1) + PickupCount(2, 9)));
    // Removing item 1 moves the last item, 3, into its place, so the order 1, 2, 3 becomes 3, 2.
    // An index into the pickup box is therefore stale after any removal.
    EXPECT_EQ(State(), " box120 3x3 2x9 records2");
    EXPECT_EQ(Mail()->GetPickupItem(2), nullptr);
    // One note per message: three items, the coins, the removal and the new count make six.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>(6, "pickup"));
}

TEST_F(MailCliContextTest, TakingTheLastAttachmentsLeavesAParcelThatCanNoLongerBeReturned) {
    using MailClient::PARCEL_FLAG_NO_RETURN;
    // What is left decides, but not alike for each answer. After coins or an item are taken,
    // either remaining coins or a remaining item keep the parcel returnable. After the extra is
    // taken only an item does: 5 coins left are not enough. A changed item count takes nothing
    // away and leaves the parcel returnable.
    struct Case {
        const char* what;
        std::string parcel, taken;
        bool returnable;
        const char* note;
    } cases[] = {
        {"all 50 coins", Header(1, 50, 0, u"A", u"a"), Two(752, 1, 50), false, "coins 1 50"},
        {"20 of 50 coins", Header(1, 50, 0, u"A", u"a"), Two(752, 1, 20), true, "coins 1 20"},
        {"the coins with an item left", Item(1, 9, 400, 1) + Header(1, 50, 0, u"A", u"a"), Two(752, 1, 50), true,
         "coins 1 50"},
        {"the only item", Item(1, 9, 400, 1) + Header(1, 0, 0, u"A", u"a"), Two(753, 1, 9), false, "item taken 1 9"},
        {"an item with coins left", Item(1, 9, 400, 1) + Header(1, 5, 0, u"A", u"a"), Two(753, 1, 9), true,
         "item taken 1 9"},
        {"the extra with coins left", Header(1, 5, 0, u"A", u"a"), One(754, 1), false, "extra 1"},
        {"the extra with an item left", Item(1, 9, 400, 1) + Header(1, 0, 0, u"A", u"a"), One(754, 1), true,
         "extra 1"},
        {"a new item count", Item(1, 9, 400, 1) + Header(1, 0, 0, u"A", u"a"), ItemCount(1, 9, 7), true,
         "item count 1 9=7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Feed(c.parcel));
        m_recorder.Take();
        ASSERT_TRUE(Feed(c.taken));
        EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{c.note});
        CParcel* parcel = Mail()->FindParcel(1);
        EXPECT_EQ(parcel->CanReturn(), c.returnable);
        // ReturnToSender is called in each case, but its result has to be 0 only where the parcel
        // is returnable; for the others any result passes.
        EXPECT_EQ(parcel->ReturnToSender() == 0 || !c.returnable, true);
        Mail()->Reset();
        Mail()->AddNotify(&m_recorder);
    }
    // Taking an item takes its record; the count reaches the record.
    ASSERT_TRUE(Feed(Item(1, 9, 400, 1) + Item(1, 10, 400, 1) + Header(1, 0, 0, u"A", u"a") + ItemCount(1, 10, 4) +
                     Two(753, 1, 9)));
    // The count of item 10 goes from 1 to 4 in its record, while taking item 9 removes both its
    // entry in the parcel and its record, so two records become one.
    EXPECT_EQ(State(), "[1 c0 e0 f0 10x4] box0 records1");
}

TEST_F(MailCliContextTest, TheLetterShowsTheTextsItsFlagsChoose) {
    using namespace MailClient;
    // Bodies and store deliveries stand before the header of their parcel, because the header
    // completes it and later pieces would be dropped.
    ASSERT_TRUE(Feed(Header(1, 0, PARCEL_FLAG_SENDER_SHOWN, u"Ilsa", u"") +
                     Header(2, 0, PARCEL_FLAG_SENDER_SHOWN | PARCEL_FLAG_NOTICE, u"", u"Notice") +
                     Body(3, u"Body") + Header(3, 0, PARCEL_FLAG_SENDER_SHOWN | PARCEL_FLAG_NOTICE, u"", u"") +
                     Header(4, 0, PARCEL_FLAG_FROM_GAME, u"", u"") + Header(5, 0, PARCEL_FLAG_FIXED_A, u"", u"") +
                     Header(6, 0, PARCEL_FLAG_FIXED_B | PARCEL_FLAG_NOTICE, u"", u"") +
                     Header(7, 0, PARCEL_FLAG_NOTICE, u"", u"") + Body(8, u"Words") + Header(8, 0, 0, u"Ilsa", u"Hi") +
                     Header(9, 0, 0, u"", u"") + StoreInfo(10, 1, StoreGuid()) +
                     Header(10, 0, PARCEL_FLAG_STORE, u"", u"") + Header(11, 0, PARCEL_FLAG_STORE, u"", u"") +
                     TemplateParcel(12, TEMPLATE)));
    // The kind outranks the letter's own words: parcel 2 has the subject "Notice" but shows the
    // store subject. Parcels 2 and 7 are both notices without sender or body, yet their texts
    // differ, because the shown-sender flag still chooses the text even when there is no sender to
    // show.
    struct Case {
        uint32_t parcel;
        std::u16string sender, subject, text;
    } cases[] = {
        {1, Lit(TEXT_MAIL_SENDER_SHOWN, u"Ilsa"), Id(TEXT_MAIL_SUBJECT_NONE), Id(TEXT_MAIL_NONE)},
        // The shown-sender flag without a sender falls through to the kind's texts.
        {2, Id(TEXT_MAIL_SENDER_STORE), Id(TEXT_MAIL_SUBJECT_STORE), Id(TEXT_MAIL_TEXT_NOTICE_EMPTY)},
        {3, Id(TEXT_MAIL_SENDER_STORE), Id(TEXT_MAIL_SUBJECT_STORE), Lit(TEXT_MAIL_LITERAL, u"Body")},
        {4, Id(TEXT_MAIL_SENDER_GAME), Id(TEXT_MAIL_SUBJECT_GAME), Id(TEXT_MAIL_TEXT_GAME)},
        {5, Id(TEXT_MAIL_SENDER_FIXED), Id(TEXT_MAIL_SUBJECT_FIXED), Id(TEXT_MAIL_TEXT_FIXED_A)},
        {6, Id(TEXT_MAIL_SENDER_STORE), Id(TEXT_MAIL_SUBJECT_STORE), Id(TEXT_MAIL_TEXT_NOTICE)},
        {7, Id(TEXT_MAIL_SENDER_STORE), Id(TEXT_MAIL_SUBJECT_STORE), Id(TEXT_MAIL_TEXT_NOTICE)},
        {8, Lit(TEXT_MAIL_LITERAL, u"Ilsa"), Lit(TEXT_MAIL_LITERAL, u"Hi"), Lit(TEXT_MAIL_LITERAL, u"Words")},
        {9, Id(TEXT_MAIL_NONE), Id(TEXT_MAIL_SUBJECT_NONE), Id(TEXT_MAIL_NONE)},
        {10, Id(TEXT_MAIL_SENDER_STORE), Id(TEXT_MAIL_SUBJECT_STORE), Lit(TEXT_MAIL_LITERAL, u"Gem Upgrade")},
        // A store delivery without its store id has no text to show.
        {11, Id(TEXT_MAIL_SENDER_STORE), Id(TEXT_MAIL_SUBJECT_STORE), Id(TEXT_MAIL_NONE)},
        // Without a controlled player the template's texts stand alone.
        {12, Id(702), Id(700), Id(701)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parcel);
        const CParcel* parcel = Mail()->FindParcel(c.parcel);
        ASSERT_NE(parcel, nullptr);
        EXPECT_EQ(Words(parcel->GetSenderText()), c.sender);
        EXPECT_EQ(Words(parcel->GetSubjectText()), c.subject);
        EXPECT_EQ(Words(parcel->GetText()), c.text);
    }
    // The line comes from asking for the text of parcel 11 in the loop, so this check has to
    // follow it.
    EXPECT_TRUE(Logged("could not find its store record"));
    // Parcel 6 carries a fixed flag and the notice flag, and the notice decides its kind; parcel 5
    // has a fixed flag alone.
    EXPECT_TRUE(Mail()->FindParcel(6)->IsKindMail());
    EXPECT_FALSE(Mail()->FindParcel(5)->IsKindMail());
    EXPECT_TRUE(Mail()->FindParcel(5)->IsFromVara());
}

TEST_F(MailCliContextTest, ResetTellsTheListenersWhoLeaveAndDropsEverything) {
    // Item 10 opens parcel 2 and no header follows, so the reset meets a parcel half built as well
    // as a complete one. That piece causes no note. The two responses show a result with a name,
    // 2, and one without, 21, which reads "unknown".
    ASSERT_TRUE(Feed(Item(1, 9, 400, 1) + Header(1, 5, 0, u"A", u"a") + PickupItem(3, 400, 1) + One(986, 4) +
                     Item(2, 10, 400, 1) + Response(7, 2, 99) + Response(8, 21, 0)));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"added 1", "pickup", "pickup",
                                                           "response 7 inventory_full 99", "response 8 unknown 0"}));
    Mail()->Reset();
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"reset"});
    EXPECT_EQ(State(), " box0 records0");
    // The item ids are free again; the listener that left hears nothing.
    ASSERT_TRUE(Feed(Item(1, 9, 400, 1) + Header(1, 0, 0, u"A", u"a")));
    EXPECT_TRUE(m_recorder.Take().empty());
    Mail()->AddNotify(&m_recorder);
    Mail()->AddNotify(&m_recorder);  // once only
    ASSERT_TRUE(Feed(One(754, 1)));
    // One note, not two, shows that the second AddNotify did not enter the listener again.
    EXPECT_EQ(m_recorder.Take(), std::vector<std::string>{"extra 1"});
}

}  // namespace
