/*
 * Checks the text of portal requests and the readers for portal replies. The requests sit in
 * tables: PhCheckCases runs each builder on a new message, splits it and compares request line,
 * target, sender and body exactly, so element order counts as much as content. The readers get
 * small XML documents and must return fixed fallback values for missing or unknown entries. Two
 * pieces of global state are involved: the build id 4242, set before each test and echoed by store
 * and index requests, and the group history converters, cleared after each test. Tests that depend
 * on the date set a fake clock first.
 */
#include "Core/Platform/Common/Startup.h"
#include "Core/Platform/Common/Time.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhLadder.h"
#include "Services/PortalHelpers/PhPresence.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "tests/Services/PortalHelpers/PhTestSplit.h"
#include "tests/Support/FakeClock.h"
#include "tests/Support/TestExitMark.h"

#include <functional>

namespace {

constexpr Guid PH_REQ_G = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const std::string PH_REQ_GT = "11111111-2222-3333-4444-555555555555";

class PhRequests : public testing::Test {
protected:
    TestExitMark m_exits;
    void SetUp() override {
        PhCommonStartup();
        PhStoreSetBuildId(4242);
    }
    void TearDown() override {
        // A registered converter is not tied to the test that adds it, so it is removed here;
        // otherwise PhHistory could still answer for group type 1 in a later test.
        PhGroupClearHistoryConverters();
        m_exits.Run();
    }
};

// One request with its expected text. The line leaves out the "P /" in front and the "STS/1.0"
// behind, which PhCheckCases adds, and the name labels a failure. Many builders capture local
// variables by reference, so a table must be run inside the test that declares them.
struct PhRequestCase {
    const char* name;
    std::function<void(CInetMsgOut*)> build;
    std::string line, target, sender, body;
};

void PhCheckCases(const PhRequestCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        CInetMsgOut msg;
        cases[i].build(&msg);
        const PhSplit split = PhSplitMsg(msg);
        EXPECT_EQ(split.line, "P /" + cases[i].line + " STS/1.0") << cases[i].name;
        EXPECT_EQ(split.target, cases[i].target) << cases[i].name;
        EXPECT_EQ(split.sender, cases[i].sender) << cases[i].name;
        EXPECT_EQ(split.body, cases[i].body) << cases[i].name;
    }
}

// History converter for the group watch cases: turns an event index and a watch value into the
// type and scope texts. With value 0 the scope is left untouched, and the watch then has no scope
// attribute.
void PhHistory(unsigned eventIndex, uint32_t value, TString<char>* type, TString<char>* scope) {
    type->Printf("ev%u", eventIndex);
    if (value)
        scope->Printf("s%u", value);
}

