// The character entry of message 795 reaches the network client's list of
// the account's characters, an empty record included.

#include <gtest/gtest.h>

#include "Vara/Net/NetCli.h"
#include "Vara/World/Mission/MsCliMsg.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

class MsCliCharacterTest : public WorldContextTest {
protected:
    // The two 16-byte blocks, the word and the four dwords all have different contents, so a field
    // read from the wrong place shows up. The record's size goes before it as a word.
    static std::string Character(const std::u16string& name, const std::string& record) {
        MsgPeerWriter writer(795);
        writer.Raw(std::string(16, '\xC1')).Raw(std::string(16, '\xC2')).String(name).Word(7);
        writer.Dword(1).Dword(2).Dword(3).Dword(4).Word(static_cast<uint16_t>(record.size())).Raw(record);
        return writer;
    }
};

TEST_F(MsCliCharacterTest, TheCharacterListTakesEachEntryAndItsRecordBytes) {
    // Both messages go in one feed: Alt is found only if Hero's 153 record bytes were consumed
    // exactly.
    EXPECT_EQ(DropsDuring([&] { EXPECT_TRUE(Feed(Character(u"Hero", std::string(153, '\x09')) + Character(u"Alt", ""))); }),
              0u);
    NetCharacterSummary hero = {};
    NetVaraClientFindCharacter(u"Hero", &hero);
    EXPECT_EQ(std::u16string(hero.name), u"Hero");
    EXPECT_EQ(hero.dataBytes, 153u);
    EXPECT_EQ(hero.data[152], 9);
    EXPECT_EQ(hero.value, 7u);
    // Two dwords join into one 64-bit value with the first as the low half, so 1 and 2 give
    // 0x200000001.
    EXPECT_EQ(hero.value1, 1u | uint64_t{2} << 32);
    EXPECT_EQ(hero.value2, 3u | uint64_t{4} << 32);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&hero.character)[0], 0xC1);
    NetCharacterSummary alt = {};
    NetVaraClientFindCharacter(u"Alt", &alt);
    EXPECT_EQ(std::u16string(alt.name), u"Alt");
    EXPECT_EQ(alt.dataBytes, 0u);
}

}  // namespace
