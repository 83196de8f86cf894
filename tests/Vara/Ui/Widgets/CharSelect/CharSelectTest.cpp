// The character-select panels on the null device with coded texts: the
// summary record built, read back and damaged; the list over an account
// the test owns; the information panel, the deletion prompt and the
// play-time notice.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Services/Crc/Crc.h"
#include "Vara/Param/Param.h"
#include "Vara/Ui/Controls/CtlSelectionGrid.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAddict.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAwards.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectDeletePrompt.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectInfo.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectRenamePrompt.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

namespace {

std::string CsNarrow(const char16_t* text) {
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

CharSummaryFields CsFields() {
    CharSummaryFields fields{};
    fields.level = 10;
    fields.profession = 1;
    for (uint32_t& skin : fields.skinIds)
        skin = 0xFFFFFFFF;
    return fields;
}

CharListEntry CsEntry(const char16_t* name, const CharSummaryFields& fields = CsFields(), uint32_t flags = 0) {
    CharListEntry entry{};
    StrCopy(entry.name, name, NET_CHARACTER_NAME_CHARS);
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    std::memcpy(entry.data, summary.bytes, CHAR_SUMMARY_BYTES);
    entry.dataBytes = CHAR_SUMMARY_BYTES;
    entry.reserved = flags;
    return entry;
}

// ---- the summary record ----

// Each bound at its edge, on a record written with a sound checksum; and
// records damaged after writing.
TEST(CharSelectSummaryTest, TheBoundsHoldAtTheirEdgesAndADamagedChecksumIsNoSummary) {
    struct Case {
        const char* what;
        uint32_t offset;  // the byte set (before the checksum is made)
        uint8_t value;
        bool valid;
    };
    const Case cases[] = {
        {"level 80", CHAR_SUMMARY_AT_LEVEL, 80, true},
        {"level 81", CHAR_SUMMARY_AT_LEVEL, 81, false},
        {"profession 0", CHAR_SUMMARY_AT_PROFESSION, 0, false},
        {"profession 9", CHAR_SUMMARY_AT_PROFESSION, 9, true},
        {"profession 10", CHAR_SUMMARY_AT_PROFESSION, 10, false},
        {"race 4", CHAR_SUMMARY_AT_APPEARANCE + CHAR_APPEARANCE_RACE, 4, true},
        {"race 5", CHAR_SUMMARY_AT_APPEARANCE + CHAR_APPEARANCE_RACE, 5, false},
        {"sex 2", CHAR_SUMMARY_AT_APPEARANCE + CHAR_APPEARANCE_SEX, 2, true},
        {"sex 3", CHAR_SUMMARY_AT_APPEARANCE + CHAR_APPEARANCE_SEX, 3, false},
        {"body 15", CHAR_SUMMARY_AT_APPEARANCE + CHAR_APPEARANCE_BODY, 15, true},
        {"body 16", CHAR_SUMMARY_AT_APPEARANCE + CHAR_APPEARANCE_BODY, 16, false},
    };
    for (const Case& c : cases) {
        CharListEntry entry = CsEntry(u"Hero");
        entry.data[c.offset] = c.value;
        CharSelectSummary summary;
        CharSummaryChecksum(reinterpret_cast<CharSelectSummary*>(entry.data));
        EXPECT_EQ(CharSelectDecodeSummary(entry, &summary), c.valid) << c.what;
        EXPECT_EQ(summary.bytes[c.offset], c.value) << c.what << ": the decoded bytes are kept";
    }
    // A byte changed after the checksum was made, and a checksum changed:
    // neither is a usable summary, though the record still decodes.
    for (uint32_t offset : {uint32_t{CHAR_SUMMARY_AT_LEVEL}, uint32_t{CHAR_SUMMARY_AT_CHECKSUM}}) {
        CharListEntry entry = CsEntry(u"Damaged");
        entry.data[offset] ^= 1;
        CharSelectSummary summary;
        EXPECT_FALSE(CharSelectDecodeSummary(entry, &summary)) << offset;
        EXPECT_FALSE(CharSelectDecodeSummary(entry.data, entry.dataBytes, &summary)) << offset;
        EXPECT_EQ(summary.Version(), CHAR_SUMMARY_VERSION) << offset;
    }
    // An older version upgrades; a length that is not its version's, and an
    // empty summary, fail with the version byte 255.
    CharSelectSummary summary;
    CharListEntry v10 = CsEntry(u"Old");
    v10.data[0] = 10;
    v10.dataBytes = 157;
    EXPECT_TRUE(CharSelectDecodeSummary(v10, &summary));
    EXPECT_EQ(summary.Version(), CHAR_SUMMARY_VERSION);
    EXPECT_EQ(summary.SpecializationId(), 0);
    EXPECT_EQ(BytesLoadLe32(summary.bytes + CHAR_SUMMARY_AT_CHECKSUM), CrcCompute(0, summary.bytes, CHAR_SUMMARY_AT_CHECKSUM));
    v10.data[0] = 9;
    EXPECT_FALSE(CharSelectDecodeSummary(v10, &summary));
    EXPECT_EQ(summary.Version(), CHAR_SUMMARY_BAD_VERSION);
    // The login peer serves Ilsa as a version-9 record of 153 bytes: it
    // reads as version 11 with her stored bytes and the later fields empty.
    const std::string ilsa = LoginPeerDefaultSummary(u"Ilsa");
    ASSERT_EQ(ilsa.size(), LOGIN_PEER_VERSION9_BYTES);
    ASSERT_EQ(ilsa[0], 9);
    CharListEntry v9 = CsEntry(u"Ilsa");
    std::memcpy(v9.data, ilsa.data(), ilsa.size());
    v9.dataBytes = static_cast<uint32_t>(ilsa.size());
    ASSERT_TRUE(CharSelectDecodeSummary(v9, &summary));
    EXPECT_EQ(summary.Version(), CHAR_SUMMARY_VERSION);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(summary.bytes) + 1, CHAR_SUMMARY_AT_DISCIPLINES - 1),
              ilsa.substr(1, CHAR_SUMMARY_AT_DISCIPLINES - 1));
    EXPECT_EQ(summary.Profession(), 5);
    EXPECT_EQ(CharSelectDisciplines(summary), 0u);
    EXPECT_EQ(summary.SpecializationId(), 0);
    EXPECT_EQ(LoginPeerDefaultSummary(u"Hero").size(), CHAR_SUMMARY_BYTES);
    CharListEntry none{};
    EXPECT_FALSE(CharSelectDecodeSummary(none, &summary));
    none.dataBytes = 100000;  // more than the entry holds: read as nothing
    EXPECT_FALSE(CharSelectDecodeSummary(none, &summary));
}

