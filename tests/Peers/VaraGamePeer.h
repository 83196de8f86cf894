#pragma once
// The game server of a play on loopback, over the scriptable message peer:
// it takes the client's join (the 84-byte join record), or refuses it in
// the key exchange; puts the client on its map (810) and sends the map's
// spawn (807); once the client has the map file (284) it makes the
// player's character and one other agent (agent messages of module 1) and
// the player's character messages, gives the client control of its
// character and lets the player in (784), puts the world's objects beside
// them (VaraGameObjects.h), then runs one special event
// through its seven messages (VaraSpecialEventPeer.h), shows a counter
// objective and a WvW match (VaraCompetitivePeer.h) and, when asked to,
// starts a map cinematic over the map (767), whose end the client tells
// (272), after which it may start a dialogue scene (523) whose end the
// client tells (174). It counts the moves the controlled character reports (the agent's
// reports and the movement link's 101, 102 and 107). The hero comes with a
// skill bar; each skill the client uses (client behaviour commands 25 to
// 28) is cast and finished at the hero's next report or when its time is
// over, and the first use starts a fight: the hero goes down, is defeated
// and revived. Between the client's messages the other agent wanders
// around where it stands; it has a lootable that opens when the client
// asks; the PvP game's state is sent at each join (VaraGamePlayAnswers.h).
// The first line the client says in the chat (172) is heard by Bram the
// Miller, who opens a conversation of three lines with the player; each
// answer the client sends (177) gets the next line until the last, after
// which the server ends the conversation; the client's 177 and 178 are
// said byte for byte.
// The game's connection lasts as long as the client keeps it, or until the
// player leaves the game.
//
// What it saw goes to a line sink (the account service prints the lines):
// the first message of each kind as it comes, and when a connection ends,
// how many of each kind it received.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/Peers/MsgPeer.h"
#include "tools/DataGen/DataGenStarter.h"
#include "tools/MapGen/MapGenGround.h"

// A character the client created: its name, its 48 appearance bytes (race
// at 27, sex at 29) and its profession.
// The played hero's chest dyes unless its creation picked others.
constexpr std::array<uint16_t, 4> GAME_PEER_DEFAULT_CHEST_DYES = {DATAGEN_DYE_COBALT, DATAGEN_DYE_OCHRE, 0, 0};

struct GamePeerCreated {
    std::u16string name;
    std::string appearance;
    uint32_t profession;
    // The dyes picked for the chest's four channels (the request's first
    // sent equipment slot, the chest's): 0 the armour's own colour.
    uint16_t chestDyes[4] = {};
};

// The world clock: five minutes a game hour (10:00 and 23:00).
constexpr uint32_t GAME_PEER_WORLD_CLOCK_DAY = 10 * 300000, GAME_PEER_WORLD_CLOCK_NIGHT = 23 * 300000;

