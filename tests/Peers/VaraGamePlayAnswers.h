#pragma once
// What the loopback game server of a play sends besides the world and reads
// of the client's commands: the hero's skill bar, its answers to the skill
// uses the client commands (a cast of the skill, and the cast's end), a
// lootable and its opening, the PvP game's state, and the loot requests the
// client may send.

#include <cstdint>
#include <string>

#include "tests/Peers/MsgPeer.h"

// The skills the hero's bar holds (the play content's, ContentSet.h): Bolt
// in slot 1, Flare in slot 2; a second use within the recharge is refused
// by the client itself.
constexpr uint32_t GAME_PEER_SKILL_BOLT = 2, GAME_PEER_SKILL_FLARE = 3;
constexpr uint8_t GAME_PEER_BOLT_SLOT = 1, GAME_PEER_FLARE_SLOT = 2;
// The Warrior's burst skill, learned: the mechanic's palette puts it in
// profession slot 12 (no placing message; slots 12 to 16 are the mechanic's).
constexpr uint32_t GAME_PEER_SKILL_WARRIOR_BURST = 8;
// Long enough that the tour's click on Bolt's slot, some 20 s after its key
// and more on a loaded machine, still finds it recharging.
constexpr uint32_t GAME_PEER_RECHARGE_MS = 90000;
// The cast's duration; the cast's end comes with the hero's next report.
constexpr uint16_t GAME_PEER_CAST_MS = 400;
// The server's id of the ground skill's effect, and how long it shows.
constexpr uint32_t GAME_PEER_GROUND_EFFECT_TRACK = 1;
constexpr uint32_t GAME_PEER_GROUND_EFFECT_MS = 3000;
// The other agent's lootable (it opens at once: type 1) and what it holds:
// the Wolf Pelt item the peer sends with it (GAME_PEER_ITEM).
constexpr uint32_t GAME_PEER_LOOTABLE = 7, GAME_PEER_LOOT_ITEM = 5001, GAME_PEER_LOOT_CURRENCY = 1,
                   GAME_PEER_LOOT_COINS = 25;
// The PvP game's state at the first join, and at every later one.
constexpr uint8_t GAME_PEER_PVP_STATE_FIRST = 3, GAME_PEER_PVP_STATE_LATER = 1;

// The guild the player represents (message 322 for player 1); the account
// service's portal tells its group, the player its leader.
inline constexpr const char* GAME_PEER_GUILD_ID = "4E696768-7400-5761-7463-680000000108";
// The portal user of the bard's player (player 2 of the game server).
inline constexpr const char* GAME_PEER_BARD_USER_ID = "B2B2B2B2-B2B2-B2B2-B2B2-B2B2B2B2B2B2";
inline constexpr const char* GAME_PEER_GUILD_MOTD = "Raid at the mill at nine";
std::string GamePlayPeerPlayerGuild(uint32_t playerId);
// The guild's name and tag, its emblem, keyed values and a result (messages
// 650, 652, 660, 653), and a guild vault session opened, completed and ended (641, 647, 648).
std::string GamePlayPeerGuildMessages();
// The guild vault's session, complete and open (bag 1: 2,500 coins).
std::string GamePlayPeerGuildVault();
// The guild's emblem (652): the shield and the star's face and rim in those
// colours of the emblem palette (1 blue, 2 gold, 3 red).
std::string GamePlayPeerGuildEmblem(uint16_t shield, uint16_t starFace, uint16_t starRim);
// The guild the player's character shows the emblem of (318), the game's guild.
std::string GamePlayPeerPlayerEmblemGuild(uint32_t playerId);
// The game's guild as a world object's owner: a gadget's (617) or an item agent's (709).
std::string GamePlayPeerObjectOwner(uint16_t message, uint32_t agentId);

// The player's (player 1, agent 50) skill bar: created, both skills learned
// and placed in their slots.
std::string GamePlayPeerSkillBar(uint16_t heroAgent, uint32_t playerId);
// A client command of the controlled character (agent message 18 whose
// behaviour begins with a command id): use a skill on an agent (25), at a
// point (26, 27, 28).
struct GamePlayPeerCommand {
    uint8_t command = 0;
    uint32_t sequence = 0;
    uint8_t slot = 0;
    uint32_t target = 0;
    float point[3] = {};
};
bool GamePlayPeerReadCommand(const MsgPeerMessage& message, GamePlayPeerCommand* out);
// The server's cast of the skill (agent message 26 with the skill order's
// record, a member of the controlled character's sequence) and its recharge
// on the bar (461).
// A use that no slot holds (a gathering) sends no recharge.
std::string GamePlayPeerSkillCast(uint16_t heroAgent, uint32_t tick, uint32_t sequence, uint32_t skill, uint8_t slot,
                                  uint32_t target, bool recharges = true);