// ---- the list ----

class CCsAccount final : public ICharSelectListNotify {
public:
    std::vector<CharListEntry> entries;
    uint32_t additional = 0, reserved = 0;
    std::vector<std::string> told;
    bool reservedOpen = false;

    void OnSelectionChanged(const CharListEntry* entry) override {
        told.push_back(entry ? "selected " + CsNarrow(entry->name) : std::string("selected none"));
    }
    void OnItemActivated(bool isSelected, CharSelectItem* item) override {
        told.push_back(std::string("activated ") + (isSelected ? "selected " : "other ") +
                       (item->IsEmpty() ? "empty" : CsNarrow(item->Entry().name)));
    }
    bool GetListEntry(unsigned index, CharListEntry* out) override {
        if (index >= entries.size())
            return false;
        *out = entries[index];
        return true;
    }
    uint32_t AccountValue(uint32_t id) override {
        return id == CHAR_SELECT_LIST_VALUE_SLOTS ? additional : id == CHAR_SELECT_LIST_VALUE_RESERVED ? reserved : 0;
    }
    bool ReservedSlotsOpen() override { return reservedOpen; }
};

std::vector<std::string>* g_csTold = nullptr;

class CharSelectListTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_csTold = &m_account.told;
        CharSelectListSetSoundHook([](uint64_t group, uint64_t event) {
            if (group == CHAR_SELECT_LIST_SOUND_GROUP)
                g_csTold->push_back(event == CHAR_SELECT_LIST_SOUND_SELECT ? "sound" : "other sound");
        });
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, 619876, u"%str1%");
        m_strings.Set(0, 620706, u"Empty");
        m_strings.Set(0, 615911, u"Reserved");
        m_account.entries = {CsEntry(u"Hero"), CsEntry(u"Ilsa"), CsEntry(u"Tamsin")};
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        CharSelectListSetSoundHook(nullptr);
        UiCtlTest::TearDown();
    }
    CharSelectList* Open() {
        FrameDestroyIfValid(m_frame);
        m_frame = FrameCreate(m_parent, 0x10, 11, CharSelectListProc, static_cast<ICharSelectListNotify*>(&m_account));
        FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{1024, 200});
        CharSelectList* list = static_cast<CharSelectList*>(FrameGetInstance(m_frame));
        list->Rebuild();
        FrameUpdate(0.01f, 0, 0);
        m_account.told.clear();
        return list;
    }
    std::string Tooltip(CharSelectList* list, uint32_t cell) {
        TArray<char16_t> coded;
        list->Item(cell)->BuildTooltip(&coded);
        const uint32_t text = FrameCreate(m_parent, 0x10, 99, CtlTextProc, nullptr);
        CtlTextSetCodedText(text, coded.Data());
        Decode();
        TArray<char16_t> decoded;
        CtlTextGetDecodedText(text, &decoded);
        FrameDestroy(text);
        return CsNarrow(decoded.Count() ? decoded.Data() : u"");
    }
    void Click(CharSelectList* list, uint32_t cell, bool doubleClick) {
        FrameMouseRecord mouse{};
        mouse.doubleClick = doubleClick;
        FrameMsgSend(FrameFromId(list->Item(cell)->m_frameId), FRAME_MSG_MOUSE_DOWN, &mouse, nullptr);
    }
    void Key(uint32_t code) {
        FrameKeyRecord key{code, 0, 0, 0};
        FrameMsgSend(FrameFromId(m_frame), FRAME_MSG_KEYCODE_DOWN, &key, nullptr);
    }
    CCsAccount m_account;
    uint32_t m_frame = 0;
};

