// Random inventory, core-stats, endurance and health message bodies into a
// populated model. The input is a run of messages, each a length byte and a
// packed body (id first); a body that unpacks is applied as its handler
// would, against an inventory with bags and items, core stats, endurance
// and health. The model must stay consistent: every item it holds says
// where it is, and tearing it down hands every item back.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Core/Collections/Array.h"
#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliInvApply.h"
#include "Vara/Char/Cli/CharCliInvMsg.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"

namespace {

using namespace CharClient;
using CharCliFuzz::Join;

// Stands in for the character the components belong to. It answers as a finalized player with no
// character behind it, and both clocks return constants, so the time an input sees through the
// owner does not change from run to run.
class CFuzzOwner final : public IComponentOwner {
public:
    CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CComponentConfig& GetConfig() const override { return m_config; }
    CInventory* GetInventory() override { return inventory; }
    uint16_t GetBagState() const override { return m_bagState; }
    void SetBagState(uint16_t state) override { m_bagState = state; }
    uint32_t GetTimeMs() const override { return 1000000; }
    uint32_t GetAgentWorldTimeMs() const override { return 500000; }
    // Set by the harness once the inventory exists, because the inventory's constructor already
    // needs the owner. It is a plain pointer that owns nothing and is null until then.
    CInventory* inventory = nullptr;

private:
    CComponentConfig m_config;
    uint16_t m_bagState = 0;
};

// Requests end here, so whatever the model asks for gets no reply beyond what the input itself
// happens to contain.
class CNullSender final : public IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

// An unchecked cast: the record must have been unpacked with the field list of the same message id
// as M.
template <class M>
const M& As(const void* record) {
    return *static_cast<const M*>(record);
}

// The id selects both the field list that unpacked `r` and the case here, so each case number has
// to match its InvMsg type. An id that has a field list but no case leaves the model untouched.
void Apply(CInventory& inv, CInvItemStore& items, CCoreStats& stats, CEndurance& endurance, CHealth& health,
           CDeathPenalty& penalty, uint16_t id, const void* r) {
    switch (id) {
    case 202: ApplyAddToInventory(inv, items, As<InvMsg202>(r)); break;
    case 204: ApplyAddToOverflow(inv, items, As<InvMsg204>(r)); break;
    case 205: ApplyAddToQuickslot(inv, items, As<InvMsg205>(r)); break;
    case 206: ApplyItemReceived(inv, items, As<InvMsg206>(r)); break;
    case 211: ApplyRemoveBag(inv, items, As<InvMsg211>(r)); break;
    case 214: ApplyAddToEquipment(inv, items, As<InvMsg214>(r)); break;
    case 215: ApplyPlaceItem(inv, items, As<InvMsg215>(r)); break;
    case 216: ApplyServerValueA(inv, As<InvMsg216>(r)); break;
    case 217: ApplyInventoryTimerPeriod(inv, As<InvMsg217>(r)); break;
    case 219: ApplyToggleInventoryTimer(inv, As<InvMsg219>(r)); break;
    case 220: ApplyToggleLootEffect(inv, As<InvMsg220>(r)); break;
    case 221: ApplyRemoveItem(inv, items, As<InvMsg221>(r)); break;
    case 222: ApplyAccountSlotCount(inv, As<InvMsg222>(r)); break;
    case 223: ApplyActiveOutfit(inv, As<InvMsg223>(r)); break;
    case 224: ApplyGatheringSlot(inv, As<InvMsg224>(r)); break;
    case 225: ApplyActiveWeaponSet(inv, As<InvMsg225>(r)); break;
    case 226: ApplySetBag(inv, items, As<InvMsg226>(r)); break;
    case 227: ApplyBagSlotCount(inv, As<InvMsg227>(r)); break;
    case 228: ApplyUnlockBits(inv, As<InvMsg228>(r)); break;
    case 229: ApplySelectedWeaponSet(inv, As<InvMsg229>(r)); break;
    case 230: ApplySharedSlotCount(inv, As<InvMsg230>(r)); break;
    case 231: ApplyInventorySlotCount(inv, As<InvMsg231>(r)); break;
    case 232: ApplyServerValueC(inv, As<InvMsg232>(r)); break;
    case 233: ApplyContainerItem(inv, items, As<InvMsg233>(r)); break;
    case 234: ApplyEquipBag(inv, items, As<InvMsg234>(r)); break;
    case 235: ApplySwapItems(inv, items, As<InvMsg235>(r)); break;
    case 236: ApplyRemoveFromEquipment(inv, items, As<InvMsg236>(r)); break;
    case 237: ApplyUnequipBag(inv, As<InvMsg237>(r)); break;
    case 238: ApplyItemDefReceived(inv, items, As<InvMsg238>(r)); break;
    case 146: ApplyFullCoreStats(stats, As<InvMsg146>(r)); break;
    case 147: ApplyShortCoreStats(stats, As<InvMsg147>(r)); break;
    case 149: ApplyAppearance(stats, As<InvMsg149>(r)); break;
    case 150: ApplyBonusExperience(stats, As<InvMsg150>(r)); break;
    case 151: ApplyEarnedAttribute(stats, As<InvMsg151>(r)); break;
    case 152: ApplyLevel(stats, As<InvMsg152>(r)); break;
    case 153: ApplyEffectiveAttribute(stats, As<InvMsg153>(r)); break;
    case 154: ApplySidekickLevel(stats, As<InvMsg154>(r)); break;
    case 155: ApplyExperience(stats, As<InvMsg155>(r)); break;
    case 156: ApplyCoreFloats(stats, As<InvMsg156>(r)); break;
    case 157: ApplyProfession(stats, As<InvMsg157>(r)); break;
    case 168: ApplyDeathPenalty(penalty, As<InvMsg168>(r)); break;
    case 175: ApplyEndurancePoints(endurance, As<InvMsg175>(r)); break;
    case 176: ApplyEnduranceMaximums(endurance, As<InvMsg176>(r)); break;
    case 186: ApplyHealthChange(health, As<InvMsg186>(r)); break;
    case 187: ApplyHealthRecord(health, As<InvMsg187>(r)); break;
    case 188: ApplyHealthValues(health, As<InvMsg188>(r)); break;
    case 190: ApplyHealthMaximums(health, As<InvMsg190>(r)); break;
    case 191: ApplyHealthRegen(health, As<InvMsg191>(r)); break;
    default: break;
    }
}

// Every item in a slot says it is there.
void CheckConsistent(CInventory& inv) {
    for (uint32_t type : {ConstItem::LOCATION_EQUIPMENT, ConstItem::LOCATION_INVENTORY,
                          ConstItem::LOCATION_INVENTORY_ACCOUNT, ConstItem::LOCATION_INVENTORY_OVERFLOW,
                          ConstItem::LOCATION_INVENTORY_QUICKSLOT, ConstItem::LOCATION_INVENTORY_SHARED,
                          ConstItem::LOCATION_INVENTORY_BAG_SLOT}) {
        for (uint32_t slot = 0; slot < inv.GetSlotCount(type); ++slot) {
            const CInvItem* item = inv.GetItem(type, slot);
            // Bag slots at or past the current bag slot count are exempt from the check, though
            // GetItem has already been called for them.
            if (type == ConstItem::LOCATION_INVENTORY_BAG_SLOT && slot >= inv.GetBagSlotCount())
                continue;
            uint32_t at = 0;
            // The order of the tests matters: GetLocationInventory fills `at`, which is compared
            // only afterwards. An item found in slot 3 that reports slot 5 ends the process, which
            // the fuzzer records as a failing input.
            if (item && (item->GetLocationType() != type || item->GetLocationInventory(&at) != &inv || at != slot))
                abort();
        }
    }
}

// Builds the fixed starting model. The seeds name these item ids (bags 10 to 12, placed items 20
// to 27 and 40, unplaced items 50 to 57), so renumbering here means changing the seeds too.
void Populate(CInventory& inv, CInvItemStore& items) {
    CInvItemDef* bag = items.AddDef(1, ItemType::BAG);
    bag->bagSize = 20;
    items.AddDef(2, ItemType::WEAPON);
    items.AddDef(3, ItemType::CONSUMABLE)->stackable = true;
    items.AddDef(4, ItemType::CONTAINER);
    inv.SetSharedSlotCount(2, false);
    inv.SetAccountSlotCount(70);
    // Three bags of size 20 go in before any item. The slots used below run from 0 to 21, which is
    // past the size of a single bag.
    for (uint32_t b = 0; b < 3; ++b)
        inv.SetBag(b, items.CreateItem(10 + b, 1));
    // Definitions cycle through 2, 3 and 4, and slots go up in threes: item 25 (i = 5) has
    // definition 4, a container, and goes to slot 15. Two slots stay free between neighbours.
    for (uint32_t i = 0; i < 8; ++i)
        inv.AddToInventory(items.CreateItem(20 + i, 2 + i % 3, 5), i * 3, 1);
    inv.AddToEquipment(items.CreateItem(40, 2), 24);
    // Items the server has announced but not placed yet.
    for (uint32_t i = 0; i < 8; ++i)
        items.CreateItem(50 + i, 1 + i % 4, 7);
}

template <class R>
FuzzBytes PackBody(const R& record) {
    // Unlike Step, the two id bytes stay in the body, because the input loop reads the id from
    // there. The length has to fit its single byte, so a record must pack to at most 255 bytes.
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* data = MsgPackToBuffer(&buffer, InvMsgFindDef(record.msgId, false), sizeof record, &record, &bytes);
    FuzzBytes out;
    out.push_back(static_cast<uint8_t>(bytes));
    out.insert(out.end(), data, data + bytes);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        static const uint8_t appearance[45] = {};
        static const InvMsgAttribute attributes[11] = {};
        // Sets bits 0 and 2 of the first word and the top bit of the second, so the very last bit
        // of the array is used.
        static const uint32_t words[2] = {5, 0x80000000u};
        // Order counts: 227 carries the count 6 before 226 names index 5. Item 50 was made with
        // definition 1 + 0 % 4 = 1, a bag, and item 51 with definition 2, a weapon.
        seeds.Add(Join({PackBody(InvMsg227{227, 1, 6}), PackBody(InvMsg226{226, 1, 5, 50}),
                        PackBody(InvMsg202{202, 1, 51, 7, 101}), PackBody(InvMsg215{215, 1, 51, 3, 150})}));
        // Item 52 is one of the unplaced ones, while 20, 21 and 22 already sit in slots 0, 3 and
        // 6.
        seeds.Add(Join({PackBody(InvMsg204{204, 1, 52, 0, 3}), PackBody(InvMsg215{215, 1, 52, 3, 40}),
                        PackBody(InvMsg221{221, 1, 20}), PackBody(InvMsg235{235, 1, 21, 22})}));
        seeds.Add(Join({PackBody(InvMsg214{214, 1, 53, 29}), PackBody(InvMsg225{225, 1, 4}),
                        PackBody(InvMsg229{229, 1, 0, 5}), PackBody(InvMsg236{236, 1, 40}),
                        PackBody(InvMsg228{228, 1, 2, words})}));
        // Bags 10 and 11 are in place from Populate, and 230 carries 0 where Populate set a shared
        // slot count of 2.
        seeds.Add(Join({PackBody(InvMsg237{237, 1, 1, 10, 0}), PackBody(InvMsg234{234, 1, 0, 11}),
                        PackBody(InvMsg231{231, 1, 60}), PackBody(InvMsg230{230, 1, 0})}));
        seeds.Add(Join({PackBody(InvMsg146{146, 1, appearance, 10, 10, 4, 100, attributes, 1, 2, 3}),
                        PackBody(InvMsg151{151, 1, 3, 9}), PackBody(InvMsg152{152, 1, 81}),
                        PackBody(InvMsg150{150, 1, 10.0f})}));
        seeds.Add(Join({PackBody(InvMsg175{175, 1, 80}), PackBody(InvMsg176{176, 1, 100, 50}),
                        PackBody(InvMsg186{186, 1, -10.0f, 5.0f, 1, 2, 0, 0}),
                        PackBody(InvMsg187{187, 1, 0, 50, 100, 1, 0, 3, 4, 10}),
                        PackBody(InvMsg188{188, 1, 40, 2, 1, 5}), PackBody(InvMsg190{190, 1, 200, 20})}));
    });
    return 0;
}

