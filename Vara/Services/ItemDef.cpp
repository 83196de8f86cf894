// Item-definition helpers over item and skin records.

#include "Vara/Services/ItemDef.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace {

using namespace ContentSchema;

// Reads facts out of item and skin records that lie in the content arena, checking each range
// before its bytes are used. The two skin getters share one path: a consumable with a valid skin
// list picks from it, and the other types either show their own skin record or give null. The
// default getter only works out a key from the second item and leaves the search to the keyed
// getter.
constexpr uint32_t ITEM_CONSUMABLE = 3;
constexpr uint32_t ITEM_UPGRADE = 17;
constexpr uint32_t CONSUMABLE_KIND_SKINS = 9;
constexpr uint32_t SECOND_KEY_WORD = 14;  // the fifteenth word of the second item's data
constexpr uint32_t MAX_SKINS = 0x10000;

// A null record and a field outside the arena both read as 0, so callers can't tell them from a
// stored 0.
uint32_t ItemWord(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}
// The byte count must reach the end of the last field the caller reads, hence the field offset
// plus 4 in the calls.
const uint8_t* TypeData(const void* item, uint32_t bytes) {
    return ContentArenaRange(ItemWord(item, ITEM_TYPE_DATA), bytes);
}
// Type 0 is also what ItemWord gives for an unreadable type, so such an item gets as far as
// OwnSkin, whose range checks then decide.
bool KeepsOwnSkin(uint32_t type) { return type == 0 || type == 1 || type == 6 || type == 18; }
const void* OwnSkin(const void* item) {
    const uint8_t* data = TypeData(item, ITEM_DATA_SKIN + 4);
    return data ? ContentArenaRange(BytesLoadLe32(data + ITEM_DATA_SKIN), SKIN_RECORD_BYTES) : nullptr;
}

// A consumable's skin list (kind 9), or null.
const uint8_t* SkinList(const void* item, uint32_t* count) {
    *count = 0;
    if (ItemWord(item, ITEM_TYPE) != ITEM_CONSUMABLE)
        return nullptr;
    // One range serves both reads, so the kind field must lie before the end of the skins field.
    const uint8_t* data = TypeData(item, CONSUMABLE_DATA_SKINS + 4);
    if (!data || BytesLoadLe32(data + CONSUMABLE_DATA_KIND) != CONSUMABLE_KIND_SKINS)
        return nullptr;
    const uint8_t* list = ContentArenaRange(BytesLoadLe32(data + CONSUMABLE_DATA_SKINS), SKIN_LIST_BYTES);
    if (!list)
        return nullptr;
    const uint32_t n = BytesLoadLe32(list + SKIN_LIST_COUNT);
    // The upper bound also keeps n * 4 from overflowing: at most 0xFFFF * 4 = 0x3FFFC.
    DATA_CHECK(n && n < MAX_SKINS, nullptr, "item skin list of %u skins", n);
    DATA_CHECK(ContentArenaRange(BytesLoadLe32(list + SKIN_LIST_ENTRIES), n * 4), nullptr,
               "item skin list of %u skins outside the content", n);
    *count = n;
    return list;
}
// The index must be below the count SkinList returned; that check covered the entry table, so the
// entries are read without a null test. The result can still be null when the skin record itself
// is out of range.
const void* SkinAt(const uint8_t* list, uint32_t index) {
    const uint8_t* entries = ContentArenaRange(BytesLoadLe32(list + SKIN_LIST_ENTRIES), (index + 1) * 4);
    return ContentArenaRange(BytesLoadLe32(entries + index * 4), SKIN_RECORD_BYTES);
}

}  // namespace

bool ItemDefHasType17Flag(const void* itemDef) {
    ASSERTMSG(itemDef, "itemDef");
    if (ItemWord(itemDef, ITEM_TYPE) != ITEM_UPGRADE)
        return false;
    const uint8_t* data = TypeData(itemDef, UPGRADE_DATA_FLAGS + 4);
    return data && BytesLoadLe32(data + UPGRADE_DATA_FLAGS) != 0;
}

const void* ItemDefGetDefaultSkin(const void* itemDef, const void* secondDef) {
    ASSERTMSG(itemDef, "itemDef");
    uint32_t count;
    if (const uint8_t* list = SkinList(itemDef, &count)) {
        if (ItemWord(secondDef, ITEM_TYPE) != 0)
            return SkinAt(list, 0);
        // Word 14 sits at byte 56, so 60 bytes must be readable; otherwise the key is 0 and the
        // first skin is taken.
        const uint8_t* data = secondDef ? TypeData(secondDef, (SECOND_KEY_WORD + 1) * 4) : nullptr;
        return ItemDefGetSkinForKey(itemDef, data ? BytesLoadLe32(data + SECOND_KEY_WORD * 4) : 0);
    }
    return KeepsOwnSkin(ItemWord(itemDef, ITEM_TYPE)) ? OwnSkin(itemDef) : nullptr;
}

const void* ItemDefGetSkinForKey(const void* itemDef, uint32_t key) {
    ASSERTMSG(itemDef, "itemDef");
    uint32_t count;
    if (const uint8_t* list = SkinList(itemDef, &count)) {
        if (!(BytesLoadLe32(list + SKIN_LIST_FLAGS) & 1) || !key)
            return SkinAt(list, 0);
        // The first match wins: with keys 5, 7, 7 and key 7 the skin at index 1 is returned.
        // Entries with unreadable data are passed over.
        for (uint32_t i = 0; i < count; ++i) {
            const void* skin = SkinAt(list, i);
            const uint8_t* data = skin ? ContentArenaRange(ItemWord(skin, SKIN_TYPE_DATA), SKIN_DATA_KEY + 4) : nullptr;
            if (data && BytesLoadLe32(data + SKIN_DATA_KEY) == key)
                return skin;
        }
        return SkinAt(list, 0);
    }
    return KeepsOwnSkin(ItemWord(itemDef, ITEM_TYPE)) ? OwnSkin(itemDef) : nullptr;
}
