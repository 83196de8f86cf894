#pragma once
// The vendor tests' content and messages: the shared item content, three
// sellable items of this folder's own (data ids 400-402), a currency, and
// writers of the vendor server messages.

#include <cstdint>
#include <string>

#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Vara/World/Item/ItCliTestItems.h"

namespace VendTest {

constexpr uint32_t VENDOR = 77;
constexpr uint32_t CURRENCY = 5;
constexpr uint32_t SELLABLE = 400;     // a consumable worth 12
constexpr uint32_t TROPHY = 401;       // a trophy worth 3
constexpr uint32_t NO_VALUE_FLAG = 402;  // worth 9, but flagged as having no vendor value
constexpr uint32_t PRICELESS = 403;      // worth 0x7FFFFFFF: a stack of them is worth more than 32 bits
constexpr uint32_t SELLABLE_VALUE = 12;

inline void Add(CContentPackBuilder& pack, uint32_t ns) {
    using namespace ContentSchema;
    ItCliTestItems::Add(pack, ns);
    pack.SetStandardTypeInfo(12);
    (void)pack.AddStandardRecord(12, ns, nullptr, 0, CURRENCY, u"Vendor.Coin", nullptr, RECORD_HEADER_BYTES);
    const auto item = [&](uint32_t id, uint32_t type, uint32_t value, uint32_t flags) {
        const uint32_t at = pack.RecordOffset(
            pack.AddStandardRecord(25, ns, nullptr, 0, id, u"Vendor.Item", nullptr, ITEM_RECORD_BYTES));
        pack.SetU32(at + ITEM_TYPE, type);
        pack.SetU32(at + ITEM_FLAGS, flags);
        pack.SetU32(at + ITEM_RARITY, 1);
        pack.SetU32(at + ITEM_FIXED_VALUE, value);
        pack.SetLocalSlot(at + ITEM_TYPE_DATA, pack.AddBytes(CONSUMABLE_DATA_BYTES));
    };
    item(SELLABLE, 3, SELLABLE_VALUE, 0);
    item(TROPHY, 16, 3, 0);
    item(NO_VALUE_FLAG, 3, 9, 0x4000);
    item(PRICELESS, 3, 0x7FFFFFFF, 0);
}

inline std::string Vendor(uint32_t id, uint32_t vendorId = VENDOR) { return MsgPeerWriter(id).Packed(vendorId).Bytes(); }
inline std::string Service(uint32_t type, uint32_t vendorId = VENDOR) {
    return MsgPeerWriter(990).Packed(vendorId).Packed(type).Bytes();
}
inline std::string Tab(uint32_t service, const std::u16string& name, uint32_t currencyType = 0, uint32_t currencyId = 0,
                       uint32_t vendorId = VENDOR) {
    return MsgPeerWriter(991)
        .Packed(vendorId).Packed(service).Packed(0xDEAD).Packed(currencyType).Packed(currencyId).Packed(0).Packed(0)
        .Byte(9).String(name).Bytes();
}
// Tab selection (999) or tab complete (997).
inline std::string TabMsg(uint32_t id, uint32_t service, uint32_t tab, uint32_t vendorId = VENDOR) {
    return MsgPeerWriter(id).Packed(vendorId).Packed(service).Packed(tab).Bytes();
}
// An offer with one coin cost of the amount.
inline std::string Offer(uint32_t defId, uint32_t listing, uint32_t quantity, uint32_t amount, uint32_t vendorId = VENDOR) {
    return MsgPeerWriter(992)
        .Packed(vendorId).Packed(defId).Packed(listing)
        .Byte(1).Packed(3).Packed(CURRENCY).Packed(amount)
        .Packed(quantity).Packed(30).Byte(4).Packed(50).Byte(1).Packed(0xFFFFFFFF).Byte(8).Byte(9).Bytes();
}
inline std::string Buyback(uint32_t itemId, uint32_t amount, uint32_t vendorId = VENDOR) {
    return MsgPeerWriter(993).Packed(vendorId).Packed(itemId).Packed(amount).Packed(3).Packed(CURRENCY).Bytes();
}
inline std::string Accepted(uint32_t itemType) { return MsgPeerWriter(994).Packed(VENDOR).Packed(itemType).Bytes(); }
inline std::string Answer(uint32_t requestId, uint8_t a, uint8_t b) {
    return MsgPeerWriter(1001).Packed(VENDOR).Packed(requestId).Byte(a).Byte(b).Bytes();
}

}  // namespace VendTest