TEST_F(PhRequests, GroupAndTwoFactor) {
    PhGroupRegisterHistoryConverter(1, PhHistory);
    PhGroupRef named;
    named.SetName(u"Guild");
    PhGroupInvite invite;
    invite.type = 1;
    invite.user.SetName(u"Bo");
    invite.text = "hi";
    // Each entry is a value and a mask of event bits. 0x5 has bits 0 and 2, which gives ev0 and
    // ev2 without scope; 0x2 has bit 1, which gives ev1 with scope s7.
    const PhGroupWatch watches[] = {{0, 0x5}, {7, 0x2}};
    const PhRequestCase cases[] = {
        {"info", [&](CInetMsgOut* m) { PhGroupBuildGetInfo(m, named, PH_GROUP_PART_MEMBERS | PH_GROUP_PART_SIZE); },
         "Group/GetGroupInfo", "@Guild", "", "<Request><Parts><Members/><Size/></Parts></Request>"},
        {"invite", [&](CInetMsgOut* m) { PhGroupBuildInvite(m, PH_REQ_G, invite); }, "Group/Invite",
         "$" + PH_REQ_GT, "", "<Request><UserName>Bo</UserName><Type>vl2:Guild</Type><Text>hi</Text></Request>"},
        {"role data, no flags", [&](CInetMsgOut* m) {
             // PH_ROLE_NO_FLAGS wins over PH_ROLE_ADMIN, so no Flags element is written. The empty
             // new name still gives an empty NewName, while rank 0 is left out.
             PhGroupBuildSetRoleData(m, PH_REQ_G, "Officer", "", 0, PH_ROLE_NO_FLAGS | PH_ROLE_ADMIN, nullptr);
         }, "Group/SetRoleData", "$" + PH_REQ_GT, "", "<Request><Name>Officer</Name><NewName/></Request>"},
        {"role data, flags 0", [&](CInetMsgOut* m) {
             // Flags of 0 without PH_ROLE_NO_FLAGS write an empty Flags element, which is a
             // different message from leaving it out. The null new name is dropped.
             PhGroupBuildSetRoleData(m, PH_REQ_G, "Officer", nullptr, 3, 0, nullptr);
         }, "Group/SetRoleData", "$" + PH_REQ_GT, "", "<Request><Name>Officer</Name><Rank>3</Rank><Flags/></Request>"},
        {"role data, flags", [&](CInetMsgOut* m) {
             PhGroupBuildSetRoleData(m, PH_REQ_G, "R", nullptr, 0, PH_ROLE_TALK | PH_ROLE_PEER_ADMIN, nullptr);
         }, "Group/SetRoleData", "$" + PH_REQ_GT, "",
         "<Request><Name>R</Name><Flags><PeerAdmin/><Talk/></Flags></Request>"},
        {"set role", [&](CInetMsgOut* m) { PhGroupBuildSetRole(m, PH_REQ_G, PH_REQ_G, "member"); }, "Group/SetRole",
         "$" + PH_REQ_GT, "", "<Request><UserId>" + PH_REQ_GT + "</UserId><UserRole>member</UserRole></Request>"},
        {"watch with converter", [&](CInetMsgOut* m) {
             PhGroupBuildSetWatch(m, 1, PH_REQ_G, PH_GROUP_PART_EVENTS, watches, 2);
         }, "Group/SetWatch", "$" + PH_REQ_GT, "",
         "<Request><Parts><Events/><Events type=\"ev0\"/><Events type=\"ev2\"/><Events type=\"ev1\" "
         "scope=\"s7\"/></Parts></Request>"},
        {"watch without converter", [&](CInetMsgOut* m) {
             // Group type 0 has no converter, unlike type 1 in the case before, so the same
             // watches add nothing and just the plain Events part remains.
             PhGroupBuildSetWatch(m, 0, PH_REQ_G, PH_GROUP_PART_EVENTS, watches, 2);
         }, "Group/SetWatch", "$" + PH_REQ_GT, "", "<Request><Parts><Events/></Parts></Request>"},
        {"2f check", [](CInetMsgOut* m) { PhAuth2fBuildCheck(m); }, "Auth2f/Check", "", "", ""},
        {"2f start", [](CInetMsgOut* m) { PhAuth2fBuildPhoneRegisterStart(m, u"+4912", 9); },
         "Auth2f/PhoneRegisterStart", "", "",
         "<Request><PhoneNumber>+4912</PhoneNumber><ContactType>Invalid</ContactType></Request>"},
        {"2f finish", [](CInetMsgOut* m) { PhAuth2fBuildPhoneRegisterFinish(m, u"123456"); },
         "Auth2f/PhoneRegisterFinish", "", "", "<Request><Otp>123456</Otp></Request>"},
    };
    // The 2f check case expects no body at all, not even an empty Request. Contact type 9 in the
    // start case has no name and is sent as Invalid.
    PhCheckCases(cases, std::size(cases));

    // When AuthTypeName is present it decides alone: Carrier is not known, so the result is
    // unknown even though AuthType holds a number. Without a name the number is read, hex after 0x
    // included, and text such as x gives unknown.
    const struct {
        const char* xml;
        uint32_t type;
    } reads[] = {
        {"<R><AuthTypeName>Totp</AuthTypeName><AuthType>1</AuthType></R>", PH_AUTH_TYPE_TOTP},
        {"<R><AuthTypeName>Carrier</AuthTypeName><AuthType>1</AuthType></R>", PH_AUTH_TYPE_UNKNOWN},
        {"<R><AuthType>0x5</AuthType></R>", PH_AUTH_TYPE_EMAIL_CODE},
        {"<R><AuthType>07</AuthType></R>", PH_AUTH_TYPE_MULTI_INPUT},
        {"<R><AuthType>x</AuthType></R>", PH_AUTH_TYPE_UNKNOWN},
        {"<R/>", PH_AUTH_TYPE_UNKNOWN},
    };
    for (const auto& r : reads) {
        std::string text = r.xml;
        XParser parser;
        EXPECT_EQ(PhAuth2fReadAuthType(parser.Parse(text.data())), r.type) << r.xml;
    }
    EXPECT_EQ(PhGroupGetTypeId("VL2:GUILD"), 1u);
    // PH_GROUP_TYPES is the answer for a null name, so a caller has to test for it before using
    // the result as a type.
    EXPECT_EQ(PhGroupGetTypeId(nullptr), PH_GROUP_TYPES);
    EXPECT_STREQ(PhAuth2fGetAuthTypeName(12), "Invalid");
}

