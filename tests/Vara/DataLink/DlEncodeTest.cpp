// Link codes: each kind's record, the item's count and optional ids, the
// checks of names and users, recipes known to the content database, and the
// coded link text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Text/TextApi.h"
#include "Services/Base64/Base64.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/DataLink/DlApi.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tests/Vara/DataLink/DlTestSupport.h"

namespace {

// The count includes the terminator, which is dropped here. An empty text is handled apart because
// 0 - 1 would wrap to a huge length.
std::u16string LinkText(const DataLinkText& text) {
    return text.Count() ? std::u16string(text.Data(), text.Count() - 1) : std::u16string();
}

// Turns the link's Base64 back into bytes, so that tests compare records and not their encoded
// form.
Bytes Record(const DataLinkText& text) {
    TArray<uint8_t> bytes;
    Base64DecodeToArray(&bytes, text.Data(), STR_ALL);
    return Bytes(bytes.Data(), bytes.Data() + bytes.Count());
}

using namespace DlTest;

// Only the recipe test writes and loads a pack; the other encoders are given ids without one.
class DataLinkEncodeTest : public ContentArchiveTest {};

TEST_F(DataLinkEncodeTest, EachKindWritesItsRecordAsBase64OfTheRecordsSize) {
    const uint8_t game[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Guid user = {};
    // Values at both ends of the Guid make a shifted or shortened copy show up in the record.
    user.data1 = 0x01020304;
    user.data4[7] = 0xEE;
    Bytes userBytes(16);
    std::memcpy(userBytes.data(), &user, 16);
    const std::u16string coded(TextEncodeStr(1234).words);

    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; what they need reaches them
        // through the context argument.
        bool (*encode)(DataLinkText*, const void*);
        Bytes record;
    };
    // The order is fixed by the casts in the lambdas: 0 is the game, 1 the user, 2 the coded name.
    // The objects behind it must outlive the loop.
    const void* ctx[] = {game, &user, coded.c_str()};
    const Case cases[] = {
        {"coins", [](DataLinkText* o, const void*) { return DataLinkEncodeCoins(o, 123456); },
         Cat({{1}, Le32(123456)})},
        {"poi", [](DataLinkText* o, const void*) { return DataLinkEncodePoi(o, 77); }, Cat({{4}, Le32(77)})},
        {"skill", [](DataLinkText* o, const void*) { return DataLinkEncodeSkill(o, 5491); }, Cat({{6}, Le32(5491)})},
        {"trait", [](DataLinkText* o, const void*) { return DataLinkEncodeTrait(o, 214); }, Cat({{7}, Le32(214)})},
        {"skin", [](DataLinkText* o, const void*) { return DataLinkEncodeSkin(o, 0x1000); }, Cat({{10}, Le32(0x1000)})},
        {"outfit", [](DataLinkText* o, const void*) { return DataLinkEncodeOutfit(o, 9); }, Cat({{11}, Le32(9)})},
        {"marker", [](DataLinkText* o, const void*) { return DataLinkEncodeMarker(o, 5, 0xFFFFFFFF); },
         Cat({{12}, Le32(5), Le32(0xFFFFFFFF)})},
        {"pvp game",
         [](DataLinkText* o, const void* c) {
             return DataLinkEncodePvpGame(o, static_cast<const uint8_t*>(static_cast<const void* const*>(c)[0]));
         },
         Cat({{5}, Bytes(game, game + 16)})},
        {"user",
         [](DataLinkText* o, const void* c) {
             return DataLinkEncodeUser(o, *static_cast<const Guid*>(static_cast<const void* const*>(c)[1]), u"Ann.1234");
         },
         Cat({{8}, userBytes, Wide(u"Ann.1234")})},
        {"name",
         [](DataLinkText* o, const void* c) {
             return DataLinkEncodeName(o, static_cast<const char16_t*>(static_cast<const void* const*>(c)[2]));
         },
         Cat({{3}, Wide(coded)})},
    };
    for (const Case& c : cases) {
        DataLinkText text;
        ASSERT_TRUE(c.encode(&text, ctx)) << c.name;
        // The encoded size counts the terminator too: the 5 bytes of a coins record make 8
        // characters and a zero, 9 in total.
        EXPECT_EQ(text.Count(), Base64EncodeSize(static_cast<unsigned>(c.record.size()))) << c.name;
        EXPECT_EQ(text[text.Count() - 1], 0) << c.name;
        EXPECT_EQ(Record(text), c.record) << c.name;
    }
    // A known text: coins of 1 are the bytes 01 01 00 00 00.
    DataLinkText coins;
    DataLinkEncodeCoins(&coins, 1);
    EXPECT_EQ(LinkText(coins), u"AQEAAAA=");
}

TEST_F(DataLinkEncodeTest, AnItemCarriesAtMost250AndOnlyTheOptionalIdsGiven) {
    struct Case {
        uint32_t count, skin, up1, up2;
        Bytes record;
    };
    // Flags in the id's high bits tell which optional ids follow, and absent ones leave no gap. 5u
    // << 29 sets bits 31 and 29, skin and second upgrade, so 4 and 6 stand side by side; without
    // the flags the 6 could be taken for the first upgrade. The count is capped, 300 becoming 250.
    const Case cases[] = {
        {300, 0, 0, 0, Cat({{2, 250}, Le32(46762)})},
        {1, 0, 0, 0, Cat({{2, 1}, Le32(46762)})},
        {250, 0, 0, 0, Cat({{2, 250}, Le32(46762)})},
        {3, 0, 24615, 0, Cat({{2, 3}, Le32(46762 | 1u << 30), Le32(24615)})},
        {3, 4, 5, 6, Cat({{2, 3}, Le32(46762 | 7u << 29), Le32(4), Le32(5), Le32(6)})},
        {3, 4, 0, 6, Cat({{2, 3}, Le32(46762 | 5u << 29), Le32(4), Le32(6)})},
    };
    for (const Case& c : cases) {
        DataLinkText text;
        ASSERT_TRUE(DataLinkEncodeItem(&text, c.count, 46762, c.skin, c.up1, c.up2)) << c.count;
        EXPECT_EQ(Record(text), c.record) << c.count << " " << c.skin << c.up1 << c.up2;
    }
    DataLinkText none;
    // A count of 0 is refused rather than raised to 1, and the text stays empty.
    EXPECT_FALSE(DataLinkEncodeItem(&none, 0, 46762, 0, 0, 0));
    EXPECT_EQ(none.Count(), 0u);
}

TEST_F(DataLinkEncodeTest, NamesAndUsersFromOutsideAreCheckedBeforeALinkIsMade) {
    Guid user = {};
    // One field other than zero is enough to make the id valid, so the refusals with this user
    // below are due to the name.
    user.data2 = 7;
    Guid zero = {};
    DataLinkText text;
    EXPECT_FALSE(DataLinkEncodeUser(&text, zero, u"Ann"));
    EXPECT_FALSE(DataLinkEncodeUser(&text, user, u""));
    EXPECT_FALSE(DataLinkEncodeUser(&text, user, nullptr));
    EXPECT_FALSE(DataLinkEncodeUser(&text, user, u"A\x01nn"));
    // The four refusals so far have written nothing to the text.
    EXPECT_EQ(text.Count(), 0u);
    EXPECT_FALSE(DataLinkEncodeName(&text, u"not coded"));
    EXPECT_FALSE(DataLinkEncodeName(&text, nullptr));
    // The same text object still takes a link after the refusals.
    EXPECT_TRUE(DataLinkEncodeUser(&text, user, u"Ann"));
}

TEST_F(DataLinkEncodeTest, ARecipeLinkNeedsTheRecipesRecord) {
    CContentPackBuilder pack(0);
    pack.SetStandardTypeInfo(11);
    const uint32_t ns = pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    const Guid guid = MakeGuid(1);
    pack.AddStandardRecord(11, ns, &guid, 0, 812, u"Recipes.Bread", nullptr);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    DataLinkText text;
    // Id 813 is one past the only recipe in the pack. The encoder looks the record up, so the
    // content must be loaded before a recipe link is made.
    EXPECT_FALSE(DataLinkEncodeRecipe(&text, 813));
    ASSERT_TRUE(DataLinkEncodeRecipe(&text, 812));
    EXPECT_EQ(Record(text), Cat({{9}, Le32(812)}));
}

TEST_F(DataLinkEncodeTest, TheLinkTextIsFourLiteralsThatReadBackAsBracketedCode) {
    DataLinkText text;
    DataLinkEncodeSkill(&text, 5491);
    const std::u16string base64 = LinkText(text);
    // The text is passed on with its terminator, while base64 above was cut before it for the
    // comparison.
    const TextCoded coded = DataLinkEncodeLinkText(text.Data());
    ASSERT_FALSE(coded.IsEmpty());
    EXPECT_TRUE(TextValidateCoded(coded.words));
    // The same words as the four literal texts joined one after another.
    const auto literal = [](const char16_t* t) { return TextParam::Literal(7, TextLiteral(t)); };
    // Each append continues from the previous result, so the order of these calls is the order of
    // the pieces: "[", "&", the code, "]".
    TextCoded joined = TextEncodeStrWithParams(49787, {literal(u"[")});
    joined = TextAppendStrWithParams(joined, 49787, {literal(u"&")});
    joined = TextAppendStrWithParams(joined, 49787, {literal(base64.c_str())});
    joined = TextAppendStrWithParams(joined, 49787, {literal(u"]")});
    EXPECT_EQ(std::u16string(coded.words), std::u16string(joined.words));
    // The code must stay in one piece inside the coded words, or a search for it would fail.
    EXPECT_NE(std::u16string(coded.words).find(base64), std::u16string::npos);
    // Without a code there is no link text at all, not an empty pair of brackets.
    EXPECT_TRUE(DataLinkEncodeLinkText(u"").IsEmpty());
    EXPECT_TRUE(DataLinkEncodeLinkText(nullptr).IsEmpty());
}

}  // namespace
