// The hints dialog as the page of its dialog: the category picked when
// none is, the rows' checks and shares, the new-hints row and its clearing
// on close, the search (cut to 14 characters, matched as titles decode,
// late titles left out), and an entry's keys in its text and on its
// picture.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Core/Basics/DataCheck.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Hint/HintImage.h"
#include "Vara/Ui/Widgets/Hint/HintText.h"
#include "Vara/Ui/Widgets/HintsDialog/HintsDialog.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlButtons.h"
#include "Vara/World/Input/IbContext.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Widgets/Dialog/DlgSceneTestSupport.h"

namespace HintsDialogTests {

using namespace Ui;
using HintClient::HintDef;

class CDialogHintHost final : public HintClient::IHintHost {
public:
    bool HasControlledCharacter() override { return true; }
    bool HasHintRecord() override { return true; }
    bool HasSeen(const HintDef* hint) override { return seen.count(hint->id) != 0; }
    const HintDef* FindHealHint() override { return heal; }
    std::set<uint32_t> seen;
    const HintDef* heal = nullptr;
};

class HintsDialogTest : public DlgSceneTest {
protected:
    void SetUp() override {
        static const bool started = (HintContextStartup(), true);
        (void)started;
        DlgSceneTest::SetUp();
        m_strings.Set(0, UI_TEXT_LITERAL_LINE, u"%str1%");
        UiLiteral(&m_title, u"Healing yourself");
        UiLiteral(&m_body, u"Press the heal key.");
        m_heal.id = 70, m_heal.category = 1, m_heal.title = m_title.Data(), m_heal.text = m_body.Data();
        m_new.id = 71, m_new.category = 4, m_new.title = m_title.Data(), m_new.text = m_body.Data();
        m_host.heal = &m_heal;
        m_hints = HintClientContext();
        ASSERT_NE(m_hints, nullptr);
        m_hints->SetHost(&m_host);
        // The heal reminder's hint is the registered one.
        m_hints->HintCreateImplementations();
    }
    void TearDown() override {
        m_hints->SetHost(nullptr);
        DlgSceneTest::TearDown();
    }
    CHintsDialog* Open() {
        m_dialog = CtlDialogCreate(m_parent, 0x1204, 9, 0, HintsDialogProc, nullptr);
        FrameSetPosSize(m_dialog, Coord2f{20, 20}, Coord2f{980, 720});
        Settle();
        const uint32_t page = m_dialog ? CtlDialogGetPageFrame(m_dialog) : 0;
        return page && FrameHasClass(page, HintsDialogProc) ? static_cast<CHintsDialog*>(FrameGetInstance(page))
                                                            : nullptr;
    }
    void Close() {
        FrameDestroyIfValid(m_dialog);
        m_dialog = 0;
        Settle();
    }
    CHintCategory* Row(CHintsDialog* dialog, uint32_t category) const {
        const uint32_t row = CtlFrameListGetItemFrameId(dialog->GetCategoryList(), category);
        return row ? static_cast<CHintCategory*>(FrameGetInstance(row)) : nullptr;
    }
    uint32_t Entries(CHintsDialog* dialog) const {
        const uint32_t summary = FrameGetChild(dialog->m_frameId, HINTS_DIALOG_CHILD_SUMMARY);
        const uint32_t list = static_cast<CHintSummary*>(FrameGetInstance(summary))->GetEntryList();
        uint32_t n = 0;
        for (uint32_t child = FrameGetRelated(list, FRAME_REL_FIRST_CHILD, 0); child;
             child = FrameGetRelated(list, FRAME_REL_NEXT_CHILD, child))
            n += FrameHasClass(child, HintEntryProc) && !FrameIsDestroying(child);
        return n;
    }
    static bool Shown(uint32_t frame, uint32_t child) { return FrameIsShown(FrameGetChild(frame, child)); }