TEST_F(PhRequests, Channel) {
    PhChannelRef lobby;
    lobby.SetName(u"lobby");
    PhUserRef me, them;
    me.SetName(u"Me");
    them.id = PH_REQ_G;
    // The two users go to different places: the sender becomes the sender of the message, while
    // the invitee goes into the body, as UserId here because it has an id and no name.
    PhChannelInvite invite;
    invite.type = 4;
    invite.sender = me;
    invite.invitee = them;
    invite.force = true;
    // Join and JoinExisting are built from the same struct, but JoinExisting leaves the role out
    // of its body.
    PhChannelJoin join;
    join.type = 3;
    join.user = me;
    join.role = 1;
    join.password = "pw";
    const PhRequestCase cases[] = {
        {"invite", [&](CInetMsgOut* m) { PhChannelBuildInvite(m, lobby, invite); }, "Channel/Invite", "$lobby", "@Me",
         "<Request><UserId>" + PH_REQ_GT + "</UserId><Type>vl2:Party.Ui?</Type><Force/></Request>"},
        {"join", [&](CInetMsgOut* m) { PhChannelBuildJoin(m, lobby, join); }, "Channel/Join", "$lobby", "",
         "<Request><UserName>Me</UserName><UserRole>applied</UserRole><Type>vl2:Match?</Type>"
         "<Password>pw</Password></Request>"},
        {"join existing", [&](CInetMsgOut* m) { PhChannelBuildJoinExisting(m, lobby, join); },
         "Channel/JoinExisting", "$lobby", "",
         "<Request><UserName>Me</UserName><Type>vl2:Match?</Type><Password>pw</Password></Request>"},
        {"role data rank 0", [&](CInetMsgOut* m) {
             // Channel ranks differ from group ranks: 0 is written out, and -1 is the value that
             // leaves the element out, as the next case shows. For role 5 the PeerAdmin flag
             // carries the text 501, where the group builder writes an empty element.
             PhChannelBuildSetRoleData(m, lobby, 5, nullptr, 0, PH_ROLE_PEER_ADMIN | PH_ROLE_ADMIN);
         }, "Channel/SetRoleData", "$lobby", "",
         "<Request><Name>admin</Name><Rank>0</Rank><Flags><Admin/><PeerAdmin>501</PeerAdmin></Flags></Request>"},
        {"role data rank -1", [&](CInetMsgOut* m) {
             PhChannelBuildSetRoleData(m, lobby, 4, "x", -1, PH_ROLE_NO_FLAGS);
         }, "Channel/SetRoleData", "$lobby", "", "<Request><Name>member</Name><NewName>x</NewName></Request>"},
        {"set role", [&](CInetMsgOut* m) { PhChannelBuildSetRole(m, lobby, PH_REQ_G, 2, nullptr); },
         "Channel/SetRole", "$lobby", "",
         "<Request><UserId>" + PH_REQ_GT + "</UserId><UserRole>captain</UserRole></Request>"},
        {"watch", [&](CInetMsgOut* m) { PhChannelBuildSetWatch(m, lobby, 2, PH_CHANNEL_PART_MEMBERS); },
         "Channel/SetWatch", "$lobby", "", "<Request><Type>grp:Member</Type><Parts><Members/></Parts></Request>"},
        {"watch, no type", [&](CInetMsgOut* m) {
             // NET_PORTAL_CHANNEL_TYPES stands for no type here and drops the Type element. A part
             // mask of 0 still writes an empty Parts element.
             PhChannelBuildSetWatch(m, lobby, NET_PORTAL_CHANNEL_TYPES, 0);
         }, "Channel/SetWatch", "$lobby", "", "<Request><Parts/></Request>"},
        {"talk", [&](CInetMsgOut* m) { PhChannelBuildTalk(m, lobby, me, "hello", 2, true); }, "Channel/Talk",
         "$lobby", "@Me", "<Request><Text>hello</Text><Subgroup>2</Subgroup><Important/></Request>"},
    };
    PhCheckCases(cases, std::size(cases));

    // A missing subgroup reads as -1, and a missing or unknown type or role reads as
    // NET_PORTAL_CHANNEL_TYPES or NET_PORTAL_CHANNEL_ROLES. The question mark belongs to the type
    // name: vl2:Wvw? is type 9, but vl2:Wvw matches nothing. The text requested reads as role 1,
    // although role 1 is written as applied.
    const struct {
        const char* xml;
        int32_t subgroup;
        uint32_t type, role, userRole;
    } reads[] = {
        {"<R/>", -1, NET_PORTAL_CHANNEL_TYPES, NET_PORTAL_CHANNEL_ROLES, NET_PORTAL_CHANNEL_ROLES},
        {"<R><Subgroup>3</Subgroup><Type>vl2:Wvw?</Type><Role>requested</Role></R>", 3, 9, 1, 1},
        {"<R><Type>vl2:Wvw</Type><Role>boss</Role><UserRole>Admin</UserRole></R>", -1, NET_PORTAL_CHANNEL_TYPES,
         NET_PORTAL_CHANNEL_ROLES, 5},
    };
    for (const auto& r : reads) {
        std::string text = r.xml;
        XParser parser;
        const IXmlNode* root = parser.Parse(text.data());
        EXPECT_EQ(PhChannelReadSubgroup(root), r.subgroup) << r.xml;
        EXPECT_EQ(PhChannelReadType(root), r.type) << r.xml;
        EXPECT_EQ(PhChannelReadRole(root), r.role) << r.xml;
        EXPECT_EQ(PhChannelReadUserRole(root), r.userRole) << r.xml;
    }
    EXPECT_STREQ(PhChannelGetRoleName(1), "applied");
    // Unlike PhAuth2fGetAuthTypeName, which gives Invalid, this lookup returns null for an unknown
    // role, so the result needs a check before it is used as text.
    EXPECT_EQ(PhChannelGetRoleName(8), nullptr);
}

