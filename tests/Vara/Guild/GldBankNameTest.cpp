// A guild bank bag's shown name: its upgrade's name, and a custom name read
// as a world's shard id (decimal, 0x hexadecimal, leading-0 octal) or shown
// as it was written.

#include <gtest/gtest.h>

#include <string>

#include "Engine/Text/TextApi.h"
#include "Vara/Guild/GldBank.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace gldbanknametest {

using namespace GuildClient;

constexpr uint32_t BAG_NAME_TEXT = 5000;

class CNoHost final : public IBankHost {
public:
    bool HasPermission(uint32_t) const override { return true; }
    bool HasControlledPlayer() const override { return true; }
    bool GetWalletCoins(uint64_t* outCoins) const override { return *outCoins = 0, true; }
    bool AccountAcceptsCoins(uint64_t, uint32_t*) const override { return true; }
    bool GetInventoryItem(uint32_t, bool*) const override { return false; }
};

class GldBankNameTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(WVW_CONTENT_TYPE_WORLD);
        const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // World 1002 twice (the first counts), 1003 without a name, and a
        // record whose data id is 77 but whose shard id is 4.
        const struct {
            uint32_t dataId, shard;
            const char16_t* name;
        } worlds[] = {{0, 1002, u"Fissure"}, {0, 1002, u"Second"}, {0, 1003, nullptr}, {77, 4, u"Four"}};
        for (const auto& w : worlds) {
            const uint32_t at = pack.RecordOffset(pack.AddStandardRecord(WVW_CONTENT_TYPE_WORLD, ns, nullptr, 0,
                                                                         w.dataId, w.name, nullptr, WvwSchema::WORLD_BYTES));
            pack.SetU32(at + WvwSchema::WORLD_ID, w.shard);
        }
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        m_def.nameText = BAG_NAME_TEXT;
    }

    CNoHost m_host;
    BankBagDef m_def;
};

std::u16string Words(TextCoded coded) { return coded.words ? coded.words : u""; }

std::u16string Literal(const char16_t* text) {
    return Words(TextEncodeStrWithParams(BANK_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{text})}));
}
std::u16string Number(uint32_t number) {
    return Words(TextEncodeStrWithParams(BANK_TEXT_WORLD_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, number)}));
}
// The upgrade's name, the separator, then the custom part.
std::u16string Joined(const std::u16string& custom) {
    TextCoded joined = TextAppendStr(TextEncodeStr(BAG_NAME_TEXT), BANK_TEXT_NAME_SEPARATOR);
    joined = TextAppendStrWithParams(joined, BANK_TEXT_CUSTOM_NAME,
                                     {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{custom.c_str()})});
    return Words(joined);
}

TEST_F(GldBankNameTest, ACustomNameNamesAWorldByItsShardIdOrStandsAsWritten) {
    const struct {
        const char16_t* custom;
        std::u16string shown;
    } cases[] = {
        {u"", Words(TextEncodeStr(BAG_NAME_TEXT))},
        {u"1002", Joined(Literal(u"Fissure"))},
        {u"0x3ea", Joined(Literal(u"Fissure"))},
        {u"01752", Joined(Literal(u"Fissure"))},  // octal 1002
        {u"1002 Vault", Joined(Literal(u"Fissure"))},
        {u"4", Joined(Literal(u"Four"))},  // the shard id field, not the data id
        {u"77", Joined(Number(77))},
        {u"1003", Joined(Number(1003))},  // a world without a name
        {u"0", Joined(Literal(u"0"))},
        {u"Reds", Joined(Literal(u"Reds"))},
        {u"0x", Joined(Literal(u"0x"))},
    };
    uint32_t bag = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.custom, c.custom + std::char_traits<char16_t>::length(c.custom)));
        CBankSession session{&m_host, Guid{}, true};
        ASSERT_TRUE(session.AddBag(++bag, &m_def, c.custom, 0));
        EXPECT_EQ(Words(session.GetBagName(bag)), c.shown);
        EXPECT_EQ(Words(session.GetBagName(bag + 1)), Words(TextEncodeStr(BANK_TEXT_NO_BAG)));
    }
}

}  // namespace gldbanknametest
