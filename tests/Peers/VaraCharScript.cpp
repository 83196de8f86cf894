#include "tests/Peers/VaraCharScript.h"

#include <cstring>
#include <sstream>

#include "tests/Peers/VaraGamePlayAnswers.h"
#include "tests/Peers/VaraNetPeer.h"

namespace {

bool Fail(std::string* error, int line, const std::string& what) {
    *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

bool ParseHex(const std::string& text, std::string* out) {
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (*end)
            return false;
        out->push_back(static_cast<char>(value));
    }
    return true;
}

bool ParseNumber(const std::string& text, uint64_t* value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtoull(text.c_str(), &end, 0);
    return !*end;
}

// Splits a line into words; a quoted word keeps its spaces and escapes.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                word += c;
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
                word += c;
            } else {
                word += c;
            }
        } else if (c == '#') {
            break;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            if (c == '"')
                quoted = true;
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

// A quoted wide text: "..." with \xNN, \" and \\ escapes.
bool ParseText(const std::string& text, std::u16string* out) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && i + 2 < text.size()) {
            if (text[i + 1] == 'x' && i + 4 < text.size()) {
                std::string byte;
                if (!ParseHex(text.substr(i + 2, 2), &byte))
                    return false;
                out->push_back(static_cast<unsigned char>(byte[0]));
                i += 3;
            } else {
                out->push_back(static_cast<unsigned char>(text[++i]));
            }
        } else {
            out->push_back(static_cast<unsigned char>(text[i]));
        }
    }
    return true;
}

bool AppendField(const std::string& field, MsgPeerWriter* writer) {
    const size_t colon = field.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string type = field.substr(0, colon);
    const std::string value = field.substr(colon + 1);
    uint64_t number = 0;
    if (type == "wstr") {
        std::u16string text;
        if (!ParseText(value, &text))
            return false;
        writer->String(text);
        return true;
    }
    if (type == "hex" || type == "guid") {
        std::string bytes;
        if (!ParseHex(value, &bytes) || (type == "guid" && bytes.size() != 16))
            return false;
        writer->Raw(bytes);
        return true;
    }
    if (type == "f32") {
        char* end = nullptr;
        const float f = std::strtof(value.c_str(), &end);
        if (*end)
            return false;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        writer->Dword(bits);
        return true;
    }
    if (!ParseNumber(value, &number))
        return false;
    if (type == "var")
        writer->Packed(static_cast<uint32_t>(number));
    else if (type == "byte" || type == "count" || type == "opt")
        writer->Byte(static_cast<uint8_t>(number));
    else if (type == "u16" || type == "count16")
        writer->Word(static_cast<uint16_t>(number));
    else if (type == "u32")
        writer->Dword(static_cast<uint32_t>(number));
    else if (type == "u64")
        writer->Qword(number);
    else
        return false;
    return true;
}

void EncodeValue(const MsgPeerField& field, const MsgPeerValue& value, MsgPeerWriter* writer);

void EncodeFields(const MsgPeerFields& fields, const std::vector<MsgPeerValue>& values, MsgPeerWriter* writer) {
    for (size_t i = 0; i < fields.size() && i < values.size(); ++i)
        EncodeValue(fields[i], values[i], writer);
}