TEST_F(PhRequests, Presence) {
    PhUserRef me, friendRef;
    me.id = PH_REQ_G;
    friendRef.SetName(u"Pal");
    const PhRequestCase cases[] = {
        {"user info", [&](CInetMsgOut* m) {
             // The bit 64 has no part name and is dropped without an error; the other two parts
             // are still written.
             PhPresenceBuildGetUserInfo(m, me, PH_USER_PART_STATUS | 64 | PH_USER_PART_WHISPER);
         }, "Presence/GetUserInfo", "$" + PH_REQ_GT, "", "<Request><Parts><Status/><Whisper/></Parts></Request>"},
        {"contact data", [&](CInetMsgOut* m) { PhPresenceBuildSetContactData(m, me, friendRef, 4, "P"); },
         "Presence/SetContactData", "$" + PH_REQ_GT, "",
         "<Request><UserName>Pal</UserName><DataCenter>4</DataCenter><Nickname>P</Nickname></Request>"},
        {"relation none", [&](CInetMsgOut* m) { PhPresenceBuildSetContactRelation(m, me, friendRef, 0, 0, nullptr); },
         "Presence/SetContactRelation", "$" + PH_REQ_GT, "", "<Request><UserName>Pal</UserName></Request>"},
        {"relation", [&](CInetMsgOut* m) {
             PhPresenceBuildSetContactRelation(m, me, friendRef, 0, PH_RELATION_KEEP | PH_RELATION_INVITER, "t");
         }, "Presence/SetContactRelation", "$" + PH_REQ_GT, "",
         "<Request><UserName>Pal</UserName><Relation><Keep/><Inviter/></Relation><Text>t</Text></Request>"},
        {"status", [&](CInetMsgOut* m) { PhPresenceBuildSetStatus(m, me, 2, nullptr); }, "Presence/SetStatus",
         "$" + PH_REQ_GT, "", "<Request><Status>away</Status></Request>"},
        {"watch", [&](CInetMsgOut* m) { PhPresenceBuildSetWatch(m, PH_REQ_G, PH_USER_PART_GROUPS); },
         "Presence/SetWatch", "$" + PH_REQ_GT, "", "<Request><Parts><Groups/></Parts></Request>"},
    };
    PhCheckCases(cases, std::size(cases));

    CFakeClock clock;
    // The reader turns an age into a time by taking it from the clock: at 1000000 seconds since
    // 2001, an age of 999900 gives 100. The entry for scope other comes first but is passed over,
    // and VL2CN matches despite its case.
    CFakeClock::SetFileTime(TimeSecondsSince2001ToFileTime(1000000));
    std::string xml =
        "<U><Aliases><Alias center=\"3\">" + std::string(90, 'a') +
        "</Alias><Alias>b</Alias></Aliases><Relation><Keep/><Ignore/></Relation><Status>away</Status>"
        "<OnlineTimes><Online scope=\"other\" age=\"10\"/><Online scope=\"VL2CN\" age=\"999900\"/></OnlineTimes></U>";
    XParser parser;
    const IXmlNode* root = parser.Parse(xml.data());
    TString<char16_t> pool;
    // The first of the two aliases is used and cut from 90 to 72 characters. An Alias directly
    // under the root is also found, as the second document shows with z.
    EXPECT_EQ(std::u16string(PhPresenceReadAlias(root, &pool)), std::u16string(72, u'a'));
    EXPECT_STREQ(PhPresenceReadAliasCenter(root), "3");
    EXPECT_EQ(PhPresenceReadRelation(root), 3u);
    EXPECT_EQ(PhPresenceReadStatus(root), 2u);
    EXPECT_EQ(PhPresenceReadOnlineTime(root), 100u);
    std::string later = "<U><Alias>z</Alias><Relation><Ignore/></Relation><Status>gone</Status>"
                        "<OnlineTimes><Online scope=\"vl2cn\" age=\"2000000\"/></OnlineTimes></U>";
    XParser parser2;
    const IXmlNode* other = parser2.Parse(later.data());
    EXPECT_EQ(std::u16string(PhPresenceReadAlias(other, &pool)), u"z");
    EXPECT_EQ(PhPresenceReadRelation(other), 2u);
    EXPECT_EQ(PhPresenceReadStatus(other), NET_PORTAL_STATUSES);
    // The age of 2000000 is greater than the clock's 1000000, so the difference would fall below
    // zero, and 0 is returned instead.
    EXPECT_EQ(PhPresenceReadOnlineTime(other), 0u);  // in the future
    EXPECT_EQ(PhPresenceReadAlias(nullptr, &pool), nullptr);
}

