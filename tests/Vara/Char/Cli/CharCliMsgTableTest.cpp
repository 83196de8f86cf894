// The character message table: every field list against its packed record,
// the ids of both directions, the handlers of the families, and wire forms
// written by hand from the field tables.

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Services/Msg/MsgPack.h"
#include "Vara/Char/Cli/CharCliMsgDefs.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "tests/Vara/Char/Cli/CharCliTestMarkers.h"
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

// The packed records and the field lists are written apart: every record
// is read from the header's source and every list from the table's, and
// each field's place and width in the record must be those its list gives.
// Both come down to their primitive slots (a guid is sixteen bytes, a count
// and its pointer two slots), so a record whose fields of different widths
// are swapped, or a pointer to another list's elements, fails here.
std::string SourceText(const char* path) {
    std::ifstream in(std::string(VL_SOURCE_DIR) + "/" + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using Slots = std::vector<std::string>;

// A record member's slots; false for a type this test does not know.
bool MemberSlots(std::string type, unsigned count, Slots* slots) {
    while (!type.empty() && type.back() == ' ')
        type.pop_back();
    static const std::map<std::string, Slots> widths = {
        {"uint8_t", {"1"}},  {"int8_t", {"1"}},  {"bool", {"1"}},     {"uint16_t", {"2"}},
        {"int16_t", {"2"}},  {"uint32_t", {"4"}}, {"int32_t", {"4"}}, {"float", {"4"}},
        {"uint64_t", {"8"}}, {"int64_t", {"8"}},  {"CharMsgVec2", {"4", "4"}},
        {"CharMsgVec3", {"4", "4", "4"}},         {"CharMsgPos", {"4", "4", "4", "4"}},
        {"CharMsgGuid", Slots(16, "1")},
    };
    if (const size_t star = type.find('*'); star != std::string::npos) {
        // A pointer: to the elements it names, or to text or bytes.
        std::string target = type.substr(0, star);
        while (!target.empty() && target.back() == ' ')
            target.pop_back();
        slots->push_back("ptr " + target);
        return true;
    }
    const auto found = widths.find(type);
    if (found == widths.end())
        return false;
    for (unsigned i = 0; i < count; ++i)
        slots->insert(slots->end(), found->second.begin(), found->second.end());
    return true;
}

// A field's slots by its type, the element list it points to named as the
// record it unpacks to.
Slots FieldSlots(const std::string& type, const std::string& ref) {
    const std::string elements = ref.empty() ? "" : "CharMsg" + ref.substr(std::string("s_def").size());
    static const std::map<std::string, Slots> plain = {
        {"MP_BYTE", {"1"}},        {"MP_WORD", {"2"}},      {"MP_DWORD", {"4"}}, {"MP_DWORD_PACKED", {"4"}},
        {"MP_DWORD_RAW", {"4"}},   {"MP_QWORD", {"8"}},     {"MP_DWORD2", {"4", "4"}},
        {"MP_DWORD3", {"4", "4", "4"}}, {"MP_DWORD4", {"4", "4", "4", "4"}},
        {"MP_DWORD3_PACKED", {"4", "4", "4", "4"}}, {"MP_BYTE16", Slots(16, "1")}, {"MP_BYTE28", Slots(28, "1")},
        {"MP_STRING", {"ptr const char16_t"}}, {"MP_CSTRING", {"ptr const char"}},
        {"MP_BUFFER_FIXED", {"ptr const uint8_t"}}, {"MP_BUFFER_VAR_SMALL", {"1", "ptr const uint8_t"}},
        {"MP_BUFFER_VAR_LARGE", {"2", "ptr const uint8_t"}},
    };
    if (const auto found = plain.find(type); found != plain.end())
        return found->second;
    if (type == "MP_OPTIONAL" || type == "MP_ARRAY_FIXED")
        return {"ptr const " + elements};
    if (type == "MP_ARRAY_VAR_SMALL")
        return {"1", "ptr const " + elements};
    if (type == "MP_ARRAY_VAR_LARGE")
        return {"2", "ptr const " + elements};
    return {"unknown " + type};
}

unsigned SlotBytes(const Slots& slots) {
    unsigned bytes = 0;
    for (const std::string& slot : slots)
        bytes += slot.rfind("ptr ", 0) == 0 ? 8 : static_cast<unsigned>(std::stoul(slot));
    return bytes;
}

TEST(CharCliMsgTable, EveryRecordFieldHasThePlaceAndWidthItsListGives) {
    // The records: "struct CharMsgSrv81 {", one member a line, "};".
    std::map<std::string, Slots> records;
    const std::string header = SourceText("Vara/Char/Cli/CharCliMsgRecords.h");
    ASSERT_FALSE(header.empty());
    const std::regex recordPattern(R"(^struct (CharMsg(?:Srv|Cli)\d+\w*) \{$)");
    const std::regex memberPattern(R"(^    ((?:const )?[A-Za-z_0-9]+\s*\**)\s*([A-Za-z_0-9]+)(?:\[(\d+)\])?;$)");
    std::istringstream headerLines(header);
    Slots* open = nullptr;
    std::string openName;
    for (std::string line; std::getline(headerLines, line);) {
        std::smatch match;
        if (!open) {
            if (std::regex_match(line, match, recordPattern)) {
                openName = match[1];
                open = &records[openName];
            }
            continue;
        }
        if (line == "};") {
            open = nullptr;
            continue;
        }
        ASSERT_TRUE(std::regex_match(line, match, memberPattern)) << openName << ": " << line;
        const unsigned count = match[3].matched ? static_cast<unsigned>(std::stoul(match[3])) : 1;
        ASSERT_TRUE(MemberSlots(match[1], count, open)) << openName << ": " << line;
    }
    // The lists: "constinit MsgFieldDef s_defSrv81[] = {MsgId(81), MsgField(...), MsgEnd()};".
    const std::string table = SourceText("Vara/Char/Cli/CharCliMsgDefs.cpp");
    const std::regex listPattern(R"(^constinit MsgFieldDef s_def(\w+)\[\] = \{(.*)\};$)");
    const std::regex fieldPattern(R"(MsgId\(\d+\)|MsgField\((MP_\w+)(?:, [^,)]+)?(?:, (s_def\w+))?\))");
    unsigned lists = 0;
    unsigned fields = 0;
    std::istringstream tableLines(table);
    for (std::string line; std::getline(tableLines, line);) {
        std::smatch it;
        if (!std::regex_match(line, it, listPattern))
            continue;
        const std::string name = "CharMsg" + it[1].str();
        const std::string body = it[2];
        Slots expected;
        for (std::sregex_iterator f(body.begin(), body.end(), fieldPattern), end; f != end; ++f) {
            const Slots field = (*f)[1].matched ? FieldSlots((*f)[1], (*f)[2]) : Slots{"2"};
            expected.insert(expected.end(), field.begin(), field.end());
            ++fields;
        }
        const auto record = records.find(name);
        ASSERT_NE(record, records.end()) << name << " has a list but no record";
        // Where the two first differ names the field whose place or width is wrong.
        size_t at = 0;
        while (at < expected.size() && at < record->second.size() && expected[at] == record->second[at])
            ++at;
        EXPECT_EQ(record->second, expected)
            << name << ": from byte " << SlotBytes(Slots(expected.begin(), expected.begin() + at))
            << " the record holds " << (at < record->second.size() ? record->second[at] : "nothing") << " where the list has "
            << (at < expected.size() ? expected[at] : "nothing");
        records.erase(record);
        ++lists;
    }
    EXPECT_TRUE(records.empty()) << records.begin()->first << " has no list";
    EXPECT_GE(lists, CHAR_SRV_MSGS + CHAR_CLI_MSGS);
    // Every field of the table was read.
    size_t written = 0;
    for (const char* mark : {"MsgId(", "MsgField("}) {
        for (size_t at = table.find(mark); at != std::string::npos; at = table.find(mark, at + 1))
            ++written;
    }
    EXPECT_EQ(fields, written);
    // The slots of each field type add up to what the framework unpacks.
    for (uint32_t type = MP_BYTE; type <= MP_BUFFER_VAR_LARGE; ++type) {
        static const char* const names[] = {"MP_END", "MP_MSGID", "MP_BYTE", "MP_WORD", "MP_DWORD_PACKED", "MP_QWORD",
                                            "MP_DWORD", "MP_DWORD2", "MP_DWORD3", "MP_DWORD4", "MP_DWORD3_PACKED",
                                            "MP_BYTE16", "MP_BYTE28", "MP_STRING", "MP_CSTRING", "MP_OPTIONAL",
                                            "MP_ARRAY_FIXED", "MP_ARRAY_VAR_SMALL", "MP_ARRAY_VAR_LARGE",
                                            "MP_BUFFER_FIXED", "MP_BUFFER_VAR_SMALL", "MP_BUFFER_VAR_LARGE"};
        EXPECT_EQ(SlotBytes(FieldSlots(names[type], "s_defX")), MsgFieldGetSlotSize(type)) << names[type];
    }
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

// The marker context as the count of map markers it was asked to show.
class CMarkerCount final : public CTestAgentMarkers {
public:
    uint32_t AddMapMarker(uint32_t kind, float x, float, float, uint32_t) override {
        shown.push_back("kind " + std::to_string(kind) + " x " + std::to_string(static_cast<int>(x)));
        return static_cast<uint32_t>(shown.size());
    }
    std::vector<std::string> shown;
};

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The player's third id, its server waypoint, the survey entries and the
// controlled character's combo notification come from their messages.
TEST_F(CharCliMsgHandlers, PlayerMessagesOnceDroppedReachTheirTargets) {
    JoinLocalPlayer(1, 40);
    CharClient::CPlayer* player = Context()->PlayerFind(1);
    ASSERT_NE(player, nullptr);
    m_recorder.Watch(player);
    m_recorder.Take();
    CMarkerCount markers;
    CharClient::CharCliSetAgentMarkers(&markers);
    const uint32_t drops = DropsDuring([&] {
        ASSERT_TRUE(Feed(MsgPeerWriter(322).Packed(1).Raw(std::string(16, '\x33'))));
        ASSERT_TRUE(Feed(MsgPeerWriter(335).Packed(1).Dword(FloatBits(12.5f)).Dword(FloatBits(-4.0f))));
        ASSERT_TRUE(Feed(MsgPeerWriter(424).Packed(40).Byte(3).Bytes() + MsgPeerWriter(425).Word(700).Byte(1).Byte(2).Bytes() +
                         MsgPeerWriter(426).Byte(9).Bytes()));
    });
    CharClient::CharCliSetAgentMarkers(nullptr);
    EXPECT_EQ(drops, 0u);
    EXPECT_EQ(player->GetThirdId()->data1, 0x33333333u);
    EXPECT_EQ(markers.shown, (std::vector<std::string>{"kind 8 x 12"}));
    EXPECT_EQ(m_recorder.Take(), (std::vector<std::string>{"third-id 858993459", "interaction 3 agent 40 0 0",
                                                            "interaction 2 agent 0 700 1", "interaction-cleared 9"}));
    EXPECT_TRUE(player->GetInteractionAgents().HasInteractionAgent(3));
    EXPECT_TRUE(player->GetInteractionAgents().HasInteractionAgent(2));

    // 312 names the agent first and the combo second: the content of this
    // test has no combo 9, which the character reports.
    CLogCapture::Take();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pair(312, 40, 9))); }), 0u);
    bool reported = false;
    for (const std::string& line : CLogCapture::Take())
        reported = reported || line.find("no combo 9") != std::string::npos;
    EXPECT_TRUE(reported);
}

std::vector<std::pair<uint32_t, uint32_t>> g_shownAgents;

// Message 257 (agent id, milliseconds) goes to the world map's sink; without
// one it is dropped with a line, as before the world map existed.
TEST_F(CharCliMsgHandlers, TheAgentTheServerShowsForATimeReachesTheWorldMap) {
    g_shownAgents.clear();
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pair(257, 40, 5000))); }), 1u);
    CharClient::CharCliSetShowAgentSink([](uint32_t agentId, uint32_t ms) { g_shownAgents.emplace_back(agentId, ms); });
    EXPECT_EQ(DropsDuring([&] { ASSERT_TRUE(Feed(Pair(257, 40, 5000) + Pair(257, 0xFFFFFFFFu, 0))); }), 0u);
    CharClient::CharCliSetShowAgentSink(nullptr);
    EXPECT_EQ(g_shownAgents, (std::vector<std::pair<uint32_t, uint32_t>>{{40, 5000}, {0xFFFFFFFFu, 0}}));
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