// 1 additional and 2 reserved slots: seven cells, the characters first,
// then two plain empty slots, then the two free reserved ones with their
// badge and tooltip; ten cells keep seven columns; a count far past any
// screen is held at 64 cells.
TEST_F(CharSelectListTest, SlotsAreTheAccountsValuesPlusFourWithTheFreeReservedOnesLast) {
    m_account.additional = 1;
    m_account.reserved = 2;
    CharSelectList* list = Open();
    ASSERT_EQ(list->SlotCount(), 7u);
    const std::vector<bool> empty = {false, false, false, true, true, true, true};
    const std::vector<bool> reserved = {false, false, false, false, false, true, true};
    for (uint32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(list->Item(i)->IsEmpty(), empty[i]) << i;
        EXPECT_EQ(list->Item(i)->IsReserved(), reserved[i]) << i;
    }
    EXPECT_EQ(Tooltip(list, 1), "Ilsa");
    EXPECT_EQ(Tooltip(list, 4), "Empty");
    EXPECT_EQ(Tooltip(list, 6), "Empty");
    m_account.reservedOpen = true;
    EXPECT_EQ(Tooltip(list, 6), "Reserved");
    EXPECT_EQ(Tooltip(list, 4), "Empty");

    struct Slots {
        uint32_t additional, reserved, cells, columns;
    };
    for (const Slots& s : {Slots{6, 0, 10, 7}, Slots{0xFFFFFFFF, 0xFFFFFFFF, 64, 7}, Slots{0, 0, 4, 4}}) {
        m_account.additional = s.additional;
        m_account.reserved = s.reserved;
        list = Open();
        EXPECT_EQ(list->SlotCount(), s.cells) << s.additional;
        const auto* grid = static_cast<const CtlSelectionGrid*>(FrameGetInstance(FrameGetChild(m_frame, 0)));
        EXPECT_EQ(grid->GetItemCount(), s.cells) << s.additional;
        EXPECT_EQ(grid->ItemColumns(), s.cells) << s.additional;
        EXPECT_LE(grid->VisibleColumns(), s.columns) << s.additional;
    }
}

// The list owns its grid: a click on the forward arrow pages the ten cells
// and the list plays its scroll sound; a list's cells hear the list.
TEST_F(CharSelectListTest, TheForwardArrowPagesTheCellsWithTheListsScrollSound) {
    m_account.additional = 6;
    CharSelectList* list = Open();
    const uint32_t gridFrame = FrameGetChild(m_frame, 0);
    const auto* grid = static_cast<const CtlSelectionGrid*>(FrameGetInstance(gridFrame));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->LastPosition(), 0.0f);
    FrameMouseRecord mouse{};
    FrameMsgSend(FrameFromId(FrameGetChild(gridFrame, CTL_SELECTION_GRID_CHILD_FORWARD)), FRAME_MSG_MOUSE_DOWN, &mouse,
                 nullptr);
    EXPECT_FLOAT_EQ(grid->GetTarget(), grid->LastPosition());
    EXPECT_EQ(m_account.told, (std::vector<std::string>{"other sound"}));
    EXPECT_NE(list->Item(9)->m_notifyTarget, nullptr);
}

// Clicks, double clicks and the keys: a click on a character selects it
// with the sound, a click on the selected one only sounds, a double click
// activates, a single click on an empty slot does nothing and a double
// click on one activates it without selecting; 29 at the first and 30 at
// the last character change nothing.
TEST_F(CharSelectListTest, ClicksKeysAndDoubleClicksSelectAndActivate) {
    CharSelectList* list = Open();
    ASSERT_EQ(list->SelectedIndex(), 0);
    Click(list, 1, false);
    EXPECT_EQ(m_account.told, (std::vector<std::string>{"selected Ilsa", "sound"}));
    m_account.told.clear();
    Click(list, 1, true);
    EXPECT_EQ(m_account.told, std::vector<std::string>{"activated selected Ilsa"});
    m_account.told.clear();
    Click(list, 3, false);
    EXPECT_TRUE(m_account.told.empty());
    Click(list, 3, true);
    EXPECT_EQ(m_account.told, std::vector<std::string>{"activated other empty"});
    EXPECT_EQ(list->SelectedIndex(), 1);
    m_account.told.clear();

    Key(CHAR_SELECT_LIST_KEY_NEXT);
    Key(CHAR_SELECT_LIST_KEY_NEXT);
    EXPECT_EQ(m_account.told, std::vector<std::string>{"selected Tamsin"}) << "30 at the last does nothing";
    Key(CHAR_SELECT_LIST_KEY_PREVIOUS);
    Key(CHAR_SELECT_LIST_KEY_PREVIOUS);
    Key(CHAR_SELECT_LIST_KEY_PREVIOUS);
    EXPECT_EQ(list->SelectedIndex(), 0);
    EXPECT_EQ(m_account.told, (std::vector<std::string>{"selected Tamsin", "selected Ilsa", "selected Hero"}))
        << "29 at the first keeps it";
    const auto* grid = static_cast<const CtlSelectionGrid*>(FrameGetInstance(FrameGetChild(m_frame, 0)));
    EXPECT_EQ(grid->GetTarget(), 0.0f);

    // By name, without regard to case; an unknown name keeps the selection.
    EXPECT_TRUE(list->SelectByName(u"tAMSIN"));
    EXPECT_EQ(list->SelectedIndex(), 2);
    EXPECT_FALSE(list->SelectByName(u"Nobody"));
    EXPECT_EQ(list->SelectedIndex(), 2);
    TArray<char16_t> name;
    list->GetSelectedName(&name);
    EXPECT_EQ(CsNarrow(name.Data()), "Tamsin");
}

