// The kennel dialog, a slot's companion grid, the pet rename and the notice
// of a companion unlocked, open over a local ranger (agent 40) and its
// pets while random kennel and character messages arrive: kennels made and
// destroyed, slots filled with any companion, name and sector, pets sent
// out and stowed, pets of other masters, companions unlocked. Between them
// the player opens a slot's grid, picks one of its tiles, renames the slot
// that is out, and the server's unlock fills the notice again. Input: steps
// of a byte (a message among the kennel's and the characters' ids, or one
// of the player's actions past them), a length byte and that many body
// bytes. After each step: nothing asserts; a portrait shows its slot's
// companion; the details, when shown, are the pet that is out. The model
// is emptied after each input.

#include <cstdint>
#include <cstdlib>

#include "Engine/Frame/FrameInt.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "tests/Support/TestNullDevice.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;
using namespace Ui;

constexpr uint32_t FIRST_PET = 41, PETS = 3;
// The kennel's messages, then the character messages that make pets come
// and go (finalize 136, master 434, name 273, destroy 137).
constexpr uint16_t IDS[] = {239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 136, 137, 273, 434};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];
enum Action : uint16_t {
    OPEN_GRID = ID_COUNT,  // body[0]: the slot
    PICK_TILE,             // body[0]: the slot, body[1]: the tile
    RENAME,                // the slot that is out
    NOTICE,                // body[0]: the companion
    ACTIONS,
};
constexpr uint32_t DIALOG_CODE = 5, RENAME_CODE = 6, NOTICE_CODE = 7;

// Companions 1 to 6 (one with portraits, one without a species; land,
// water and amphibious species); every sector but 0.
class CFuzzCompanions final : public IKennelContent {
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
CFuzzCompanions s_companions;

template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(IDS, ID_COUNT, record.msgId)), 1);
}
FuzzBytes Do(Action action, std::initializer_list<uint8_t> body) {
    FuzzBytes step = {static_cast<uint8_t>(action), static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body);
    return step;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv239_bits words[1] = {{0x16}};
    // Rex and Fang in the land slots, Rex out; the grid of slot 1, a pick;
    // the rename; the shark unlocked (the notice), a swap by the server.
    seeds.Add(Join({Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Step(CharMsgSrv245{245, HERO, 0, u"Rex", 1, 0}),
                    Step(CharMsgSrv245{245, HERO, 1, u"Fang", 2, 0}), Step(CharMsgSrv244{244, HERO, 0, FIRST_PET}),
                    Do(OPEN_GRID, {1}), Do(PICK_TILE, {1, 1}), Do(RENAME, {}),
                    Step(CharMsgSrv249{249, HERO, 3}), Do(NOTICE, {3}), Step(CharMsgSrv244{244, HERO, 4, 0}),
                    Step(CharMsgSrv244{244, HERO, 1, FIRST_PET + 1}), Do(OPEN_GRID, {2}),
                    Do(PICK_TILE, {2, 0})}));
    // The kennel goes with every dialog open, then a new one comes.
    seeds.Add(Join({Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Step(CharMsgSrv245{245, HERO, 2, u"Moss", 3, 5}),
                    Step(CharMsgSrv244{244, HERO, 2, FIRST_PET + 2}), Do(OPEN_GRID, {3}), Do(RENAME, {}),
                    Do(NOTICE, {6}), Step(CharMsgSrv241{241, HERO}), Do(OPEN_GRID, {0}),
                    Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Do(NOTICE, {1})}));
}

void Populate(CContext* context) {
    CCharacter* hero = CreateHero(context);
    const uint32_t words[1] = {0x6};
    hero->CreateKennel(3, 0, words, 1);
    for (uint32_t i = 0; i < PETS; ++i) {
        chartest::CreateChar(FIRST_PET + i, 2u << 28 | 55);
        CCharacter* pet = context->CharacterGet(FIRST_PET + i);
        pet->FinalizeCreate();
        pet->SetMaster(HERO, Guid{}, 0, 0);
    }
    context->FlushQueuedNotifications();
}

uint32_t Page(uint32_t dialog) { return FrameIsValid(dialog) ? CtlDialogGetPageFrame(dialog) : 0; }

void OpenDialogs(uint32_t parent, uint32_t* kennel, uint32_t* notice) {
    *kennel = CtlDialogCreate(parent, 0x1204, DIALOG_CODE, 0, KenDialogProc, nullptr);
    FrameSetPosSize(*kennel, Coord2f{100, 100}, Coord2f{440, 445});
    FrameSendMsg(Page(*kennel), KEN_MSG_SET_CHARACTER, CharClientContext()->CharacterGet(HERO), nullptr);
    *notice = CtlDialogCreate(parent, 4, NOTICE_CODE, 0, KenCompanionUnlockedProc, nullptr);
    FrameSetPosSize(*notice, Coord2f{560, 100}, Coord2f{420, 400});
}

