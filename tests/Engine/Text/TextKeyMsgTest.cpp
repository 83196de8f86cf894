// The string keys message: packed by the framework as a server sends it,
// unpacked and handed to the handler, which files the keys.

#include "Engine/Text/TextKeyMsg.h"

#include "Engine/Text/TextDecode.h"
#include "Services/Msg/MsgChannel.h"
#include "Services/Msg/MsgDef.h"
#include "Services/Msg/MsgPack.h"
#include "tests/Engine/Text/TextTestSupport.h"

#include <vector>

namespace {

// Sends string keys through the whole receive path without a network. Receive packs the pairs with
// the message definition, unpacks the bytes into a separate buffer and hands that record to
// TextRecvStringKeys, so the handler sees the layout a receiver gets. The tests then read the
// filed keys back by id. Two tests work outside that path: one checks the registration on the game
// channel, the other that packing refuses too many pairs.
class TextStringKeys : public TextTest {
protected:
    // Packs the pairs into a message, unpacks it as a receiver does and
    // calls the handler with the unpacked record.
    void Receive(const std::vector<TextStringKeyPair>& pairs) {
        // The count field is a uint8_t, so more than 255 pairs would wrap here.
        TextMsgStringKeys msg{TEXT_MSG_STRING_KEYS, static_cast<uint8_t>(pairs.size()), pairs.data()};
        TArray<uint8_t> packed;
        uint32_t packedBytes = 0;
        const uint8_t* bytes = MsgPackToBuffer(&packed, TextGetStringKeysDef(), sizeof msg, &msg, &packedBytes);
        ASSERT_NE(bytes, nullptr);
        TArray<uint8_t> unpacked;
        const void* record = MsgUnpackFromBuffer(&unpacked, TextGetStringKeysDef(), packedBytes, bytes);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(TextRecvStringKeys(nullptr, record));
    }
};

TEST_F(TextStringKeys, TheMessageIsAcceptedOnTheGameChannelWithTheRecordLayoutOfItsDefinition) {
    EXPECT_EQ(MsgDefGetSize(TextGetStringKeysDef()), sizeof(TextMsgStringKeys));
    TextStringKeysStartup();
    uint32_t maxSize = 0;
    MsgChannel* channel = MsgChannelOpen(MSG_PROTOCOL_GAME, 0, &maxSize);
    ASSERT_NE(channel, nullptr);
    const MsgRecvEntry* entry = MsgChannelGetRecv(channel, TEXT_MSG_STRING_KEYS);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->dispatch, &TextRecvStringKeys);
    EXPECT_EQ(entry->moduleId, TEXT_MSG_MODULE_ID);
    MsgChannelRelease(channel);
    // Undoes the registration made by TextStringKeysStartup, after the reference from
    // MsgChannelOpen has been given back.
    MsgChannelUnregister(MSG_PROTOCOL_GAME, 0);
}

TEST_F(TextStringKeys, PairsAreFiledAndALaterKeyForTheSameIdWins) {
    Receive({{7, 0x1111}, {9, 0xFFFFFFFFFFFFFFFFull}, {7, 0x2222}});
    EXPECT_EQ(TextGetStringKey(7), 0x2222u);
    EXPECT_EQ(TextGetStringKey(9), 0xFFFFFFFFFFFFFFFFull);
    Receive({{9, 0x3333}});
    EXPECT_EQ(TextGetStringKey(9), 0x3333u);
    EXPECT_EQ(TextGetStringKey(7), 0x2222u);
    // A message without pairs is accepted too, and an id that was never filed reads as key 0.
    Receive({});
    EXPECT_EQ(TextGetStringKey(8), 0u);
}

TEST_F(TextStringKeys, ManyKeysGrowTheTableAndAllStay) {
    std::vector<TextStringKeyPair> pairs;
    // The odd multiplier keeps the ids distinct, and the shift leaves the low 32 bits of each key
    // zero, so a key cut to 32 bits would read as 0.
    for (uint32_t i = 1; i <= TEXT_STRING_KEYS_MAX; ++i)
        pairs.push_back({i * 1000003u, uint64_t{i} << 33});
    Receive(pairs);
    for (uint32_t i = 1; i <= TEXT_STRING_KEYS_MAX; ++i)
        EXPECT_EQ(TextGetStringKey(i * 1000003u), uint64_t{i} << 33);
}

TEST_F(TextStringKeys, AMessageOverTheLimitIsNotUnpacked) {
    std::vector<TextStringKeyPair> pairs(TEXT_STRING_KEYS_MAX + 1, TextStringKeyPair{5, 1});
    TextMsgStringKeys msg{TEXT_MSG_STRING_KEYS, static_cast<uint8_t>(pairs.size()), pairs.data()};
    TArray<uint8_t> packed;
    uint32_t packedBytes = 0;
    EXPECT_EQ(MsgPackToBuffer(&packed, TextGetStringKeysDef(), sizeof msg, &msg, &packedBytes), nullptr);
    EXPECT_EQ(TextGetStringKey(5), 0u);
}

}  // namespace
