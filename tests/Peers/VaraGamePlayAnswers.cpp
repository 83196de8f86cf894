/*
 * Builds, as ready byte strings, the messages a test peer sends to a game client in play, and
 * reads the one client command that asks for a skill or an interaction. The builders fill a
 * MsgPeerWriter field by field and keep no state between calls, so the caller holds what links
 * them: the sequence, tracked effect, missile and conversation line numbers. A command's sequence
 * from GamePlayPeerReadCommand has its place in GamePlayPeerSkillCast and later in
 * GamePlayPeerSkillFinished. Where one call returns several messages, they are joined in sending
 * order. The schema functions at the groups' ends describe client requests by number, so that they
 * can be parsed.
 */
#include "tests/Peers/VaraGamePlayAnswers.h"

#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGenRewards.h"

#include <bit>
#include <cstring>
#include <map>

namespace {

// The command ids of the skill uses (the first byte of a client command's
// behaviour).
constexpr uint8_t COMMAND_INTERACT = 12;
constexpr uint8_t COMMAND_USE_SKILL = 25, COMMAND_USE_SKILL_POINT_OR_TARGET = 26, COMMAND_USE_SKILL_AT = 27,
                  COMMAND_USE_SKILL_AT_TURNED = 28;
// Agent messages: the server's action (26) and instant (69); the sequence
// flag lets the controlled character take them.
constexpr uint16_t AGENT_ACTION = 26, AGENT_EVENT = 69;
constexpr uint8_t AGENT_FLAG_SEQUENCE = 0x10;
// Casts run on the character's second layer (track 1), beside its moves.
constexpr uint8_t AGENT_FLAG_LAYER_1 = 0x20;
// The server's skill order and the instant that finishes it.
constexpr uint8_t ORDER_SKILL = 99, INSTANT_SKILL_FINISHED = 54;

// Reads four bytes as a float in the host's byte order. Without four bytes left at the offset it
// returns 0 instead of reading past the end. The copy through memcpy is needed because the offset
// is often unaligned, as with 1, 5 and 9 in the skill commands.
float FloatAt(const std::string& bytes, size_t at) {
    uint32_t bits = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&bits, bytes.data() + at, 4);
    return std::bit_cast<float>(bits);
}

// Same bounds rule as FloatAt: a short string gives 0, which a caller can't tell from a real 0.
// GamePlayPeerReadCommand therefore checks the length before it calls.
uint32_t U32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

}  // namespace

// The guild goes out as the raw bytes of the Guid struct and not as its text form, so the struct's
// memory layout is the wire layout.
std::string GamePlayPeerPlayerGuild(uint32_t playerId) {
    Guid guild = {};
    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
    return MsgPeerWriter(322).Packed(playerId).Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild)).Bytes();
}

// Same layout as GamePlayPeerPlayerGuild under another message number; a change to how the guild
// is written has to be made in both.
std::string GamePlayPeerPlayerEmblemGuild(uint32_t playerId) {
    Guid guild = {};
    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
    return MsgPeerWriter(318).Packed(playerId).Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild)).Bytes();
}

// The caller picks the message number, so this fits only messages made of a packed agent id
// followed by the raw guild bytes.
std::string GamePlayPeerObjectOwner(uint16_t message, uint32_t agentId) {
    Guid guild = {};
    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
    return MsgPeerWriter(message).Packed(agentId).Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild)).Bytes();
}

// The two fixed words and the three colours go out as 16-bit words in the order shield, star face,
// star rim. GamePlayPeerGuildMessages sends the same message with colours 1, 2 and 3.
std::string GamePlayPeerGuildEmblem(uint16_t shield, uint16_t starFace, uint16_t starRim) {
    // Message 652: the guild, background 1, foreground 1, the three
    // colours, no mirroring.
    Guid guild = {};
    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
    return MsgPeerWriter(652)
        .Raw(std::string(reinterpret_cast<const char*>(&guild), sizeof guild))
        .Word(1)
        .Word(1)
        .Word(shield)
        .Word(starFace)
        .Word(starRim)
        .Byte(0)
        .Bytes();
}

// The messages after the opening one name their bag by the number 1, which 643 introduces, so 643
// has to stay ahead of the coins, the items and the note. The session is left open here: a caller
// that wants it ended appends 648, as GamePlayPeerGuildMessages does.
std::string GamePlayPeerGuildVault() {
    // Opened, one bag (the content's upgrade 80) with 2,500 coins, three of
    // item 5 and a note, complete (kind 0).
    return MsgPeerWriter(641).Byte(0).Bytes() + MsgPeerWriter(643).Packed(1).Packed(80).String(u"").Packed(0).Bytes() +
           MsgPeerWriter(644).Packed(1).Qword(2500).Bytes() + MsgPeerWriter(645).Packed(1).Byte(0).Packed(5).Word(3).Bytes() +
           MsgPeerWriter(646).Packed(1).String(u"Ore for the forge").Bytes() + MsgPeerWriter(647).Word(0).Bytes();
}

