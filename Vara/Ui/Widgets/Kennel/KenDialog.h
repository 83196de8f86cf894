#pragma once
// The ranger's kennel: dialog 49 with a portrait per pet slot (two land,
// two water) and the active pet's details beside them; each portrait's
// small button opens the list of companions to put into its slot. The pet
// details carry the rename button, which opens dialog 64 (the pet rename)
// for the active slot. Everything follows the kennel through its
// listeners; requests leave through the kennel, which changes only when
// the game server answers.
//
//   KenDialogProc              dialog 49's page (message 77: the character)
//   KenPetPortraitButtonProc   one slot's portrait and its choose button
//   KenPetCompanionSelectProc  the companion choice grid
//   KenCompanionTileProc       one tile of the grid
//   KenPetDetailsProc          the active pet (create param: its character)
//   KenPetRenameProc           dialog 64's page (create param: uint32_t* slot)
//   KenCompanionUnlockedProc   dialog 7's page, the notice of a companion
//                              unlocked (message 77: the companion's id)
//   KenSkillDisplayProc        one of a companion's skills at a size
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"

namespace Ui {

constexpr uint32_t KEN_DIALOG_ID = 49;
constexpr uint32_t KEN_RENAME_DIALOG_ID = 64;
// The dialog manager's slot that opens the rename dialog (args.a: the slot).
constexpr uint32_t KEN_RENAME_OPEN_SLOT = 82;
constexpr uint32_t KEN_MSG_SET_CHARACTER = 77;
constexpr uint32_t KEN_UNLOCKED_DIALOG_ID = 7;
// The dialog manager's slot that opens the notice (args.a: the companion).
constexpr uint32_t KEN_UNLOCKED_OPEN_SLOT = 22;
constexpr uint32_t KEN_MSG_SET_COMPANION = 77;

enum KenDialogChild : uint32_t {
    KEN_DIALOG_CHILD_PORTRAIT_FIRST = 0,  // 0-3, one per equip slot
    KEN_DIALOG_CHILD_DETAILS = 5,
};
enum KenPortraitChild : uint32_t {
    KEN_PORTRAIT_CHILD_IMAGE = 0,
    KEN_PORTRAIT_CHILD_CHOOSE = 2,
    KEN_PORTRAIT_CHILD_LIST = 3,
};
enum KenTileChild : uint32_t {
    KEN_TILE_CHILD_IMAGE = 0,
    KEN_TILE_CHILD_HOVER = 1,
    KEN_TILE_CHILD_TOOLTIP = 2,
};
enum KenDetailsChild : uint32_t {
    KEN_DETAILS_CHILD_RENAME = 0,
    KEN_DETAILS_CHILD_NAME = 1,
    KEN_DETAILS_CHILD_DIVIDER = 2,
    KEN_DETAILS_CHILD_PORTRAIT = 3,
    KEN_DETAILS_CHILD_KIND = 4,
    KEN_DETAILS_CHILD_LEVEL = 5,
    KEN_DETAILS_CHILD_SECTOR = 6,
    KEN_DETAILS_CHILD_HEADING = 7,
    KEN_DETAILS_CHILD_ATTRIBUTE_FIRST = 10,  // attribute + 9
    KEN_DETAILS_CHILD_SKILL_FIRST = 31,      // 31-34: the special skill, then the three weapon skills
};
enum KenUnlockedChild : uint32_t {
    KEN_UNLOCKED_CHILD_TITLE = 0,
    KEN_UNLOCKED_CHILD_DIVIDER = 1,
    KEN_UNLOCKED_CHILD_PORTRAIT = 2,
    KEN_UNLOCKED_CHILD_KIND = 3,
    KEN_UNLOCKED_CHILD_SPECIAL = 4,
    KEN_UNLOCKED_CHILD_SKILL_FIRST = 5,  // 5-8: the special skill, then the three weapon skills
    KEN_UNLOCKED_CHILD_DESCRIPTION = 9,
    KEN_UNLOCKED_CHILD_QUESTION = 10,
    KEN_UNLOCKED_CHILD_SWAP = 11,
    KEN_UNLOCKED_CHILD_CLOSE = 12,
};
enum KenRenameChild : uint32_t {
    KEN_RENAME_CHILD_NAME = 0,
    KEN_RENAME_CHILD_CONFIRM = 1,
};

// The portrait file of an empty slot (and of companions without art).
constexpr uint32_t KEN_PORTRAIT_EMPTY = 0x305CB;
// A portrait's art (256 x 256) and the part of it a frame shows; the style
// the kennel's children take.
constexpr Coord2f KEN_PORTRAIT_ART{256, 256};
constexpr Rect2f KEN_PORTRAIT_RECT{70, 74, 188, 194};
constexpr uint32_t KEN_STYLE_CHILD = 0x30;
// The name rules of pet names.
constexpr uint32_t KEN_PET_NAME_CREATOR_TYPE = 6;

void KenDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenPetPortraitButtonProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenPetCompanionSelectProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenCompanionTileProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenPetDetailsProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenPetRenameProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenCompanionUnlockedProc(const FrameMsgHeader* hdr, void* in, void* out);
void KenSkillDisplayProc(const FrameMsgHeader* hdr, void* in, void* out);

// A companion's look from the kennel's content (all zero without one).
CharClient::KennelCompanionLook KenCompanionLook(const CharClient::KennelRecord& companion);
// The species kind's text: amphibious (water and land), aquatic (water
// only), terrestrial (no water).
uint32_t KenSpeciesKindText(uint32_t speciesFlags);
// The portrait file of a companion: its second portrait for the pet that
// is out, its first otherwise; the empty portrait without a companion or
// without art.
uint32_t KenPortraitFile(const CharClient::KennelRecord& companion, bool second);
// The kennel of the controlled character; null without a character or once
// its kennel went.
CharClient::CKennel* KenControlledKennel();
// A companion's special skill and its species weapon's three skills, each
// null without a kennel, a companion or its record in the content.
void KenCompanionSkills(const CharClient::CKennel* kennel, const CharClient::KennelRecord& companion,
                        const void* out[4]);
// A text child of the kennel's panels that takes no pointer: in that font
// (none below 0) and showing that text (none for 0).
uint32_t KenMakeText(uint32_t parent, uint32_t code, int32_t font, uint32_t textId);

// One candidate of a slot's companion list, in the order the list shows.
struct KenCompanionEntry {
    CharClient::KennelRecord companion;
    bool inUse = false;
    bool locked = false;
    bool selected = false;
};
// The companion records of the content, in its order.
void KenContentCompanions(TArray<CharClient::KennelRecord>* out);
// The list of an equip slot of the kennel: each of the companions whose
// species may take the slot (land slots 0 and 1 walking species, water
// slots 2 and 3 swimming ones; a companion without a species is left
// out), in use
// when this slot or its paired one (0 with 1, 2 with 3) holds it, locked
// while the kennel has not unlocked it; last the slot's own companion (an
// empty one for an empty slot), selected. Slot 4 (none) has no list.
void KenCompanionCandidates(const CharClient::CKennel& kennel, uint32_t equipSlot,
                            const TArray<CharClient::KennelRecord>& companions, TArray<KenCompanionEntry>* out);

class CKennelDialog final : public CtlInstanceBase, private CharClient::IKennelNotify {
public:
    static constexpr FrameProc FRAME_PROC = KenDialogProc;

