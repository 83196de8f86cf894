// The character message table: every field list against its packed record,
// the ids of both directions, the handlers of the families, and wire forms
// written by hand from the field tables.

#include <set>

#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"

namespace {

std::set<unsigned> Range(unsigned first, unsigned last, std::initializer_list<unsigned> without = {}) {
    std::set<unsigned> ids;
    for (unsigned id = first; id <= last; ++id)
        ids.insert(id);
    for (unsigned id : without)
        ids.erase(id);
    return ids;
}

TEST(CharCliMsgTable, EveryListMatchesItsRecordAndTheIdsAreTheProtocols) {
    std::set<unsigned> srv, cli;
    for (const CharMsgDefEntry& entry : g_charSrvDefs) {
        EXPECT_EQ(MsgDefGetSize(entry.def), entry.recordBytes) << "server message " << entry.id;
        EXPECT_LE(MsgDefGetMaxSize(entry.def), MSG_MAX_BUFFER_SIZE) << "server message " << entry.id;
        EXPECT_EQ(entry.def[0].param, entry.id);
        srv.insert(entry.id);
    }
    for (const CharMsgDefEntry& entry : g_charCliDefs) {
        EXPECT_EQ(MsgDefGetSize(entry.def), entry.recordBytes) << "request " << entry.id;
        cli.insert(entry.id);
    }
    std::set<unsigned> expectSrv = Range(75, 516, {121, 145, 184, 199, 263, 302, 331, 369, 415, 427, 460, 506, 507,
                                                   508, 511});
    for (unsigned id = 17; id <= 23; ++id)
        expectSrv.insert(id);
    EXPECT_EQ(srv, expectSrv);
    EXPECT_EQ(srv.size(), CHAR_SRV_MSGS);
    EXPECT_EQ(cli, Range(22, 166, {23, 37, 38, 43, 48, 52, 94, 95, 96, 97, 129, 139, 148, 149}));
    EXPECT_EQ(cli.size(), CHAR_CLI_MSGS);
    for (unsigned i = 1; i < CHAR_SRV_MSGS; ++i)
        EXPECT_LT(g_charSrvDefs[i - 1].id, g_charSrvDefs[i].id);
}

using CharCliMsgHandlers = CharCliLocalTest;

TEST_F(CharCliMsgHandlers, OnlyTheModulesNotBuiltKeepThePlaceholder) {
    // Every family has its handlers; only messages whose owning context does
    // not exist yet keep the placeholder: none are left.
    for (unsigned id : {125u, 136u, 177u, 273u, 446u, 505u, 75u, 313u, 316u, 320u, 513u, 100u, 336u, 202u, 208u,
                        215u, 146u, 187u, 438u, 338u, 452u, 503u, 239u, 244u, 249u, 17u, 120u, 464u})
        EXPECT_FALSE(CharCliMsgIsPlaceholder(id)) << id;
    for (unsigned id : {95u, 370u, 375u, 385u, 395u, 410u, 419u, 472u, 483u, 494u, 516u})  // the progression family
        EXPECT_FALSE(CharCliMsgIsPlaceholder(id)) << id;
    for (unsigned id : {16u, 24u, 121u, 511u, 517u})
        EXPECT_EQ(CharCliMsgGetHandler(id), nullptr) << id;
}

TEST_F(CharCliMsgHandlers, APlaceholderMessageIsReadWholeAndDroppedWithALine) {
    JoinLocalPlayer(1, 40);
    // Message 215 (agent id, item id, byte, var) of the inventory family,
    // then a player message after it in the same record: the stream stays in
    // step.
    const std::string moved = MsgPeerWriter(215).Packed(40).Packed(9).Byte(2).Packed(300);
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(moved + Pair(326, 1, 77))); }), 1u);
    EXPECT_EQ(Context()->PlayerFind(1)->GetRecordValue(), 77u);
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("character message 215 dropped") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Bytes written from the field table of message 313 (var player id,
// wstr(32) name, guid, var user id) and of 326 (var, var).
TEST_F(CharCliMsgHandlers, HandWrittenBytesReachTheModel) {
    std::string bytes = {'\x39', '\x01',                     // id 313
                         '\x80', '\x01',                     // player id 128 in two bytes
                         'A', 0, 'n', 0, 'n', 0, 0, 0};      // "Ann"
    bytes += std::string(16, '\x11');                        // account key
    bytes += {'\x7f'};                                       // user id 127 in one byte
    bytes += {'\x46', '\x01', '\x80', '\x01', '\xff', '\xff', '\xff', '\xff', '\x0f'};  // 326: 128, 0xffffffff
    ASSERT_TRUE(Feed(bytes));
    CharClient::CPlayer* player = Context()->PlayerFind(128);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Narrow(player->GetName()), "Ann");
    EXPECT_EQ(player->GetRecordValue(), 0xffffffffu);
    EXPECT_EQ(player->GetPortalUserId()->data1, 0x11111111u);
    // A sixth continuation byte is malformed: the framework refuses the stream.
    EXPECT_FALSE(Feed(std::string{'\x46', '\x01', '\x80', '\x80', '\x80', '\x80', '\x80', '\x01', '\x00'}));
}

}  // namespace