    TArray<char16_t> m_title, m_body;
    HintDef m_heal, m_new;
    CDialogHintHost m_host;
    HintClient::CContext* m_hints = nullptr;
    uint32_t m_dialog = 0;
};

TEST_F(HintsDialogTest, OpensOnTheFirstCategoryWithEachRowsChecksAndKeepsTheChoice) {
    EXPECT_EQ(m_hints->GetMode(), HINT_CATEGORY_ANY);
    CHintsDialog* dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(m_hints->GetMode(), HINT_CATEGORY_DEFAULT);
    // Rows 0 to 10, no new-hints row while none is new.
    for (uint32_t category = 0; category < HINT_CATEGORIES; ++category)
        ASSERT_TRUE(Row(dialog, category)) << category;
    EXPECT_FALSE(Row(dialog, HINT_CATEGORY_NEW));
    // The heal hint's category, none seen: neither a check nor a share; an
    // empty one counts as complete.
    const uint32_t row1 = Row(dialog, 1)->m_frameId;
    EXPECT_FALSE(Shown(row1, HINT_CATEGORY_CHILD_CHECK));
    EXPECT_FALSE(Shown(row1, HINT_CATEGORY_CHILD_PERCENT));
    EXPECT_TRUE(Shown(Row(dialog, 0)->m_frameId, HINT_CATEGORY_CHILD_CHECK));
    EXPECT_EQ(Entries(dialog), 1u);
    // A click on an empty category selects it and empties the pane.
    ClickFrame(Row(dialog, 3)->m_frameId);
    EXPECT_EQ(m_hints->GetMode(), 3u);
    EXPECT_EQ(Entries(dialog), 0u);
    Close();

    // Seen: the check, and the last category comes back.
    m_host.seen.insert(70);
    dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(m_hints->GetMode(), 3u);
    EXPECT_TRUE(Shown(Row(dialog, 1)->m_frameId, HINT_CATEGORY_CHILD_CHECK));
    EXPECT_FALSE(Shown(Row(dialog, 1)->m_frameId, HINT_CATEGORY_CHILD_PERCENT));
}

// Left open at a lost game: the dialog, its rows, summary and entries and the
// hints button all leave the context's listeners when it goes first.
TEST_F(HintsDialogTest, ADialogAndTheHintsButtonOpenWhenTheContextGoesLeaveItsListeners) {
    auto* hints = MemNew<HintClient::CContext>(WldMemCategory());
    PropSet(PROP_SLOT_HINT_CLIENT, hints);
    hints->SetHost(&m_host);
    hints->HintCreateImplementations();
    CHintsDialog* dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Entries(dialog), 1u);
    const uint32_t button = FrameCreate(m_parent, 0, 77, QlButtonHintsProc, nullptr);
    ASSERT_TRUE(button);
    Settle();
    PropSet(PROP_SLOT_HINT_CLIENT, m_hints);
    CLogCapture log;
    MemDelete(hints);
    for (const std::string& line : log.Take())
        EXPECT_EQ(line.find("Leak"), std::string::npos) << line;
    FrameDestroy(button);
    Close();
}

TEST_F(HintsDialogTest, NewHintsComeFirstWithoutCheckOrShareAndClosingClearsThem) {
    m_hints->Queue(&m_new);
    m_hints->Queue(&m_heal);
    m_host.seen.insert(70);
    const HintCategoryLook look = HintCategoryDecide(m_hints, HINT_CATEGORY_NEW);
    EXPECT_EQ(look.total, 2u);
    EXPECT_EQ(look.percentValue, 50u);
    EXPECT_FALSE(look.check);
    EXPECT_FALSE(look.percent);
    CHintsDialog* dialog = Open();
    ASSERT_TRUE(dialog);
    CHintCategory* row = Row(dialog, HINT_CATEGORY_NEW);
    ASSERT_TRUE(row);
    EXPECT_FALSE(Shown(row->m_frameId, HINT_CATEGORY_CHILD_CHECK));
    EXPECT_FALSE(Shown(row->m_frameId, HINT_CATEGORY_CHILD_PERCENT));
    // First in the list.
    uint32_t first = 0, code = 0;
    CtlFrameListGetRelatedItem(dialog->GetCategoryList(), FRAME_REL_FIRST_CHILD, 0, &first, &code);
    EXPECT_EQ(code, HINT_CATEGORY_NEW);
    // Its entries carry the new mark.
    ClickFrame(row->m_frameId);
    EXPECT_EQ(m_hints->GetMode(), HINT_CATEGORY_NEW);
    EXPECT_EQ(Entries(dialog), 2u);
    Close();
    EXPECT_EQ(m_hints->GetQueuedHintCount(), 0u);
    dialog = Open();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(Row(dialog, HINT_CATEGORY_NEW));
}