// Messages 664 and 665 carry the same 64-bit generation, written out twice below; change both
// together, or the missions no longer belong to the generation the guild counts in.
std::string GamePlayPeerGuildMessages() {
    // The guild module's own messages: the guild's name and tag (650), two
    // keyed values (660) and a result of code 1 (653), which the client shows
    // as a system line; the vault; the missions on offer (665); a team's
    // stand-in name (669).
    Guid guild = {};
    GuidFromStr(GAME_PEER_GUILD_ID, &guild);
    // The guild's raw bytes are made once, because all the messages below that name the guild must
    // carry the same id.
    const std::string id(reinterpret_cast<const char*>(&guild), sizeof guild);
    return MsgPeerWriter(650).Raw(id).String(u"Night Watch").String(u"NW").Bytes() +
           // The guild's emblem: the shield in colour 1 under the star in
           // colours 2 and 3.
           GamePlayPeerGuildEmblem(1, 2, 3) +
           MsgPeerWriter(660).Raw(id).Byte(0).Byte(2).Packed(1).Packed(10).Packed(2).Packed(20).Bytes() +
           MsgPeerWriter(653).Raw(id).Byte(1).Bytes() +
           // The guild vault's session, ended at once.
           GamePlayPeerGuildVault() + MsgPeerWriter(648).Bytes() +
           // The guild missions on offer: the last of the three categories,
           // complete, with operation 1 at targets 10 and 11.
           // The mission targets of the player's guild: two slots open, the
           // generation that the missions and the collection count in.
           MsgPeerWriter(664).Raw(id).Qword(0x01DB5A0000000000ull).Byte(2).Byte(0).Byte(2).Byte(0).Byte(0).Bytes() +
           MsgPeerWriter(665).Qword(0x01DB5A0000000000ull).Byte(2).Byte(2).Byte(1).Packed(1).Byte(2).Packed(10)
               .Packed(11).Byte(0).Bytes() +
           // The name the guild's team 3 goes by until it names itself.
           MsgPeerWriter(669).Raw(id).Packed(3).String(u"Night Watch Reds").Bytes();
}

// Each skill is learned before it is slotted, and the bar is there before both. The burst skill
// has no 447, so it is known to the player but takes up no slot.
std::string GamePlayPeerSkillBar(uint16_t heroAgent, uint32_t playerId) {
    // The bar (452) and its announcement (453), each skill learned (448:
    // skill, flag, player) and put in its slot (447: skill, slot, flag,
    // player); the Warrior's burst skill only learned.
    return MsgPeerWriter(452).Packed(heroAgent).Bytes() + MsgPeerWriter(453).Packed(heroAgent).Bytes() +
           MsgPeerWriter(448).Packed(GAME_PEER_SKILL_BOLT).Byte(0).Packed(playerId).Bytes() +
           MsgPeerWriter(447).Packed(GAME_PEER_SKILL_BOLT).Byte(GAME_PEER_BOLT_SLOT).Byte(0).Packed(playerId).Bytes() +
           MsgPeerWriter(448).Packed(GAME_PEER_SKILL_FLARE).Byte(0).Packed(playerId).Bytes() +
           MsgPeerWriter(447).Packed(GAME_PEER_SKILL_FLARE).Byte(GAME_PEER_FLARE_SLOT).Byte(0).Packed(playerId).Bytes() +
           MsgPeerWriter(448).Packed(GAME_PEER_SKILL_WARRIOR_BURST).Byte(0).Packed(playerId).Bytes();
}

// Fills the command from a parsed client message and returns whether it was usable. The first two
// checks leave the output untouched, but after them it is reset, so a command cut short returns
// false with the output partly filled. Callers should read it only on true.
bool GamePlayPeerReadCommand(const MsgPeerMessage& message, GamePlayPeerCommand* out) {
    // Agent message 18: agent, tick, flags, the behaviour's id and bytes.
    if (message.id != 18 || message.fields.size() < 5)
        return false;
    // Field 4 is the behaviour itself: its first byte is the command id, and the offsets below
    // count from that byte. Field 3, the behaviour's id, becomes the sequence that the answers
    // repeat.
    const std::string& data = message.Bytes(4);
    if (data.empty())
        return false;
    *out = GamePlayPeerCommand{};
    out->command = static_cast<uint8_t>(data[0]);
    out->sequence = message.U(3);
    switch (out->command) {
    case COMMAND_INTERACT:
        // One command byte and a four-byte target make 5.
        if (data.size() < 5)
            return false;
        out->target = U32At(data, 1);
        return true;
    case COMMAND_USE_SKILL:
        // One command byte, a four-byte target and the slot at offset 5 make 6.
        if (data.size() < 6)
            return false;
        out->target = U32At(data, 1);
        out->slot = static_cast<uint8_t>(data[5]);
        return true;
    case COMMAND_USE_SKILL_POINT_OR_TARGET:
    case COMMAND_USE_SKILL_AT:
    case COMMAND_USE_SKILL_AT_TURNED: {
        // A point (three floats and its section), a vector for 28, the slot.
        const size_t slotAt = out->command == COMMAND_USE_SKILL_AT_TURNED ? 29 : 17;
        // The slot comes last, so its offset depends on what precedes it: 1 command byte + 12 for
        // the floats + 4 for the section = 17, and command 28 adds a vector of 12 bytes, giving
        // 29. The shortest valid lengths are thus 18 and 30.
        if (data.size() < slotAt + 1)
            return false;
        // The floats lie at offsets 1, 5 and 9. The section at 13 is skipped, and the target keeps
        // its reset value, since these commands are read as aimed at a point.
        for (int i = 0; i < 3; ++i)
            out->point[i] = FloatAt(data, 1 + 4 * static_cast<size_t>(i));
        out->slot = static_cast<uint8_t>(data[slotAt]);
        return true;
    }
    // Other commands still count as read, with only the command and sequence set, so callers have
    // to look at the command before they use target, slot or point.
    default:
        return true;
    }
}

