// The kennel dialog over the real character client: the portraits and the
// details follow the kennel the server changes, the companion lists of
// land and water slots, the choice grid's locked tiles, and the pet rename
// dialog's name.

#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tests/Vara/Ui/Controls/UiCtlTestSupport.h"

using namespace Ui;
using CharClient::KennelRecord;

namespace {

constexpr uint32_t KENNEL_HERO = 40, REX = 51, FANG = 52;
constexpr uint32_t COMPANION_REX = 1, COMPANION_FANG = 2, COMPANION_OTTER = 3, COMPANION_MOLE = 4,
                   COMPANION_STRAY = 5;
constexpr uint32_t SPECIES_WOLF = 700, SPECIES_DRAKE = 701, SPECIES_OTTER = 702;
constexpr uint32_t TEXT_REX = 710;

// Companions 1 to 5 exist: Rex and the mole walk, Fang (a drake) walks and
// swims, the otter swims, and the stray has no species. Only Rex has
// portraits (files 0x71C10 and 0x71C11) and a description.
struct Companions final : CharClient::IKennelContent {
    bool FindCompanion(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return id >= 1 && id <= 5;
    }
    bool GetCompanionLook(uint32_t id, CharClient::KennelCompanionLook* out) override {
        using namespace CharClient;
        *out = KennelCompanionLook{};
        const struct {
            uint32_t name, flags;
        } species[] = {{0, 0},
                       {SPECIES_WOLF, CHAR_KENNEL_SPECIES_LAND},
                       {SPECIES_DRAKE, CHAR_KENNEL_SPECIES_LAND | CHAR_KENNEL_SPECIES_WATER},
                       {SPECIES_OTTER, CHAR_KENNEL_SPECIES_WATER},
                       {SPECIES_WOLF, CHAR_KENNEL_SPECIES_LAND}};
        if (id < 1 || id > 5)
            return false;
        out->hasSpecies = id <= 4;
        if (out->hasSpecies) {
            out->speciesNameText = species[id].name;
            out->speciesFlags = species[id].flags;
        }
        if (id == COMPANION_REX) {
            out->portraits[0] = 0x71C10;
            out->portraits[1] = 0x71C11;
            out->descriptionText = TEXT_REX;
        }
        return true;
    }
    bool FindSector(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
};

class KenDialogTest : public CharCliLocalOn<UiCtlTest> {
protected:
    void SetUp() override {
        CharCliLocalOn<UiCtlTest>::SetUp();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
        m_strings.Set(0, 49780, u"%num1%");
        // The tiles' tooltips.
        for (const auto& [id, text] : {std::pair<uint32_t, const char16_t*>{SPECIES_WOLF, u"Wolf"},
                                       {SPECIES_OTTER, u"Otter"},
                                       {143102, u"Aquatic"},
                                       {49801, u"\n"},
                                       {49789, u""}})
            m_strings.Set(0, id, text);
        CharClient::CharCliSetKennelContent(&m_companions);
        hero = JoinLocalPlayer(1, KENNEL_HERO);
        ASSERT_NE(hero, nullptr);
        // The kennel: Rex, Fang and the otter unlocked (bits 1 to 3), not the mole.
        ASSERT_TRUE(Feed(MsgPeerWriter(239).Packed(KENNEL_HERO).Byte(3).Byte(0).Byte(1).Packed(0xE).Bytes()));
        ASSERT_NE(Kennel(), nullptr);
        for (uint32_t pet : {REX, FANG}) {
            Monster(pet)->SetMaster(KENNEL_HERO, Guid{}, 0, 0);
            ASSERT_TRUE(Feed(One(136, pet)));
        }
        Slot(0, u"Rex", COMPANION_REX);
        Slot(1, u"Fang", COMPANION_FANG);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_dialog);
        Update();
        CharClient::CharCliSetKennelContent(nullptr);
        CharCliLocalOn<UiCtlTest>::TearDown();
    }
    CharClient::CKennel* Kennel() const { return hero->GetKennel(); }
    void Slot(uint8_t slot, const std::u16string& name, uint32_t companion) {
        ASSERT_TRUE(Feed(MsgPeerWriter(245).Packed(KENNEL_HERO).Byte(slot).String(name).Packed(companion).Packed(0).Bytes()));
    }
    void Activate(uint8_t slot, uint32_t pet) {
        ASSERT_TRUE(Feed(MsgPeerWriter(244).Packed(KENNEL_HERO).Byte(slot).Packed(pet).Bytes()));
    }
    CKennelDialog* Open() {
        m_dialog = CtlDialogCreate(m_parent, 0x1204, 5, 0, KenDialogProc, nullptr);
        FrameSetPosSize(m_dialog, Coord2f{100, 100}, Coord2f{440, 445});
        FrameSendMsg(Page(), KEN_MSG_SET_CHARACTER, hero, nullptr);
        Update();
        return Dialog();
    }
    uint32_t Page() const { return CtlDialogGetPageFrame(m_dialog); }
    std::u16string TooltipText(uint32_t tile) {
        const uint32_t tooltip = FrameGetChild(tile, KEN_TILE_CHILD_TOOLTIP);
        const uint32_t content = tooltip ? CtlTooltipGetContentFrame(tooltip) : 0;
        if (!content)
            return u"(none)";
        Decode();
        // The tooltip's text content is a text control.
        TArray<char16_t> out;
        CtlTextGetDecodedText(content, &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    CKennelDialog* Dialog() const { return static_cast<CKennelDialog*>(FrameGetInstance(Page())); }
    CPetPortraitButton* Portrait(uint32_t slot) const {
        return static_cast<CPetPortraitButton*>(FrameGetInstance(FrameGetChild(Page(), slot)));
    }

    Companions m_companions;
    CharClient::CCharacter* hero = nullptr;
    uint32_t m_dialog = 0;
};

TEST_F(KenDialogTest, PortraitsAndDetailsFollowTheKennelAndASwapByTheServerShowsTheNewPet) {
    CKennelDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCharacter(), hero);
    // No pet out: no details; each portrait holds its slot's companion.
    EXPECT_EQ(dialog->GetDetails(), 0u);
    const uint32_t held[] = {COMPANION_REX, COMPANION_FANG, 0, 0};
    for (uint32_t slot = 0; slot < 4; ++slot) {
        ASSERT_NE(Portrait(slot), nullptr);
        EXPECT_EQ(Portrait(slot)->GetEquipSlot(), slot);
        EXPECT_EQ(Portrait(slot)->GetCompanion().id, held[slot]) << slot;
        EXPECT_FALSE(Portrait(slot)->IsActive());
        EXPECT_TRUE(FrameIsShown(FrameGetChild(FrameGetChild(Page(), slot), KEN_PORTRAIT_CHILD_CHOOSE)));
    }

    Activate(0, REX);
    Update();
    EXPECT_TRUE(Portrait(0)->IsActive());
    EXPECT_EQ(dialog->GetDetailsPet(), Kennel()->GetActiveRangerPetCharacter());
    EXPECT_EQ(dialog->GetDetailsPet()->GetAgentId(), REX);

    // The server swaps to Fang while the dialog is open (Rex goes, Fang
    // comes): the details follow.
    Activate(4, 0);
    Activate(1, FANG);
    Update();
    EXPECT_FALSE(Portrait(0)->IsActive());
    EXPECT_TRUE(Portrait(1)->IsActive());
    ASSERT_NE(dialog->GetDetailsPet(), nullptr);
    EXPECT_EQ(dialog->GetDetailsPet()->GetAgentId(), FANG);

    // Stowed: the details go.
    Activate(4, 0);
    Update();
    EXPECT_EQ(dialog->GetDetails(), 0u);

    // The kennel goes: the dialog closes with it.
    ASSERT_TRUE(Feed(One(241, KENNEL_HERO)));
    Update();
    EXPECT_FALSE(FrameIsValid(m_dialog));
}

TEST_F(KenDialogTest, EachSlotListsTheCompanionsInUseAndLockedAndLastItsOwn) {
    TArray<KennelRecord> companions;
    for (uint32_t id : {COMPANION_REX, COMPANION_FANG, COMPANION_OTTER, COMPANION_MOLE, COMPANION_STRAY})
        companions.Add(KennelRecord{id, 0});
    Activate(0, REX);
    const struct {
        uint32_t slot;
        std::string expected;  // companion:in use/locked/selected per entry
    } cases[] = {
        // Land slots list the walking species: Rex in this slot and Fang in
        // the paired one are both in use; the own entry is the active slot's.
        {0, "1:u-- 2:u-- 4:-l- 1:u-s"},
        {1, "1:u-- 2:u-- 4:-l- 2:--s"},
        // An empty water slot lists the swimmers, the amphibious drake too:
        // nothing in use, an empty selected entry. The stray, without a
        // species, is in no list.
        {2, "2:--- 3:--- 0:--s"},
        {3, "2:--- 3:--- 0:--s"},
        {4, ""},
    };
    for (const auto& c : cases) {
        TArray<KenCompanionEntry> entries;
        KenCompanionCandidates(*Kennel(), c.slot, companions, &entries);
        std::string shown;
        for (const KenCompanionEntry& e : entries)
            shown += (shown.empty() ? "" : " ") + std::to_string(e.companion.id) + ":" + (e.inUse ? "u" : "-") +
                     (e.locked ? "l" : "-") + (e.selected ? "s" : "-");
        EXPECT_EQ(shown, c.expected) << c.slot;
    }
}

TEST_F(KenDialogTest, TheChooseButtonOpensTheGridWhoseLockedTilesTakeNoClickAndNoHighlight) {
    Open();
    CPetPortraitButton* portrait = Portrait(2);
    const uint32_t frame = FrameGetChild(Page(), 2);
    FrameNotifyRecord click{FrameGetChild(frame, KEN_PORTRAIT_CHILD_CHOOSE), KEN_PORTRAIT_CHILD_CHOOSE, 3, 0, nullptr, 0};
    FrameMsgSend(FrameFromId(frame), FRAME_MSG_NOTIFY, &click, nullptr);
    Update();
    const uint32_t listFrame = FrameGetChild(frame, KEN_PORTRAIT_CHILD_LIST);
    ASSERT_NE(listFrame, 0u);
    auto* list = static_cast<CCompanionList*>(FrameGetInstance(listFrame));
    ASSERT_NE(list, nullptr);
    // Without companion content only the slot's own (empty) entry.
    const uint32_t own = list->GetCount() - 1;
    EXPECT_EQ(static_cast<const CCompanionTile*>(FrameGetInstance(list->GetTile(own)))->GetEntry().companion.id, 0u);

    KenCompanionEntry mole;
    mole.companion = KennelRecord{COMPANION_MOLE, 0};
    mole.locked = true;
    list->AddCompanion(mole);
    const uint32_t locked = list->GetTile(list->GetCount() - 1);
    FrameMsgSend(FrameFromId(locked), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(locked, KEN_TILE_CHILD_HOVER)));
    // A locked tile's tooltip names the species only.
    EXPECT_EQ(TooltipText(locked), u"Wolf");
    FrameMouseRecord down{0, 0, 0, 0, 1, 1, 0};
    FrameMsgSend(FrameFromId(locked), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
    Update();
    EXPECT_EQ(FrameGetChild(frame, KEN_PORTRAIT_CHILD_LIST), listFrame) << "a locked tile keeps the list open";

    KenCompanionEntry otter;
    otter.companion = KennelRecord{COMPANION_OTTER, 0};
    list->AddCompanion(otter);
    const uint32_t open = list->GetTile(list->GetCount() - 1);
    FrameMsgSend(FrameFromId(open), FRAME_MSG_MOUSE_OVER, CtlMsgValue(1), nullptr);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(open, KEN_TILE_CHILD_HOVER)));
    // An unlocked one's adds its kind and its special skill (none here).
    EXPECT_EQ(TooltipText(open), u"Otter\n\nAquatic\n");
    FrameMsgSend(FrameFromId(open), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
    // The tile's own click does not take the list away under it: the next
    // frame does.
    EXPECT_TRUE(FrameIsValid(listFrame));
    EXPECT_TRUE(portrait->IsChoicePending());
    for (int i = 0; i < 30; ++i)
        Step(0.05f);
    Update();
    EXPECT_FALSE(FrameIsValid(listFrame)) << "a choice closes the list";
    EXPECT_FALSE(portrait->IsChoicePending());
}

class KenPetRenameTest : public KenDialogTest {
protected:
    CPetRenameDialog* OpenRename(uint32_t slot) {
        m_slot = slot;
        m_rename = CtlDialogCreate(m_parent, 0x1214, 6, 0, KenPetRenameProc, &m_slot);
        FrameSetPosSize(m_rename, Coord2f{100, 100}, Coord2f{300, 350});
        Update();
        return static_cast<CPetRenameDialog*>(FrameGetInstance(CtlDialogGetPageFrame(m_rename)));
    }
    void Type(CPetRenameDialog* dialog, const char16_t* text) {
        const uint32_t page = CtlDialogGetPageFrame(m_rename);
        auto* creator = static_cast<CNameCreator*>(FrameGetInstance(FrameGetChild(page, KEN_RENAME_CHILD_NAME)));
        ASSERT_NE(creator, nullptr);
        // Typed as a player types, one character at a time, into an empty box.
        creator->GetEntry()->SetText(u"");
        const uint32_t edit = FrameGetChild(creator->GetEntry()->GetEdit(), CTL_EDIT_BOX_CHILD_EDIT);
        for (const char16_t* c = text; *c; ++c) {
            FrameKeyRecord key{*c, 0, 0, 0};
            FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
        }
        (void)dialog;
        Update();
    }
    bool ConfirmEnabled() const {
        return FrameIsEnabled(FrameGetChild(CtlDialogGetPageFrame(m_rename), KEN_RENAME_CHILD_CONFIRM));
    }
    void TearDown() override {
        FrameDestroyIfValid(m_rename);
        KenDialogTest::TearDown();
    }
    uint32_t m_slot = 0;
    uint32_t m_rename = 0;
};

TEST_F(KenPetRenameTest, TheSlotsNameIsOfferedAnInvalidNameKeepsTheDialogAndTheWholeNameIsRead) {
    CPetRenameDialog* dialog = OpenRename(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetEquipSlot(), 0u);
    char16_t name[CharClient::CHAR_KENNEL_PET_NAME_CHARS];
    dialog->ReadName(name);
    EXPECT_EQ(std::u16string(name), u"Rex");
    EXPECT_TRUE(ConfirmEnabled());

    Type(dialog, u"R");
    EXPECT_FALSE(ConfirmEnabled());
    EXPECT_FALSE(dialog->Submit());
    Update();
    EXPECT_TRUE(FrameIsValid(m_rename)) << "an invalid name leaves the dialog open";

    // A valid name of the rules' full length is read whole.
    const char16_t* longest = u"Rexalander Greywind";
    Type(dialog, longest);
    EXPECT_TRUE(ConfirmEnabled());
    dialog->ReadName(name);
    EXPECT_EQ(std::u16string(name), longest);
    EXPECT_TRUE(dialog->Submit());
    for (int i = 0; i < 30; ++i)
        Step(0.05f);
    Update();
    EXPECT_FALSE(FrameIsValid(m_rename)) << "a valid submit closes the dialog";
}

TEST_F(KenPetRenameTest, ASlotWithoutANameStartsEmptyAndDisabled) {
    CPetRenameDialog* dialog = OpenRename(2);
    ASSERT_NE(dialog, nullptr);
    char16_t name[CharClient::CHAR_KENNEL_PET_NAME_CHARS];
    dialog->ReadName(name);
    EXPECT_EQ(name[0], 0);
    EXPECT_FALSE(ConfirmEnabled());
    Type(dialog, u"Moss");
    EXPECT_TRUE(ConfirmEnabled());
}

// The notice of a companion unlocked: what the server unlocks is named by
// its species, its kind and its description, and a second unlock while the
// notice is open fills the same notice again.
class KenCompanionUnlockedTest : public KenDialogTest {
protected:
    void SetUp() override {
        KenDialogTest::SetUp();
        for (const auto& [id, text] : {std::pair<uint32_t, const char16_t*>{142903, u"New companion: %str1%"},
                                       {142985, u"Amphibious"},
                                       {143102, u"Aquatic"},
                                       {143094, u"Terrestrial"},
                                       {49800, u"?"},
                                       {SPECIES_WOLF, u"Wolf"},
                                       {SPECIES_DRAKE, u"Drake"},
                                       {SPECIES_OTTER, u"Otter"},
                                       {TEXT_REX, u"A grey wolf."}})
            m_strings.Set(0, id, text);
    }
    void TearDown() override {
        FrameDestroyIfValid(m_notice);
        KenDialogTest::TearDown();
    }
    CCompanionUnlockedNotice* Unlocked(uint32_t companion) {
        if (!FrameIsValid(m_notice)) {
            m_notice = CtlDialogCreate(m_parent, 4, 7, 0, KenCompanionUnlockedProc, nullptr);
            FrameSetPosSize(m_notice, Coord2f{100, 100}, Coord2f{420, 400});
        }
        FrameSendMsg(Notice(), KEN_MSG_SET_COMPANION, reinterpret_cast<void*>(static_cast<uintptr_t>(companion)), nullptr);
        Update();
        return static_cast<CCompanionUnlockedNotice*>(FrameGetInstance(Notice()));
    }
    uint32_t Notice() const { return CtlDialogGetPageFrame(m_notice); }
    std::u16string Text(uint32_t code) {
        Decode();
        TArray<char16_t> out;
        CtlTextGetDecodedText(FrameGetChild(Notice(), code), &out);
        return std::u16string(out.Count() ? out.Data() : u"");
    }
    std::u16string Portrait() const {
        const auto* image = static_cast<const SimpleImage*>(FrameGetInstance(FrameGetChild(Notice(), KEN_UNLOCKED_CHILD_PORTRAIT)));
        return image && image->GetTexture() ? std::u16string(image->GetTexture()) : u"";
    }
    void Click(uint32_t code) {
        FrameNotifyRecord click{FrameGetChild(Notice(), code), code, 3, 0, nullptr, 0};
        FrameMsgSend(FrameFromId(Notice()), FRAME_MSG_NOTIFY, &click, nullptr);
        for (int i = 0; i < 30; ++i)
            Step(0.05f);
        Update();
    }
    uint32_t m_notice = 0;
};

TEST_F(KenCompanionUnlockedTest, TheNoticeNamesSpeciesKindAndDescriptionAndASecondUnlockRefillsIt) {
    const struct {
        uint32_t companion;
        const char16_t *title, *kind, *description;
        uint32_t portrait;
    } cases[] = {
        {COMPANION_REX, u"New companion: Wolf", u"Terrestrial", u"A grey wolf.", 0x71C10},
        {COMPANION_OTTER, u"New companion: Otter", u"Aquatic", u"", KEN_PORTRAIT_EMPTY},
        {COMPANION_FANG, u"New companion: Drake", u"Amphibious", u"", KEN_PORTRAIT_EMPTY},
        // A companion whose record names no species shows the placeholders.
        {COMPANION_STRAY, u"New companion: ?", u"?", u"", KEN_PORTRAIT_EMPTY},
    };
    uint32_t first = 0;
    for (const auto& c : cases) {
        CCompanionUnlockedNotice* notice = Unlocked(c.companion);
        ASSERT_NE(notice, nullptr);
        if (!first)
            first = m_notice;
        EXPECT_EQ(m_notice, first) << "one notice, filled again";
        EXPECT_EQ(notice->GetCompanion().id, c.companion);
        EXPECT_EQ(Text(KEN_UNLOCKED_CHILD_TITLE), c.title) << c.companion;
        EXPECT_EQ(Text(KEN_UNLOCKED_CHILD_KIND), c.kind) << c.companion;
        EXPECT_EQ(Text(KEN_UNLOCKED_CHILD_DESCRIPTION), c.description) << c.companion;
        // Without skills in the content the special skill line is the placeholder.
        EXPECT_EQ(Text(KEN_UNLOCKED_CHILD_SPECIAL), u"?") << c.companion;
        EXPECT_EQ(Portrait(), std::u16string(CtlArtFileName(c.portrait).chars)) << c.companion;
    }
}

TEST_F(KenCompanionUnlockedTest, EitherButtonClosesTheNoticeAlsoOnceTheKennelWent) {
    for (uint32_t button : {KEN_UNLOCKED_CHILD_CLOSE, KEN_UNLOCKED_CHILD_SWAP}) {
        ASSERT_NE(Unlocked(COMPANION_REX), nullptr);
        Click(button);
        EXPECT_FALSE(FrameIsValid(m_notice)) << button;
    }
    // The kennel goes while the notice is open: a second unlock still fills
    // it (without skills), and swapping only closes it.
    ASSERT_NE(Unlocked(COMPANION_REX), nullptr);
    ASSERT_TRUE(Feed(One(241, KENNEL_HERO)));
    ASSERT_EQ(Kennel(), nullptr);
    ASSERT_NE(Unlocked(COMPANION_OTTER), nullptr);
    EXPECT_EQ(Text(KEN_UNLOCKED_CHILD_TITLE), u"New companion: Otter");
    EXPECT_EQ(Text(KEN_UNLOCKED_CHILD_SPECIAL), u"?");
    Click(KEN_UNLOCKED_CHILD_SWAP);
    EXPECT_FALSE(FrameIsValid(m_notice));
}

}  // namespace