struct GamePlayPeerOptions {
    uint32_t mapId = 10;
    // On the generated map's ground at its middle.
    float spawn[3] = {0, 0, MapGenGroundHeight(0, 0)};
    std::u16string character = u"Hero";
    // The key exchange is refused with this error (0: accepted).
    uint16_t refuseError = 0;
    // The map cinematic started once the player is in (0: none).
    uint32_t mapCinematic = 0;
    // The dialogue scene started (523, the hero its star, from line 0) once
    // the client tells the map cinematic ended (0: none); the client's
    // report of its end (174) is said with its skipped flag.
    uint32_t dialogueScene = 0;
    // The cinematic started (521, the hero its star) as the player is let
    // in on the first join, after the world's messages (0: none): it waits
    // out the game load.
    uint32_t cinematic = 0;
    // The player's flag 0 is set once the player is in (325): the map entry
    // notice's first prompt.
    bool playerFlag = false;
    // An instance offer is made once the player is in: group 3, the Old
    // Mill Cellar and the Flooded Cellar (678, two 677, 679); the client's
    // join (225) is said with its group and entry, and the join of group 3
    // brings the offer of a dungeon (group 4: its story and repeatable
    // modes), whose join brings an offer of two guild halls (group 5: the
    // hero's guild's, and another guild's that is closed).
    bool instanceOffer = false;
    // The hero holds three megaphones (item 5009) and its active quest
    // offers guest completion, the Fens' story the guest's other way (386,
    // 390); the megaphone's line (171) and the guest's answer (132) are
    // said as they come.
    bool questAndMegaphone = false;
    // Non-zero: this many ms after the client's map is loaded the map
    // layer 1 comes (765: the gate's props, standing as the map loaded,
    // hide), and as long again later layer 2 (765: they show again).
    uint32_t mapLayersLaterMs = 0;
    // The hero's inventory comes (208, 209) with two Wolf Pelts in its
    // overflow (721, 204), which did not fit.
    bool overflow = false;
    // The hero holds a name-change contract (721); the rename with it
    // (103) is said as it comes.
    bool nameChange = false;
    // The hero holds an appearance kit and a random-appearance ticket in
    // its bags (721, 202); the kit's use (44) is said with its look, the
    // ticket's (45) rolls a new look for the hero (149) and uses the
    // ticket up (221).
    bool appearanceKits = false;
    // The hero's wardrobe holds the outfit "Wayfarer" (299), in crimson and
    // cobalt (294), and shows it (296).
    bool outfit = false;
    // The hero holds this many orbs in its bags (721, 202), with its first
    // inventory (0: none).
    uint32_t orbs = 0;
    // The world holds still, for frames compared with a picture: the other
    // agent stays where it stands instead of wandering, and the world clock
    // is sent frozen.
    bool worldStill = false;
    // A letter from Ilsa waits in the hero's mailbox once the player is in
    // (746, 747, 749: a stack of two Wolf Pelts and 50 coins), with the
    // hero's bags (208, 209) for the letters the player writes. The mail
    // requests are said as they come: read (261), an item taken (266,
    // answered 753), the coins taken (260, answered 752), a return (262)
    // or delete (263; both answered 750), and a letter written (269-271,
    // answered 755 with success). The player's "/letter" brings a second
    // letter (747, 749) and the letter notice (510).
    bool mail = false;
    // Once the player is in, the server keeps the WvW battlefield (map 43)
    // pending for the player (821); the player's "/battlefield-closed" in
    // the chat takes it away again (822).
    bool wvwPendingMap = false;
    // A character the client created (280) is made on the login server.
    std::function<void(const GamePeerCreated& character)> created;
    // The first game connection is dropped at the hero's move of this
    // number (0: never), as a server that goes away does; later
    // connections are kept.
    unsigned dropAtMove = 0;
    // Group finding is offered for the map (734, then 733 with the map's id)
    // at the hero's move of this number (0: never).
    unsigned groupFindingAtMove = 0;
    // The world clock sent once the player is in (966), in milliseconds
    // of the two-hour day: 10:00 by default.
    uint32_t worldClockMs = GAME_PEER_WORLD_CLOCK_DAY;
    // The player is in and the greetings went out (the run's portal then
    // whispers the player).
    std::function<void()> arrived;
    // The player asked to join the squad of the commander of this agent
    // (365): the portal makes the player a member of a squad again.
    std::function<void(uint32_t agentId)> squadJoined;
    // The player created a squad under this commander icon (308): the
    // portal makes the player its commander.
    std::function<void(uint32_t icon)> squadCreated;
    // The player's group was advertised under this reason (231): the
    // portal publishes the reason in the party's channel data.
    std::function<void(uint32_t reason)> advertised;
    // The player's "/rowan": the portal invites the player into Rowan's
    // party.
    std::function<void()> partyInvitation;
    // The player's "/lanternwatch": the portal has a second guild invite
    // the player's account.
    std::function<void()> guildInvitation;
};

// The game peer's schema: the character, agent and session requests, and
// the created character (280).
const MsgPeerSchema& GamePlayPeerSchema();
// The server's messages that put the player's character (agent 50) and
// another agent (51, "Wolf") into the map, in order, both standing on the
// generated map's ground. The hero's core stats name the profession it was
// created with (0: the one of its name's default look).
std::string GamePlayPeerWorldMessages(const std::u16string& character, uint32_t profession = 0);