    CharClient::CCharacter* GetCharacter() const { return m_character; }
    void SetCharacter(CharClient::CCharacter* character);
    // The details frame (0 while no pet is out) and the pet it shows.
    uint32_t GetDetails() const;
    CharClient::CCharacter* GetDetailsPet() const;

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    void Refresh();
    void Detach();
    void OnPetActivated(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnPetSlotChanged(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnPetDeactivated(CharClient::CKennel*, uint32_t) override { Refresh(); }
    void OnKennelDestroyed(CharClient::CKennel* kennel) override;

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CKennel* m_kennel = nullptr;
};

class CPetPortraitButton final : public CtlInstanceBase, private CharClient::IKennelNotify {
public:
    static constexpr FrameProc FRAME_PROC = KenPetPortraitButtonProc;

    void SetCharacter(CharClient::CCharacter* character);
    void SetCompanion(const CharClient::KennelRecord& companion, bool active);
    void SetEquipSlot(uint32_t slot) { m_equipSlot = slot; }
    uint32_t GetEquipSlot() const { return m_equipSlot; }
    const CharClient::KennelRecord& GetCompanion() const { return m_companion; }
    bool IsActive() const { return m_active; }
    // The choose button's click: opens the companion list.
    void OpenList();
    // The list's answer: a companion, or none; taken on the next update.
    void Chosen(const CharClient::KennelRecord& companion);
    bool IsChoicePending() const { return m_choicePending; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnKennelDestroyed(CharClient::CKennel* kennel) override;
    void TakeChoice();

    CharClient::KennelRecord m_companion;
    CharClient::KennelRecord m_choice;
    bool m_choicePending = false;
    uint32_t m_equipSlot = CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
    CharClient::CKennel* m_kennel = nullptr;
    bool m_active = false;
};

class CCompanionList final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = KenPetCompanionSelectProc;

    // Adds one tile; codes count from 0 in the order of the calls.
    void AddCompanion(const KenCompanionEntry& entry);
    uint32_t GetCount() const { return m_count; }
    uint32_t GetTile(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // A tile's click (locked tiles never report).
    void TileChosen(uint32_t code);

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    uint32_t m_count = 0;
};

class CCompanionTile final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = KenCompanionTileProc;

    void Set(const KenCompanionEntry& entry);
    const KenCompanionEntry& GetEntry() const { return m_entry; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Hover(bool over);
    void Tooltip(bool shown);

    KenCompanionEntry m_entry;
};

class CPetDetails final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = KenPetDetailsProc;

    CharClient::CCharacter* GetPet() const { return m_character; }
    // The rename button's click: the rename dialog for the active slot.
    void Rename();
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CharClient::CKennel* Kennel() const;
    void ArrangeSkills(const Rect2f& content);
    void OnNameChanged(CharClient::CCharacter*) override { Refresh(); }
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;

    CharClient::CCharacter* m_character = nullptr;
};

class CSkillDisplay final : public CtlInstanceBase, private CharClient::ICharacterNotify {
public:
    static constexpr FrameProc FRAME_PROC = KenSkillDisplayProc;

    // character: for the tooltip (none: the controlled character's).
    void SetSkill(const void* skillDef, CharClient::CCharacter* character);
    void SetSize(float size);
    const void* GetSkill() const { return m_skill; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnCharacterDestroyed(CharClient::CCharacter* character) override;
    void Tooltip(bool shown);

    CharClient::CCharacter* m_character = nullptr;
    const void* m_skill = nullptr;
    float m_size = 48;
};

class CCompanionUnlockedNotice final : public CtlInstanceBase {
public:
    static constexpr FrameProc FRAME_PROC = KenCompanionUnlockedProc;

    const CharClient::KennelRecord& GetCompanion() const { return m_companion; }
    // Fills the notice for a companion (refills an open one).
    void SetCompanion(const CharClient::KennelRecord& companion);
    // The buttons: swap to the new pet (without the swap countdown's check)
    // and close; close only.
    void Swap();

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;
    void OnMsgEx(const FrameMsgHeader* hdr, void* in, void* out) override;

private:
    CharClient::KennelRecord m_companion;
};

class CPetRenameDialog final : public CtlInstanceBase, private INameCreatorHost {
public:
    static constexpr FrameProc FRAME_PROC = KenPetRenameProc;

    uint32_t GetEquipSlot() const { return m_equipSlot; }
    // The whole name in the entry, at most a pet name's length.
    void ReadName(char16_t (&name)[CharClient::CHAR_KENNEL_PET_NAME_CHARS]) const;
    bool NameValid() const;
    // Sends the rename and closes when the name is valid; false otherwise.
    bool Submit();

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CNameCreatorEntry* Entry() const;
    uint32_t CreatorType() override { return KEN_PET_NAME_CREATOR_TYPE; }
    void TextChanged() override;
    void EnterPressed() override { (void)Submit(); }

    uint32_t m_equipSlot = CharClient::CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS;
};

}  // namespace Ui