// The missile of a skill cast at an agent: made at the caster's point
// (779) and launched straight at the target, tracking it (782); and its
// impact and end (781, 780).
// The server's effects (575-577): an effect started at a point of section
// 0 (tracked when the id is not 0, for the agent when it is not 0, turned by
// the heading), a tracked effect stopped, and an effect between two agents.
std::string GamePlayPeerEffectStart(uint32_t effectId, uint16_t agent, uint32_t durationMs, uint32_t trackedId,
                                    float heading, const float at[3]);
std::string GamePlayPeerEffectStop(uint32_t trackedId, bool kill);
std::string GamePlayPeerAgentsEffect(uint32_t effectId, uint16_t first, uint16_t second);
// A missile made at from and flown straight at the point (a target agent
// of 0) or at the agent, at the speed.
std::string GamePlayPeerMissileLaunch(uint32_t missileId, uint32_t casterAgent, uint32_t skill, const float from[3],
                                      uint32_t targetAgent, const float at[3], float speed);
std::string GamePlayPeerMissileEnd(uint32_t missileId);
// The cast is finished (instant behaviour 54 of the same sequence).
std::string GamePlayPeerSkillFinished(uint16_t heroAgent, uint32_t tick, uint32_t sequence);
// The lootable of an agent (735) and, once the client asks to open it
// (237), its item, its currency and its opening (738, 739, 740).
std::string GamePlayPeerLootable(uint32_t agentId);
std::string GamePlayPeerLootOpened(uint32_t lootableId, uint32_t playerId);
// One item of the player's (721: a stack of one Wolf Pelt, the play
// content's item 900).
constexpr uint32_t GAME_PEER_ITEM = 5001, GAME_PEER_ITEM_DEF = 900;
// The first of the two items the overflow road puts in the hero's overflow.
constexpr uint32_t GAME_PEER_OVERFLOW_ITEM = 5030;
// The letter of the mail road: its parcel, its item (two Wolf Pelts) and
// its sent time (seconds since 2001), and the time the server's clock
// stands at.
constexpr uint32_t GAME_PEER_LETTER = 7, GAME_PEER_LETTER_ITEM = 5060, GAME_PEER_LETTER_SENT = 820000000;
// The hero's megaphones, and the party's vote the game peer starts.
constexpr uint32_t GAME_PEER_MEGAPHONE = 5009, GAME_PEER_VOTE = 70;
// The map the game peer offers on /offer: one the content has no record of.
constexpr uint16_t GAME_PEER_OFFERED_MAP = 4095;
// The hero's starter chest, which it wears from the start.
constexpr uint32_t GAME_PEER_STARTER_CHEST_ITEM = 5050;
// The hero's name-change contract (the name-change road).
constexpr uint32_t GAME_PEER_NAME_CHANGE_ITEM = 5040;
// The hero's appearance kit and random-appearance ticket (the appearance
// road), and the look the server rolls for the ticket.
constexpr uint32_t GAME_PEER_APPEARANCE_KIT_ITEM = 5041, GAME_PEER_RANDOM_APPEARANCE_ITEM = 5042;
// (every byte 3, a male: sex byte 29 is 0).
constexpr uint8_t GAME_PEER_ROLLED_LOOK = 3;
inline std::string GamePeerRolledLook() {
    std::string look(45, static_cast<char>(GAME_PEER_ROLLED_LOOK));
    look[29] = 0;
    return look;
}
// The survey the game peer offers on the player's "/survey" (its instance).
constexpr uint32_t GAME_PEER_SURVEY = 30;
std::string GamePlayPeerItem();
// The hero's three megaphones (721: a stack of GAME_PEER_MEGAPHONE).
std::string GamePlayPeerMegaphones();
// The player's tasks around it: task GAME_PEER_TASK_DONE completed
// (474: its bit in the completed words), a task region with the open task
// GAME_PEER_TASK_OPEN as its sub-region (477, 483); and later that task
// completed (480). The tasks are sub-region records (content type 55) of
// those data ids.
constexpr uint32_t GAME_PEER_TASK_REGION = 100, GAME_PEER_TASK_DONE = 61, GAME_PEER_TASK_OPEN = 62;
std::string GamePlayPeerTasks(uint32_t playerId);
std::string GamePlayPeerTaskCompleted(uint32_t playerId);
// The hero's wallet, once the player is the controlled one (166): coins
// and karma (the generated content's currencies 1 and 2; the portal, not
// the game server, reports gems).
constexpr uint32_t GAME_PEER_WALLET_COINS = 180, GAME_PEER_WALLET_KARMA = 1250;
std::string GamePlayPeerWallet();
// The hero's account bonuses (81): 15 of kind 85 and 2.5 of kind 72.
std::string GamePlayPeerAccountBonuses();
// The account's achievement points (97, player 1: 420 over its three
// words, past the coins-only reward tier and short of the full one), the
// full tier's first token granted to the account (370 on its reward's
// progress record) and the third token's minipet unlocked (370 on its
// unlock's): the full tier's tooltip leaves both out.
constexpr uint32_t GAME_PEER_ACHIEVEMENT_POINTS[3] = {300, 100, 20};
constexpr uint32_t GAME_PEER_REWARD_GRANTED_TOKEN = 0, GAME_PEER_REWARD_UNLOCKED_TOKEN = 2;
std::string GamePlayPeerAchievementRewards();
// Today's daily achievements (the first day of the daily category's
// rotation, key 0, the daily reset five hours away): one of the three the
// day's meta achievement asks for done, so the dailies button counts 2;
// progress on the gatherer (4 of 10) and the wolf hunter (2 of 5). 99, 372
// on each progress record, then 98 for the meta achievement.
constexpr uint32_t GAME_PEER_DAILY_META_DONE = 1, GAME_PEER_DAILY_RESET_SECONDS = 5 * 3600;
std::string GamePlayPeerDailyAchievements();
// A letter in the player's mailbox: parcel 1 from Ilsa, "A gift", with a
// Wolf Pelt (item 5101) and 25 coins (746, 747, 749).
constexpr uint32_t GAME_PEER_PARCEL = 1, GAME_PEER_PARCEL_ITEM = 5101;
std::string GamePlayPeerLetter();
// The game server offers group finding (734) and offers it for the map the
// player stands on (733 with the map's id; the content's one reason covers
// map 10).
std::string GamePlayPeerGroupFindingOffer(uint32_t mapId);
// The world clock (966): milliseconds of the day, the rate it runs at and
// whether it stands still.
std::string GamePlayPeerWorldClock(uint32_t clockMs, float rate, bool frozen);
// The PvP game's state (929).
std::string GamePlayPeerPvpState(uint8_t state);
// A server's evaluation trace of one condition block (946, 947): the
// client collects its lines and shows them as system lines of the chat.
std::string GamePlayPeerEvalTrace();
// A chat line the game server sends: the text as coded text of one literal
// in fragments of at most fragmentChars characters (518), then the line
// (519) on the channel with its display type, from the sender (a zero id for
// none) in a language (-1: none).
std::string GamePlayPeerChatLine(uint8_t channel, uint8_t displayType, const std::u16string& sender,
                                 const std::string& senderGuid, uint32_t language, const std::u16string& text,
                                 unsigned fragmentChars = 255);