// Returns the cast order and, if asked, the recharge of its slot. The sequence should be the one
// from the client's command, so that the client can match the order to its request, and
// GamePlayPeerSkillFinished needs it again. A target of 0 is written like any other value.
std::string GamePlayPeerSkillCast(uint16_t heroAgent, uint32_t tick, uint32_t sequence, uint32_t skill, uint8_t slot,
                                  uint32_t target, bool recharges) {
    // The skill order's record: header (99, flags), skill, slot, phase,
    // target, record flags.
    std::string bytes;
    // The record is built by hand, as its fields have fixed widths: 2 header bytes, 4 for the
    // skill, 1 slot, 1 phase, 4 for the target and 1 for flags, 13 in all. Buffer8 then wraps it
    // as one field.
    bytes += static_cast<char>(ORDER_SKILL);
    bytes += '\0';
    // Lowest byte first, whatever the host's order: a skill of 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(skill >> (8 * i));
    bytes += static_cast<char>(slot);
    bytes += '\0';
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(target >> (8 * i));
    bytes += '\0';
    const std::string cast = MsgPeerWriter(AGENT_ACTION)
                                 .Word(heroAgent)
                                 .Dword(tick)
                                 .Byte(AGENT_FLAG_SEQUENCE | AGENT_FLAG_LAYER_1)
                                 .Dword(sequence)
                                 .Buffer8(bytes)
                                 .Word(GAME_PEER_CAST_MS)
                                 .Bytes();
    // Without a recharge the client gets the order alone.
    if (!recharges)
        return cast;
    // The slot recharges (461: agent, skill, flag, left, whole, value).
    const std::string recharge = MsgPeerWriter(461)
                                     .Packed(heroAgent)
                                     .Packed(skill)
                                     .Byte(0)
                                     .Packed(GAME_PEER_RECHARGE_MS)
                                     .Packed(GAME_PEER_RECHARGE_MS)
                                     .Word(0)
                                     .Bytes();
    // The time left and the whole time are the same constant, so the recharge begins full. It
    // follows the cast in the same string, so the client takes the order first.
    return cast + recharge;
}

// Starts an effect on an agent. The tracked id is the caller's handle for it:
// GamePlayPeerEffectStop takes that id and not the effect's own, so two running copies of one
// effect need different tracked ids.
std::string GamePlayPeerEffectStart(uint32_t effectId, uint16_t agent, uint32_t durationMs, uint32_t trackedId,
                                    float heading, const float at[3]) {
    // Floats travel as their bit patterns in 32-bit words; a plain conversion to an integer would
    // drop the fraction and send the wrong bits.
    return MsgPeerWriter(576)
        .Packed(effectId)
        .Byte(0)
        .Word(agent)
        .Packed(durationMs)
        .Packed(trackedId)
        .Byte(1)
        .Dword(std::bit_cast<uint32_t>(heading))
        .Byte(0)
        .Dword(std::bit_cast<uint32_t>(at[0]))
        .Dword(std::bit_cast<uint32_t>(at[1]))
        .Dword(std::bit_cast<uint32_t>(at[2]))
        .Packed(0)
        .Bytes();
}

// Takes the tracked id given to GamePlayPeerEffectStart. The kill flag is passed on as 1 or 0.
std::string GamePlayPeerEffectStop(uint32_t trackedId, bool kill) {
    return MsgPeerWriter(575).Packed(trackedId).Byte(kill ? 1 : 0).Bytes();
}

// Names two agents in order and carries no tracked id, so GamePlayPeerEffectStop has nothing to
// stop it by.
std::string GamePlayPeerAgentsEffect(uint32_t effectId, uint16_t first, uint16_t second) {
    return MsgPeerWriter(577).Packed(effectId).Word(first).Word(second).Bytes();
}

