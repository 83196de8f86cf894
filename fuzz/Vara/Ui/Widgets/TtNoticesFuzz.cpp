// The tooltips a player keeps open while the server's notifications arrive:
// the kennel dialog with its companion grid, a tile's tooltip, the skill
// tooltips of the pet details and of the companion notice; an item tooltip
// and its comparison over an item in the bags; a wardrobe skin's tooltip.
// Over a local ranger (agent 40) with a kennel, bags, a weapon in the main
// hand and core stats, random messages come: the kennel's and the
// characters' (pets come and go, the hero itself may go), the inventory's
// and the core stats' (items placed, moved, removed, bags swapped), the
// wardrobe's, and the world's item messages (items made, changed and
// destroyed). Between them the player opens and closes the tooltips, and
// the hero's or a pet's agent goes, and a new hero with a kennel comes.
//
// Input: steps of a byte (a message among the tables' ids, or one of the
// player's actions past them), a length byte and that many body bytes.
// After each step: nothing asserts; a portrait shows its slot's companion
// and the details the pet that is out; an item tooltip over an item that
// still lives shows its name; a skin tooltip stands only while the
// character it reads has core stats.
// The model is emptied after each input.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Engine/Controls/CtlMsg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextSource.h"
#include "Services/File3/FileId.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlTooltip.h"
#include "Vara/Ui/Widgets/Kennel/KenDialog.h"
#include "Vara/Ui/Widgets/ToolTip/TtItem.h"
#include "Vara/Ui/Widgets/ToolTip/TtSkin.h"
#include "Vara/World/Frame/WldMsg.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"
#include "Vara/World/Item/ItCliMsg.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "fuzz/Vara/Ui/Widgets/KenFuzzSupport.h"
#include "fuzz/Vara/World/Item/ItCliFuzzItems.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;
using namespace KenFuzz;
using namespace Ui;
namespace TI = ItCliTestItems;

constexpr uint32_t PACK_FILE_ID = 0x3A140;
// The character messages: the kennel's; those of pets and the hero
// (finalize 136, state 137, name 273, master 434); core stats
// (full, short, appearance, level, profession); the inventory's (placing,
// removing, swapping, bags, equipment, weapon sets); the wardrobe's.
constexpr uint16_t IDS[] = {239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 136, 137, 273, 434,
                            146, 147, 149, 152, 157, 202, 204, 206, 211, 214, 215, 221, 225, 226, 229,
                            233, 234, 235, 236, 237, 179, 180, 181, 182, 256, 294, 295, 296};
constexpr unsigned ID_COUNT = sizeof IDS / sizeof IDS[0];
// The world's item messages, after them.
constexpr uint16_t FIRST_ITEM_MSG = 706, ITEM_MSGS = 24;
enum Action : uint16_t {
    OPEN_GRID = ID_COUNT + ITEM_MSGS,  // body[0]: the slot
    PICK_TILE,                         // body[0]: the slot, body[1]: the tile
    RENAME,                            // the slot that is out
    NOTICE,                            // body[0]: the companion
    HOVER_TILE,                        // body[0]: the slot, body[1]: the tile, body[2]: over or not
    HOVER_SKILL,                       // body[0]: the skill, body[1]: details (even) or notice (odd)
    ITEM_TIP,                          // body[0]: the bag slot, body[1]: comparison (even) or plain (odd)
    SKIN_TIP,                          // body[0]: the skin
    CLOSE_TIPS,
    LEAVE,                             // body[0]: the hero (0) or a pet; its agent goes
    RETURN,                            // a hero again, when it went: a new character with a kennel
    ACTIONS,
};
constexpr uint32_t ITEM_TIP_CODE = 8, SKIN_TIP_CODE = 9;
// The hero's items: bags 10-11 (12 slots each), a weapon in the main hand,
// items of every kind in the first bag; more announced but not placed.
constexpr uint32_t BAG_ITEM = 10, MAIN_HAND_ITEM = 19, FIRST_BAG_ITEM = 20, BAG_ITEMS = 8, LOOSE_ITEM = 50;
constexpr uint32_t BAG_ITEM_TYPES[BAG_ITEMS] = {18, 0, 15, 3, 16, 2, 18, 4};