// A confirmed deletion (state 3600) leaves the list at the broadcast's
// rebuild: its cell becomes an empty slot at the end, and the first
// character is selected again. A summary that fails its checks still makes
// a selectable cell, without level or icon.
TEST_F(CharSelectListTest, TheDeletionBroadcastRebuildsAndADamagedSummaryStillMakesACell) {
    m_account.entries[2].data[CHAR_SUMMARY_AT_LEVEL] = 81;  // the checksum no longer matches either
    CharSelectList* list = Open();
    EXPECT_FALSE(list->Item(2)->IsEmpty());
    EXPECT_FALSE(list->Item(2)->HasSummary());
    EXPECT_TRUE(list->Item(0)->HasSummary());
    Click(list, 2, false);
    EXPECT_EQ(list->SelectedIndex(), 2);
    TArray<char16_t> level;
    CtlTextGetCodedText(FrameGetChild(list->Item(2)->m_frameId, CHAR_SELECT_ITEM_LEVEL), &level);
    EXPECT_LE(level.Count(), 1u) << "no level";
    CtlTextGetCodedText(FrameGetChild(list->Item(0)->m_frameId, CHAR_SELECT_ITEM_LEVEL), &level);
    EXPECT_GT(level.Count(), 1u);

    m_account.told.clear();
    m_account.entries[0].state = CHAR_LIST_STATE_DELETED;
    FrameBroadcastMsg(CHAR_SELECT_LIST_BROADCAST_DELETED, nullptr, nullptr);
    list = static_cast<CharSelectList*>(FrameGetInstance(m_frame));
    EXPECT_EQ(m_account.told, (std::vector<std::string>{"selected none", "selected Ilsa"}));
    EXPECT_EQ(list->CharacterCount(), 2u);
    EXPECT_EQ(CsNarrow(list->Item(0)->Entry().name), "Ilsa");
    EXPECT_TRUE(list->Item(2)->IsEmpty());
}

// The active disciplines get an icon each, two to a row; the tooltip names
// every known one.
TEST_F(CharSelectListTest, ActiveDisciplinesGetIconsAndKnownOnesAreNamed) {
    m_strings.Set(0, 49787, u"%str1%");
    CharSummaryFields fields = CsFields();
    fields.disciplines = 0x2 | 0x1 << 4 | 0x3 << 10;  // 0 active, 2 known, 5 active
    m_account.entries = {CsEntry(u"Crafter", fields)};
    CharSelectList* list = Open();
    const uint32_t row = FrameGetChild(list->Item(0)->m_frameId, CHAR_SELECT_ITEM_DISCIPLINES);
    ASSERT_TRUE(row);
    EXPECT_EQ(static_cast<CharSelectDisciplineRow*>(FrameGetInstance(row))->Count(), 2u);
    TArray<char16_t> coded;
    list->Item(0)->BuildTooltip(&coded);
    const std::u16string tooltip(coded.Data());
    size_t lines = 0;
    for (size_t at = tooltip.find(u"<ins=emdash>"); at != std::u16string::npos; at = tooltip.find(u"<ins=emdash>", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);
}

// ---- the information panel ----

class CharSelectInfoTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 59821, u"Level %num1% %str1% %str2%");
        m_strings.Set(0, 59823, u"Progress %num1%");
        m_strings.Set(0, 48155, u"Pellik");
        m_strings.Set(0, 46782, u"Warrior");
        m_frame = FrameCreate(m_parent, 0x10, 10, CharSelectInfoProc, nullptr);
        FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{400, 300});
        m_info = static_cast<CharSelectInfo*>(FrameGetInstance(m_frame));
    }
    std::vector<uint32_t> Shown() const {
        std::vector<uint32_t> shown;
        for (uint32_t code = 0; code < 6; ++code)
            if (FrameIsShown(FrameGetChild(m_frame, code)))
                shown.push_back(code);
        return shown;
    }
    std::string LineText(uint32_t code) const {
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(FrameGetChild(m_frame, code), 1), &text);
        return CsNarrow(text.Count() ? text.Data() : u"");
    }
    uint32_t m_frame = 0;
    CharSelectInfo* m_info = nullptr;
};