// Sends two messages with one missile id: 779 creates the missile at its start point and 782 sends
// it towards the given point or agent. The id has to be kept for GamePlayPeerMissileEnd.
std::string GamePlayPeerMissileLaunch(uint32_t missileId, uint32_t casterAgent, uint32_t skill, const float from[3],
                                      uint32_t targetAgent, const float at[3], float speed) {
    // A missile 80 units up from the caster's feet (z grows downwards),
    // flying direct (kind 2), with the track flag (2) at an agent.
    const std::string create = MsgPeerWriter(779)
                                   .Packed(missileId)
                                   .Packed(casterAgent)
                                   .Packed(skill)
                                   .Packed(0)
                                   .Dword(std::bit_cast<uint32_t>(from[0]))
                                   .Dword(std::bit_cast<uint32_t>(from[1]))
                                   .Dword(std::bit_cast<uint32_t>(from[2] - 80.0f))
                                   .Packed(0)
                                   .Byte(0)
                                   .Byte(0)
                                   .Bytes();
    // The target point is sent as given, without the 80-unit lift of the start, so a missile from
    // z -100 starts at -180 but heads for the exact z passed in. The track flag is 2 only with a
    // target agent; agent 0 leaves it 0 and the point alone decides.
    const std::string launch = MsgPeerWriter(782)
                                   .Packed(missileId)
                                   .Byte(2)
                                   .Packed(0)
                                   .Packed(targetAgent)
                                   .Dword(std::bit_cast<uint32_t>(at[0]))
                                   .Dword(std::bit_cast<uint32_t>(at[1]))
                                   .Dword(std::bit_cast<uint32_t>(at[2]))
                                   .Packed(0)
                                   .Dword(std::bit_cast<uint32_t>(speed))
                                   .Packed(targetAgent ? 2 : 0)
                                   .Qword(0)
                                   .Byte(0)
                                   .Byte(0)
                                   .Bytes();
    // The creation has to come first, because the launch refers to the missile by its id.
    return create + launch;
}

// Sends 781 and then 780, both for the id that GamePlayPeerMissileLaunch used.
std::string GamePlayPeerMissileEnd(uint32_t missileId) {
    return MsgPeerWriter(781).Packed(missileId).Bytes() + MsgPeerWriter(780).Packed(missileId).Bytes();
}

// Ends a cast begun by GamePlayPeerSkillCast. It carries the same sequence and the same layer flag
// as the order, as the instant has to reach the second layer, where the cast runs, and not the
// character's moves.
std::string GamePlayPeerSkillFinished(uint16_t heroAgent, uint32_t tick, uint32_t sequence) {
    std::string instant;
    instant += static_cast<char>(INSTANT_SKILL_FINISHED);
    instant += '\0';
    return MsgPeerWriter(AGENT_EVENT)
        .Word(heroAgent)
        .Dword(tick)
        .Byte(AGENT_FLAG_SEQUENCE | AGENT_FLAG_LAYER_1)
        .Dword(sequence)
        .Buffer8(instant)
        .Bytes();
}

// Ties the fixed lootable to the agent that shows it. GamePlayPeerLootOpened takes the lootable's
// id, not this agent's.
std::string GamePlayPeerLootable(uint32_t agentId) {
    return MsgPeerWriter(735).Packed(GAME_PEER_LOOTABLE).Packed(agentId).Byte(1).Bytes();
}

// Lists the contents in three messages under one lootable id: an item for the given player, 3 of a
// currency, and coins. Only the item message names the player.
std::string GamePlayPeerLootOpened(uint32_t lootableId, uint32_t playerId) {
    return MsgPeerWriter(738).Packed(lootableId).Packed(GAME_PEER_LOOT_ITEM).Packed(playerId).Bytes() +
           MsgPeerWriter(739).Packed(lootableId).Packed(GAME_PEER_LOOT_CURRENCY).Packed(3).Bytes() +
           MsgPeerWriter(740).Packed(lootableId).Packed(GAME_PEER_LOOT_COINS).Bytes();
}

// Gives the item instance its definition and a count of 1. GamePlayPeerMegaphones uses the same
// layout with a count of 3.
std::string GamePlayPeerItem() {
    return MsgPeerWriter(721).Packed(GAME_PEER_ITEM).Packed(GAME_PEER_ITEM_DEF).Byte(0).Packed(1).Byte(0).Bytes();
}

std::string GamePlayPeerMegaphones() {
    return MsgPeerWriter(721).Packed(GAME_PEER_MEGAPHONE).Packed(CONTENT_SET_ITEM_MEGAPHONE).Byte(0).Packed(3).Byte(0)
        .Bytes();
}

