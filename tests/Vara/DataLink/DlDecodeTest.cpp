// Link codes read back: payload sizes and the records they name, the item's
// optional fields, user names, every kind written and read back, the texts
// a link shows and its reference count.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/DataLink/DlDecode.h"
#include "Vara/World/Item/ItemConst.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/DataLink/DlTestContent.h"
#include "tests/Vara/DataLink/DlTestSupport.h"

namespace {

// Building a string from a null pointer is undefined, so a text without words becomes an empty
// string.
std::u16string Words(TextCoded coded) { return coded.words ? coded.words : u""; }

using namespace DlTest;

class DataLinkDecodeTest : public ContentArchiveTest {
protected:
    // The base set-up runs first, and the pack must be written before it is loaded. A failed load
    // is fatal here, which makes the framework skip the test's body instead of running it without
    // records.
    void SetUp() override {
        ContentArchiveTest::SetUp();
        CContentPackBuilder pack(0);
        DlTestWriteContent(&pack);
        WritePacks({&pack});
        ASSERT_TRUE(Load());
    }

    // The link of a record written as it stands (null for none); the test
    // keeps one reference.
    static CDataLink* Decode(uint8_t type, const Bytes& payload) {
        // The payload is wrapped without the checks of the encoders for single kinds, so a test
        // can also build records those would refuse.
        DataLinkText text;
        DataLinkEncodeRecord(&text, type, payload.data(), static_cast<unsigned>(payload.size()));
        return DataLinkDecode(text.Data());
    }
    // The reference is given back at once so that the table of cases leaks nothing. After the
    // release the pointer is only compared with null, not followed.
    static bool Links(uint8_t type, const Bytes& payload) {
        CDataLink* link = Decode(type, payload);
        if (link)
            link->Release();
        return link != nullptr;
    }
};

TEST_F(DataLinkDecodeTest, PayloadsAreTakenOnlyAtTheirSizeAndWithTheirRecords) {
    const Bytes guid(16, 0x42);
    // The longest name a user link may carry; the case with one more character is refused.
    const std::u16string name72(72, u'a');
    struct Case {
        const char* what;
        uint8_t type;
        Bytes payload;
        bool links;
    };
    // Kinds differ in how strict they are about size: coins and objectives ignore a byte too many,
    // while channels, skills and items refuse it. An item is a count byte and an id whose high
    // bits announce what follows: 31 a skin, 30 and 29 the upgrades, 28 a pair of name words, 25 a
    // pair for an upgrade's name, which needs bit 30 as well. A skin flag with nothing after the
    // id is accepted, but a skin id cut in the middle is not.
    const Case cases[] = {
        {"Local, sendable", 0, {34}, true},
        {"Combat, not sendable", 0, {1}, false},
        {"channel 42", 0, {42}, false},
        {"channel with a byte over", 0, {34, 0}, false},
        {"coins", 1, Le32(12345), true},
        {"coins and a byte over", 1, Cat({Le32(12345), {9}}), true},
        {"coins cut short", 1, {1, 2, 3}, false},
        {"skill", 6, Le32(SKILL), true},
        {"skill and a byte over", 6, Cat({Le32(SKILL), {0}}), false},
        {"unknown skill", 6, Le32(SKILL + 1), false},
        {"poi", 4, Le32(POI), true},
        {"objective", 12, Cat({Le32(OBJECTIVE), Le32(MAP)}), true},
        {"objective and a byte over", 12, Cat({Le32(OBJECTIVE), Le32(MAP), {7}}), true},
        {"objective on an unknown map", 12, Cat({Le32(OBJECTIVE), Le32(MAP + 1)}), false},
        {"recipe", 9, Le32(RECIPE), true},
        {"server", 5, guid, true},
        {"server cut short", 5, Bytes(15, 1), false},
        {"item", 2, Cat({{1}, Le32(SWORD)}), true},
        {"item and a byte over", 2, Cat({{1}, Le32(SWORD), {0}}), false},
        {"weapon type 17", 2, Cat({{1}, Le32(HARPOON)}), false},
        {"unknown item", 2, Cat({{1}, Le32(999)}), false},
        {"skin flag, payload ends at the id", 2, Cat({{1}, Le32(SWORD | 1u << 31)}), true},
        {"skin cut two bytes in", 2, Cat({{1}, Le32(SWORD | 1u << 31), {SWORD_SKIN & 0xFF, 0}}), false},
        {"suiting weapon skin", 2, Cat({{1}, Le32(SWORD | 1u << 31), Le32(SWORD_SKIN)}), true},
        {"armour skin on a weapon", 2, Cat({{1}, Le32(SWORD | 1u << 31), Le32(COAT_SKIN)}), false},
        {"suiting armour skin", 2, Cat({{1}, Le32(COAT | 1u << 31), Le32(COAT_SKIN)}), true},
        {"skin of another weight", 2, Cat({{1}, Le32(COAT | 1u << 31), Le32(HEAVY_COAT_SKIN)}), false},
        {"unknown upgrade counts as none", 2, Cat({{1}, Le32(SWORD | 1u << 30), Le32(12345)}), true},
        {"name pair", 2, Cat({{1}, Le32(SWORD | 1u << 28), Le32(1), Le32(2)}), true},
        {"pair of an upgrade's name without the upgrade", 2, Cat({{1}, Le32(SWORD | 1u << 25), Le32(1), Le32(2)}),
         false},
        {"pair of an upgrade's name", 2, Cat({{1}, Le32(SWORD | 1u << 30 | 1u << 25), Le32(RUNE), Le32(1), Le32(2)}),
         true},
        {"name pair cut short", 2, Cat({{1}, Le32(SWORD | 1u << 28), Le32(1)}), false},
        {"text", 3, Wide(Words(TextEncodeStr(1234))), true},
        {"text that is not coded", 3, Wide(u"plain"), false},
        {"text ending before the payload", 3, Cat({Wide(Words(TextEncodeStr(1234))), {0, 0}}), false},
        {"text without its terminator", 3, Bytes{0x41, 0}, false},
        {"user", 8, Cat({guid, Wide(u"Ann Lee.1234")}), true},
        {"user of 72 characters", 8, Cat({guid, Wide(name72)}), true},
        {"user of 73 characters", 8, Cat({guid, Wide(name72 + u"a")}), false},
        {"user with a dash", 8, Cat({guid, Wide(u"Ann-Lee")}), false},
        {"user without a name", 8, guid, false},
        {"type 13", 13, Le32(1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Links(c.type, c.payload), c.links) << c.what;
    // Codes too short, and text that is no Base64.
    EXPECT_EQ(DataLinkDecode(u"Ag=="), nullptr);
    // Empty and null texts are ordinary input for the decoder and give no link.
    EXPECT_EQ(DataLinkDecode(u""), nullptr);
    EXPECT_EQ(DataLinkDecode(nullptr), nullptr);
    // Eight characters would be a valid Base64 length, so the refusal is due to the characters
    // themselves.
    EXPECT_EQ(DataLinkDecode(u"!!!!!!!!"), nullptr);
}

TEST_F(DataLinkDecodeTest, TheLinksKeepWhatTheirCodesCarry) {
    // Two bytes follow the four of the amount; the id must still be 70503, untouched by them.
    CDataLink* coins = Decode(1, Cat({Le32(70503), {1, 2}}));
    ASSERT_NE(coins, nullptr);
    EXPECT_EQ(coins->Id(), 70503u);
    EXPECT_EQ(coins->Color(), DATA_LINK_COLOR_COINS);
    coins->Release();

    CDataLink* objective = Decode(12, Cat({Le32(OBJECTIVE), Le32(MAP), {7}}));
    ASSERT_NE(objective, nullptr);
    EXPECT_EQ(objective->Id(), OBJECTIVE);
    EXPECT_EQ(objective->Id2(), MAP);
    objective->Release();

    // The skin flag is set but the payload ends at the id, so the link is made with skin id 0. The
    // count byte 9 comes through unchanged, and an item link has no user.
    CDataLink* bare = Decode(2, Cat({{9}, Le32(SWORD | 1u << 31)}));
    ASSERT_NE(bare, nullptr);
    ASSERT_NE(bare->Item(), nullptr);
    EXPECT_EQ(bare->Item()->skinId, 0u);
    EXPECT_EQ(bare->Item()->count, 9u);
    EXPECT_EQ(bare->User(), nullptr);
    bare->Release();

    // 7u << 29 sets bits 31, 30 and 29, so three ids follow in that order: skin, first upgrade,
    // second upgrade. No record has the id 12345, so the second upgrade reads back as 0 while the
    // rest of the link stays.
    CDataLink* dressed = Decode(2, Cat({{1}, Le32(SWORD | 7u << 29), Le32(SWORD_SKIN), Le32(RUNE), Le32(12345)}));
    ASSERT_NE(dressed, nullptr);
    EXPECT_EQ(dressed->Item()->skinId, SWORD_SKIN);
    EXPECT_NE(dressed->Item()->skin, nullptr);
    EXPECT_EQ(dressed->Item()->upgradeIds[0], RUNE);
    EXPECT_EQ(dressed->Item()->upgradeIds[1], 0u);
    // The test content gives its items rarity 2, and the link takes its colour from that.
    EXPECT_EQ(dressed->Color(), ItemConstGetRarityColorByIndex(2, false));
    dressed->Release();
}

TEST_F(DataLinkDecodeTest, EveryKindWrittenByItsEncoderReadsBack) {
    Guid user = {};
    user.data1 = 77;
    const uint8_t server[16] = {5};
    const std::u16string coded = Words(TextEncodeStr(1234));
    struct Case {
        uint32_t kind;
        bool encoded;
        uint32_t id;
    };
    // Declared before the cases because their initialisers fill it. The loop pairs cases[i] with
    // texts[i], so a new case must write to the text at its own index. The checks after the loop
    // use index 1 for the item and 6 for the user.
    DataLinkText texts[10];
    const Case cases[] = {
        {1, DataLinkEncodeCoins(&texts[0], 99), 99},
        {2, DataLinkEncodeItem(&texts[1], 300, SWORD, SWORD_SKIN, RUNE, 0), 0},
        {3, DataLinkEncodeName(&texts[2], coded.c_str()), 0},
        {4, DataLinkEncodePoi(&texts[3], POI), POI},
        {5, DataLinkEncodePvpGame(&texts[4], server), 0},
        {6, DataLinkEncodeSkill(&texts[5], SKILL), SKILL},
        {8, DataLinkEncodeUser(&texts[6], user, u"Ann.1234"), 0},
        {9, DataLinkEncodeRecipe(&texts[7], RECIPE), RECIPE},
        {12, DataLinkEncodeMarker(&texts[8], OBJECTIVE, MAP), OBJECTIVE},
    };
    for (unsigned i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(c.encoded) << c.kind;
        CDataLink* link = DataLinkDecode(texts[i].Data());
        ASSERT_NE(link, nullptr) << c.kind;
        EXPECT_EQ(link->Kind(), c.kind);
        // Items, names, games and users have no single id of this sort and answer 0; an item's id
        // is reached through Item() instead.
        EXPECT_EQ(link->Id(), c.id) << c.kind;
        EXPECT_TRUE(TextValidateCoded(link->DisplayText().words)) << c.kind;
        link->Release();
    }
    CDataLink* item = DataLinkDecode(texts[1].Data());
    ASSERT_NE(item, nullptr);
    // The encoder was given 300 and caps the count at 250.
    EXPECT_EQ(item->Item()->count, 250u);
    EXPECT_EQ(item->Item()->upgradeIds[0], RUNE);
    item->Release();
    CDataLink* name = DataLinkDecode(texts[6].Data());
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name->User()->name), u"Ann.1234");
    EXPECT_EQ(std::memcmp(&name->User()->userId, &user, 16), 0);
    name->Release();
}

TEST_F(DataLinkDecodeTest, ALinkShowsItsNameInBracketsOrQuotedAndHoldsItsReferences) {
    const auto literal = [](const char16_t* t) { return TextParam::Literal(7, TextLiteral(t)); };
    // Builds the expected words the way a link shows a name: a literal "[", the coded name
    // appended, then a literal "]". Comparing coded words means no text table is needed to resolve
    // them.
    const auto bracketed = [&](TextCoded name) {
        TextCoded coded = TextEncodeStrWithParams(49787, {literal(u"[")});
        coded = TextAppendCoded(coded, name);
        return Words(TextAppendStrWithParams(coded, 49787, {literal(u"]")}));
    };
    CDataLink* skill = Decode(6, Le32(SKILL));
    ASSERT_NE(skill, nullptr);
    // The skill's record is given no text id in the test content, so its record name is shown as a
    // literal.
    EXPECT_EQ(Words(skill->DisplayText()),
              bracketed(TextEncodeStrWithParams(49787, {literal(u"Skills.Fireball")})));
    EXPECT_EQ(Words(DataLinkWrap(TextEncodeStr(42))), bracketed(TextEncodeStr(42)));
    // Words that are not valid coded text give an empty result instead of being put in brackets.
    EXPECT_TRUE(DataLinkWrap(TextCoded(u"not coded")).IsEmpty());
    // Decoding hands over exactly one reference. The pair of calls below brings the count back to
    // 1, and the last Release gives that one up, so the link must not be read after it.
    EXPECT_EQ(skill->RefCount(), 1u);
    skill->AddRef();
    skill->Release();
    EXPECT_EQ(skill->RefCount(), 1u);
    skill->Release();

    CDataLink* recipe = Decode(9, Le32(RECIPE));
    ASSERT_NE(recipe, nullptr);
    // Text 5700 is the name the test content writes into the recipe's record; it is shown as
    // parameter 13 of text 48123.
    EXPECT_EQ(Words(recipe->DisplayText()),
              bracketed(TextEncodeStrWithParams(48123, {TextParam::Coded(13, TextEncodeStr(5700))})));
    recipe->Release();

    Guid user = {};
    // The encoder refuses a zero user id, so one field has to be set.
    user.data1 = 1;
    DataLinkText text;
    ASSERT_TRUE(DataLinkEncodeUser(&text, user, u"Ann"));
    CDataLink* ann = DataLinkDecode(text.Data());
    ASSERT_NE(ann, nullptr);
    // A user is shown as a quoted literal without brackets, and its colour is 0.
    EXPECT_EQ(Words(ann->DisplayText()), Words(TextEncodeStrWithParams(49787, {literal(u"<quote=3>Ann")})));
    EXPECT_EQ(ann->Color(), 0u);
    ann->Release();

    CDataLink* server = Decode(5, Bytes(16, 3));
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(Words(server->DisplayText()), bracketed(TextEncodeStr(321680)));
    server->Release();
}

TEST_F(DataLinkDecodeTest, TextsOfOtherModulesComeThroughTheirSeam) {
    // Answers with ids that the test content does not use, so finding one in a link's text proves
    // that it came from here. The item's count is kept to show that the decoded item itself is
    // passed on.
    struct CTexts final : IDataLinkTexts {
        TextCoded ItemName(const DataLinkItem& item) override {
            count = item.count;
            return TextEncodeStr(9001);
        }
        TextCoded PoiName(uint32_t, const void*) override { return TextEncodeStr(9002); }
        TextCoded ServerName(const Guid&) override { return TextEncodeStr(9003); }
        TextCoded ObjectiveSectorName(const void*, const void*) override { return TextCoded(); }
        uint32_t count = 0;
    } texts;
    DataLinkSetTexts(&texts);
    // Searches within the text, since the name stands between brackets. It also takes over the
    // link's reference and treats a null link as not found.
    const auto shows = [](CDataLink* link, uint32_t textId) {
        const bool found = link && Words(link->DisplayText()).find(Words(TextEncodeStr(textId))) != std::u16string::npos;
        if (link)
            link->Release();
        return found;
    };
    EXPECT_TRUE(shows(Decode(2, Cat({{4}, Le32(SWORD)})), 9001));
    EXPECT_EQ(texts.count, 4u);
    EXPECT_TRUE(shows(Decode(4, Le32(POI)), 9002));
    EXPECT_TRUE(shows(Decode(5, Bytes(16, 3)), 9003));
    // texts is a local object, so it must be taken out again before the test ends, or later links
    // would call into a dead object. The checks above are non-fatal so that this line is reached.
    DataLinkSetTexts(nullptr);
    // An empty answer is the record's own name.
    EXPECT_TRUE(shows(Decode(2, Cat({{4}, Le32(SWORD)})), 5000 + SWORD));
}

TEST(DataLinkText, LinksAreFoundAndUserNamesChecked) {
    EXPECT_TRUE(DataLinkTextHasLink(u"see [&AQEAAAA=] here"));
    // "[" and "&" must stand next to each other in that order: the first pair has a space between,
    // the second is reversed.
    EXPECT_FALSE(DataLinkTextHasLink(u"see [ &x] or &["));
    EXPECT_FALSE(DataLinkTextHasLink(nullptr));
    // Letters beyond ASCII, digits, spaces and full stops are allowed; underscores and control
    // characters are not, nor is an empty name.
    EXPECT_TRUE(DataLinkIsValidUserName(u"\u00c9lise 42.\u4e00"));
    EXPECT_FALSE(DataLinkIsValidUserName(u"Ann_Lee"));
    EXPECT_FALSE(DataLinkIsValidUserName(u""));
    EXPECT_FALSE(DataLinkIsValidUserName(u"A\u0001"));
}

}  // namespace