// A life event of a character (agent event 69): down, defeat, revival.
constexpr uint8_t GAME_PEER_EVENT_DEAD = 37, GAME_PEER_EVENT_DOWNED = 38, GAME_PEER_EVENT_ALIVE = 58;
std::string GamePlayPeerLifeEvent(uint16_t agent, uint32_t tick, uint8_t event, uint8_t kind = 0);
// An emote a character plays (an agent action, order kind 68): the emote,
// the agent it is aimed at (0: none) and how long it lasts.
std::string GamePlayPeerEmote(uint16_t agent, uint32_t tick, uint32_t emoteId, uint32_t targetAgent, uint32_t ms);
// A map cinematic the server starts (767): one group, "Coast", with one
// object, "Beacon", at continent point (250, -40); no speaker, no sectors.
std::string GamePlayPeerMapCinematic(uint32_t cinematicId);
// The cinematic messages: play a cinematic for a star agent (521), stop
// the one of a definition (522), play a dialogue scene from a line (523).
std::string GamePlayPeerCinematic(uint32_t starAgent, uint32_t definitionId);
std::string GamePlayPeerCinematicStop(uint32_t definitionId);
std::string GamePlayPeerDialogueScene(uint32_t starAgent, uint32_t definitionId, uint8_t startLine);

// The game server's answer to a created character (280): the character
// goes to the login server's account through created, and the line is said.
MsgPeerHandler GamePlayPeerCreateHandler(std::function<void(const GamePeerCreated& character)> created,
                                         std::function<void(const std::string& line)> say);

class CGamePlayPeer {
public:
    using Sink = std::function<void(const std::string& line)>;
    CGamePlayPeer(const GamePlayPeerOptions& options, Sink sink);
    uint16_t Port() const { return m_peer.Port(); }
    unsigned Joins() const { return m_joins.load(); }
    unsigned Moves() const { return m_moves.load(); }
    unsigned MoveLinkReports() const { return m_moveLinkReports.load(); }
    unsigned SkillUses() const { return m_skillUses.load(); }
    // What went wrong on the connections that have ended (unknown or
    // malformed client messages, a link that ended early).
    std::vector<std::string> Failures();
    // The character later joins play (the login server's selection).
    // The character played; its chest worn in the dyes given (a created
    // character's), else in cobalt and ochre.
    void SetCharacter(const std::u16string& name, const std::array<uint16_t, 4>* chestDyes = nullptr) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_character = name;
        m_chestDyes = chestDyes ? *chestDyes : GAME_PEER_DEFAULT_CHEST_DYES;
    }

    // The player leaves the game (the login server's notice 30): the game
    // connection in play ends.
    void Leave() { ++m_leaves; }

    // The agent ids of the two agents.
    static constexpr uint16_t HERO_AGENT = 50;
    static constexpr uint16_t OTHER_AGENT = 51;
    // The bard's character (player 2), east of the hero.
    static constexpr uint16_t BARD_AGENT = 52;

private:
    void Serve(CMsgPeerSession& session);
    // A creation request: its bytes said, then the character made.
    void TakeCreate(CMsgPeerSession& session, const MsgPeerMessage& m);
    // A line of what the server sends is said before the bytes go: it then
    // comes before whatever the client logs on their arrival.
    void Say(const std::string& line) const {
        if (m_sink)
            m_sink(line);
    }
    // A message of the client's, byte for byte as it came.
    void SayWire(const MsgPeerMessage& m) const;

    GamePlayPeerOptions m_options;
    Sink m_sink;
    std::mutex m_lock;
    std::u16string m_character;
    // The professions of the characters created here, by name.
    std::map<std::u16string, uint32_t> m_createdProfessions;
    std::array<uint16_t, 4> m_chestDyes = GAME_PEER_DEFAULT_CHEST_DYES;
    std::array<uint16_t, 4> ChestDyes() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_chestDyes;
    }
    std::atomic<unsigned> m_joins{0};
    std::atomic<unsigned> m_moves{0};
    std::atomic<unsigned> m_moveLinkReports{0};
    std::atomic<unsigned> m_skillUses{0};
    std::atomic<unsigned> m_gameJoins{0};
    std::atomic<unsigned> m_leaves{0};
    // The hero's pet slots as the kennel requests left them (set when the
    // pets are sent).
    std::u16string m_petNames[4];
    // The hero's first pet rename unlocks a companion (249) once.
    bool m_companionUnlocked = false;
    // The skills the client equipped, by skill bar slot (locale 0).
    std::map<uint32_t, uint32_t> m_slotSkills;
    uint32_t m_petCompanions[4] = {};
    // Last: its sessions call the members above until it has ended them.
    CMsgPeer m_peer;
};