// Sends the player's finished tasks as a bit set, then the region, then one task in it that is
// still open. GamePlayPeerTaskCompleted later closes that same task.
std::string GamePlayPeerTasks(uint32_t playerId) {
    // Just enough 32-bit words to reach the finished task's bit. Task 70, for example, needs 70 /
    // 32 + 1 = 3 words. The count is sent as one byte, which holds for task ids up to 8159.
    const uint32_t words = GAME_PEER_TASK_DONE / 32 + 1;
    MsgPeerWriter state(474);
    state.Packed(playerId).Byte(0).Byte(1).Byte(static_cast<uint8_t>(words));
    // Only the last word is non-zero. For task 70 that is word 2 with bit 6 set, so the words are
    // 0, 0, 64.
    for (uint32_t i = 0; i < words; ++i)
        state.Packed(i == GAME_PEER_TASK_DONE / 32 ? 1u << (GAME_PEER_TASK_DONE % 32) : 0u);
    return state.Bytes() + MsgPeerWriter(477).Packed(playerId).Packed(GAME_PEER_TASK_REGION).Byte(0).Bytes() +
           MsgPeerWriter(483)
               .Packed(playerId)
               .Packed(GAME_PEER_TASK_REGION)
               .Packed(0)
               .Byte(0)
               .String(u"Harbour")
               .String(u"")
               .Word(GAME_PEER_TASK_OPEN)
               .Bytes();
}

// Region and task must stay the ones GamePlayPeerTasks announces as open, or the client is told of
// the end of a task it never got.
std::string GamePlayPeerTaskCompleted(uint32_t playerId) {
    return MsgPeerWriter(480).Packed(playerId).Word(0).Packed(GAME_PEER_TASK_REGION).Word(GAME_PEER_TASK_OPEN).Bytes();
}

// One message per currency, each with its own total.
std::string GamePlayPeerWallet() {
    return MsgPeerWriter(166).Packed(CONTENT_SET_CURRENCY_COIN).Packed(GAME_PEER_WALLET_COINS).Bytes() +
           MsgPeerWriter(166).Packed(CONTENT_SET_CURRENCY_KARMA).Packed(GAME_PEER_WALLET_KARMA).Bytes();
}

// The byte 2 is the number of id and value pairs that follow, so adding a pair means raising it
// too.
std::string GamePlayPeerAccountBonuses() {
    return MsgPeerWriter(81)
        .Packed(1)
        .Byte(2)
        .Packed(85)
        .Dword(std::bit_cast<uint32_t>(15.0f))
        .Packed(72)
        .Dword(std::bit_cast<uint32_t>(2.5f))
        .Bytes();
}

// Sends the achievement points, then one progress entry for a granted reward and one for an
// unlocked reward. Each progress id is the first id of its range plus the reward's token, so the
// two ranges can't be swapped.
std::string GamePlayPeerAchievementRewards() {
    // The lifetime's number is used as a bit position, since the message takes a mask of
    // lifetimes.
    constexpr uint16_t ACCOUNT = 1u << CharClient::PROGRESS_LIFETIME_ACCOUNT;
    return MsgPeerWriter(97)
               .Packed(1)
               .Packed(GAME_PEER_ACHIEVEMENT_POINTS[0])
               .Packed(GAME_PEER_ACHIEVEMENT_POINTS[1])
               .Packed(GAME_PEER_ACHIEVEMENT_POINTS[2])
               .Bytes() +
           MsgPeerWriter(370).Packed(DATAGEN_REWARD_PROGRESS_GRANTED_FIRST + GAME_PEER_REWARD_GRANTED_TOKEN).Word(ACCOUNT)
               .Bytes() +
           MsgPeerWriter(370).Packed(DATAGEN_REWARD_PROGRESS_UNLOCKED_FIRST + GAME_PEER_REWARD_UNLOCKED_TOKEN).Word(ACCOUNT)
               .Bytes();
}

std::string GamePlayPeerDailyAchievements() {
    // Builds one progress count; the three dailies below differ only in id and value.
    const auto count = [](uint32_t progressId, uint32_t value) {
        return MsgPeerWriter(372).Packed(progressId).Byte(1).Packed(value).Bytes();
    };
    // Both times are in seconds: the day's reset comes from the constant, and 7 * 86400 = 604800
    // is a week.
    return MsgPeerWriter(99).Packed(1).Word(0).Byte(0).Packed(GAME_PEER_DAILY_RESET_SECONDS).Packed(7 * 86400)
               .Packed(0).Byte(80).Byte(80).Bytes() +
           count(CONTENT_SET_PROGRESS_DAILY_FIRST, 4) + count(CONTENT_SET_PROGRESS_DAILY_FIRST + 1, 2) +
           count(CONTENT_SET_PROGRESS_DAILY_META, GAME_PEER_DAILY_META_DONE) +
           MsgPeerWriter(98).Packed(CONTENT_SET_ACHIEVEMENT_DAILY_META).Bytes();
}

// All three messages share the parcel id: the attached item, the text, and the line with sender
// and subject. A change of the id must reach each of them.
std::string GamePlayPeerLetter() {
    return MsgPeerWriter(746).Packed(GAME_PEER_PARCEL).Packed(GAME_PEER_PARCEL_ITEM).Packed(GAME_PEER_ITEM_DEF).Packed(0)
               .Word(1).Bytes() +
           MsgPeerWriter(747).Packed(GAME_PEER_PARCEL).String(u"Safe travels.").Bytes() +
           MsgPeerWriter(749).Packed(GAME_PEER_PARCEL).Packed(25).Packed(0x80).Packed(0).String(u"Ilsa")
               .String(u"A gift").Bytes();
}

