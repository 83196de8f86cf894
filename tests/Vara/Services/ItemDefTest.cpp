// Item-definition helpers over items and skins written by the project's writer.

#include "Vara/Services/ItemDef.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;

constexpr uint32_t SKIN_KIND = 49;

class ItemDef : public ContentArchiveTest {
protected:
    // Skins 1-3 with keys 10, 20, 30. Items: 1 a consumable of kind 9 over
    // skins 1-3 with keys on; 2 the same with keys off; 3 a sword showing
    // skin 2; 4 an upgrade with its flag set, 5 one without; 6 armour whose
    // data's fifteenth word is 30.
    void Build() {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(CONTENT_TYPE_ITEM);
        pack.SetStandardTypeInfo(SKIN_KIND);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        uint32_t skins[3];
        for (uint32_t i = 0; i < 3; ++i) {
            skins[i] = pack.RecordOffset(
                pack.AddStandardRecord(SKIN_KIND, 0, nullptr, 0, i + 1, nullptr, nullptr, SKIN_RECORD_BYTES));
            const uint32_t data = pack.AddBytes(4);
            pack.SetU32(data + SKIN_DATA_KEY, 10 * (i + 1));
            pack.SetLocalSlot(skins[i] + SKIN_TYPE_DATA, data);
        }
        const uint32_t entries = pack.AddBytes(12);
        for (uint32_t i = 0; i < 3; ++i)
            pack.SetLocalSlot(entries + i * 4, skins[i]);
        auto item = [&](uint32_t id, uint32_t type) {
            const uint32_t at = pack.RecordOffset(
                pack.AddStandardRecord(CONTENT_TYPE_ITEM, 0, nullptr, 0, id, nullptr, nullptr, ITEM_RECORD_BYTES));
            pack.SetU32(at + ITEM_TYPE, type);
            const uint32_t data = pack.AddBytes(64);
            pack.SetLocalSlot(at + ITEM_TYPE_DATA, data);
            return data;
        };
        for (uint32_t id : {1u, 2u}) {
            const uint32_t data = item(id, 3);
            const uint32_t list = pack.AddBytes(SKIN_LIST_BYTES);
            pack.SetLocalSlot(list + SKIN_LIST_ENTRIES, entries);
            pack.SetU32(list + SKIN_LIST_COUNT, 3);
            pack.SetU32(list + SKIN_LIST_FLAGS, id == 1 ? 1 : 0);
            pack.SetU32(data + CONSUMABLE_DATA_KIND, 9);
            pack.SetLocalSlot(data + CONSUMABLE_DATA_SKINS, list);
        }
        pack.SetLocalSlot(item(3, 18) + ITEM_DATA_SKIN, skins[1]);
        pack.SetU32(item(4, 17) + UPGRADE_DATA_FLAGS, 1);
        item(5, 17);
        pack.SetU32(item(6, 0) + 14 * 4, 30);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }
    static const void* Item(uint32_t id) { return ContentContext()->GetItemDef(id); }
    static const void* Skin(uint32_t id) { return ContentContext()->FindByDataId(SKIN_KIND, id); }
};

TEST_F(ItemDef, SkinsByKeyAndByDefault) {
    Build();
    EXPECT_EQ(ItemDefGetSkinForKey(Item(1), 20), Skin(2));
    EXPECT_EQ(ItemDefGetSkinForKey(Item(1), 0), Skin(1));
    EXPECT_EQ(ItemDefGetSkinForKey(Item(1), 99), Skin(1));  // no match: the first
    EXPECT_EQ(ItemDefGetSkinForKey(Item(2), 20), Skin(1));  // keys off
    EXPECT_EQ(ItemDefGetSkinForKey(Item(3), 20), Skin(2));  // the weapon's own skin
    EXPECT_EQ(ItemDefGetSkinForKey(Item(4), 20), nullptr);
    EXPECT_EQ(ItemDefGetDefaultSkin(Item(1), Item(6)), Skin(3));  // armour: by its fifteenth word
    EXPECT_EQ(ItemDefGetDefaultSkin(Item(1), Item(3)), Skin(1));  // not armour: the first
    EXPECT_EQ(ItemDefGetDefaultSkin(Item(3), nullptr), Skin(2));
    EXPECT_TRUE(ItemDefHasType17Flag(Item(4)));
    EXPECT_FALSE(ItemDefHasType17Flag(Item(5)));
    EXPECT_FALSE(ItemDefHasType17Flag(Item(1)));
}

}  // namespace