TEST_F(PhRequests, Ladder) {
    const Guid zero = {};
    // Target of a ladder board. A non-zero number given to the request goes in front of the $, as
    // in 12$vl2cn:, and a second non-zero guid is added after a colon; zero values add nothing.
    const std::string board = "$vl2cn:" + PH_REQ_GT;
    const PhRequestCase cases[] = {
        {"groups only", [&](CInetMsgOut* m) {
             // Group filters are gathered in an Or filter, even when there is just one. The
             // settings are collected on the request object, so Build has to be the last call.
             CLadderRequest request(m, 0, PH_REQ_G);
             request.m_groupFilters.Add(PH_REQ_G);
             request.SetPage(5, 10);
             request.Build();
         }, "Ladder/GetBoardInfo", board, "",
         "<Request><Filter type=\"Or\"><Filter type=\"Group\">$" + PH_REQ_GT +
             "</Filter></Filter><Chunk type=\"Page\"><Offset>5</Offset><Limit>10</Limit></Chunk></Request>"},
        {"rank only", [&](CInetMsgOut* m) {
             CLadderRequest request(m, 12, PH_REQ_G, PH_REQ_G);
             // A rank filter alone stands directly in the request, without an outer filter. It is
             // set before AddPart here, yet Parts comes first in the body, so the element order
             // does not follow the calls. Part 99 has no name and is ignored.
             request.m_rankFilter = 3;
             request.AddPart(PH_BOARD_PART_RANK);
             request.AddPart(99);
             request.Build();
         }, "Ladder/GetBoardInfo", "12" + board + ":" + PH_REQ_GT, "",
         "<Request><Parts><Rank/></Parts><Filter type=\"Rank\" opereator=\"Equals\">3</Filter></Request>"},
        {"both, virtual", [&](CInetMsgOut* m) {
             CLadderRequest request(m, 0, PH_REQ_G, zero);
             request.m_windows.Add(PH_REQ_G);
             request.AddFriendInclude(PH_REQ_G);
             request.m_channelFilters.Add(TString<char>("ch"));
             // With a list filter and a rank filter together, an And filter encloses both: first
             // the Or group with the channel, then the rank.
             request.m_rankFilter = 1;
             request.SetFocus(PH_REQ_G, 0, PH_LEADER_GROUP, 1, 2, 3);
             request.Build();
         }, "Ladder/GetVirtualBoardInfo", board, "",
         "<Request><Windows><Window>" + PH_REQ_GT + "</Window></Windows><Include type=\"Friends\">$" + PH_REQ_GT +
             "</Include><Filter type=\"And\"><Filter type=\"Or\"><Filter type=\"Channel\">ch</Filter></Filter>"
             "<Filter type=\"Rank\" opereator=\"Equals\">1</Filter></Filter><Chunk type=\"Focus\"><Leader><Key>Group:" +
             PH_REQ_GT + "</Key></Leader><IncludeTop>1</IncludeTop><IncludeBefore>2</IncludeBefore>"
                         "<IncludeAfter>3</IncludeAfter></Chunk></Request>"},
        {"watch", [&](CInetMsgOut* m) {
             PhLadderBuildSetWatch(m, PH_REQ_G, PH_LEADER_USER, PH_LADDER_WATCH_RANK | PH_LADDER_WATCH_NAME);
         }, "Ladder/SetWatch", "$User:" + PH_REQ_GT, "", "<Request><Parts><Rank/><Name/></Parts></Request>"},
    };
    PhCheckCases(cases, std::size(cases));

    // A key is a kind, a colon and a guid, and the kind is matched without regard to case.
    // User:nonsense fails but still leaves PH_LEADER_USER in kind, so callers must go by the
    // return value and not by the kind.
    const struct {
        std::string text;
        bool ok;
        uint32_t kind;
    } keys[] = {
        {"User:" + PH_REQ_GT, true, PH_LEADER_USER},
        {"group:" + PH_REQ_GT, true, PH_LEADER_GROUP},
        {"Team:" + PH_REQ_GT, false, PH_LEADER_UNKNOWN},
        {"User:nonsense", false, PH_LEADER_USER},
        {"User", false, PH_LEADER_UNKNOWN},
    };
    for (const auto& k : keys) {
        std::string xml = "<R><K>" + k.text + "</K></R>";
        XParser parser;
        // Neither variable has a starting value, and kind is compared after failures too, so the
        // parser must store it on those paths as well.
        uint32_t kind;
        Guid id;
        EXPECT_EQ(PhLadderParseLeaderKey(parser.Parse(xml.data()), "K", &kind, &id), k.ok) << k.text;
        EXPECT_EQ(kind, k.kind) << k.text;
    }
}