std::string GamePlayPeerGroupFindingOffer(uint32_t mapId) {
    return MsgPeerWriter(734).Word(1).Bytes() + MsgPeerWriter(733).Packed(mapId).Bytes();
}

// The rate goes out as float bits, so fractions such as 0.5 survive. Frozen is a flag of its own,
// and the rate is still sent with it.
std::string GamePlayPeerWorldClock(uint32_t clockMs, float rate, bool frozen) {
    return MsgPeerWriter(966).Packed(clockMs).Dword(std::bit_cast<uint32_t>(rate)).Byte(frozen ? 1 : 0).Bytes();
}

std::string GamePlayPeerPvpState(uint8_t state) { return MsgPeerWriter(929).Byte(state).Packed(0).Packed(0).Bytes(); }

std::string GamePlayPeerEvalTrace() {
    return MsgPeerWriter(946).Packed(0).String(u"PlayerNearWolf").Byte(1).Bytes() +
           MsgPeerWriter(947).Packed(0).Byte(1).Bytes();
}

// Describes requests 233 to 238 in the caller's schema, which must not be null. A row already
// there under one of these numbers is replaced.
void GamePlayPeerAddLootRequests(MsgPeerSchema* schema) {
    const MsgPeerField byte(PEER_BYTE), packed(PEER_PACKED);
    MsgPeerSchema& s = *schema;
    s[233] = {packed};
    s[234] = {packed};
    s[235] = {packed, packed};
    s[236] = {packed, packed};
    s[237] = {packed, byte};
    s[238] = {MsgPeerField(PEER_ARRAY8, 32, {packed}), byte};
}

// Gives a readable label for logs: 9 becomes "9 (the hero's move)", while an id without an entry
// is just its number, so no id fails. The table is built once, on the first call.
std::string GamePlayPeerMessageName(uint16_t id) {
    static const std::map<uint16_t, const char*> NAMES = {
        {8, "the hero's jump"},         {9, "the hero's move"},
        {18, "a command of the hero"},  {15, "the command delay"},
        {5, "a correction's answer"},   {16, "the hero's state"},        {19, "the hero's position"},
        {145, "the skill bar's value"}, {146, "an engaged target"},      {233, "a lootable's refresh"},
        {234, "a lootable closed"},     {235, "a currency taken"},       {236, "an item taken"},
        {237, "a lootable opened"},     {238, "loot nearby"},            {272, "a map cinematic's end"},
        {277, "the map loader's start"}, {282, "a map that failed"},     {284, "the map is in"},
        {285, "the languages"},         {280, "a created character"},
        {80, "a pet swap"},             {81, "a pet command"},           {82, "the pet's stow"},
        {83, "the pet mode"},
    };
    const auto found = NAMES.find(id);
    return std::to_string(id) + (found == NAMES.end() ? "" : std::string(" (") + found->second + ")");
}

namespace {

// Text 49787 with the text as its one literal parameter, in coded words:
// the id in base 0x7F00 (1, 17275), the literal parameter's marker, the
// characters, its end.
std::u16string CodedLiteral(const std::u16string& text) {
    // The id is split in base 0x7F00, high digit first: 49787 = 1 * 32512 + 17275. Each digit is
    // raised by 0x100 to stay clear of the low control words, and 0x8000 on the first says that
    // another digit follows. The words are 0x8101, 0x447B and the marker 0x0107.
    std::u16string words = {char16_t(0x8000 | (0x100 + 1)), char16_t(0x100 + 17275), char16_t(0x100 + 7)};
    // Characters below 0x0A would read as control words, and a 0x0001 would end the literal early,
    // so they become spaces. Newlines (0x0A) pass through.
    for (char16_t c : text)
        words.push_back(c < 0x0A ? u' ' : c);
    // Closes the literal; even an empty text therefore makes four words.
    words.push_back(0x0001);
    return words;
}

}  // namespace

// Sends a chat line as text fragments (518) followed by the message (519) that gives channel,
// sender and language. The text is only in the fragments, so they have to come first.
// fragmentChars must be at least 1, because the loop advances by it.
std::string GamePlayPeerChatLine(uint8_t channel, uint8_t displayType, const std::u16string& sender,
                                 const std::string& senderGuid, uint32_t language, const std::u16string& text,
                                 unsigned fragmentChars) {
    std::string guid = senderGuid;
    // The guid field has a fixed width of 16 bytes: a shorter or empty value is filled with zeros
    // and a longer one is cut, so the fields behind it stay in place.
    guid.resize(16, '\0');
    const std::u16string coded = CodedLiteral(text);
    std::string fragments;
    // Cuts the coded words, not the plain text. "hello" makes 3 + 5 + 1 = 9 words, and with
    // fragmentChars 4 they go out as 4, 4 and 1. A cut may fall inside the header, so the pieces
    // make sense only once joined.
    for (size_t at = 0; at < coded.size(); at += fragmentChars)
        fragments += MsgPeerWriter(518).String(coded.substr(at, fragmentChars)).Bytes();
    return fragments + MsgPeerWriter(519)
                                                                        .Byte(channel)
                                                                        .Byte(displayType)
                                                                        .String(sender)
                                                                        .Raw(guid)
                                                                        .Dword(language)
                                                                        .Dword(0)
                                                                        .Byte(0)
                                                                        .Bytes();
}