// The chat messages the client sends: guild (170), megaphone (171), channel
// (172) and whisper (173) lines, a command (176) and its follow-up (179).
void GamePlayPeerAddChatRequests(MsgPeerSchema* schema);
// The guild's requests (186-219) as the client lays them out.
void GamePlayPeerAddGuildRequests(MsgPeerSchema* schema);
// The loot requests (233 to 238) added to a schema.
void GamePlayPeerAddLootRequests(MsgPeerSchema* schema);
// Bram the Miller's conversation with the player (id 7), three lines: a
// timed line of two answers, a line whose first answer costs 250 coin
// beside one that costs nothing, and a line the party answers by vote
// (shared, the player's role 2); the line's portrait is the art of
// GAME_PEER_CONVERSATION_PORTRAIT.
constexpr uint32_t GAME_PEER_CONVERSATION = 7, GAME_PEER_CONVERSATION_LINES = 3;
constexpr uint32_t GAME_PEER_CONVERSATION_PORTRAIT = 197434;
constexpr uint32_t GAME_PEER_CONVERSATION_COST = 250;
// The conversation's start (550) and its first line (552, 548, 553).
std::string GamePlayPeerConversationStart();
// The server's answer to the player's choice on a line (0 to 2) by the
// hero: the answer given (551) and the selection (556), on the shared line
// the answer's votes (555) first; then the next line, or after the last
// the conversation's end (554).
std::string GamePlayPeerConversationReply(unsigned line, uint32_t answer, uint32_t hero);
// A line naming a client message for the peer's log.
std::string GamePlayPeerMessageName(uint16_t id);