TEST_F(PhRequests, StoreWalletIndexMail) {
    // In the index cases a last argument of 1 publishes an entry, and 0 withdraws it: then lfg
    // moves into the target and the body keeps an empty Parts. The flag before it decides where
    // WID goes, into the same AppData as LFG-ON or into a second one with priority 1. An empty
    // center drops the Center element. In the purchase case the total price is written even at 0.
    const PhRequestCase cases[] = {
        {"category", [](CInetMsgOut* m) { PhItemSearchBuildByCategory(m, 7); }, "Vara.vl2cn.ItemSearch/DodOreroSearch",
         "", "", "<Request><BuildId>4242</BuildId><Category>7</Category></Request>"},
        {"item", [](CInetMsgOut* m) { PhItemSearchBuildByItem(m, PH_REQ_G); }, "Vara.vl2cn.ItemSearch/DodOreroSearch",
         "", "", "<Request><BuildId>4242</BuildId><Items type=\"array\"><Item><ContentGuid>" + PH_REQ_GT +
                     "</ContentGuid></Item></Items></Request>"},
        {"limits", [](CInetMsgOut* m) { PhDodOreroBuildGetLimits(m); }, "Vara.vl2cn.DodOrero/GetLimits", "", "",
         "<Request/>"},
        {"purchase", [](CInetMsgOut* m) { PhDodOreroBuildPurchase(m, PH_REQ_G, 2, 0, 0); },
         "Vara.vl2cn.DodOrero/Purchase", "", "",
         "<Request><Guid>" + PH_REQ_GT + "</Guid><Quantity>2</Quantity><BuildId>4242</BuildId>"
                                         "<TotalPrice>0</TotalPrice></Request>"},
        {"wallet", [](CInetMsgOut* m) { PhWalletBuildSetWatch(m, PH_REQ_G, PH_WALLET_PART_BALANCE); },
         "Deda.dud.Wallet/SetWatch", "$" + PH_REQ_GT, "", "<Request><Parts><Balance/></Parts></Request>"},
        {"index publish", [](CInetMsgOut* m) { PhIndexBuildSetWatch(m, "lfg", "2", "1001", false, 1); },
         "Index/SetWatch", "", "",
         "<Request><Center>2</Center><Parts><AppData/></Parts><Params><Protocol>Channel</Protocol><Scope>vl2cn</Scope>"
         "<AppData><BID>4242</BID><LFG-ON>lfg</LFG-ON></AppData><AppData priority=\"1\"><WID>1001</WID></AppData>"
         "</Params></Request>"},
        {"index in entry", [](CInetMsgOut* m) { PhIndexBuildSetWatch(m, "lfg", "", "9", true, 1); }, "Index/SetWatch",
         "", "",
         "<Request><Parts><AppData/></Parts><Params><Protocol>Channel</Protocol><Scope>vl2cn</Scope>"
         "<AppData><BID>4242</BID><LFG-ON>lfg</LFG-ON><WID>9</WID></AppData></Params></Request>"},
        {"index withdraw", [](CInetMsgOut* m) { PhIndexBuildSetWatch(m, "lfg", "2", "9", true, 0); },
         "Index/SetWatch", "lfg", "", "<Request><Parts/></Request>"},
        {"mail", [](CInetMsgOut* m) { PhMailBuildSetOptIn(m, true); }, "Mail/SetOptIn", "", "",
         "<Request><OptIn>1</OptIn></Request>"},
    };
    PhCheckCases(cases, std::size(cases));
}