// Adds the chat requests and, beside them, the item uses 44, 45 and 103. As in
// GamePlayPeerAddLootRequests, a row under the same number is replaced.
void GamePlayPeerAddChatRequests(MsgPeerSchema* schema) {
    const MsgPeerField text(PEER_STRING, 200), guid(PEER_BYTES, 16), byte(PEER_BYTE), dword(PEER_DWORD);
    (*schema)[170] = {text, guid, dword, byte};
    (*schema)[171] = {dword, text};
    // The rename with a name-change item: {item, new name}.
    (*schema)[103] = {MsgPeerField(PEER_PACKED), MsgPeerField(PEER_STRING, 32)};
    // The use of an appearance kit {item, the 45 appearance bytes} and of a
    // random-appearance item {item}.
    (*schema)[44] = {MsgPeerField(PEER_PACKED), MsgPeerField(PEER_BYTES, 45)};
    (*schema)[45] = {MsgPeerField(PEER_PACKED)};
    (*schema)[172] = {text, byte, dword, byte};
    (*schema)[173] = {text, guid, dword};
    (*schema)[176] = {MsgPeerField(PEER_STRING, 200), MsgPeerField(PEER_PACKED)};
    (*schema)[179] = {MsgPeerField(PEER_PACKED)};
}

namespace {

// The file name of an archive file id, as the interface names its art.
std::u16string ArtName(uint32_t fileId) {
    // File ids count from 1, so 1 is taken off first. The rest is split in base 0xFF00, low digit
    // first, the reverse of CodedLiteral, and raised by 0x100 so that no character is a zero. File
    // 1 gives 0x0100 0x0100; file 65281 gives 0x0100 0x0101.
    const uint32_t index = fileId - 1;
    return {char16_t(0x100 + index % 0xFF00), char16_t(0x100 + index / 0xFF00)};
}

// One choice under a line. The id is what the client sends back, and GamePlayPeerConversationReply
// looks it up among that line's answers only. The kind is not sent for answers that go out as 549.
struct ConversationAnswer {
    uint32_t id, icon, kind;
    const char16_t* text;
    bool costs;  // the line's cost (549 with its flag)
};
// One page of the conversation. A non-zero cost changes the message used for both of its answers,
// and a non-zero shared adds a message to the reply.
struct ConversationLine {
    uint32_t timerMs, role, shared, cost, costType;
    const char16_t* text;
    ConversationAnswer answers[2];
};
// The constant sets the number of rows. Raising it without adding a row leaves one with a null
// text, which can't be turned into a string. The order of the rows is the order of play.
constexpr ConversationLine CONVERSATION_LINES[GAME_PEER_CONVERSATION_LINES] = {
    {30000, 0, 0, 0, 2, u"The mill road is dangerous after dark.",
     {{1, 3, 9, u"I will walk it with a lantern.", false}, {2, 5, 4, u"Is there another way?", false}}},
    {0, 0, 0, GAME_PEER_CONVERSATION_COST, 0, u"I can sell you a lantern for the road.",
     {{3, 10, 9, u"Buy the lantern.", true}, {4, 27, 9, u"I will manage without one.", false}}},
    {0, 2, 1, 0, 2, u"The wolves are coming. What does your party do?",
     {{6, 12, 9, u"Ring the bell.", false}, {7, 13, 9, u"Light the beacon.", false}}},
};

// Sends a whole page: the line (552), its two answers, and the closing 553. Rows count from 0 but
// pages from 1, so row 0 is page 1. The caller has to keep the index inside the table.
std::string ConversationLineMessages(unsigned line) {
    const ConversationLine& l = CONVERSATION_LINES[line];
    const uint32_t id = GAME_PEER_CONVERSATION, page = line + 1;
    std::string out = MsgPeerWriter(552)
                          .Packed(id)
                          .Packed(page)
                          .Packed(l.timerMs)
                          .Dword(0)
                          .Byte(static_cast<uint8_t>(l.role))
                          .Packed(0)
                          .Packed(l.shared)
                          .Packed(0)
                          .Packed(l.cost)
                          .Byte(static_cast<uint8_t>(l.costType))
                          .Packed(0)
                          .Packed(0)
                          .String(CodedLiteral(l.text))
                          .String(u"Bram the Miller")
                          .String(ArtName(GAME_PEER_CONVERSATION_PORTRAIT))
                          .Bytes();
    for (const ConversationAnswer& a : l.answers) {
        // On a line with a cost both answers go out as 549, and its flag tells them apart: buying
        // the lantern has 1, managing without has 0. The other two lines have no cost and use 548,
        // which also carries the kind.
        if (a.costs || l.cost)
            out += MsgPeerWriter(549)
                       .Packed(id)
                       .Packed(page)
                       .Packed(a.id)
                       .Packed(0)
                       .Packed(a.icon)
                       .Byte(a.costs ? 1 : 0)
                       .String(CodedLiteral(a.text))
                       .Bytes();
        else
            out += MsgPeerWriter(548)
                       .Packed(id)
                       .Packed(page)
                       .Packed(a.id)
                       .Packed(0)
                       .Packed(a.icon)
                       .Packed(0)
                       .Packed(a.kind)
                       .Byte(10)
                       .String(CodedLiteral(a.text))
                       .Bytes();
    }
    // Sent after the answers, so that the page is complete when the client gets it.
    return out + MsgPeerWriter(553).Packed(id).Packed(page).Bytes();
}

}  // namespace