// Null shows nothing; a damaged summary only the name; a sound one the
// name and four lines (no guild named), the guild line once named.
TEST_F(CharSelectInfoTest, TheLinesFollowTheCharacterAndItsSummary) {
    EXPECT_EQ(m_info->GetRace(), CHAR_SELECT_INFO_NO_RACE);
    CharSummaryFields fields = CsFields();
    fields.level = 42;
    fields.profession = 2;
    fields.progress = 128;
    CharListEntry hero = CsEntry(u"Hero", fields);
    m_info->SetCharacter(&hero);
    EXPECT_EQ(Shown(), (std::vector<uint32_t>{CHAR_SELECT_INFO_NAME, CHAR_SELECT_INFO_PROGRESS, CHAR_SELECT_INFO_LEVEL,
                                              CHAR_SELECT_INFO_WORLD}));
    EXPECT_EQ(LineText(CHAR_SELECT_INFO_LEVEL), "Level 42 Pellik Warrior");
    EXPECT_EQ(LineText(CHAR_SELECT_INFO_PROGRESS), "Progress 50");
    EXPECT_EQ(m_info->GetRace(), 0u);
    m_info->SetGuildText(u"");
    EXPECT_FALSE(FrameIsShown(FrameGetChild(m_frame, CHAR_SELECT_INFO_GUILD)));

    CharListEntry damaged = hero;
    damaged.data[CHAR_SUMMARY_AT_CHECKSUM] ^= 0xFF;
    m_info->SetCharacter(&damaged);
    EXPECT_EQ(Shown(), std::vector<uint32_t>{CHAR_SELECT_INFO_NAME});
    m_info->SetCharacter(nullptr);
    EXPECT_TRUE(Shown().empty());
}

// ---- the deletion prompt ----

class CharSelectDeletePromptTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        m_frame = FrameCreate(m_parent, 0x10, 13, CharSelectDeletePromptProc, const_cast<char16_t*>(u"Hero"));
        FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{256, 120});
        g_ctlNotices.clear();
    }
    void Type(const char16_t* text) {
        const uint32_t edit = FrameGetChild(m_frame, CHAR_SELECT_DELETE_EDIT);
        CtlEditSetText(edit, text);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    bool DeleteEnabled() const { return FrameIsEnabled(FrameGetChild(m_frame, CHAR_SELECT_DELETE_BUTTON)); }
    std::vector<uint32_t> Told() const {
        std::vector<uint32_t> told;
        for (const CtlTestNotice& n : g_ctlNotices)
            if (n.childCode == 13 && n.id >= 3)
                told.push_back(n.id);
        return told;
    }
    uint32_t m_frame = 0;
};

// Only the name exactly as written enables delete; Enter presses delete
// (nothing while it is disabled), Escape cancels.
TEST_F(CharSelectDeletePromptTest, OnlyTheExactNameEnablesDelete) {
    EXPECT_FALSE(DeleteEnabled());
    const struct {
        const char16_t* typed;
        bool enabled;
    } cases[] = {{u"hero", false}, {u"Hero", true}, {u"Hero ", false}, {u"Her", false}, {u"", false}};
    for (const auto& c : cases) {
        Type(c.typed);
        EXPECT_EQ(DeleteEnabled(), c.enabled) << CsNarrow(c.typed);
    }
    const uint32_t edit = FrameGetChild(m_frame, CHAR_SELECT_DELETE_EDIT);
    FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    EXPECT_TRUE(Told().empty()) << "Enter while delete is disabled";
    Type(u"Hero");
    FrameNotify(edit, CTL_EDIT_NOTIFY_ENTER, 0, nullptr);
    ASSERT_EQ(Told(), std::vector<uint32_t>{CHAR_SELECT_PROMPT_CONFIRMED});
    EXPECT_EQ(CsNarrow(static_cast<CharSelectDeletePrompt*>(FrameGetInstance(m_frame))->Name()), "Hero");
    g_ctlNotices.clear();
    FrameNotify(edit, CTL_EDIT_NOTIFY_ESCAPE, 0, nullptr);
    EXPECT_EQ(Told(), std::vector<uint32_t>{CHAR_SELECT_PROMPT_CANCELLED});
}

// ---- the rename prompt ----

std::vector<std::string> g_csRenames;
View::IViewContextNotify* g_csRenameListener = nullptr;

class CharSelectRenamePromptTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        g_csRenames.clear();
        g_csRenameListener = nullptr;
        static const CharSelectRenameService service = {
            [](const char16_t* oldName, const char16_t* newName) {
                g_csRenames.push_back(CsNarrow(oldName) + " -> " + CsNarrow(newName));
            },
            [](View::IViewContextNotify* notify, bool add) { g_csRenameListener = add ? notify : nullptr; }};
        CharSelectRenamePromptSetService(&service);
        m_frame = FrameCreate(m_parent, 0x10, 14, CharSelectRenamePromptProc, const_cast<char16_t*>(u"Hero"));
        FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{300, 200});
        m_prompt = static_cast<CharSelectRenamePrompt*>(FrameGetInstance(m_frame));
        g_ctlNotices.clear();
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        CharSelectRenamePromptSetService(nullptr);
        UiCtlTest::TearDown();
    }
    // The name typed: the box's text and its change told.
    void Name(const char16_t* text) {
        const uint32_t creator = FrameGetChild(m_frame, CHAR_SELECT_RENAME_NAME);
        const uint32_t edit = static_cast<Ui::CNameCreator*>(FrameGetInstance(creator))->GetEntry()->GetEdit();
        CtlEditSetText(edit, text);
        FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    }
    bool RenameEnabled() const { return FrameIsEnabled(FrameGetChild(m_frame, CHAR_SELECT_RENAME_BUTTON)); }
    void PressRename() { FrameNotify(FrameGetChild(m_frame, CHAR_SELECT_RENAME_BUTTON), 3, 0, nullptr); }
    std::vector<uint32_t> Told() const {
        std::vector<uint32_t> told;
        for (const CtlTestNotice& n : g_ctlNotices)
            if (n.childCode == 14 && n.id >= 3)
                told.push_back(n.id);
        return told;
    }
    static NetRenameResult Answer(uint16_t error, const char16_t* newName) {
        NetRenameResult result{};
        result.error.error = error;
        StrCopy(result.newName, newName, NET_CHARACTER_NAME_CHARS);
        StrCopy(result.oldName, u"Hero", NET_CHARACTER_NAME_CHARS);
        return result;
    }
    uint32_t m_frame = 0;
    CharSelectRenamePrompt* m_prompt = nullptr;
};

