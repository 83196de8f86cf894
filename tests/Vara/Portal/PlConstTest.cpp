/*
 * Checks the portal's name helpers and its tables of constants. Names are built, shortened and
 * parsed, while roles, statuses, relations and flag sets are mapped between texts, model values
 * and network values. Small wrappers lend each name helper a buffer and return a string, so the
 * tests can compare whole results. The final test provokes assertions with values outside an
 * enumeration and with a buffer that is too small.
 */
#include "Vara/Portal/PortalConst.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Text/TextApi.h"
#include "tests/Support/TestAssertion.h"

namespace {

std::u16string Local(const char16_t* name) {
    // This is the smallest size the helper accepts; it asserts on anything less.
    char16_t out[PORTAL_USER_LOCAL_NAME_LENGTH];
    PlUtilMakeUserLocalName(name, out, PORTAL_USER_LOCAL_NAME_LENGTH);
    return out;
}

std::u16string Qualified(const char16_t* name) {
    char16_t out[80];
    PlUtilMakeQualifiedUserName(name, out, 80);
    return out;
}

// chars is the limit passed to the helper and not the size of out, so it must not exceed 80.
std::u16string Display(const char16_t* name, unsigned chars, bool keepSuffix) {
    char16_t out[80];
    PlUtilGetUserDisplayName(name, out, chars, keepSuffix);
    return out;
}

TEST(PortalNames, LocalFullQualifiedAndDisplayForms) {
    EXPECT_EQ(Local(u"Kestrel"), u"vl2cn:Kestrel");
    EXPECT_EQ(Local(u"grp:Kestrel"), u"grp:Kestrel");
    // A ':' at position 9 is not a namespace.
    EXPECT_EQ(Local(u"Kestrelxx:a"), u"vl2cn:Kestrelxx:a");

    char16_t full[PORTAL_USER_FULL_NAME_LENGTH];
    // The number is put in front only when the name has none: "vl2cn:K" gets 17, while "3$vl2cn:K"
    // keeps its 3.
    PlUtilMakeUserFullName(u"vl2cn:K", full, PORTAL_USER_FULL_NAME_LENGTH, 17);
    EXPECT_EQ(std::u16string(full), u"17$vl2cn:K");
    PlUtilMakeUserFullName(u"3$vl2cn:K", full, PORTAL_USER_FULL_NAME_LENGTH, 17);
    EXPECT_EQ(std::u16string(full), u"3$vl2cn:K");

    // A name with a number suffix loses its namespace but keeps the colon, a bare name gains the
    // default namespace, and one that starts with a colon is left alone. Null gives an empty text.
    EXPECT_EQ(Qualified(u"vl2cn:Kestrel.4021"), u":Kestrel.4021");
    EXPECT_EQ(Qualified(u"Kestrel"), u"vl2cn:Kestrel");
    EXPECT_EQ(Qualified(u":Kestrel"), u":Kestrel");
    EXPECT_EQ(Qualified(nullptr), u"");

    EXPECT_EQ(Display(u"vl2cn:Kestrel.4021", 80, false), u"Kestrel");
    EXPECT_EQ(Display(u"vl2cn:Kestrel.4021", 80, true), u"Kestrel.4021");
    // The limit counts the terminator, so 4 leaves three letters.
    EXPECT_EQ(Display(u"vl2cn:Kestrel.4021", 4, false), u"Kes");

    EXPECT_EQ(std::u16string(PlUtilSkipNumberAndNamespace(u"12$vl2cn:Kes")), u"Kes");
    // A known namespace may be followed by a dot and more text, but not by further letters.
    EXPECT_TRUE(PlUtilIsKnownNamespace("vl2cn.3"));
    EXPECT_TRUE(PlUtilIsKnownNamespace("grp"));
    EXPECT_FALSE(PlUtilIsKnownNamespace("vl2cnx"));
    EXPECT_FALSE(PlUtilIsKnownNamespace("other"));
}

TEST(PortalNames, MemberInfoStopsAtTheFirstBadField) {
    const char16_t* cursor = u"01234567-89ab-cdef-0123-456789abcdef;Rook;17;rest";
    PlMemberInfo info;
    ASSERT_TRUE(PlUtilParseMemberInfo(&cursor, &info));
    EXPECT_EQ(std::u16string(info.name.Str()), u"Rook");
    EXPECT_EQ(info.number, 17u);
    EXPECT_EQ(std::u16string(cursor), u"rest");

    // An empty name keeps the old one; three digits fail after the id and name are read.
    PlMemberInfo second;
    second.name = u"Old";
    const char16_t* bad = u"01234567-89ab-cdef-0123-456789abcdef;;123;";
    EXPECT_FALSE(PlUtilParseMemberInfo(&bad, &second));
    EXPECT_EQ(std::u16string(second.name.Str()), u"Old");
    // A failed parse leaves what it had already read in the record, so a caller cannot count on an
    // untouched one.
    EXPECT_NE(second.id.data1, 0u);
    // The second text lacks only the ';' after its number; the last field needs its separator too.
    for (const char16_t* text : {u"not-a-guid;a;1;", u"01234567-89ab-cdef-0123-456789abcdef;a;1", u""}) {
        PlMemberInfo info2;
        EXPECT_FALSE(PlUtilParseMemberInfo(&text, &info2));
    }
}

TEST(PortalConst, RolesStatusAndWatchNames) {
    // The length includes the terminator: "suggested?" has 10 characters and is passed as 11. With
    // length 0 even "admin" does not match.
    EXPECT_TRUE(PortalConstIsMemberRoleText("suggested?", 11));
    EXPECT_TRUE(PortalConstIsInvited(PORTAL_CHANNEL_ROLE_SUGGESTED));
    EXPECT_FALSE(PortalConstIsMemberRoleText("invited", 8));
    EXPECT_FALSE(PortalConstIsMemberRoleText("", 1));
    EXPECT_FALSE(PortalConstIsMemberRoleText("none", 5));
    EXPECT_TRUE(PortalConstIsNone(nullptr, 0));
    EXPECT_FALSE(PortalConstIsAdmin("admin", 0));
    EXPECT_TRUE(PortalConstIsAdmin("admin", 6));
    for (uint32_t role = 0; role < PORTAL_CHANNEL_ROLES; ++role) {
        const auto r = static_cast<EPortalChannelRole>(role);
        EXPECT_FALSE(PortalConstIsInvited(r) && PortalConstIsMember(r)) << role;
    }

    // lfg goes out as online and comes back as online.
    EXPECT_EQ(PlUtilFromNet(PlUtilToNet(PORTAL_STATUS_LFG)), PORTAL_STATUS_ONLINE);
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(PlUtilFromNet(PlUtilToNet(static_cast<EPortalStatus>(s))), static_cast<EPortalStatus>(s));
    EXPECT_STREQ(PortalConstGetStatusName(PORTAL_STATUS_OFFLINE, true), "invisible");
    EXPECT_STREQ(PortalConstGetStatusName(PORTAL_STATUS_OFFLINE, false), "offline");
    EXPECT_TRUE(PortalConstCompareStatusOrder(3, 4));
    EXPECT_FALSE(PortalConstCompareStatusOrder(4, 0));
    // Equal statuses do not come before each other, which a comparison used for sorting must
    // guarantee.
    EXPECT_FALSE(PortalConstCompareStatusOrder(2, 2));
    EXPECT_TRUE(PortalConstCompareStatusOrder(0, 1));

    EXPECT_STREQ(PortalConstGetUserWatchName(0x30), "");
    EXPECT_STREQ(PortalConstGetUserWatchName(0x100), "Whisper");
    // The match is case-sensitive, so "command" falls through to another kind than "Command".
    EXPECT_EQ(PortalConstGetMessageKind(u"Command"), 2u);
    EXPECT_EQ(PortalConstGetMessageKind(u"command"), 3u);
    // Bits outside the set are dropped: 0xFF keeps its low three bits and 0xFFFF below its low
    // nine.
    EXPECT_EQ(PlUtilFlagsToNet(PORTAL_FLAG_SET_CHANNEL_WATCH, 0xFF), 0x7u);
    EXPECT_EQ(PlUtilFlagsFromNet(PORTAL_FLAG_SET_ROLE, 0xFFFF), 0x1FFu);
}

// The local user's own offline status reads "invisible", with its own text.
TEST(PortalConst, StatusTextsAreTheCodedTextsOfTheirIds) {
    struct Case {
        EPortalStatus status;
        bool local;
        uint32_t textId;
    } cases[] = {{PORTAL_STATUS_OFFLINE, false, 18138},
                 {PORTAL_STATUS_OFFLINE, true, 181313},
                 {PORTAL_STATUS_AWAY, true, 18141},
                 {PORTAL_STATUS_ONLINE, false, 18139},
                 {PORTAL_STATUS_LFG, false, 102469}};
    for (const Case& c : cases) {
        // The words are copied into a string within the statement, while the returned object still
        // exists.
        const std::u16string text = PortalConstGetStatusText(c.status, c.local).words;
        EXPECT_EQ(text, std::u16string(TextEncodeStr(c.textId).words)) << c.textId;
    }
    EXPECT_NE(std::u16string(PortalConstGetStatusText(PORTAL_STATUS_OFFLINE, true).words),
              std::u16string(TextEncodeStr(18138).words));
}

TEST(PortalConst, ContactStateTakesTheFirstMatchingRelation) {
    struct Case {
        uint32_t flags, state;
    } cases[] = {{0x4 | 0x2, 0}, {0x2 | 0x8, 1}, {0x28, 6}, {0x8, 5}, {0x20, 4}, {0x1, 3}, {0x0, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(PlUtilContactStateFromFlags(c.flags), c.state) << c.flags;
}

TEST(PortalConst, AppDataFieldsCountTheSeparatorsTheySkip) {
    struct Step {
        std::string field;
        unsigned skipped;
    };
    auto run = [](const char* text) {
        TString<char> value(text);
        std::vector<Step> steps;
        unsigned index = 0;
        TString<char> field;
        unsigned skipped = 0;
        // index is the helper's place in the text and is carried from call to call, so it starts
        // at 0. The separator that ends a field is not counted: in "a;;b" only the second ';' is
        // skipped before b. A text of separators alone gives one empty field.
        while (PortalConstEnumAppData(value, &index, &field, &skipped))
            steps.push_back({field.Str(), skipped});
        return steps;
    };
    const auto abc = run("a;;b");
    ASSERT_EQ(abc.size(), 2u);
    EXPECT_EQ(abc[0].field, "a");
    EXPECT_EQ(abc[0].skipped, 0u);
    EXPECT_EQ(abc[1].field, "b");
    EXPECT_EQ(abc[1].skipped, 1u);
    const auto empty = run(";;");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].field, "");
    EXPECT_EQ(empty[0].skipped, 2u);
    EXPECT_TRUE(run("").empty());
}

class PortalConstAssertTest : public TestDataHome {};

TEST_F(PortalConstAssertTest, OutOfRangeValuesNameTheirEnumeration) {
    EXPECT_ASSERTION(PlUtilFromNet(static_cast<ENetPortalStatus>(3)),
                     "No valid case for switch variable 'ENetPortalStatus'");
    EXPECT_ASSERTION(PortalConstGetLeaderTypeName(static_cast<EPortalLeaderType>(2)),
                     "No valid case for switch variable 'EPortalLeaderType'");
    // "vl2cn:a" and its terminator would just fit in 8 characters. The helper asserts all the
    // same, because it checks the buffer's size and not the length of the result.
    char16_t small[8];
    EXPECT_ASSERTION(PlUtilMakeUserLocalName(u"a", small, 8), "count >= PORTAL_USER_LOCAL_NAME_LENGTH");
}

}  // namespace