template <class R>
FuzzBytes Step(const R& record) {
    return CharCliFuzz::Step(record, static_cast<uint16_t>(FamilyIndex(IDS, ID_COUNT, record.msgId)), 1);
}
FuzzBytes Do(Action action, std::initializer_list<uint8_t> body) {
    FuzzBytes step = {static_cast<uint8_t>(action), static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body);
    return step;
}
// A world item message: its place after the character ids, then its body
// (without the id).
FuzzBytes ItemStep(uint16_t id, std::initializer_list<uint8_t> body) {
    FuzzBytes step = {static_cast<uint8_t>(ID_COUNT + id - FIRST_ITEM_MSG), static_cast<uint8_t>(body.size())};
    step.insert(step.end(), body);
    return step;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    const CharMsgSrv239_bits words[1] = {{0x16}};
    // The comparison over the bag's weapon beside the main hand's; its stack
    // changed, flagged, then the item status that takes it away (728).
    seeds.Add(Join({Do(ITEM_TIP, {0, 0}), ItemStep(708, {FIRST_BAG_ITEM, 0x06}), Do(ITEM_TIP, {6, 1}),
                    ItemStep(711, {FIRST_BAG_ITEM + 6, 100}), ItemStep(728, {FIRST_BAG_ITEM, 0}), Do(ITEM_TIP, {2, 0}),
                    Do(CLOSE_TIPS, {}), Do(ITEM_TIP, {1, 0})}));
    // Armour and a ring compared; the bag item swapped with the main hand
    // (235) and removed (221) under the open tooltip.
    seeds.Add(Join({Do(ITEM_TIP, {1, 0}), Step(CharMsgSrv221{221, HERO, FIRST_BAG_ITEM + 1}), Do(ITEM_TIP, {2, 0}),
                    Step(CharMsgSrv214{214, HERO, FIRST_BAG_ITEM + 2, 29}), Do(ITEM_TIP, {0, 0})}));
    // A skin tooltip while core stats come and the profession changes; the
    // hero destroyed under it.
    seeds.Add(Join({Do(SKIN_TIP, {TI::SKIN_ARMOR}), Step(CharMsgSrv157{157, HERO, 2}), Do(SKIN_TIP, {TI::SKIN_WEAPON}),
                    Step(CharMsgSrv152{152, HERO, 40}), Do(SKIN_TIP, {TI::SKIN_BACK}), Step(CharMsgSrv137{137, HERO, 0}),
                    Do(LEAVE, {0}), Do(RETURN, {}), Do(SKIN_TIP, {TI::SKIN_ARMOR}), Do(LEAVE, {1})}));
    // Rex and Fang in the land slots, Rex out; a tile's tooltip in the
    // grid, the details' skills; the notice and its skills; the kennel goes.
    seeds.Add(Join({Step(CharMsgSrv239{239, HERO, 3, 0, 1, words}), Step(CharMsgSrv245{245, HERO, 0, u"Rex", 1, 0}),
                    Step(CharMsgSrv245{245, HERO, 1, u"Fang", 2, 0}), Step(CharMsgSrv244{244, HERO, 0, FIRST_PET}),
                    Do(OPEN_GRID, {1}), Do(HOVER_TILE, {1, 1, 1}), Do(HOVER_TILE, {1, 0, 1}), Do(HOVER_SKILL, {0, 0}),
                    Do(HOVER_SKILL, {1, 0}), Do(NOTICE, {1}), Do(HOVER_SKILL, {0, 1}), Do(PICK_TILE, {1, 1}),
                    Do(RENAME, {}), Step(CharMsgSrv244{244, HERO, 1, FIRST_PET + 1}), Do(ITEM_TIP, {0, 0}),
                    Step(CharMsgSrv241{241, HERO}), Do(HOVER_SKILL, {0, 0})}));
}

void Populate(CContext* context) {
    CCharacter* hero = CreateHero(context);
    AddKennelAndPets(context, hero);
    (void)hero->CreateCoreStats();
    ItemClient::CContext* items = ItemClient::ItemClientContext();
    CInventory* inventory = hero->CreateInventory();
    const auto make = [&](uint32_t id, uint32_t type) {
        ItemClient::CItem* item = items->GetOrCreateItem(id, TI::Def(type));
        if (!item)
            std::abort();
        (void)item->ApplyFullState(ItMsgFullState{712, id, TI::Def(type), 0, nullptr});
        return item;
    };
    for (uint32_t b = 0; b < 2; ++b)
        (void)inventory->SetBag(b, make(BAG_ITEM + b, ::ConstItem::ITEM_TYPE_BAG));
    (void)inventory->AddToEquipment(make(MAIN_HAND_ITEM, ::ConstItem::ITEM_TYPE_WEAPON), TT_SLOT_MAIN_A);
    for (uint32_t i = 0; i < BAG_ITEMS; ++i)
        (void)inventory->AddToInventory(make(FIRST_BAG_ITEM + i, BAG_ITEM_TYPES[i]), i, 1);
    for (uint32_t i = 0; i < 4; ++i)
        (void)make(LOOSE_ITEM + i, BAG_ITEM_TYPES[i]);
    context->FlushQueuedNotifications();
}

