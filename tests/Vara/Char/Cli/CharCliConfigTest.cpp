// What the components read of the content when they are created: the
// largest bonus experience comes from one number record found by its Guid;
// a missing or damaged record keeps the default and logs why.

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/Char/CharTestAgents.h"

namespace {

using namespace Content;
using namespace ContentSchema;

constexpr uint8_t BONUS_GUID[16] = {0x04, 0x59, 0x45, 0x36, 0x20, 0x3a, 0xa0, 0x40,
                                    0xae, 0xe2, 0x0b, 0x3c, 0x7f, 0xfa, 0x29, 0x64};

struct BonusCase {
    const char* name;
    bool present;     // a record under the Guid
    uint32_t type;    // its content type
    float value;      // its value
    float expected;   // what the components get
    const char* log;  // a text the log must hold, or null for none
};

class CharCliConfig : public ContentArchiveTest, public testing::WithParamInterface<BonusCase> {};

TEST_P(CharCliConfig, LargestBonusExperienceComesFromItsNumberRecord) {
    const BonusCase& c = GetParam();
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(CONTENT_TYPE_INTEGER);
    pack.SetStandardTypeInfo(CONTENT_TYPE_NUMBER);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    // Another number record, so that the Guid decides and not the type.
    uint32_t bits;
    const float other = 9.0f;
    std::memcpy(&bits, &other, 4);
    Guid otherGuid = MakeGuid(77);
    pack.SetU32(pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_NUMBER, 0, &otherGuid, 0, 0, nullptr, nullptr,
                                                         VALUE_RECORD_BYTES)) + VALUE_RECORD_VALUE,
                bits);
    if (c.present) {
        Guid guid;
        std::memcpy(&guid, BONUS_GUID, sizeof guid);
        std::memcpy(&bits, &c.value, 4);
        pack.SetU32(pack.RecordOffset(pack.AddStandardRecord(c.type, 0, &guid, 0, 1, nullptr, nullptr,
                                                             VALUE_RECORD_BYTES)) + VALUE_RECORD_VALUE,
                    bits);
    }
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    CLogCapture log;
    const CharClient::CComponentConfig config = CharClient::CharCliReadComponentConfig();
    EXPECT_EQ(config.maxBonusExperience, c.expected);
    std::string lines;
    for (const std::string& line : log.Take())
        lines += line + "\n";
    if (c.log)
        EXPECT_NE(lines.find(c.log), std::string::npos) << lines;
    else
        EXPECT_EQ(lines, "");
    // Without a world query the server set no named value.
    EXPECT_FALSE(config.spendFromStorageEnabled);
}

constexpr float DEFAULT_BONUS = CharClient::CComponentConfig{}.maxBonusExperience;
constexpr const char* BAD_TYPE = "config && config->GetType() == Content::CONTENT_TYPE_NUMBER";

INSTANTIATE_TEST_SUITE_P(
    Cases, CharCliConfig,
    testing::Values(BonusCase{"Present", true, CONTENT_TYPE_NUMBER, 2500.0f, 2500.0f, nullptr},
                    BonusCase{"Zero", true, CONTENT_TYPE_NUMBER, 0.0f, 0.0f, nullptr},
                    BonusCase{"Missing", false, 0, 0.0f, DEFAULT_BONUS, BAD_TYPE},
                    BonusCase{"AnInteger", true, CONTENT_TYPE_INTEGER, 5.0f, DEFAULT_BONUS, BAD_TYPE},
                    BonusCase{"NotANumber", true, CONTENT_TYPE_NUMBER, std::numeric_limits<float>::quiet_NaN(),
                              DEFAULT_BONUS, "largest bonus experience"},
                    BonusCase{"Negative", true, CONTENT_TYPE_NUMBER, -1.0f, DEFAULT_BONUS,
                              "largest bonus experience"}),
    [](const testing::TestParamInfo<BonusCase>& info) { return std::string(info.param.name); });