TEST_F(PhRequests, StorePricesAndNewItems) {
    Guid limitA = {}, limitB = {};
    limitA.data1 = 0xA;
    limitB.data1 = 0xB;
    const std::string a = "0000000A-0000-0000-0000-000000000000";
    const std::string b = "0000000B-0000-0000-0000-000000000000";
    const PhAccountLimit limits[] = {{limitA, 2, 0}, {limitB, 0, 0}};
    auto listing = [](const std::string& price, const std::string& extra = "") {
        return "<Listing><Price>" + price + "</Price>" + extra + "</Listing>";
    };
    // A listing is refused when nothing remains or when the account has used up its limit. For
    // limit A the account stands at 2: AccountLimit 2 is reached, while AccountLimit 0 has a state
    // of its own, although 2 is past 0 as well. A LimitId that is not in limits blocks nothing.
    // Among listings that can be taken the lowest price wins, whichever comes first.
    const struct {
        const char* name;
        std::string listings;
        uint32_t price, state;
    } cases[] = {
        {"cheaper later", listing("500") + listing("400"), 400, PH_PRICE_TAKEN},
        {"dearer later", listing("400") + listing("500"), 400, PH_PRICE_TAKEN},
        {"unknown limit", listing("300", "<LimitId>00000000-0000-0000-0000-0000000000CC</LimitId>"), 300,
         PH_PRICE_TAKEN},
        {"nothing remains",
         listing("300", "<LimitId>" + b + "</LimitId><AccountLimit>5</AccountLimit><TotalRemaining>0</TotalRemaining>"),
         0xFFFFFFFF, PH_PRICE_LIMIT_REACHED},
        {"account limit reached",
         listing("300", "<LimitId>" + a + "</LimitId><AccountLimit>2</AccountLimit><TotalRemaining>9</TotalRemaining>"),
         0xFFFFFFFF, PH_PRICE_LIMIT_REACHED},
        {"account limit zero",
         listing("300", "<LimitId>" + a + "</LimitId><AccountLimit>0</AccountLimit><TotalRemaining>9</TotalRemaining>"),
         0xFFFFFFFF, PH_PRICE_ACCOUNT_LIMIT_ZERO},
        {"within limit",
         listing("300", "<LimitId>" + b + "</LimitId><AccountLimit>1</AccountLimit><TotalRemaining>9</TotalRemaining>"),
         300, PH_PRICE_TAKEN},
        {"no listing", "", 0xFFFFFFFF, PH_PRICE_NO_LISTING},
    };
    for (const auto& c : cases) {
        std::string xml = "<Item><Quantities><Quantity><Count>1</Count><DiscountPrice>-1</DiscountPrice><Listings>" +
                          c.listings + "</Listings></Quantity></Quantities></Item>";
        XParser parser;
        const IXmlNode* item = parser.Parse(xml.data());
        uint32_t state = 99;
        EXPECT_EQ(PhItemSearchGetPrice(item, 1, limits, 2, &state), c.price) << c.name;
        EXPECT_EQ(state, c.state) << c.name;
        // The item has a Quantity with Count 1 and none with 2, so the price is 0xFFFFFFFF and the
        // state is overwritten to say why. That value means there is no price and must not be used
        // as an amount.
        EXPECT_EQ(PhItemSearchGetPrice(item, 2, limits, 2, &state), 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(state, uint32_t(PH_PRICE_NO_QUANTITY)) << c.name;
        EXPECT_FALSE(PhItemSearchHasDiscount(item, 1));
    }

    CFakeClock clock;
    // Day 0 is 1 January 2001 and day 90 is 1 April, so 100 days lead to 11 April. An item one day
    // old is new and one of 15 days is not; a later date or unreadable text also counts as not
    // new.
    CFakeClock::SetFileTime(TimeSecondsSince2001ToFileTime(100 * 86400));  // 2001-04-11
    const struct {
        const char* available;
        bool isNew;
    } dates[] = {
        {"2001-04-10T00:00:00Z", true},
        {"2001-03-27 00:00:00.5", false},  // 15 days old
        {"2001-04-12T00:00:00", false},    // in the future
        {"garbage", false},
    };
    for (const auto& d : dates) {
        std::string xml = std::string("<Item><Available>") + d.available + "</Available><DataId>5</DataId></Item>";
        XParser parser;
        const IXmlNode* item = parser.Parse(xml.data());
        EXPECT_EQ(PhItemSearchIsNew(item), d.isNew) << d.available;
        EXPECT_EQ(PhItemSearchReadDataId(item), 5);
        // A missing TypeId reads as -1, which keeps it apart from an id of 0.
        EXPECT_EQ(PhItemSearchReadTypeId(item), -1);
    }

    // The empty Limit still adds an entry, with a zero guid, so the array has one entry for each
    // Limit element here.
    std::string limitsXml = "<R><Limits><Limit><LimitId>" + a + "</LimitId><Count>4</Count></Limit><Limit/></Limits></R>";
    XParser parser;
    TArray<PhAccountLimit> read;
    PhDodOreroReadLimits(parser.Parse(limitsXml.data()), &read);
    // A wrong count ends the test here, before read[1] could go past the end of the array.
    ASSERT_EQ(read.Count(), 2u);
    EXPECT_EQ(read[0].count, 4u);
    EXPECT_EQ(read[0].limitId.data1, 0xAu);
    EXPECT_TRUE(GuidIsZero(read[1].limitId));
}

}  // namespace