// What the player holds open besides the dialogs.
struct Tips {
    uint32_t item = 0;           // the item tooltip (a tooltip dialog)
    uint32_t itemId = 0;         // and the item it was opened over
    const ItemClient::CItem* itemShown = nullptr;
    bool comparison = false;
    uint32_t skin = 0;           // the skin tooltip (a tooltip dialog)
    CCharacter* skinCharacter = nullptr;
};

void OpenItemTip(uint32_t parent, uint8_t slot, bool comparison, Tips* tips) {
    FrameDestroyIfValid(tips->item);
    tips->item = 0;
    CCharacter* hero = CharClientContext()->CharacterGet(HERO);
    CInventory* inventory = hero ? hero->GetInventory() : nullptr;
    const uint32_t slots = inventory ? inventory->GetSlotCount(CharClient::ConstItem::LOCATION_INVENTORY) : 0;
    auto* item = slots ? dynamic_cast<ItemClient::CItem*>(inventory->GetItem(CharClient::ConstItem::LOCATION_INVENTORY, slot % slots))
                       : nullptr;
    if (!item)
        return;
    ItemToolTipCreateParams params;
    params.Init(item, nullptr);
    tips->item = CtlTooltipCreate(parent, ITEM_TIP_CODE,
                                  CtlTooltipContent{0, comparison ? TtItemComparisonProc : TtItemProc, &params});
    params.Release();
    tips->itemId = item->GetId();
    tips->itemShown = item;
    tips->comparison = comparison;
}

void OpenSkinTip(uint32_t parent, uint8_t skinId, Tips* tips) {
    FrameDestroyIfValid(tips->skin);
    tips->skin = 0;
    CCharacter* hero = CharClientContext()->CharacterGet(HERO);
    const void* skin = ContentContext()->GetSkinDef(skinId);
    if (!hero || !skin)
        return;
    static uint32_t s_flags = 0;
    tips->skin = CtlTooltipCreate(parent, SKIN_TIP_CODE, CtlTooltipContent{0, TtSkinProc, &s_flags});
    if (TtSkin* content = TtSkinGet(CtlTooltipGetContentFrame(tips->skin)))
        content->SetSkin(hero, skin);
    tips->skinCharacter = hero;
}

void Hover(uint32_t frame, bool over) {
    if (Frame* target = frame ? FrameFromId(frame) : nullptr)
        FrameMsgSend(target, FRAME_MSG_MOUSE_OVER, CtlMsgValue(over), nullptr);
}