void EncodeValue(const MsgPeerField& field, const MsgPeerValue& value, MsgPeerWriter* writer) {
    switch (field.type) {
        case PEER_PACKED:
            writer->Packed(static_cast<uint32_t>(value.number));
            break;
        case PEER_BYTE:
            writer->Byte(static_cast<uint8_t>(value.number));
            break;
        case PEER_WORD:
            writer->Word(static_cast<uint16_t>(value.number));
            break;
        case PEER_DWORD:
            writer->Dword(static_cast<uint32_t>(value.number));
            break;
        case PEER_QWORD:
            writer->Qword(value.number);
            break;
        case PEER_BYTES:
            writer->Raw(value.bytes);
            break;
        case PEER_STRING:
            writer->String(value.text);
            break;
        case PEER_CSTRING:
            writer->Raw(value.bytes + std::string(1, '\0'));
            break;
        case PEER_BUFFER8:
            writer->Buffer8(value.bytes);
            break;
        case PEER_BUFFER16:
            writer->Buffer16(value.bytes);
            break;
        case PEER_ARRAY16:
            writer->Word(static_cast<uint16_t>(value.number));
            for (const auto& item : value.items)
                EncodeFields(field.element, item, writer);
            break;
        default:  // PEER_ARRAY8, PEER_OPTIONAL
            writer->Byte(static_cast<uint8_t>(value.number));
            for (const auto& item : value.items)
                EncodeFields(field.element, item, writer);
            break;
    }
}

}  // namespace

bool VaraCharScriptParse(const std::string& text, std::vector<VaraCharStep>* steps, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> words = Words(line);
        if (words.empty())
            continue;
        VaraCharStep step;
        step.line = number;
        const std::string& name = words[0];
        if (name == "send" || name == "expect") {
            uint64_t id = 0;
            if (words.size() < 2 || !ParseNumber(words[1], &id) || id > 0xFFFF)
                return Fail(error, number, "a message id");
            step.kind = name == "send" ? VaraCharStep::SEND : VaraCharStep::EXPECT;
            step.id = static_cast<uint16_t>(id);
            MsgPeerWriter writer(step.id);
            for (size_t i = 2; i < words.size(); ++i) {
                if (!AppendField(words[i], &writer))
                    return Fail(error, number, "bad field " + words[i]);
            }
            step.bytes = writer.Bytes();
        } else {
            static const std::pair<const char*, VaraCharStep::Kind> kinds[] = {
                {"agent", VaraCharStep::AGENT}, {"remove-agent", VaraCharStep::REMOVE_AGENT},
                {"event", VaraCharStep::EVENT}, {"call", VaraCharStep::CALL},
                {"disconnect", VaraCharStep::DISCONNECT}};
            bool known = false;
            for (const auto& kind : kinds) {
                if (name == kind.first) {
                    step.kind = kind.second;
                    known = true;
                }
            }
            if (!known)
                return Fail(error, number, "unknown step " + name);
            step.words.assign(words.begin() + 1, words.end());
        }
        steps->push_back(std::move(step));
    }
    return true;
}