CPetPortraitButton* Portrait(uint32_t kennel, uint32_t slot) {
    const uint32_t page = Page(kennel);
    const uint32_t frame = page ? FrameGetChild(page, KEN_DIALOG_CHILD_PORTRAIT_FIRST + slot % 4) : 0;
    return frame ? static_cast<CPetPortraitButton*>(FrameGetInstance(frame)) : nullptr;
}

void Act(uint16_t action, const uint8_t* body, uint8_t length, uint32_t parent, uint32_t kennel, uint32_t notice) {
    const uint8_t a = length > 0 ? body[0] : 0, b = length > 1 ? body[1] : 0;
    CKennel* own = CharClientContext()->CharacterGet(HERO) ? CharClientContext()->CharacterGet(HERO)->GetKennel() : nullptr;
    switch (action) {
    case OPEN_GRID:
        if (CPetPortraitButton* portrait = Portrait(kennel, a))
            portrait->OpenList();
        break;
    case PICK_TILE:
        if (CPetPortraitButton* portrait = Portrait(kennel, a)) {
            const uint32_t list = FrameGetChild(portrait->m_frameId, KEN_PORTRAIT_CHILD_LIST);
            if (auto* grid = list ? static_cast<CCompanionList*>(FrameGetInstance(list)) : nullptr;
                grid && grid->GetCount())
                grid->TileChosen(b % grid->GetCount());
        }
        break;
    case RENAME:
        if (own && own->GetActiveEquipSlot() < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS) {
            static uint32_t slot;
            slot = own->GetActiveEquipSlot();
            FrameDestroyIfValid(FrameGetChild(parent, RENAME_CODE));
            const uint32_t rename = CtlDialogCreate(parent, 0x1214, RENAME_CODE, 0, KenPetRenameProc, &slot);
            FrameSetPosSize(rename, Coord2f{300, 300}, Coord2f{300, 350});
            if (auto* dialog = static_cast<CPetRenameDialog*>(FrameGetInstance(Page(rename))))
                (void)dialog->Submit();
        }
        break;
    case NOTICE:
        if (own && FrameIsValid(notice)) {
            KennelRecord companion;
            if (s_companions.FindCompanion(a, &companion))
                FrameSendMsg(Page(notice), KEN_MSG_SET_COMPANION, reinterpret_cast<void*>(uintptr_t{a}), nullptr);
        }
        break;
    default: break;
    }
}

// What the kennel dialog shows follows the kennel.
void Check(uint32_t kennel) {
    const uint32_t page = Page(kennel);
    const auto* dialog = page ? static_cast<const CKennelDialog*>(FrameGetInstance(page)) : nullptr;
    if (!dialog)
        return;
    CCharacter* hero = dialog->GetCharacter();
    CKennel* own = hero ? hero->GetKennel() : nullptr;
    if (!own)
        return;
    for (uint32_t slot = 0; slot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS; ++slot)
        if (const CPetPortraitButton* portrait = Portrait(kennel, slot);
            portrait && !(portrait->GetCompanion() == own->GetCompanionDef(slot)))
            std::abort();
    if (dialog->GetDetails() && dialog->GetDetailsPet() != own->GetActiveRangerPetCharacter())
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    Startup({TextStartup});
    CharCliSetKennelContent(&s_companions);
    PropContextForProcess();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    static CTextMemorySource s_source;
    TextSetSource(&s_source);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    const uint32_t parent = FrameCreate(FrameGetRootId(), 0, 0, FrameDefaultProc, nullptr);
    FrameSetPosSize(parent, Coord2f{0, 0}, Coord2f{1024, 768});
    uint32_t kennel = 0, notice = 0;
    OpenDialogs(parent, &kennel, &notice);
    FrameUpdate(0.05f, 0, 0);
    CDelivery delivery;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        const uint16_t pick = word % ACTIONS;
        if (pick < ID_COUNT)
            delivery.Deliver(IDS[pick], body, length);
        else
            Act(pick, body, length, parent, kennel, notice);
        context->FlushQueuedNotifications();
        FrameUpdate(0.05f, 0, 0);
        Check(kennel);
    });
    FrameUpdate(0.016f, 0, 0);
    FrameShutdown();
    TextFrameEnd();
    Empty(context);
    return 0;
}
