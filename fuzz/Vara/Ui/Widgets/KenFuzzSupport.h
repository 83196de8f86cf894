#pragma once
// What the fuzz targets with the kennel open share: the companions' content,
// the local ranger's kennel and pets, the kennel dialog and the notice of a
// companion unlocked under a parent frame, the player's actions on them and
// the check that the dialog follows the kennel. The frames are found by
// their codes under the parent: frame ids are used again once a frame goes.

#include <cstdint>
#include <cstdlib>

#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace KenFuzz {

using namespace CharClient;
using namespace Ui;

constexpr uint32_t FIRST_PET = 41, PETS = 3;
constexpr uint32_t DIALOG_CODE = 5, RENAME_CODE = 6, NOTICE_CODE = 7;

// Companions 1 to 6 (one with portraits, one without a species; land,
// water and amphibious species); every sector but 0.
class CCompanions final : public IKennelContent {
public:
    bool FindCompanion(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, id % 14};
        return id >= 1 && id <= 6;
    }
    bool FindSector(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
    void ListCompanions(TArray<KennelRecord>* out) override {
        out->Clear();
        for (uint32_t id = 1; id <= 6; ++id)
            out->Add(KennelRecord{id, id % 14});
    }
    bool GetCompanionLook(uint32_t id, KennelCompanionLook* out) override {
        *out = KennelCompanionLook{};
        if (id < 1 || id > 6)
            return false;
        out->hasSpecies = id != 6;
        out->speciesFlags = id % 3 == 0 ? CHAR_KENNEL_SPECIES_WATER
                            : id % 3 == 1 ? CHAR_KENNEL_SPECIES_LAND
                                          : CHAR_KENNEL_SPECIES_LAND | CHAR_KENNEL_SPECIES_WATER;
        out->speciesNameText = 100 + id;
        if (id == 1) {
            out->portraits[0] = 0x71C10;
            out->portraits[1] = 0x71C11;
            out->descriptionText = 200;
        }
        return true;
    }
};
inline CCompanions s_companions;

// The hero's kennel (three slots, one word of unlocks) and its pets 41-43.
inline void AddKennelAndPets(CContext* context, CCharacter* hero) {
    const uint32_t words[1] = {0x6};
    hero->CreateKennel(3, 0, words, 1);
    for (uint32_t i = 0; i < PETS; ++i) {
        chartest::CreateChar(FIRST_PET + i, 2u << 28 | 55);
        CCharacter* pet = context->CharacterGet(FIRST_PET + i);
        pet->FinalizeCreate();
        pet->SetMaster(CharCliFuzz::HERO, Guid{}, 0, 0);
    }
}

inline uint32_t Page(uint32_t dialog) { return FrameIsValid(dialog) ? CtlDialogGetPageFrame(dialog) : 0; }
inline uint32_t KennelDialog(uint32_t parent) { return FrameGetChild(parent, DIALOG_CODE); }
inline uint32_t NoticeDialog(uint32_t parent) { return FrameGetChild(parent, NOTICE_CODE); }

// The kennel dialog over the hero and the notice, empty.
inline void OpenDialogs(uint32_t parent);

// The frames of an input: a 1024 x 768 client, a parent over it and the
// dialogs under it, updated once; the parent's id.
inline uint32_t StartFrames() {
    const uint32_t parent = UiFuzzBegin();
    OpenDialogs(parent);
    FrameUpdate(0.05f, 0, 0);
    return parent;
}
// The frames go after an input, then the model is emptied.
inline void EndFrames(CContext* context) {
    UiFuzzEnd();
    CharCliFuzz::Empty(context);
}

inline void OpenDialogs(uint32_t parent) {
    const uint32_t kennel = CtlDialogCreate(parent, 0x1204, DIALOG_CODE, 0, KenDialogProc, nullptr);
    FrameSetPosSize(kennel, Coord2f{100, 100}, Coord2f{440, 445});
    FrameSendMsg(Page(kennel), KEN_MSG_SET_CHARACTER, CharClientContext()->CharacterGet(CharCliFuzz::HERO), nullptr);
    const uint32_t notice = CtlDialogCreate(parent, 4, NOTICE_CODE, 0, KenCompanionUnlockedProc, nullptr);
    FrameSetPosSize(notice, Coord2f{560, 100}, Coord2f{420, 400});
}