const MsgPeerSchema& VaraCharPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = GamePeerSchema();
        // The chat's requests: guild, megaphone, channel and whisper lines, commands.
        GamePlayPeerAddChatRequests(&s);
        // The guild's requests: the bank session's and the others.
        GamePlayPeerAddGuildRequests(&s);
        const MsgPeerField var(PEER_PACKED), byte(PEER_BYTE), word(PEER_WORD), f32(PEER_DWORD);
        const MsgPeerField vec2(PEER_BYTES, 8);
        // The agent reports of module 1: head (agent, tick, flags), behaviour
        // (id, bytes), where the sender saw the character (optional), facings
        // as two angles, a move's optional tail.
        const MsgPeerField dword(PEER_DWORD), behaviorBytes(PEER_BUFFER8, 120);
        const MsgPeerField motion(PEER_OPTIONAL, 0,
                                  {dword, dword, dword, dword, dword, {PEER_OPTIONAL, 0, {dword, dword, dword, dword}},
                                   byte, byte});
        const MsgPeerField tail(PEER_OPTIONAL, 0, {dword, dword, {PEER_OPTIONAL, 0, {dword, dword, dword, dword}}});
        s[3] = {word, dword, byte};
        s[4] = {word, dword, byte, motion};
        s[5] = {word, dword, dword};
        s[6] = {word, dword, byte, dword, behaviorBytes, word};
        s[7] = {word, dword, byte, dword, behaviorBytes, motion, word, word, dword};
        s[8] = {word, dword, byte, dword, behaviorBytes, motion};
        s[9] = {word, dword, byte, dword, behaviorBytes, motion, dword, dword, dword, word, word, tail};
        s[12] = {word, dword, byte, dword, behaviorBytes, word, word, word};
        s[13] = {word, dword, byte, dword, behaviorBytes, dword, dword, dword, dword, word, word, byte};
        s[14] = {word, dword, byte, byte, dword};
        s[15] = {word};
        s[16] = {dword, dword, dword, dword, dword, dword, byte, byte, byte};
        s[17] = {word, dword, byte, dword, behaviorBytes, word, word};
        s[18] = {word, dword, byte, dword, behaviorBytes};
        s[19] = {word, dword, byte, dword, dword, dword, dword};
        s[22] = {byte};                                          // VIP skill
        s[177] = {var, var};                                     // conversation: the choice
        s[178] = {var};                                          // conversation: the end
        s[174] = {byte};                                         // a server's cinematic ended: skipped
        // A created character: name, 48 appearance bytes, profession, level,
        // flags, the answers and 24 colours.
        s[280] = {{PEER_STRING, 20}, {PEER_BYTES, 48}, byte, byte, var, {PEER_ARRAY8, 32, {byte}}};
        for (int i = 0; i < 24; ++i)
            s[280].push_back(var);
        s[24] = {word};
        s[25] = {{PEER_BYTES, 16}};
        s[35] = {word, word, var, byte};                         // collection deposit: item, quantity
        s[36] = {word, word, byte, word, byte};                  // withdraw: bag value, slot, quantity
        s[39] = {byte, {PEER_BYTES, 16}};                        // to a user
        s[40] = {byte, var};                                     // to a parcel
        s[41] = {byte, {PEER_STRING, 133}, {PEER_STRING, 371}, {PEER_STRING, 138}, {PEER_STRING, 42}, var};
        s[53] = {var, byte};
        s[54] = {};
        s[55] = {var, var, var, var, var};                       // dye an armour item: four dyes, the item
        s[58] = {byte, byte};                                    // equipment slot hidden
        s[59] = {var, byte, byte, var};                          // move an item
        s[60] = {var};                                           // container window
        s[68] = {var, var};                                      // remove upgrades
        s[76] = {var, var};                                      // choose item stats
        s[77] = {var, var, var};                                 // apply an upgrade
        s[91] = {{PEER_ARRAY8, 10, {vec2}}, var};                // map pings
        s[92] = {byte, {PEER_ARRAY8, 255, {vec2}}, var};         // map stroke
        s[101] = {{PEER_BYTES, 12}};                             // the reported point
        s[102] = {};
        s[103] = {var, {PEER_STRING, 32}};
        s[107] = {word};                                         // movement-state word
        s[112] = {var};                                          // target
        s[114] = {var, var, var, var, var};                      // fix(4): four values, no count
        s[115] = {};
        s[116] = {var, f32, f32, f32, var, f32};                 // agent, position, value
        s[118] = {byte};                                         // clear waypoint
        s[119] = {vec2, byte};                                   // set waypoint
        s[120] = {{PEER_BUFFER16, 8064}};                        // character preferences
        s[117] = {{PEER_BYTES, 16}, var};                        // a record for an item
        s[133] = {var};                                          // point of interest
        s[134] = {var, {PEER_BYTES, 16}};                        // point of interest with a value
        s[135] = {};                                             // release the downed state
        s[155] = {var};                                          // character value
        s[143] = {var};                                          // buy a skill
        s[144] = {var, byte, byte};                              // equip a skill: skill, slot, locale
        s[145] = {var};                                          // skill bar value
        s[146] = {var};                                          // engage an agent
        s[147] = {var};                                          // engaged agent
        s[156] = {};                                             // timed out
        s[157] = {var};                                          // record value
        s[160] = {var, byte};
        s[49] = {};
        s[80] = {byte};                                          // pet swap (1: forced)
        s[81] = {byte, var};                                     // pet command, target
        s[82] = {};                                              // pet action
        s[83] = {byte};                                          // pet mode
        s[84] = {byte, var};                                     // pet slot, companion
        s[85] = {byte, {PEER_STRING, 32}};                       // pet slot, name
        s[26] = {var, byte};                                     // achievement reward claim
        s[140] = {var};                                          // reward track selected
        s[141] = {var, byte};                                    // reward track slot claimed
        s[142] = {var, byte};                                    // reward track choice
        s[165] = {var, var};                                     // use an unlock
        s[128] = {var, byte};                                    // story choice: record, option
        s[130] = {var};                                          // quest reward item
        s[131] = {};                                             // story request
        s[113] = {var};                                          // dungeon reward chosen
        s[137] = {var};                                          // reward claimed
        s[136] = {var};                                          // the forge's recipes of an item
        s[138] = {var, var};                                     // reward claimed with a choice
        s[132] = {byte};                                         // guest-completion answer
        s[150] = {var, byte};                                    // specialization, slot
        s[151] = {var, byte, byte};                              // major trait, specialization slot, trait slot
        s[152] = {var};                                          // unlock a specialization
        s[161] = {byte, byte};                                   // trait line points
        s[162] = {};
        s[163] = {var};                                          // trait guide used
        s[121] = {byte, byte};                                   // legend chosen: swap flag, legend
        s[166] = {var, byte};                                    // WvW ability rank bought
        s[277] = {};                                             // a session without a language report
        s[282] = {};                                             // the map loader finished
        s[226] = {};                                             // leave the instance
        s[233] = {var};                                          // loot: refresh a lootable
        s[234] = {var};                                          // close it
        s[235] = {var, var};                                     // take an item
        s[236] = {var, var};                                     // take a currency
        s[237] = {var, byte};                                    // open, with flags
        s[238] = {{PEER_ARRAY8, 32, {var}}, byte};               // loot nearby: lootables, flags
        // Mail (module 28): delete, parcel actions, read, return, take an
        // item, trading-post listings, a letter in three parts, pickup.
        s[259] = {var};
        s[260] = {var, var};
        s[261] = {var};
        for (uint32_t id = 262; id <= 265; ++id)
            s[id] = {var, var};
        s[266] = {var, var, var};
        s[267] = {var, var, word, var};
        s[268] = {var, var, {PEER_ARRAY8, 255, {word, var}}};
        s[269] = {var, {PEER_ARRAY8, 5, {var, byte}}};
        s[270] = {{PEER_STRING, 513}};
        s[271] = {{PEER_STRING, 73}, {PEER_STRING, 33}, var, word, var, byte};
        s[356] = {};
        // Group finding (module 26): the own party or squad channel's
        // description, language, listing and withdrawal, each with the
        // reason's index.
        const MsgPeerField channelId(PEER_BYTES, 16);
        s[229] = {channelId, var, {PEER_STRING, 133}};
        s[230] = {channelId, var, var};
        s[231] = {channelId, var};
        s[232] = {channelId, var};
        // The party's and the squad's narrow texts.
        s[313] = {{PEER_CSTRING, 128}};
        s[314] = {{PEER_CSTRING, 128}};
        s[317] = {byte, {PEER_STRING, 384}, byte};               // a bug report's piece: kind, text, final
        s[295] = {byte};                                         // a redirect answered
        s[298] = {byte};                                         // the active queue entry answered
        // Instrument play, crafting, minipets, the PvP hero and the PvP choices.
        s[31] = {byte, byte, byte, {PEER_ARRAY8, 5, {var}}};    // notes: three bytes, values
        s[32] = {f32, byte, byte};                               // timing
        s[33] = {f32, byte};
        s[46] = {};                                              // stop crafting
        s[47] = {var, var};                                      // craft: recipe, quantity
        s[98] = {var};                                           // summon a minipet
        s[99] = {};                                              // dismiss it
        s[100] = {byte};                                         // minipet option
        s[122] = {var};                                          // select a PvP hero
        s[123] = {var};
        s[124] = {var};
        s[125] = {byte, var};                                    // weapon upgrade: index, record
        s[126] = {{PEER_BYTES, 16}};
        s[127] = {var, byte};                                    // pair: first record, flag
        s[153] = {var, var, var, byte};                          // survey: instance, times, closing byte
        s[154] = {var, byte, byte, {PEER_STRING, 255}};          // survey answer: instance, question, answer, text
        // The four adventure requests.
        s[27] = {};
        s[28] = {};
        s[29] = {};
        s[30] = {};
        // The wardrobe: glider skin and its dyes, mail carrier, outfit, its dyes, hidden, take off.
        s[50] = {word};
        s[51] = {word, word, word, word};
        s[90] = {word};
        s[106] = {word};
        s[108] = {word, word, word, word};
        s[109] = {byte};
        s[111] = {};
        // The vendor panels: buy, buy back, sell, the sell tab, select a tab, closed.
        s[357] = {var, var, var, byte, byte, var};
        s[358] = {var, var, var};
        s[359] = {var, var, var, var, var};
        s[360] = {var, var};
        s[361] = {var, var, var};
        s[362] = {var};
        // The key of an enciphered asset: asset type, content id.
        s[320] = {f32, f32};
        // Competitive play: entering a match's game (map, session) and
        // joining a queue (queue, join id, queue bits, join value).
        const MsgPeerField guid(PEER_BYTES, 16);
        s[246] = {guid, guid};
        s[247] = {guid, guid, var, var};
        // World versus world: a value, a declined and an answered choice;
        // the big battle command; claim, option flag, slot upgrade (claimable,
        // request number, upgrade, slot).
        s[365] = {f32};
        s[366] = {};
        s[367] = {word};
        s[21] = {var};
        s[167] = {guid};
        s[168] = {guid, var, byte};
        s[169] = {guid, var, var, byte};
        // The squad: ready, a subgroup's lock, a member's leech flag, a
        // member's move, the markers cleared, a location marker, an agent
        // marker. The votes: a choice, the owner's cancel.
        s[322] = {word};
        s[323] = {word, word};
        s[324] = {guid, byte};
        s[325] = {guid, word, word};
        s[326] = {var};
        s[327] = {f32, f32, f32, f32, word};
        s[328] = {var, word};
        s[363] = {var, var};
        s[364] = {var};
        // Custom servers: a list change (server, id), the password, two
        // plain requests and the settings.
        for (uint16_t id = 329; id <= 336; ++id)
            s[id] = {guid, guid};
        s[338] = {guid, {PEER_STRING, 17}};
        s[339] = {};
        s[341] = {{PEER_STRING, 65}};
        s[342] = {var, guid};
        s[344] = {guid, var, {PEER_ARRAY8, 32, {var}}, {PEER_STRING, 65}, {PEER_STRING, 65}, {PEER_STRING, 17},
                  byte, byte, byte, byte, word, byte, byte};
        // The PvP game's requests: player ids, bytes, a team, a camera.
        for (uint16_t id : {248, 249, 250, 255, 256, 258})
            s[id] = {var};
        for (uint16_t id : {251, 254, 257})
            s[id] = {};
        s[252] = {byte};
        s[253] = {byte};
        return s;
    }();
    return schema;
}

std::string VaraCharEncode(const MsgPeerSchema& schema, const MsgPeerMessage& message) {
    MsgPeerWriter writer(message.id);
    const auto found = schema.find(message.id);
    if (found != schema.end())
        EncodeFields(found->second, message.fields, &writer);
    return writer.Bytes();
}

std::string VaraCharHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