// The chat cooldown after the player spoke: the seconds of its configuration
// record, 0 for a negative value, 60 without a record holding an integer.
struct ChatCase {
    const char* name;
    bool present;
    uint32_t cellType;
    int32_t seconds;
    uint32_t expectedMs;
};

class CharCliChatCooldown : public ContentArchiveTest, public testing::WithParamInterface<ChatCase> {};

TEST_P(CharCliChatCooldown, ComesFromItsConfigurationRecord) {
    chartest::CWorldScope world;  // the cooldown runs on the agent clock
    const ChatCase& c = GetParam();
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(CONTENT_TYPE_CONFIGURATION);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    if (c.present) {
        const uint32_t words[4] = {0xC526C513, 0x456B6586, 0x3B20B4A9, 0x4C6226BC};
        Guid guid;
        std::memcpy(&guid, words, sizeof guid);
        const uint32_t record = pack.RecordOffset(
            pack.AddStandardRecord(CONTENT_TYPE_CONFIGURATION, 0, &guid, 0, 1, nullptr, nullptr, CONFIG_RECORD_BYTES));
        pack.SetU32(record + CONFIG_RECORD_VALUE, c.cellType);
        pack.SetU32(record + CONFIG_RECORD_VALUE + 8, static_cast<uint32_t>(c.seconds));
    }
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    CharClient::CPlayer player(3, u"Ann", Guid{}, 0);
    CharClient::CAccountMgr& account = player.GetAccountMgr();
    EXPECT_EQ(account.GetChatCooldownMs(), 0u);
    account.StartChatCooldown();
    EXPECT_EQ(account.GetChatCooldownMs(), c.expectedMs);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharCliChatCooldown,
                         testing::Values(ChatCase{"Present", true, CONTENT_TYPE_INTEGER, 45, 45000},
                                         ChatCase{"Negative", true, CONTENT_TYPE_INTEGER, -5, 0},
                                         ChatCase{"Missing", false, 0, 0, 60000},
                                         ChatCase{"ANumber", true, CONTENT_TYPE_NUMBER, 45, 60000}),
                         [](const testing::TestParamInfo<ChatCase>& info) { return std::string(info.param.name); });

// The context's profession and race definitions by their numbers: a later
// record of a number replaces an earlier one, a number without a place is
// logged and left out, and a reload starts over.
class CharCliLookups : public ContentArchiveTest {
protected:
    void SetUp() override {
        static const bool started = (CharCliContextStartup(), true);
        (void)started;
        ContentArchiveTest::SetUp();
    }
};

TEST_F(CharCliLookups, ProfessionAndRaceDefinitionsByTheirNumbers) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(255);
    pack.SetStandardTypeInfo(274);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    auto add = [&](uint32_t type, uint32_t id, uint32_t offset, uint32_t bytes, uint32_t number) {
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(type, 0, nullptr, id, 0, nullptr, nullptr, bytes));
        pack.SetU32(record + offset, number);
    };
    add(255, 1, PROFESSION_ID, PROFESSION_RECORD_BYTES, 3);
    add(255, 2, PROFESSION_ID, PROFESSION_RECORD_BYTES, 11);  // no such profession type
    add(255, 3, PROFESSION_ID, PROFESSION_RECORD_BYTES, 3);   // replaces the first
    add(255, 4, PROFESSION_ID, PROFESSION_RECORD_BYTES, 10);
    add(274, 5, TYPE274_VALUE, TYPE274_VALUE + 4, 4);
    add(274, 6, TYPE274_VALUE, TYPE274_VALUE + 4, 200);       // no such race
    WritePacks({&pack});

    CharClient::CContext* context = CharClientContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetProfessionDef(3), nullptr);  // nothing before the content
    ASSERT_TRUE(Load());
    const unsigned checks = DataCheckGetFailures();
    context->OnContentLoaded();
    EXPECT_EQ(DataCheckGetFailures() - checks, 2u);
    const Content::CContext* content = ContentContext();
    EXPECT_EQ(context->GetProfessionDef(3), content->FindByUid(255, 3));
    EXPECT_EQ(context->GetProfessionDef(10), content->FindByUid(255, 4));
    EXPECT_EQ(context->GetProfessionDef(0), nullptr);
    EXPECT_EQ(context->GetRaceDef(4), content->FindByUid(274, 5));
    EXPECT_EQ(context->GetRaceDef(0), nullptr);

    // A reload of content without those records: the old ones are gone.
    ContentReleaseCommon();
    CContentPackBuilder empty(0);
    empty.SetStandardTypeInfo(255);
    empty.SetStandardTypeInfo(274);
    empty.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    WritePacks({&empty});
    ASSERT_TRUE(Load());
    context->OnContentReloaded();
    EXPECT_EQ(context->GetProfessionDef(3), nullptr);
    EXPECT_EQ(context->GetRaceDef(4), nullptr);
}

