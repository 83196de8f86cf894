// The inventory and stats messages on the wire: field lists against the
// packed records, bodies written by hand from the field tables, and
// malformed bodies.

#include "tests/Vara/Char/Cli/CharCliInvFixture.h"

#include "Services/Msg/MsgDef.h"
#include "Vara/Char/Cli/CharCliInvApply.h"

namespace CharClient {
namespace {

TEST(CharCliInvMsg, FieldListsMatchTheirRecords) {
    for (bool request : {false, true}) {
        unsigned count = 0;
        const uint16_t* ids = InvMsgIds(request, &count);
        ASSERT_GT(count, 0u);
        for (unsigned i = 0; i < count; ++i) {
            MsgFieldDef* def = InvMsgFindDef(ids[i], request);
            ASSERT_TRUE(def) << ids[i];
            EXPECT_EQ(def[0].param, ids[i]);
            EXPECT_EQ(MsgDefGetSize(def), InvMsgRecordBytes(ids[i], request)) << ids[i];
            EXPECT_LE(MsgDefGetMaxSize(def), MSG_MAX_BUFFER_SIZE) << ids[i];
        }
    }
}

template <class R>
const R* Unpack(TArray<uint8_t>* buffer, uint32_t id, const std::vector<uint8_t>& bytes) {
    return static_cast<const R*>(MsgUnpackFromBuffer(buffer, InvMsgFindDef(id, false),
                                                     static_cast<uint32_t>(bytes.size()), bytes.data()));
}

TEST_F(CInvTest, HandWrittenBodiesDecodeAndApply) {
    TArray<uint8_t> buffer;
    // 227: agent 5, count 6.
    const auto* count = Unpack<InvMsg227>(&buffer, 227, {227, 0, 5, 6});
    ASSERT_TRUE(count);
    ASSERT_TRUE(ApplyBagSlotCount(*inv, *count));
    store.CreateItem(300, DEF_BAG);
    // 226: agent 5, bag index 0, bag item 300 (two var bytes).
    const auto* bag = Unpack<InvMsg226>(&buffer, 226, {226, 0, 5, 0, 0xAC, 0x02});
    ASSERT_TRUE(bag);
    ASSERT_TRUE(ApplySetBag(*inv, store, *bag));
    store.CreateItem(0x80, DEF_SWORD);
    // 202: agent 5, item 0x80 (0x80 0x01), quiet 0, slot 19.
    const auto* add = Unpack<InvMsg202>(&buffer, 202, {202, 0, 5, 0x80, 0x01, 0, 19});
    ASSERT_TRUE(add);
    EXPECT_EQ(uint32_t{add->itemId}, 0x80u);
    ASSERT_TRUE(ApplyAddToInventory(*inv, store, *add));
    EXPECT_EQ(inv->GetInventorySlotItem(19)->GetId(), 0x80u);
    // 228: agent 5, two words: 1 and 0xffffffff (five bytes).
    const auto* bits = Unpack<InvMsg228>(&buffer, 228, {228, 0, 5, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
    ASSERT_TRUE(bits);
    ASSERT_TRUE(ApplyUnlockBits(*inv, *bits));
    EXPECT_TRUE(inv->TestUnlockBit(0));
    EXPECT_TRUE(inv->TestUnlockBit(63));
    // 175: agent 5, points 0x7f in one byte.
    const auto* points = Unpack<InvMsg175>(&buffer, 175, {175, 0, 5, 0x7F});
    ASSERT_TRUE(points);
    EXPECT_EQ(uint32_t{points->points}, 0x7Fu);
}

TEST(CharCliInvMsg, MalformedBodiesNeverDecode) {
    TArray<uint8_t> buffer;
    const std::vector<std::vector<uint8_t>> bodies = {
        {202, 0, 5, 0x80},                                  // ends inside a var
        {202, 0, 5, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01},    // a var of six bytes
        {228, 0, 5, 5, 1, 2, 3, 4, 5},                      // five unlock words of four
        {146, 0, 5, 1, 2, 3},                               // truncated appearance
    };
    for (const auto& body : bodies) {
        uint16_t id = static_cast<uint16_t>(body[0] | body[1] << 8);
        EXPECT_EQ(MsgUnpackFromBuffer(&buffer, InvMsgFindDef(id, false), static_cast<uint32_t>(body.size()),
                                      body.data()),
                  nullptr)
            << id;
    }
}

}  // namespace
}  // namespace CharClient
