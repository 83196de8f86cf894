// The achievement-point reward tiers and the records they name
// (DataGenRewards.h).

#include "tools/DataGen/DataGenRewards.h"

#include <bit>
#include <string>

#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/World/Item/ItemConst.h"

namespace {

namespace AS = CharAchieveSchema;
namespace PS = CharProgressSchema;
namespace US = CharUnlockSchema;

constexpr uint32_t ITEM_TYPE_TROPHY = 16;
constexpr uint32_t CONSUMABLE_KIND_UNLOCK = 10;

// A flag kept for the account alone.
uint32_t AccountFlag(CContentPackBuilder* pack, uint32_t global, uint32_t id) {
    // AddStandardRecord's result is not itself a position in the content; RecordOffset turns it
    // into the offset that the field writes below add to.
    const uint32_t def = pack->RecordOffset(pack->AddStandardRecord(PS::CONTENT_TYPE_PROGRESS, global, nullptr, 0, id,
                                                                   nullptr, nullptr, PS::RECORD_BYTES));
    pack->SetU32(def + PS::DATA_TYPE, Content::PROGRESS_DATA_TYPE_BIT);
    // The field is a mask of lifetimes, so the enum value is used as a bit number; only the
    // account's bit is set.
    pack->SetU32(def + PS::LIFETIMES, 1u << CharClient::PROGRESS_LIFETIME_ACCOUNT);
    return def;
}

// Returns the item record's offset, not its data id, so the caller can point slots at it. The type
// data slot is left to the caller: the chest gets none, each token gets a consumable block.
uint32_t Item(CContentPackBuilder* pack, uint32_t global, uint32_t id, const char16_t* name, uint32_t type) {
    using namespace ContentSchema;
    const uint32_t item = pack->RecordOffset(
        pack->AddStandardRecord(Content::CONTENT_TYPE_ITEM, global, nullptr, 0, id, name, nullptr, ITEM_RECORD_BYTES));
    pack->SetU32(item + ITEM_TYPE, type);
    pack->SetU32(item + ITEM_RARITY, 3);
    return item;
}

// Each name serves both the minipet and the token item that unlocks it. With a larger
// DATAGEN_REWARD_TOKENS and no new names, the remaining entries would be null.
constexpr const char16_t* TOKEN_NAMES[DATAGEN_REWARD_TOKENS] = {
    u"Mini Gull", u"Mini Crab", u"Mini Otter", u"Mini Heron", u"Mini Seal",
    u"Mini Pike", u"Mini Newt", u"Mini Moth",  u"Mini Toad"};

}  // namespace