// The inventory of a player's character sees its account's VIP state: the
// storage rows and VIP bags the level unlocks while the countdown runs, at
// most four rows and two bags whatever the content's tables list.
TEST_F(CharCliLookups, TheInventorySeesTheAccountsVipState) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(1);
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    auto table = [&](std::initializer_list<uint32_t> words, std::initializer_list<uint32_t> levels) {
        Guid guid;
        const std::vector<uint32_t> w(words);
        std::memcpy(&guid, w.data(), sizeof guid);
        const uint32_t entry = pack.RecordOffset(
            pack.AddStandardRecord(1, 0, &guid, 0, 0, nullptr, nullptr, RECORD_HEADER_BYTES + 8));
        const uint32_t list = pack.AddBytes(static_cast<uint32_t>(levels.size() * 4));
        uint32_t i = 0;
        for (uint32_t level : levels)
            pack.SetU32(list + 4 * i++, level);
        pack.SetLocalSlot(entry + LIST_SLOT, list);
        pack.SetU32(entry + LIST_COUNT, static_cast<uint32_t>(levels.size()));
    };
    table({0x73C18B58, 0x4BFAA3BF, 0x9207D294, 0xCC4C7179}, {1, 2, 3, 4});          // bags
    table({0xD510FCE4, 0x463F9CAE, 0xB388D486, 0x19EBCDAB}, {1, 2, 3, 4, 5, 6});    // storage rows
    WritePacks({&pack});
    ASSERT_TRUE(Load());

    CharClient::CInvItemStore items;
    CharClient::CharCliSetItemContext(&items);
    CharClient::CContext* context = CharClientContext();
    CharClient::CPlayer* player = context->PlayerCreate(1, u"Hero", Guid{}, 0);
    ASSERT_NE(player, nullptr);
    chartest::CreateChar(40, 3u << 28 | 1);
    CharClient::CCharacter* character = context->CharacterGet(40);
    ASSERT_NE(character, nullptr);
    character->FinalizeCreate();
    CharClient::CInventory* inventory = character->CreateInventory();
    ASSERT_NE(inventory, nullptr);
    CharClient::CAccountMgr& account = player->GetAccountMgr();
    account.SetVipPoints(UINT32_MAX);  // the highest level
    EXPECT_EQ(inventory->GetUsableAccountSlotCount(), 30u);  // no countdown yet
    account.SetVipCountdown(60);
    EXPECT_EQ(inventory->GetUsableAccountSlotCount(), 30u + 40u);
    ASSERT_TRUE(inventory->UpdateBagSlotTypes(5));
    EXPECT_EQ(inventory->GetBagSlotType(2), CharClient::CHAR_INVENTORY_BAG_SLOT_OPEN);
    EXPECT_NE(inventory->GetBagSlotType(3), CharClient::CHAR_INVENTORY_BAG_SLOT_OPEN);
    EXPECT_NE(inventory->GetBagSlotType(4), CharClient::CHAR_INVENTORY_BAG_SLOT_OPEN);

    context->OnVaraDisconnect();
    chartest::RemoveAll();
    CharClient::CharCliSetItemContext(nullptr);
}

}  // namespace