void Act(uint16_t action, const uint8_t* body, uint8_t length, uint32_t parent, Tips* tips) {
    const uint8_t a = length > 0 ? body[0] : 0, b = length > 1 ? body[1] : 0, c = length > 2 ? body[2] : 1;
    switch (action) {
    case OPEN_GRID: OpenGrid(parent, a); break;
    case PICK_TILE: PickTile(parent, a, b); break;
    case RENAME: Rename(parent); break;
    case NOTICE: Notice(parent, a); break;
    case HOVER_TILE:
        if (CCompanionList* grid = Grid(parent, a); grid && grid->GetCount())
            Hover(FrameGetChild(grid->m_frameId, b % grid->GetCount()), c & 1);
        break;
    case HOVER_SKILL: {
        const uint32_t kennel = Page(KennelDialog(parent));
        const uint32_t holder = b & 1 ? Page(NoticeDialog(parent)) : kennel ? FrameGetChild(kennel, KEN_DIALOG_CHILD_DETAILS) : 0;
        const uint32_t first = b & 1 ? uint32_t{KEN_UNLOCKED_CHILD_SKILL_FIRST} : uint32_t{KEN_DETAILS_CHILD_SKILL_FIRST};
        if (holder)
            Hover(FrameGetChild(holder, first + a % 4), true);
        break;
    }
    case ITEM_TIP: OpenItemTip(parent, a, !(b & 1), tips); break;
    case SKIN_TIP: OpenSkinTip(parent, a, tips); break;
    case LEAVE:
        (void)chartest::Remove(a % 4 ? FIRST_PET + a % 4 - 1 : HERO);
        chartest::Collect();
        break;
    case RETURN:
        if (!CharClientContext()->CharacterGet(HERO)) {
            chartest::CreateChar(HERO, 3u << 28 | 1);
            CCharacter* hero = CharClientContext()->CharacterGet(HERO);
            hero->FinalizeCreate();
            CharClientContext()->PlayerFind(1)->SetCharOwned(HERO);
            CharClientContext()->PlayerFind(1)->SetCharControlled(HERO);
            const uint32_t words[1] = {0x6};
            hero->CreateKennel(3, 0, words, 1);
            (void)hero->CreateCoreStats();
            (void)hero->CreateInventory();
            if (const uint32_t kennel = Page(KennelDialog(parent)))
                FrameSendMsg(kennel, KEN_MSG_SET_CHARACTER, hero, nullptr);
        }
        break;
    case CLOSE_TIPS:
        FrameDestroyIfValid(tips->item);
        FrameDestroyIfValid(tips->skin);
        *tips = Tips{};
        break;
    default: break;
    }
}

// Frame ids are used again once their frame goes: the player's frames are
// found by their codes under the parent.
void Find(uint32_t parent, Tips* tips) {
    tips->item = FrameGetChild(parent, ITEM_TIP_CODE);
    tips->skin = FrameGetChild(parent, SKIN_TIP_CODE);
}

bool HasText(uint32_t frame, uint32_t code) {
    const uint32_t child = frame ? FrameGetChild(frame, code) : 0;
    if (!child)
        return false;
    TArray<char16_t> coded;
    CtlTextGetCodedText(child, &coded);
    return coded.Count() && coded[0];
}

// The kennel dialog follows the kennel; the item tooltip names the item
// while it lives; the skin tooltip goes with the core stats.
void Check(uint32_t parent, Tips& tips) {
    CheckKennel(parent);
    Find(parent, &tips);
    if (FrameIsValid(tips.item) && ItemClient::ItemClientContext()->GetItem(tips.itemId) == tips.itemShown) {
        // The item tooltip is the content, or the first page of the comparison.
        uint32_t content = CtlTooltipGetContentFrame(tips.item);
        if (tips.comparison)
            content = content ? Page(FrameGetChild(content, 0)) : 0;
        if (!HasText(content, TT_ITEM_CHILD_NAME))
            std::abort();
    }
    if (FrameIsValid(tips.skin)) {
        const TtSkin* content = TtSkinGet(CtlTooltipGetContentFrame(tips.skin));
        CCharacter* hero = CharClientContext()->CharacterGet(HERO);
        if (content && content->GetSkin() && (!hero || hero != tips.skinCharacter || !hero->GetCoreStats()))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked(MakeSeeds);
    WldFuzz::StartContent();
    (void)WldFuzz::ArchiveWithMaps();
    MsgStartup();
    CharCliContextStartup();
    CharCliMsgStartup();
    ItemCliContextStartup();
    ItemCliMsgStartup();
    std::atexit(MsgChannelDestroyAll);
    CharCliSetKennelContent(&s_companions);
    PropContextForProcess();
    ItCliFuzz::LoadTestItems(PACK_FILE_ID);
    ItemCliInstallForInventory();
    UiFuzzTextAndDevice();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    Populate(context);
    const uint32_t parent = StartFrames();
    CDelivery delivery;
    Tips tips;
    ForEachStep(data, size, 1, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        const uint16_t pick = word % ACTIONS;
        if (pick < ID_COUNT)
            delivery.Deliver(IDS[pick], body, length);
        else if (pick < ID_COUNT + ITEM_MSGS)
            WldFuzz::Deliver(static_cast<uint16_t>(FIRST_ITEM_MSG + pick - ID_COUNT), body, length);
        else {
            Find(parent, &tips);
            Act(pick, body, length, parent, &tips);
        }
        context->FlushQueuedNotifications();
        FrameUpdate(0.05f, 0, 0);
        Check(parent, tips);
    });
    EndFrames(context);
    ItemClient::ItemClientContext()->DestroyAll();
    return 0;
}