// Builds from the leaves up: chest, tokens and title come before the tiers, because a slot is set
// from the offset of a record that already exists.
void DataGenFillRewardTiers(CContentPackBuilder* pack, uint32_t global) {
    using namespace ContentSchema;
    // The pack's type table must hold a type before its records are added; these six cover every
    // record made below.
    for (uint32_t type : {AS::CONTENT_TYPE_REWARD_LIST, PS::CONTENT_TYPE_PROGRESS, US::CONTENT_TYPE_UNLOCK,
                          Content::CONTENT_TYPE_ITEM, Content::CONTENT_TYPE_MINIPET, DATAGEN_CONTENT_TYPE_TITLE})
        pack->SetStandardTypeInfo(type);
    const uint32_t chest = Item(pack, global, DATAGEN_REWARD_ITEM_CHEST, u"Laurel Chest", ITEM_TYPE_TROPHY);

    // The tokens: each an unlock consumable for its minipet, whose unlock
    // is permanent once its progress record is set for the account.
    uint32_t tokens[DATAGEN_REWARD_TOKENS], granted[DATAGEN_REWARD_TOKENS];
    // For i = 2 this makes minipet 3 "Mini Otter", unlock 3, item 953, and the progress records
    // 7103 (unlocked) and 7003 (granted).
    for (uint32_t i = 0; i < DATAGEN_REWARD_TOKENS; ++i) {
        const uint32_t minipet = pack->RecordOffset(pack->AddStandardRecord(
            Content::CONTENT_TYPE_MINIPET, global, nullptr, 0, i + 1, TOKEN_NAMES[i], nullptr, RECORD_HEADER_BYTES + 4));
        const uint32_t unlocked = AccountFlag(pack, global, DATAGEN_REWARD_PROGRESS_UNLOCKED_FIRST + i);
        const uint32_t unlock = pack->RecordOffset(pack->AddStandardRecord(US::CONTENT_TYPE_UNLOCK, global, nullptr, 0,
                                                                          i + 1, nullptr, nullptr, US::RECORD_BYTES));
        pack->SetLocalSlot(unlock + US::CONTENT, minipet);
        pack->SetLocalSlot(unlock + US::PERMANENT, unlocked);
        tokens[i] = Item(pack, global, DATAGEN_REWARD_ITEM_TOKEN_FIRST + i, TOKEN_NAMES[i], ConstItem::ITEM_TYPE_CONSUMABLE);
        // The consumable's fields live in a block of their own, reached through the item's type
        // data slot.
        const uint32_t data = pack->AddBytes(CONSUMABLE_DATA_BYTES);
        pack->SetU32(data + CONSUMABLE_DATA_KIND, CONSUMABLE_KIND_UNLOCK);
        pack->SetLocalSlot(data + CONSUMABLE_DATA_UNLOCKED, minipet);
        pack->SetLocalSlot(tokens[i] + ITEM_TYPE_DATA, data);
        // Nothing in the token's own records points to this flag; only the full tier's reward list
        // does.
        granted[i] = AccountFlag(pack, global, DATAGEN_REWARD_PROGRESS_GRANTED_FIRST + i);
    }

    const uint32_t title = pack->RecordOffset(pack->AddStandardRecord(DATAGEN_CONTENT_TYPE_TITLE, global, nullptr, 0, 1,
                                                                     u"Harbour Master", nullptr, RECORD_HEADER_BYTES + 4));
    pack->SetU32(title + RECORD_HEADER_BYTES, DATAGEN_REWARD_TEXT_TITLE);

    // The coins-only tier.
    const uint32_t coins = pack->RecordOffset(pack->AddStandardRecord(
        AS::CONTENT_TYPE_REWARD_LIST, global, nullptr, 0, DATAGEN_REWARD_TIER_COINS, nullptr, nullptr, AS::REWARD_LIST_BYTES));
    pack->SetU32(coins + AS::REWARD_LIST_POINTS, DATAGEN_REWARD_TIER_COINS_POINTS);
    pack->SetLocalSlot(coins + AS::REWARD_LIST_ITEM, chest);
    pack->SetU32(coins + AS::REWARD_LIST_COINS, DATAGEN_REWARD_TIER_COINS_COINS);

    // The full tier: its rewards and tokens side by side.
    const uint32_t full = pack->RecordOffset(pack->AddStandardRecord(
        AS::CONTENT_TYPE_REWARD_LIST, global, nullptr, 0, DATAGEN_REWARD_TIER_FULL, nullptr, nullptr, AS::REWARD_LIST_BYTES));
    pack->SetU32(full + AS::REWARD_LIST_POINTS, DATAGEN_REWARD_TIER_FULL_POINTS);
    pack->SetLocalSlot(full + AS::REWARD_LIST_ITEM, chest);
    // Two parallel arrays of 4-byte slots, 36 bytes each for nine tokens. Index i must mean the
    // same token in both: entry 0 pairs progress record 7001 with item 951.
    const uint32_t rewards = pack->AddBytes(4 * DATAGEN_REWARD_TOKENS);
    const uint32_t items = pack->AddBytes(4 * DATAGEN_REWARD_TOKENS);
    for (uint32_t i = 0; i < DATAGEN_REWARD_TOKENS; ++i) {
        pack->SetLocalSlot(rewards + 4 * i, granted[i]);
        pack->SetLocalSlot(items + 4 * i, tokens[i]);
    }
    // The progress records go in the record's general list fields, while the items have a slot and
    // count of their own; both counts must match the slots filled above.
    pack->SetLocalSlot(full + LIST_SLOT, rewards);
    pack->SetU32(full + LIST_COUNT, DATAGEN_REWARD_TOKENS);
    pack->SetLocalSlot(full + AS::REWARD_LIST_ITEMS, items);
    pack->SetU32(full + AS::REWARD_LIST_ITEM_COUNT, DATAGEN_REWARD_TOKENS);
    pack->SetLocalSlot(full + AS::REWARD_LIST_TITLE, title);
    const struct {
        uint32_t kind;
        float value;
    } bonuses[] = {{85, 5}, {85, 10}, {72, 2.5f}, {91, 4}};
    // The 4 here, in the loop and in the stored count must all equal the number of rows in
    // bonuses. The two rows of kind 85 stay separate entries.
    const uint32_t bonusBytes = pack->AddBytes(AS::REWARD_BONUS_BYTES * 4);
    for (uint32_t i = 0; i < 4; ++i) {
        pack->SetU32(bonusBytes + i * AS::REWARD_BONUS_BYTES + AS::REWARD_BONUS_KIND, bonuses[i].kind);
        // The float's bit pattern is stored: 2.5 becomes 0x40200000, where a plain conversion to
        // an integer would store 2.
        pack->SetU32(bonusBytes + i * AS::REWARD_BONUS_BYTES + AS::REWARD_BONUS_VALUE,
                     std::bit_cast<uint32_t>(bonuses[i].value));
    }
    pack->SetLocalSlot(full + AS::REWARD_LIST_BONUSES, bonusBytes);
    pack->SetU32(full + AS::REWARD_LIST_BONUS_COUNT, 4);
    pack->SetU32(full + AS::REWARD_LIST_METER0, DATAGEN_REWARD_TIER_FULL_METER0);
    pack->SetU32(full + AS::REWARD_LIST_METER2, DATAGEN_REWARD_TIER_FULL_METER2);
    // 15000 is 1 gold 50 silver, at 10000 to the gold and 100 to the silver.
    pack->SetU32(full + AS::REWARD_LIST_COINS, DATAGEN_REWARD_TIER_FULL_COINS);
}
