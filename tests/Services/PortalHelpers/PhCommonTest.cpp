/*
 * Builds portal requests into CInetMsgOut objects, splits them with PhSplitMsg and compares the
 * pieces as exact text; the read helpers run on small parsed XML documents. A message gets its
 * path first, then any target or sender, then PhCommonBeginRequest, the elements and
 * PhCommonEndRequest, and it is split after that. The fixture calls PhCommonStartup before each
 * test and runs its exit mark afterwards.
 */
#include "Services/PortalHelpers/PhCommon.h"

#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TokenTable/TokenTable.h"
#include "tests/Services/PortalHelpers/PhTestSplit.h"

#include <gtest/gtest.h>
#include <string>

#include "tests/Support/TestExitMark.h"

namespace {

// The last eight bytes are divided in the text: AB CD make the fourth group, and EF 00 01 02 03 04
// make the final one.
constexpr Guid PH_G1 = {0xABCDEF01, 0x2345, 0x6789, {0xAB, 0xCD, 0xEF, 0, 1, 2, 3, 4}};
constexpr char PH_G1_TEXT[] = "ABCDEF01-2345-6789-ABCD-EF0001020304";

class PhCommon : public testing::Test {
protected:
    TestExitMark m_exits;
    void SetUp() override { PhCommonStartup(); }
    void TearDown() override { m_exits.Run(); }
};

TEST_F(PhCommon, TablesAndPaths) {
    EXPECT_STREQ(PhCommonGetProtocolName(PH_PROTOCOL_WALLET), "Deda.dud.Wallet");
    EXPECT_STREQ(PhCommonGetProtocolName(99), "Invalid");
    // Names are matched without regard to case. A name that is not in the table and a null pointer
    // both give the unknown id.
    EXPECT_EQ(PhCommonGetProtocolId("presence"), PH_PROTOCOL_PRESENCE);
    EXPECT_EQ(PhCommonGetProtocolId("Session"), PH_PROTOCOL_UNKNOWN);
    EXPECT_EQ(PhCommonGetProtocolId(nullptr), PH_PROTOCOL_UNKNOWN);
    EXPECT_STREQ(PhCommonGetPasswordTypeName(PH_PASSWORD_SSO_TOKEN), "ssoPasswordToken");
    EXPECT_STREQ(PhCommonGetPasswordTypeName(7), "Invalid");
    EXPECT_EQ(PhCommonGetPasswordTypeId("SRP2"), PH_PASSWORD_SRP2);
    EXPECT_EQ(PhCommonGetPasswordTypeId("md5"), PH_PASSWORD_UNKNOWN);
    EXPECT_EQ(PhCommonGetPasswordTypeId(nullptr), PH_PASSWORD_UNKNOWN);

    CInetMsgOut hostname, invalid, account;
    PhAuthSetRequestPath(&hostname, PH_AUTH_GET_HOSTNAME);
    PhCommonBeginRequest(&hostname);
    PhCommonEndRequest(&hostname);
    PhCommonSetRequestPath(&invalid, PH_PROTOCOL_AUTH, PhAuthCommandTable(), 77);
    PhCommonBeginRequest(&invalid);
    PhCommonEndRequest(&invalid);
    PhCommonSetRequestPath(&account, PH_PROTOCOL_ACCOUNT, PhAccountCommandTable(),
                           PH_ACCOUNT_LIST_MY_VARA_ACCOUNTS);
    PhCommonBeginRequest(&account);
    PhCommonEndRequest(&account);
    EXPECT_EQ(PhSplitMsg(hostname).line, "P /Auth/GetHostname STS/1.0");
    EXPECT_EQ(PhSplitMsg(hostname).body, "<Request/>");
    EXPECT_EQ(PhSplitMsg(invalid).line, "P /Auth/Invalid STS/1.0");
    EXPECT_EQ(PhSplitMsg(account).line, "P /Account/ListMyVaraAccounts STS/1.0");
}

TEST_F(PhCommon, ReferenceTexts) {
    PhUserRef both, idOnly, nameOnly;
    both.id = idOnly.id = PH_G1;
    both.SetName(u"Ann\u00e9e");
    nameOnly.SetName(u"Bob");
    PhChannelRef named, dollar, byUser;
    named.SetName(u"lobby");
    // A channel name gets a leading $ unless it already holds one: lobby becomes $lobby, but x$y
    // is written unchanged.
    dollar.SetName(u"x$y");
    byUser.user = both;
    PhGroupRef group, groupId;
    group.SetName(u"Knights");
    groupId.id = PH_G1;

    char text[PH_REF_BYTES];
    const std::string g1 = PH_G1_TEXT;
    PhCommonMakeUserRef(both, text, sizeof text);
    // The literal is cut before the last e because a hex escape takes in every hex digit that
    // follows, so \xA9e would be read as one value. With both parts set, the id comes first and
    // the name follows a semicolon.
    EXPECT_EQ(text, "$" + g1 + ";Ann\xC3\xA9" "e");
    PhCommonMakeUserRef(idOnly, text, sizeof text);
    EXPECT_EQ(text, "$" + g1);
    PhCommonMakeUserRef(nameOnly, text, sizeof text);
    EXPECT_STREQ(text, "@Bob");
    PhCommonMakeChannelRef(named, text, sizeof text);
    EXPECT_STREQ(text, "$lobby");
    PhCommonMakeChannelRef(dollar, text, sizeof text);
    EXPECT_STREQ(text, "x$y");
    PhCommonMakeChannelRef(byUser, text, sizeof text);
    EXPECT_EQ(text, "@user:$" + g1 + ";Ann\xC3\xA9" "e");
    PhCommonMakeGroupRef(group, text, sizeof text);
    EXPECT_STREQ(text, "@Knights");
    PhCommonMakeGroupRef(groupId, text, sizeof text);
    EXPECT_EQ(text, "$" + g1);

    // The longest names are written whole: a cut name would name another user.
    PhUserRef longest;
    longest.id = PH_G1;
    // SetName keeps 72 of the 80 characters, and each takes three bytes in UTF-8, so the name is
    // 216 bytes. The reference then needs 1 + 36 + 1 + 216 = 254 bytes and a terminator, which
    // PH_REF_BYTES has to cover.
    const std::u16string wide(80, u'\u4E2D');
    longest.SetName(wide.c_str());
    EXPECT_EQ(std::string(longest.name).size(), 72u * 3);
    PhCommonMakeUserRef(longest, text, sizeof text);
    EXPECT_EQ(std::string(text), "$" + g1 + ";" + longest.name);

    CInetMsgOut msg;
    PhCommonSetRequestPath(&msg, PH_PROTOCOL_CHANNEL, PhAuthCommandTable(), 0);
    PhCommonWriteChannelTarget(&msg, PhChannelRef{});  // nothing: no part set
    PhCommonWriteSender(&msg, nameOnly);
    PhCommonWriteGuidTarget(&msg, PH_G1);
    PhCommonBeginRequest(&msg);
    PhCommonEndRequest(&msg);
    const PhSplit split = PhSplitMsg(msg);
    EXPECT_EQ(split.target, "$" + g1);
    EXPECT_EQ(split.sender, "@Bob");
}

TEST_F(PhCommon, ElementWriters) {
    CInetMsgOut msg;
    PhAuthSetRequestPath(&msg, PH_AUTH_START_SSO_LOGIN);
    PhCommonBeginRequest(&msg);
    // The suffix decides what happens to empty values: the Opt writers drop null, empty text, zero
    // numbers and zero guids. IfSet drops null but writes empty text as an empty element, and
    // Always writes 0.
    PhWriteTextOpt(&msg, "A", "");
    PhWriteTextOpt(&msg, "B", nullptr);
    PhWriteTextOpt(&msg, "C", "c<&>");
    PhWriteTextIfSet(&msg, "D", "");
    PhWriteTextIfSet(&msg, "E", nullptr);
    PhWriteWideTextOpt(&msg, "F", u"");
    PhWriteWideText(&msg, "G", u"\u00fc");
    PhWriteGuidOpt(&msg, "H", Guid{});
    PhWriteGuid(&msg, "I", PH_G1);
    PhWriteUIntOpt(&msg, "J", 0);
    PhWriteUIntAlways(&msg, "K", 0);
    PhWriteUInt(&msg, "L", 4000000000u);
    PhWriteUInt64(&msg, "M", 1ull << 40);
    // A flag element appears when value and mask share a bit: 6 & 2 is 2, so N is written; 6 & 1
    // is 0, so O is left out.
    PhWriteFlag(&msg, "N", 6, 2);
    PhWriteFlag(&msg, "O", 6, 1);
    msg.BeginElement("P");
    PhWriteAttrOpt(&msg, "q", "");
    PhWriteAttr(&msg, "r", "s");
    msg.EndElement();
    PhCommonEndRequest(&msg);
    EXPECT_EQ(PhSplitMsg(msg).body,
              std::string("<Request><C>c&lt;&amp;&gt;</C><D/><G>\xC3\xBC</G><I>") + PH_G1_TEXT +
                  "</I><K>0</K><L>4000000000</L><M>1099511627776</M><N/><P r=\"s\"/></Request>");
}

TEST_F(PhCommon, AppDataAndScope) {
    char wrapped[] = "<Data><K>v</K></Data>";
    char plain[] = "<appdata><K>w</K></appdata>";
    XParser parserA, parserB;
    CInetMsgOut msg;
    PhAuthSetRequestPath(&msg, PH_AUTH_START_TLS);
    PhCommonBeginRequest(&msg);
    // A root with another name is wrapped in an AppData element. A root already called that,
    // whatever its case, is copied as it stands, and a null node adds nothing.
    PhWriteAppData(&msg, parserA.Parse(wrapped));
    PhWriteAppData(&msg, parserB.Parse(plain));
    PhWriteAppData(&msg, nullptr);
    PhCommonEndRequest(&msg);
    EXPECT_EQ(PhSplitMsg(msg).body,
              "<Request><AppData><Data><K>v</K></Data></AppData><appdata><K>w</K></appdata></Request>");

    TString<char> scope;
    PhCommonMakeScope(0, &scope);
    EXPECT_STREQ(scope.Str(), "vl2cn");
    PhCommonMakeScope(12, &scope);
    EXPECT_STREQ(scope.Str(), "vl2cn.12");
}

TEST_F(PhCommon, Readers) {
    std::string xml = std::string("<R><DataCenter>7</DataCenter><JoinTime>99</JoinTime><UserId>") + PH_G1_TEXT +
                      "</UserId><UserName>" + std::string(100, 'n') +
                      "</UserName><Text>h\xC3\xA9</Text><Admin/></R>";
    XParser parser;
    const IXmlNode* root = parser.Parse(xml.data());
    ASSERT_TRUE(root);
    EXPECT_EQ(PhReadDataCenter(root), 7u);
    EXPECT_EQ(PhReadJoinTime(root), 99u);
    const Guid id = PhReadUserId(root);
    EXPECT_EQ(memcmp(&id, &PH_G1, sizeof id), 0);
    TString<char16_t> pool;
    // The 100-letter name is cut to 72 characters, the same bound as in SetName. The result is
    // copied at once, so the next read can reuse pool.
    EXPECT_EQ(std::u16string(PhReadUserName(root, &pool)), std::u16string(72, u'n'));
    EXPECT_EQ(std::u16string(PhReadText(root, &pool)), u"h\u00e9");
    // Text is present in the document, but without a pool for the converted characters the result
    // is null.
    EXPECT_EQ(PhReadText(root, nullptr), nullptr);

    char empty[] = "<R><UserId>not a guid</UserId></R>";
    XParser parser2;
    const IXmlNode* bare = parser2.Parse(empty);
    EXPECT_EQ(PhReadDataCenter(bare), 0u);
    EXPECT_TRUE(GuidIsZero(PhReadUserId(bare)));
    EXPECT_TRUE(GuidIsZero(PhReadUserId(nullptr)));
    EXPECT_EQ(std::u16string(PhReadUserName(bare, &pool)), u"");

    // PhReadFlag both sets and clears. From 0x80, the present Admin sets 1, giving 0x81, and the
    // absent Talk clears 0x80, leaving 1.
    uint8_t flags8 = 0x80;
    PhReadFlag(root, "Admin", &flags8, uint8_t(1));
    PhReadFlag(root, "Talk", &flags8, uint8_t(0x80));
    EXPECT_EQ(flags8, 1);
    uint16_t flags16 = 0;
    PhReadFlag(root, "Admin", &flags16, uint16_t(0x100));
    EXPECT_EQ(flags16, 0x100);
}

}  // namespace
