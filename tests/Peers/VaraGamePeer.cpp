#include "tests/Peers/VaraGamePeer.h"

#include <bit>
#include <cstring>

#include "tests/Peers/VaraCharScript.h"
#include "tests/Peers/VaraGameObjects.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Peers/VaraSpecialEventPeer.h"

namespace {

// Connections the peer serves (a client joins once per map).
constexpr unsigned GAME_PEER_SESSIONS = 16;
constexpr int GAME_PEER_IDLE_MS = 600000;
// The session requests read by id: the map loader's answers (282: the map
// failed, 284: the map is in), languages (285), the language settings.
constexpr uint16_t CLI_MAP_LOADED = 282;
constexpr uint16_t CLI_MAP_LOADED_FLAG = 284;
constexpr uint16_t CLI_LANGUAGES = 285;
// A created character: its name, appearance, profession, level, flags,
// biography answers and 24 colours.
constexpr uint16_t CLI_CREATE_CHARACTER = 280;
constexpr unsigned CREATE_COLOURS = 24;
// The controlled character's reports: its behaviour (18) and the move it
// applied (9).
constexpr uint16_t CLI_AGENT_BEHAVIOR = 18;
constexpr uint16_t CLI_AGENT_MOVE = 9;
// A server-started map cinematic ended (its id).
constexpr uint16_t CLI_MAP_CINEMATIC_ENDED = 272;

std::string ScriptBytes(const std::string& text) {
    std::vector<VaraCharStep> steps;
    std::string error, bytes;
    if (!VaraCharScriptParse(text, &steps, &error))
        return bytes;
    for (const VaraCharStep& step : steps)
        bytes += step.bytes;
    return bytes;
}

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

const MsgPeerSchema& GamePlayPeerSchema() {
    static const MsgPeerSchema schema = [] {
        MsgPeerSchema s = VaraCharPeerSchema();
        const MsgPeerField byte(PEER_BYTE);
        s[277] = {};
        s[CLI_MAP_LOADED] = {};
        s[CLI_MAP_LOADED_FLAG] = {};
        s[CLI_LANGUAGES] = {byte, byte};
        s[288] = {byte};
        s[289] = {byte};
        s[292] = {};
        s[CLI_MAP_CINEMATIC_ENDED] = {MsgPeerField(PEER_PACKED)};
        const MsgPeerField packed(PEER_PACKED);
        MsgPeerFields create = {MsgPeerField(PEER_STRING, 20), MsgPeerField(PEER_BYTES, 48), byte, byte, packed,
                                MsgPeerField(PEER_ARRAY8, 32, {byte})};
        for (unsigned i = 0; i < CREATE_COLOURS; ++i)
            create.push_back(packed);
        s[CLI_CREATE_CHARACTER] = create;
        return s;
    }();
    return schema;
}

std::string GamePlayPeerWorldMessages(const std::u16string& character) {
    std::string name;
    for (char16_t c : character)
        name += c == '"' || c == '\\' || c < 32 || c > 126 ? '?' : static_cast<char>(c);
    // The player (1) and its character (agent 50, the key of player 1) at
    // the map's middle, the other agent (51, a monster of species 55) to
    // its west, each on the ground there; both enter the world, the player
    // owns and controls agent 50 and its data is complete; then the agent
    // layer hands the client its character.
    const std::string hero = "f32:0 f32:0 f32:" + std::to_string(MapGenGroundHeight(0, 0));
    const std::string other = "f32:-100 f32:0 f32:" + std::to_string(MapGenGroundHeight(-100, 0));
    return ScriptBytes("send 313 var:1 wstr:\"" + name +
                       "\" guid:a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1a1 var:77\n"
                       "send 28 u16:50 u32:0 byte:0 u32:1 byte:0 byte:0 u32:805306369 byte:0 byte:0 " + hero +
                       " u32:0 u16:0 u16:0 f32:300 f32:3 f32:64 f32:16\n"
                       "send 28 u16:51 u32:0 byte:0 u32:2 byte:0 byte:0 u32:536870967 byte:0 byte:0 " + other +
                       " u32:0 u16:0 u16:0 f32:250 f32:3 f32:64 f32:16\n"
                       "send 37 u16:50 u32:0 byte:0 byte:12 byte:0 " + hero + " u32:0 u16:0 u16:0\n"
                       "send 37 u16:51 u32:0 byte:0 byte:2 byte:0 " + other + " u32:0 u16:0 u16:0\n"
                       "send 273 var:51 wstr:\"Wolf\" byte:1 opt:0 opt:0\n"
                       "send 136 var:50\n"
                       "send 136 var:51\n"
                       "send 319 var:1 var:50\n"
                       "send 320 var:1 var:50\n"
                       "send 316\n"
                       "send 68 u16:50\n");
}

std::string GamePlayPeerLifeEvent(uint16_t agent, uint32_t tick, uint8_t event) {
    // Agent event 69: the head (agent, tick, the sequence flag a controlled
    // character's events need), the behaviour's id and its bytes: 12 for
    // a down or a defeat, 2 for a revival (the event and its kind, 0).
    const uint8_t size = event == GAME_PEER_EVENT_ALIVE ? 2 : 12;
    MsgPeerWriter writer(69);
    writer.Word(agent).Dword(tick).Byte(0x10).Dword(0).Byte(size).Byte(event);
    for (unsigned i = 1; i < size; ++i)
        writer.Byte(0);
    return writer.Bytes();
}

std::string GamePlayPeerMapCinematic(uint32_t cinematicId) {
    // {id, speaker (none), groups: {name, two content key ids and keys,
    // objects: {two words, name, continent x and y}}, sectors, value}.
    return MsgPeerWriter(767)
        .Packed(cinematicId)
        .Packed(0)
        .Byte(1)
        .String(u"Coast")
        .Packed(0)
        .Packed(0)
        .Qword(0)
        .Qword(0)
        .Byte(1)
        .Packed(0)
        .Packed(0)
        .String(u"Beacon")
        .Dword(std::bit_cast<uint32_t>(250.0f))
        .Dword(std::bit_cast<uint32_t>(-40.0f))
        .Byte(0)
        .Word(0)
        .Bytes();
}

MsgPeerHandler GamePlayPeerCreateHandler(std::function<void(const GamePeerCreated& character)> created,
                                         std::function<void(const std::string& line)> say) {
    return [created, say](CMsgPeerSession&, const MsgPeerMessage& m) {
        const std::u16string name = m.Text(0);
        if (name.empty()) {
            if (say)
                say("a character without a name was not created");
            return;
        }
        if (created)
            created({name, m.Bytes(1), m.U(2)});
        if (say)
            say("character " + Utf8(name) + " created, profession " + std::to_string(m.U(2)));
    };
}

CGamePlayPeer::CGamePlayPeer(const GamePlayPeerOptions& options, Sink sink)
    : m_options(options),
      m_sink(std::move(sink)),
      m_character(options.character),
      m_peer(GamePlayPeerSchema(), GAME_PEER_JOIN_BYTES) {
    for (unsigned i = 0; i < GAME_PEER_SESSIONS; ++i) {
        CMsgPeerScript script;
        if (m_options.refuseError)
            script.RefuseWithError(m_options.refuseError, 0, 0, 0);
        else
            script.Do([this](CMsgPeerSession& session) { Serve(session); });
        m_peer.AddScript(std::move(script));
    }
}

void CGamePlayPeer::Serve(CMsgPeerSession& session) {
    ++m_joins;
    // A join without a map (the word at 24 of the join record) is the
    // character creation's: no map to send, only the creation to take.
    const std::string& join = session.ConnectData();
    const bool creation = join.size() >= 28 && join.compare(24, 4, std::string(4, '\0')) == 0;
    if (creation) {
        Say("the game server took the character creation's join");
        MsgPeerMessage m;
        while (session.Next(&m, GAME_PEER_IDLE_MS))
            if (m.id == CLI_CREATE_CHARACTER)
                GamePlayPeerCreateHandler(m_options.created, m_sink)(session, m);
        Say("the character creation's connection ended");
        return;
    }
    Say("the game server took the join");
    bool populated = false;
    uint32_t tick = 10;
    // The map the player is on (player 1, world 2004, instance 0), then the
    // spawn the loader takes.
    session.Send(MsgPeerWriter(810).Packed(1).Packed(m_options.mapId).Packed(2004).Packed(0).Byte(0).Byte(0));
    session.Send(MsgPeerWriter(807)
                     .Dword(std::bit_cast<uint32_t>(m_options.spawn[0]))
                     .Dword(std::bit_cast<uint32_t>(m_options.spawn[1]))
                     .Dword(std::bit_cast<uint32_t>(m_options.spawn[2]))
                     .Dword(0)
                     .Dword(0)
                     .Dword(0)
                     .Dword(0)
                     .Word(0)
                     .Byte(0)
                     .Dword(0)
                     .Dword(0));
    Say("map " + std::to_string(m_options.mapId) + " sent");
    MsgPeerMessage m;
    while (session.Next(&m, GAME_PEER_IDLE_MS)) {
        switch (m.id) {
            case CLI_MAP_LOADED:
                Say("the client could not load the map");
                break;
            case CLI_MAP_LOADED_FLAG:
                if (populated)
                    break;
                populated = true;
                {
                    std::u16string character;
                    {
                        std::lock_guard<std::mutex> lock(m_lock);
                        character = m_character;
                    }
                    // The player enters the world once its character stands in it.
                    session.Send(GamePlayPeerWorldMessages(character) + MsgPeerWriter(784).Bytes());
                    Say("the client has the map: " + Utf8(character) + " and Wolf sent, the player let in");
                    session.Send(GamePlayPeerObjectMessages());
                    Say("a container, a turret and its attack target sent");
                    session.Send(GamePlayPeerStun(OTHER_AGENT, HERO_AGENT, 60000, 2));
                    Say("Wolf stunned by the hero");
                    session.Send(GamePlayPeerSpecialEventMessages());
                    Say("the seven special-event messages sent");
                    if (m_options.mapCinematic) {
                        session.Send(GamePlayPeerMapCinematic(m_options.mapCinematic));
                        Say("map cinematic " + std::to_string(m_options.mapCinematic) + " started");
                    }
                }
                break;
            case CLI_CREATE_CHARACTER:
                GamePlayPeerCreateHandler(m_options.created, m_sink)(session, m);
                break;
            case CLI_MAP_CINEMATIC_ENDED:
                Say("the client's map cinematic " + std::to_string(m.U(0)) + " ended (272)");
                break;
            case CLI_AGENT_BEHAVIOR:
            case CLI_AGENT_MOVE: {
                if (m.U(0) != HERO_AGENT)
                    break;
                const unsigned moves = ++m_moves;
                // The other agent walks a short way east, as the hero does.
                tick += 4;
                session.Send(MsgPeerWriter(46)
                                 .Word(OTHER_AGENT)
                                 .Dword(tick)
                                 .Byte(0)
                                 .Dword(3)
                                 .Byte(0)
                                 .Byte(0)
                                 .Dword(std::bit_cast<uint32_t>(1.0f))
                                 .Dword(0)
                                 .Dword(0)
                                 .Word(0)
                                 .Word(0)
                                 .Byte(1)
                                 .Dword(250)
                                 .Dword(200)
                                 .Byte(0));
                if (moves == 1 || moves % 10 == 0)
                    Say("the hero's move " + std::to_string(moves) + " answered");
                // The hero goes down at its second move, is defeated at the
                // third and revived at the fourth: the character's own
                // events, one at a time, as a fight would send them.
                if (moves >= 2 && moves <= 4) {
                    static constexpr uint8_t LIFE[] = {GAME_PEER_EVENT_DOWNED, GAME_PEER_EVENT_DEAD,
                                                       GAME_PEER_EVENT_ALIVE};
                    static constexpr const char* WHAT[] = {"down", "defeated", "revived"};
                    session.Send(GamePlayPeerLifeEvent(HERO_AGENT, tick, LIFE[moves - 2]));
                    Say(std::string("the hero is ") + WHAT[moves - 2]);
                }
                break;
            }
            default:
                break;
        }
    }
    Say("the game connection ended");
}

std::vector<std::string> CGamePlayPeer::Failures() {
    std::vector<std::string> failures;
    const size_t accepted = m_peer.Accepted();
    if (!m_peer.WaitFinished(accepted, 0))
        return failures;
    for (size_t i = 0; i < accepted; ++i)
        for (const std::string& failure : m_peer.Result(i).failures)
            failures.push_back(failure);
    return failures;
}