TEST_F(HintsDialogTest, SearchMatchesDecodedTitlesCutTo14CharactersAndDropsLateTitles) {
    CHintsDialog* dialog = Open();
    ASSERT_TRUE(dialog);
    // Typed text reaches the context cut to its first 14 characters: the
    // search box holds the edit box.
    const auto* box =
        static_cast<CHintSearchBox*>(FrameGetInstance(FrameGetChild(dialog->m_frameId, HINTS_DIALOG_CHILD_SEARCH)));
    ASSERT_TRUE(box && FrameHasClass(box->m_frameId, HintSearchBoxProc));
    const uint32_t search = box->GetEdit();
    ASSERT_TRUE(search);
    CtlEditSetText(search, u"healing yourself quickly");
    FrameNotify(search, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    Decode();
    Settle();
    EXPECT_EQ(m_hints->GetMode(), HINT_CATEGORY_SEARCH);
    EXPECT_EQ(std::u16string(m_hints->GetModeText()), u"healing yourse");
    EXPECT_EQ(Entries(dialog), 1u);
    // Case aside, a title that lacks the text is not listed; an empty
    // search lists every hint.
    dialog->Search(u"jump");
    char16_t shown[HINT_SEARCH_CHARS + 1] = {};
    CtlEditGetText(search, HINT_SEARCH_CHARS + 1, shown);
    EXPECT_EQ(std::u16string(shown), u"jump") << "the dialog's search goes through the box";
    Decode();
    Settle();
    EXPECT_EQ(Entries(dialog), 0u);
    dialog->Search(u"");
    Decode();
    Settle();
    EXPECT_EQ(Entries(dialog), 1u);
    // A title decoded after the player left the search is not added.
    dialog->Search(u"HEAL");
    m_hints->HintSetMode(0);
    Decode();
    Settle();
    EXPECT_EQ(Entries(dialog), 0u);
}

TEST_F(HintsDialogTest, AnEntryNamesItsHintsKeysAndItsPictureCarriesTheFirst) {
    // The hero panel's key (H by default) and the dodge's, unbound here.
    constexpr uint32_t ACTION_HERO = 52, ACTION_DODGE = 6, TEXT_KEYS = 5003, PICTURE = 0x71C10;
    InputBinding::CContext* bindings = InputBinding::InputBindingContext();
    ASSERT_NE(bindings, nullptr);
    bindings->ReloadActions();
    for (uint32_t slot : {InputBinding::BIND_PRIMARY, InputBinding::BIND_SECONDARY})
        bindings->GetAction(ACTION_DODGE)->Bind(slot).Clear();
    m_strings.Set(0, TEXT_KEYS, u"Open it with %str1%, leave with %str2%.");
    m_strings.Set(0, HINT_TEXT_NO_KEY, u"(no key)");
    TArray<char16_t> text;
    TextSetBufferStr(&text, TEXT_KEYS);
    m_heal.text = text.Data();
    m_heal.image = PICTURE;
    m_heal.flags = HintClient::HINT_FLAG_ACTION_KEY;
    m_heal.firstAction = ACTION_HERO;
    m_heal.furtherActions[0] = ACTION_DODGE;
    m_heal.furtherActionCount = 1;
    m_hints->HintSetMode(m_heal.category);
    CHintsDialog* dialog = Open();
    ASSERT_TRUE(dialog);
    Decode();
    Settle();
    const uint32_t summary = FrameGetChild(dialog->m_frameId, HINTS_DIALOG_CHILD_SUMMARY);
    const uint32_t entry = CtlFrameListGetItemFrameId(static_cast<CHintSummary*>(FrameGetInstance(summary))->GetEntryList(),
                                                      m_heal.id);
    ASSERT_TRUE(entry);
    const auto shown = [](uint32_t frame) {
        TArray<char16_t> words;
        CtlTextGetDecodedText(frame, &words);
        return std::u16string(words.Data(), words.Count() && !words[words.Count() - 1] ? words.Count() - 1 : words.Count());
    };
    EXPECT_EQ(shown(FrameGetChild(entry, HINT_ENTRY_CHILD_BODY)), u"Open it with H, leave with (no key).");
    const uint32_t picture = FrameGetChild(entry, HINT_ENTRY_CHILD_PICTURE);
    ASSERT_TRUE(picture && FrameHasClass(picture, HintImageProc));
    EXPECT_TRUE(FrameIsShown(picture));
    EXPECT_EQ(static_cast<CHintImage*>(FrameGetInstance(picture))->GetPicture(), PICTURE);
    EXPECT_EQ(shown(FrameGetChild(picture, HINT_IMAGE_CHILD_KEY)), u"H");
    Close();
    bindings->ReloadActions();
}

TEST_F(HintsDialogTest, AnEntrysUnnameablePictureIsHiddenAndLoggedOnceNotAtEachRefresh) {
    // Past the encodable ids with a low word below 0x100: no art file name.
    constexpr uint32_t BAD_PICTURE = 0xFF000010, PICTURE = 0x71C10;
    m_heal.image = BAD_PICTURE;
    m_hints->HintSetMode(m_heal.category);
    const unsigned before = DataCheckGetFailures();
    CHintsDialog* dialog = Open();
    ASSERT_TRUE(dialog);
    const uint32_t summary = FrameGetChild(dialog->m_frameId, HINTS_DIALOG_CHILD_SUMMARY);
    const uint32_t entry = CtlFrameListGetItemFrameId(static_cast<CHintSummary*>(FrameGetInstance(summary))->GetEntryList(),
                                                      m_heal.id);
    ASSERT_TRUE(entry);
    const uint32_t picture = FrameGetChild(entry, HINT_ENTRY_CHILD_PICTURE);
    EXPECT_FALSE(FrameIsShown(picture));
    // Each queueing of the hint refreshes its entry.
    for (int i = 0; i < 3; ++i) {
        m_hints->Queue(&m_heal);
        Settle();
    }
    EXPECT_FALSE(FrameIsShown(picture));
    EXPECT_EQ(DataCheckGetFailures() - before, 1u);
    // Content read again gives the hint a picture that can be shown.
    m_heal.image = PICTURE;
    m_hints->Queue(&m_heal);
    Settle();
    EXPECT_TRUE(FrameIsShown(picture));
    EXPECT_EQ(DataCheckGetFailures() - before, 1u);
    Close();
    m_hints->ClearQueue();
}

}  // namespace HintsDialogTests