// The whole model is built anew for each input, so nothing carries over. The owner, sender and
// item store come first because the inventory is given pointers to them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzOwner owner;
    CNullSender sender;
    CInvItemStore items;
    auto inv = std::make_unique<CInventory>(&owner, &items, &sender);
    owner.inventory = inv.get();
    Populate(*inv, items);
    auto stats = std::make_unique<CCoreStats>(&owner);
    auto endurance = std::make_unique<CEndurance>(&owner, 50, 100, 100);
    auto health = std::make_unique<CHealth>(&owner, HealthValues{50, 100, 1, 0, 10, 0, 0});
    CDeathPenalty penalty;
    TArray<uint8_t> buffer;
    size_t at = 0;
    while (at < size) {
        const size_t length = data[at++];
        // A length reaching past the end stops the run, where ForEachStep would shorten the body
        // instead. `at` is never above `size` here, so the subtraction cannot wrap.
        if (length > size - at)
            break;
        // A body too short for an id is skipped, but the check and the health advance below still
        // run. A zero length byte is therefore a step that only advances; the loop still moves on,
        // as that byte was consumed.
        if (length >= 2) {
            // Little-endian: the bytes CA 00 give id 202. They remain part of what is unpacked,
            // since the field list covers the id.
            const uint16_t id = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
            if (MsgFieldDef* def = InvMsgFindDef(id, false)) {
                if (const void* record =
                        MsgUnpackFromBuffer(&buffer, def, static_cast<uint32_t>(length), data + at))
                    Apply(*inv, items, *stats, *endurance, *health, penalty, id, record);
            }
        }
        at += length;
        // Checked after every message, so a failure points at the message that caused it and not
        // at a later one.
        CheckConsistent(*inv);
        health->Advance();
    }
    // The components go before the inventory, so the owner's inventory pointer stays valid for as
    // long as they exist. The inventory goes before the count below, which measures what its
    // teardown left in the store.
    health.reset();
    endurance.reset();
    stats.reset();
    inv.reset();
    // Only the announced, never placed items may remain.
    if (items.ItemCount() > 8)
        abort();
    return 0;
}