// Rename follows the name's validity; a press sends old and new name once
// and waits; a refusal shows the error and keeps the prompt (another name
// may be tried); the acceptance tells the parent with the new name; the
// prompt leaves the view's listeners when it goes.
TEST_F(CharSelectRenamePromptTest, TheNameRulesGateRenameAndOnlyTheServersAcceptanceConfirms) {
    ASSERT_NE(g_csRenameListener, nullptr) << "the prompt listens to the view";
    EXPECT_FALSE(RenameEnabled());
    for (const auto& [typed, valid] : {std::pair{u"Isolde", true}, {u"", false}, {u"Isoldeisoldeisoldeisoldeisolde", false}, {u"Brannoc", true}}) {
        Name(typed);
        EXPECT_EQ(RenameEnabled(), valid) << CsNarrow(typed);
    }
    Name(u"Isolde");
    PressRename();
    PressRename();  // the button waits for the answer
    Name(u"Isoldea");  // typing while it waits does not let a second request go
    EXPECT_FALSE(RenameEnabled());
    PressRename();
    EXPECT_EQ(g_csRenames, std::vector<std::string>{"Hero -> Isolde"});
    EXPECT_FALSE(RenameEnabled());
    // Another character's answer is not this prompt's.
    NetRenameResult other = Answer(0, u"Brannoc");
    m_prompt->OnAccountReply(&other);
    EXPECT_TRUE(Told().empty());
    NetRenameResult refused = Answer(24, u"Isolde");
    m_prompt->OnAccountReply(&refused);
    EXPECT_TRUE(Told().empty());
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_frame, CHAR_SELECT_RENAME_ERROR)));
    EXPECT_TRUE(RenameEnabled()) << "another try";
    Name(u"Brannoc");
    PressRename();
    static std::string s_confirmedName;
    s_confirmedName.clear();
    g_ctlOnNotice = [](const FrameNotifyRecord& record) {
        if (record.notifyId == CHAR_SELECT_PROMPT_CONFIRMED && record.data)
            s_confirmedName = CsNarrow(static_cast<const char16_t*>(record.data));
    };
    NetRenameResult accepted = Answer(0, u"Brannoc");
    m_prompt->OnAccountReply(&accepted);
    g_ctlOnNotice = nullptr;
    ASSERT_EQ(Told(), std::vector<uint32_t>{CHAR_SELECT_PROMPT_CONFIRMED});
    EXPECT_EQ(s_confirmedName, "Brannoc");
    g_ctlNotices.clear();
    FrameNotify(FrameGetChild(m_frame, CHAR_SELECT_RENAME_CANCEL), 3, 0, nullptr);
    EXPECT_EQ(Told(), std::vector<uint32_t>{CHAR_SELECT_PROMPT_CANCELLED});
    FrameDestroy(m_frame);
    m_frame = 0;
    EXPECT_EQ(g_csRenameListener, nullptr);
}

// ---- the play-time notice ----

CharSelectPlayTime g_csPlayTime{};
uint32_t g_csNow = 0;

class CharSelectAddictTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49787, u"%str1%");
        g_csNow = 100000;
        g_csPlayTime = CharSelectPlayTime{0, g_csNow};
        CharSelectAddictSetSource(
            [](CharSelectPlayTime* out) {
                *out = g_csPlayTime;
                return true;
            },
            [] { return g_csNow; });
        ParamSetFlag(PARAM_FLAG_YOTD, 1);
        m_frame = FrameCreate(m_parent, 0x10, 9, CharSelectAddictProc, nullptr);
        m_addict = static_cast<CharSelectAddict*>(FrameGetInstance(m_frame));
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        CharSelectAddictSetSource(nullptr, nullptr);
        ParamSetFlag(PARAM_FLAG_YOTD, 0);
        UiCtlTest::TearDown();
    }
    std::string Countdown() {
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(FrameGetChild(m_frame, 0), &text);
        return CsNarrow(text.Count() ? text.Data() : u"");
    }
    uint32_t m_frame = 0;
    CharSelectAddict* m_addict = nullptr;
};