inline CPetPortraitButton* Portrait(uint32_t parent, uint32_t slot) {
    const uint32_t page = Page(KennelDialog(parent));
    const uint32_t frame = page ? FrameGetChild(page, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot % 4) : 0;
    return frame ? static_cast<CPetPortraitButton*>(FrameGetInstance(frame)) : nullptr;
}

// The companion grid a slot's portrait has open.
inline CCompanionList* Grid(uint32_t parent, uint32_t slot) {
    CPetPortraitButton* portrait = Portrait(parent, slot);
    const uint32_t list = portrait ? FrameGetChild(portrait->m_frameId, KEN_PORTRAIT_CHILD_LIST) : 0;
    return list ? static_cast<CCompanionList*>(FrameGetInstance(list)) : nullptr;
}

inline CKennel* OwnKennel() {
    CCharacter* hero = CharClientContext()->CharacterGet(CharCliFuzz::HERO);
    return hero ? hero->GetKennel() : nullptr;
}

// The player's actions: a slot's grid opened; one of its tiles picked; the
// slot that is out renamed (its dialog made again and submitted); the
// server's unlock of a companion shown in the notice.
inline void OpenGrid(uint32_t parent, uint8_t slot) {
    if (CPetPortraitButton* portrait = Portrait(parent, slot))
        portrait->OpenList();
}
inline void PickTile(uint32_t parent, uint8_t slot, uint8_t tile) {
    if (CCompanionList* grid = Grid(parent, slot); grid && grid->GetCount())
        grid->TileChosen(tile % grid->GetCount());
}
inline void Rename(uint32_t parent) {
    CKennel* own = OwnKennel();
    if (!own || own->GetActiveEquipSlot() >= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return;
    static uint32_t s_slot;
    s_slot = own->GetActiveEquipSlot();
    FrameDestroyIfValid(FrameGetChild(parent, RENAME_CODE));
    const uint32_t rename = CtlDialogCreate(parent, 0x1214, RENAME_CODE, 0, KenPetRenameProc, &s_slot);
    FrameSetPosSize(rename, Coord2f{300, 300}, Coord2f{300, 350});
    if (auto* dialog = static_cast<CPetRenameDialog*>(FrameGetInstance(Page(rename))))
        (void)dialog->Submit();
}
inline void Notice(uint32_t parent, uint8_t companionId) {
    const uint32_t notice = NoticeDialog(parent);
    KennelRecord companion;
    if (OwnKennel() && FrameIsValid(notice) && s_companions.FindCompanion(companionId, &companion))
        FrameSendMsg(Page(notice), KEN_MSG_SET_COMPANION, reinterpret_cast<void*>(uintptr_t{companionId}), nullptr);
}

// What the kennel dialog shows follows the kennel: a portrait shows its
// slot's companion; the details, when shown, are the pet that is out.
inline void CheckKennel(uint32_t parent) {
    const uint32_t page = Page(KennelDialog(parent));
    const auto* dialog = page ? static_cast<const CKennelDialog*>(FrameGetInstance(page)) : nullptr;
    CCharacter* hero = dialog ? dialog->GetCharacter() : nullptr;
    CKennel* own = hero ? hero->GetKennel() : nullptr;
    if (!own)
        return;
    for (uint32_t slot = 0; slot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot)
        if (const CPetPortraitButton* portrait = Portrait(parent, slot);
            portrait && !(portrait->GetCompanion() == own->GetCompanionDef(slot)))
            std::abort();
    if (dialog->GetDetails() && dialog->GetDetailsPet() != own->GetActiveRangerPetCharacter())
        std::abort();
}

}  // namespace KenFuzz