// Opens the conversation and sends its first page at once. Later pages come only through
// GamePlayPeerConversationReply.
std::string GamePlayPeerConversationStart() {
    return MsgPeerWriter(550).Packed(0).Packed(GAME_PEER_CONVERSATION).Packed(1).Byte(1).String(u"The mill road").Bytes() +
           ConversationLineMessages(0);
}

std::string GamePlayPeerConversationReply(unsigned line, uint32_t answer, uint32_t hero) {
    if (line >= GAME_PEER_CONVERSATION_LINES)
        return "";
    const ConversationLine& l = CONVERSATION_LINES[line];
    const ConversationAnswer* given = &l.answers[0];
    for (const ConversationAnswer& a : l.answers)
        if (a.id == answer)
            given = &a;
    const uint32_t id = GAME_PEER_CONVERSATION, page = line + 1;
    std::string out;
    // Only the party's line is shared; its extra message comes before the echo of the answer.
    if (l.shared)
        out += MsgPeerWriter(555).Packed(id).Packed(page).Packed(given->id).Packed(2).Bytes();
    out += MsgPeerWriter(551)
               .Packed(id)
               .Packed(page)
               .Packed(hero)
               .Packed(given->id)
               .Packed(given->kind)
               .Packed(given->icon)
               .String(CodedLiteral(given->text))
               .Bytes();
    out += MsgPeerWriter(556).Packed(id).Packed(page).Packed(given->id).Bytes();
    // Page numbers and rows differ by one, so line + 1 is both this page's number and the next
    // row. After the last row the conversation ends with 554.
    if (line + 1 < GAME_PEER_CONVERSATION_LINES)
        return out + ConversationLineMessages(line + 1);
    return out + MsgPeerWriter(554).Packed(id).Bytes();
}

// Describes the guild requests between 186 and 219; 198 and 200 get no row. Requests with equal
// layouts are assigned in one chain, so one that changes has to be taken out of its chain first.
// The place in the braces is the field's place in the message, which matters where neighbours have
// the same type.
void GamePlayPeerAddGuildRequests(MsgPeerSchema* schema) {
    MsgPeerSchema& s = *schema;
    const MsgPeerField byte(PEER_BYTE), packed(PEER_PACKED), guid(PEER_BYTES, 16);
    const MsgPeerField word(PEER_WORD), rank(PEER_STRING, 17);
    s[186] = {byte, packed, packed};
    s[187] = {byte, byte, packed, byte};
    // An empty list is a real entry: the request is known and has no fields, as is 210.
    s[188] = {};
    s[189] = {packed, MsgPeerField(PEER_STRING, 76)};
    s[190] = {packed, packed, packed, packed, byte, packed, byte};
    s[191] = {packed, packed, packed, byte, packed, byte};
    s[192] = {packed, packed, byte};
    s[193] = {packed, packed, packed, byte, byte, byte};
    s[194] = s[208] = s[209] = {guid, packed, word};
    s[195] = s[201] = s[218] = {guid};
    s[196] = {guid, packed, byte};
    s[197] = s[202] = s[203] = s[204] = {guid, byte};
    s[199] = {packed, MsgPeerField(PEER_STRING, 33), MsgPeerField(PEER_STRING, 7), rank, rank, rank};
    s[205] = s[206] = {guid, packed, word, byte};
    s[207] = {guid, word, word, word, word, word, byte};
    s[210] = {};
    s[211] = {guid, packed, byte, rank, rank};
    s[212] = {guid, packed, byte, packed, rank};
    s[213] = {guid, packed, MsgPeerField(PEER_STRING, 1001)};
    s[214] = {guid, MsgPeerField(PEER_STRING, 33), byte};
    s[215] = {guid, packed};
    s[216] = {guid, byte, guid, packed};
    s[217] = {guid, packed, byte, MsgPeerField(PEER_ARRAY8, 33, {word})};
    s[219] = {guid, byte, byte, word};
}