// The countdown to the period's end: one second left shows 0:00:01; none
// left, a stamp more than five hours old, or no "yotd" flag hide it.
TEST_F(CharSelectAddictTest, TheCountdownShowsWhileThePeriodRunsAndTheFlagIsSet) {
    struct Case {
        uint32_t age;  // seconds since the period's start
        uint32_t flag;
        bool shown;
        const char* text;
    };
    for (const Case& c : {Case{17999, 1, true, "0:00:01"}, Case{18000, 1, false, nullptr},
                          Case{5 * 3600 + 7200, 1, false, nullptr}, Case{0, 1, true, "5:00:00"},
                          Case{3600 + 59, 0, false, nullptr}, Case{3600 + 59, 1, true, "3:59:01"}}) {
        ParamSetFlag(PARAM_FLAG_YOTD, c.flag);
        g_csPlayTime.periodStart = g_csNow - c.age;
        m_addict->Update();
        EXPECT_EQ(FrameIsShown(m_frame), c.shown) << c.age;
        if (c.text) {
            EXPECT_EQ(Countdown(), c.text) << c.age;
        }
    }
}

// The level and its icon at the bounds; the tooltip's hours and minutes.
TEST_F(CharSelectAddictTest, TheLevelFollowsThePlayTimeAtItsBounds) {
    for (const auto& [played, level] : {std::pair{10799u, 0u}, {10800u, 1u}, {17999u, 1u}, {18000u, 2u}}) {
        g_csPlayTime.playedSeconds = played;
        m_addict->Update();
        EXPECT_EQ(m_addict->Level(), level) << played;
    }
    m_strings.Set(0, 230301, u"%num1% h %num2% min");
    m_strings.Set(0, 230300, u"Play time");
    m_strings.Set(0, 230305, u"Level");
    m_strings.Set(0, 230302, u"Rested");
    g_csPlayTime.playedSeconds = 3725;
    m_addict->Update();
    TArray<char16_t> coded;
    m_addict->BuildTooltip(&coded);
    const uint32_t text = FrameCreate(m_parent, 0x10, 99, CtlTextProc, nullptr);
    CtlTextSetCodedText(text, coded.Data());
    Decode();
    TArray<char16_t> decoded;
    CtlTextGetDecodedText(text, &decoded);
    EXPECT_NE(std::u16string(decoded.Data()).find(u"1 h 2 min"), std::u16string::npos) << CsNarrow(decoded.Data());
    EXPECT_NE(std::u16string(decoded.Data()).find(u"Rested"), std::u16string::npos);
}

// ---- the awards ----

CharSelectAwardValues g_csAwards{};
std::vector<uint32_t> g_csPvpAsked;
bool g_csWvwKnown = false;

class CharSelectAwardsTest : public UiCtlTest {
protected:
    void SetUp() override {
        UiCtlTest::SetUp();
        m_strings.Set(0, 49780, u"%num1%");
        m_strings.Set(0, 613135, u"WvW Rank");
        m_strings.Set(0, 49787, u"%str1%");
        m_strings.Set(0, 618038, u"%str1%");
        m_strings.Set(0, 618323, u"PvP Rank");
        m_strings.Set(0, 615910, u"%str1%");
        m_strings.Set(0, 618103, u"Mastery");
        m_strings.Set(0, 620351, u"Points");
        m_strings.Set(0, 7001, u"Rabbit");
        m_strings.Set(0, 7101, u"Invader");
        g_csAwards = CharSelectAwardValues{1234, 7, 0, 40, 0, false};
        g_csPvpAsked.clear();
        g_csWvwKnown = false;
        CharSelectAwardsSetSource(
            [](CharSelectAwardValues* out) {
                *out = g_csAwards;
                return true;
            },
            [] { return u"Tamsin.4821"; });
        static const CharSelectAwardRanks ranks = {
            [](uint32_t rank) {
                g_csPvpAsked.push_back(rank);
                return rank <= 10 ? 7001u : 0u;
            },
            [](uint32_t, uint32_t* name) {
                *name = 7101;
                return g_csWvwKnown;
            }};
        CharSelectAwardsSetRanks(&ranks);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_frame);
        CharSelectAwardsSetSource(nullptr, nullptr);
        CharSelectAwardsSetRanks(nullptr);
        UiCtlTest::TearDown();
    }
    CharSelectAwards* Open(const CharListEntry* entry = nullptr) {
        FrameDestroyIfValid(m_frame);
        m_frame = FrameCreate(m_parent, 0x10, 1, CharSelectAwardsProc, const_cast<CharListEntry*>(entry));
        FrameSetPosSize(m_frame, Coord2f{0, 0}, Coord2f{376, 500});
        return static_cast<CharSelectAwards*>(FrameGetInstance(m_frame));
    }
    std::string Shown(uint32_t frame) {
        Decode();
        TArray<char16_t> text;
        CtlTextGetDecodedText(frame, &text);
        return CsNarrow(text.Count() ? text.Data() : u"");
    }
    // An award row's title and value.
    std::string Row(uint32_t code) {
        const uint32_t row = FrameGetChild(m_frame, code);
        return Shown(FrameGetChild(row, 1)) + " " + Shown(FrameGetChild(row, 2));
    }
    uint32_t m_frame = 0;
};

// The rows under their section titles and the header; PvP rank 0 asks for
// the rank range of rank 1; a WvW rank the table does not define shows the
// plain title, is logged once, and the panel still builds.
TEST_F(CharSelectAwardsTest, TheRowsFollowTheSummaryAndAnUndefinedWvwRankShowsThePlainTitle) {
    CLogCapture log;
    CharSelectAwards* awards = Open();
    EXPECT_EQ(g_csPvpAsked, std::vector<uint32_t>{1});
    // Rows 8 and 12 are the section titles.
    for (uint32_t code = CHAR_SELECT_AWARDS_FIRST_ROW; code < CHAR_SELECT_AWARDS_FIRST_ROW + 6; ++code)
        ASSERT_NE(FrameGetChild(m_frame, code), 0u) << code;
    EXPECT_EQ(Row(CHAR_SELECT_AWARDS_FIRST_ROW + 1), "Mastery 7");
    EXPECT_EQ(Row(CHAR_SELECT_AWARDS_FIRST_ROW + 2), "Rabbit 0");
    EXPECT_EQ(Row(CHAR_SELECT_AWARDS_FIRST_ROW + 3), "WvW Rank 40");
    EXPECT_EQ(Row(CHAR_SELECT_AWARDS_FIRST_ROW + 5), "Points 1,234");
    EXPECT_EQ(awards->Info(CHAR_SELECT_AWARD_WVW).icon, CHAR_SELECT_AWARD_WVW_ICON);
    std::vector<std::string> lines = CLogCapture::Take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("WvW rank 40 has no rank definition") != std::string::npos; }),
              1);
    // Built again for another character: not logged again.
    awards->SetCharacter(nullptr);
    awards->Update(0.016f);
    lines = CLogCapture::Take();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("WvW rank") != std::string::npos; }));
    // A defined rank is named; a PvP rank past every range has the plain title.
    g_csWvwKnown = true;
    g_csAwards.pvpStat = 30;
    awards->SetCharacter(nullptr);
    awards->Update(0.016f);
    EXPECT_EQ(Row(CHAR_SELECT_AWARDS_FIRST_ROW + 3), "Invader 40");
    EXPECT_EQ(Row(CHAR_SELECT_AWARDS_FIRST_ROW + 2), "PvP Rank 30");
    // The header: the name without its number, then the number.
    const uint32_t header = FrameGetChild(m_frame, CHAR_SELECT_AWARDS_HEADER);
    EXPECT_EQ(Shown(FrameGetChild(header, 0)), "Tamsin");
    EXPECT_EQ(Shown(FrameGetChild(header, 1)), ".4821");
}

// VIP 0 leaves the badge empty and deaf; VIP 3 shows its number and icon
// and takes the mouse for its tooltip.
TEST_F(CharSelectAwardsTest, TheVipBadgeIsEmptyAtLevelZero) {
    Open();
    uint32_t badge = FrameGetChild(m_frame, CHAR_SELECT_AWARDS_VIP);
    ASSERT_NE(badge, 0u);
    EXPECT_EQ(FrameGetChild(badge, 0), 0u);
    EXPECT_EQ(FrameGetChild(badge, 1), 0u);
    g_csAwards.vipLevel = 3;
    g_csAwards.vipActive = true;
    Open();
    badge = FrameGetChild(m_frame, CHAR_SELECT_AWARDS_VIP);
    EXPECT_EQ(Shown(FrameGetChild(badge, 0)), "3");
    EXPECT_NE(FrameGetChild(badge, 1), 0u);
    EXPECT_EQ(FrameGetMouseInput(badge), 0x100u);
}

// The texts are built again after each selection: the selected
// character's sex is the gender they take; a summary that does not decode
// keeps the one before.
TEST_F(CharSelectAwardsTest, ASelectionRebuildsAndADamagedSummaryKeepsTheSex) {
    CharSummaryFields fields = CsFields();
    fields.appearance[CHAR_APPEARANCE_SEX] = 1;
    const CharListEntry her = CsEntry(u"Ilsa", fields);
    CharSelectAwards* awards = Open(&her);
    EXPECT_EQ(awards->Sex(), 1u);
    CharListEntry damaged = CsEntry(u"Hero");
    damaged.data[CHAR_SUMMARY_AT_LEVEL] = 99;
    const uint32_t before = FrameGetChild(m_frame, CHAR_SELECT_AWARDS_FIRST_ROW + 1);
    awards->SetCharacter(&damaged);
    awards->Update(0.016f);
    EXPECT_EQ(awards->Sex(), 1u);
    EXPECT_NE(FrameGetChild(m_frame, CHAR_SELECT_AWARDS_FIRST_ROW + 1), before) << "rebuilt";
    const CharListEntry him = CsEntry(u"Hero");
    awards->SetCharacter(&him);
    awards->Update(0.016f);
    EXPECT_EQ(awards->Sex(), 0u);
    // The wipe fades the art in over half a second.
    EXPECT_EQ(awards->Wipe().WipeInDuration(), 0.5f);
}

}  // namespace
