#pragma once
// What the agent floaters of the HUD read of the game: the facts of one
// agent (kind, character, relation, level, health, where its head is), the
// controlled player's mode, the kind of map being played, the team records
// and the world view's projection. The game's own answers come from the
// character, agent-view, agent-selection and world-view contexts and the
// interface's combat tracker (AsGameEnv.cpp); a test installs a world of
// its own. Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

namespace CombatClient {
class ICombatant;
}
class GrTexture;
struct Rect2f;

namespace Ui::AgentStatus {

// The agent kinds the floaters know.
enum : uint32_t {
    AS_AGENT_CHAR = 0,
    AS_AGENT_GADGET = 10,
    AS_AGENT_ATTACK_TARGET = 11,
    AS_AGENT_ITEM = 15,
};

// A character's attitude toward the controlled character.
enum : uint32_t {
    AS_ATTITUDE_FRIENDLY = 0,
    AS_ATTITUDE_HOSTILE = 1,
    AS_ATTITUDE_INDIFFERENT = 2,
    AS_ATTITUDE_NEUTRAL = 3,
};

// The controlled player's mode value when no mode runs.
constexpr uint32_t AS_PLAYER_MODE_NONE = 3;

struct AsAgentFacts {
    uint32_t id = 0;
    uint32_t type = AS_AGENT_CHAR;
    // A character agent whose character record has not arrived has none.
    bool hasCharacter = false;
    bool isPlayer = false;
    bool playerLike = false;      // the character's player-like state flag
    bool hiddenFloater = false;   // a non-player character that hides its floater
    bool masterIsPlayer = false;  // its master character is a player's
    bool alive = true;
    bool downed = false;
    uint32_t attitude = AS_ATTITUDE_FRIENDLY;
    uint32_t level = 0;
    uint32_t sex = 2;  // as the server sends it: 0, 1, 2 (no mark)
    uint32_t teamId = 0;
    uint32_t gadgetKind = 0;   // gadgets and attack targets
    bool gadgetHealth = false;  // a gadget that reports health
    const char16_t* name = nullptr;
    // Health from the combat tracker: the fraction, the shown fraction
    // (which follows it) and the barrier; hasHealth false without a record.
    bool hasHealth = false;
    float health = 0, shownHealth = 0, barrier = 0;
    Coord3f position{0, 0, 0};  // the feet
    float height = 0;           // from the feet to the head
    // What the target frames show besides: the character's profession (0:
    // none), the icon of its player's elite specialization (0: none), its
    // rank flags, whether it has a player, its title (empty: none) and its
    // species' name (empty: the content has no species record for it).
    uint32_t profession = 0;
    uint32_t eliteIcon = 0;
    uint32_t rankFlags = 0;
    bool hasPlayer = false;
    TextCoded title{};
    TextCoded species{};
    // What the name plate shows beside the name: the tag of the guild of
    // the character's player (its master's player for a pet; null: none)
    // and the character's own title, a coded text (null: none).
    const char16_t* guildTag = nullptr;
    const char16_t* plateTitle = nullptr;
    // That guild's id (zero: none) and name (null: none), and whether the
    // player shows the player badge.
    Guid guildId{};
    const char16_t* guildName = nullptr;
    bool playerBadge = false;
    // Of the same player: its account's VIP level (0: none); of the
    // character's own player: the group flag. A player's character at the
    // top of its levels; the standing kind of its player (0, 1; 2: none)
    // and the kinds it has a standing of (bit 0 kind 0, bit 1 kind 1).
    uint32_t vipLevel = 0;
    bool groupFlag = false;
    bool topLevel = false;
    uint32_t standingKind = 2;
    uint32_t standings = 0;
    // The text id of the title of the agent's marker (0: none).
    uint32_t markerTitle = 0;
    // A gadget's: whether the gadget context has its record, whether it
    // reports a name; an attack target's gadget agent (0: none).
    bool gadgetRecord = false;
    bool gadgetName = false;
    uint32_t gadgetAgent = 0;
    // An attack target's flag bit 0 (from its creation data): it draws its mark.
    bool targetable = false;
};

// What the combat text reads of a skill record (content type 47): whether
// it is a buff, the buff's category (2: a condition) and its flag word.
struct AsSkillFacts {
    bool buff = false;
    uint32_t buffCategory = 0;
    uint32_t flags = 0;
};

// A team record (content type 320): its colour definition and its three
// explicit colour bytes.
struct AsTeamRecord {
    uint32_t colorDef = 0;
    uint8_t blue = 0, green = 0, red = 0;
};

class IAsEnv {
public:
    virtual ~IAsEnv() = default;

    // ---- agents ----
    virtual bool Facts(uint32_t agentId, AsAgentFacts* out) = 0;
    // Of the same agent only where it is drawn (its feet) and its height,
    // what a floater that follows its agent reads every frame; false for no
    // agent. This default takes them from Facts.
    virtual bool Place(uint32_t agentId, Coord3f* position, float* height);
    // Every agent that has a view.
    virtual void Agents(TArray<uint32_t>* out) = 0;
    virtual uint32_t ControlledAgent() = 0;
    virtual uint32_t Target() { return 0; }
    virtual uint32_t Hover() { return 0; }
    virtual uint32_t Locked() { return 0; }
    // The controlled character's skill range (0: none).
    virtual float SkillRange() { return 0; }
    // The combat tracker's flash of an agent's health: kind 0 or 2 with
    // its phase (0 to 1), or 1 (no flash).
    virtual uint32_t HealthFlash(uint32_t agentId, float* phase) {
        (void)agentId;
        *phase = 0;
        return 1;
    }
    // The UI context's flag (its options).
    virtual bool UiFlag(uint32_t flag) {
        (void)flag;
        return false;
    }
    // The chat shows what users say in bubbles over them.
    virtual bool ChatBubbles() { return false; }
    // The agent of the character a user plays (0: none known).
    virtual uint32_t AgentOfUser(const Guid& user) {
        (void)user;
        return 0;
    }

    // ---- the controlled player and the map ----
    // The controlled player's mode value (AS_PLAYER_MODE_NONE: none).
    virtual uint32_t PlayerMode() { return AS_PLAYER_MODE_NONE; }
    // The controlled player's experience bonus the server names (0: none,
    // 1: the first kind, any other: the second); experience gains say so.
    virtual uint32_t ExperienceBonus() { return 0; }
    virtual bool MapNonDefaultMode() { return false; }
    virtual bool MapOtherMode() { return false; }
    virtual bool MapWvw() { return false; }
    virtual bool MapFlag25() { return false; }
    // The PvP game runs, and the current map's game kind.
    virtual bool PvpGameRunning() { return false; }
    virtual uint32_t MapGameKind() { return 0; }
    // The UI context's team-icon display option (0, 1, 2).
    virtual uint32_t TeamIconOption() { return 1; }
    virtual bool TeamRecord(uint32_t teamId, AsTeamRecord* out) {
        (void)teamId, (void)out;
        return false;
    }
    // A colour definition resolved (0xAARRGGBB); false when unknown.
    virtual bool ResolveColor(uint32_t colorDef, uint32_t* out) {
        (void)colorDef, (void)out;
        return false;
    }

    // The guild's emblem, for the logo beside a name: false for a guild
    // without one; the texture (with a reference for the caller) may be
    // null while it is still being made.
    virtual bool GuildLogo(const Guid& guild, GrTexture** out);

    // The icon of the standing of a kind (0, 1) that the player of a
    // character has this season: its file id; false without one.
    virtual bool StandingIcon(uint32_t agentId, uint32_t kind, uint32_t* fileId) {
        (void)agentId, (void)kind, (void)fileId;
        return false;
    }

    // ---- the world view ----
    // The world point on screen, normalised (-1 to 1, y up) with its depth
    // from the camera; false without a camera.
    virtual bool Project(const Coord3f& world, Coord2f* screen, float* depth) = 0;
    // A marker of native size over a world point, in the screen rectangle:
    // where it goes and the size it is drawn at (behind the camera or far
    // off the screen it sits on a ring around the centre); false without a
    // camera. The game's markers are placed by the agent selection context;
    // this default projects through Project.
    virtual bool PlaceMarker(const Coord3f& world, const Rect2f& screen, Coord2f native, Coord2f* at,
                             Coord2f* size);
    // The camera's position; false without a camera.
    virtual bool CameraPosition(Coord3f* out) {
        (void)out;
        return false;
    }

    // ---- combat ----
    // The agent's combatant in the combat context (a character's, or a
    // combat gadget's); null without one.
    virtual CombatClient::ICombatant* Combatant(uint32_t agentId) {
        (void)agentId;
        return nullptr;
    }
    // A skill record's facts; false for none.
    virtual bool SkillFacts(const void* skill, AsSkillFacts* out) {
        (void)skill, (void)out;
        return false;
    }
    // A content record's name, a coded text (empty: none).
    virtual TextCoded RecordName(const void* record) {
        (void)record;
        return TextCoded{};
    }
    // The skill record a configuration entry names (null: none).
    virtual const void* ConfigSkill(uint32_t entry) {
        (void)entry;
        return nullptr;
    }
    // The PvP game hides some buff categories on other agents than the
    // controlled one.
    virtual bool PvpHidesBuffs() { return false; }
    // The game clock the buff durations run on (milliseconds).
    virtual uint32_t NowMs();
};

// The head of an agent: the world's z grows downward.
inline Coord3f AsHeadPosition(const AsAgentFacts& facts) {
    return Coord3f{facts.position.x, facts.position.y, facts.position.z - facts.height};
}

// The installed world (null: the game's own).
void AsSetEnv(IAsEnv* env);
IAsEnv& AsEnv();

// The controlled character's agent facts, for distances; false without.
bool AsControlledFacts(AsAgentFacts* out);

}  // namespace Ui::AgentStatus
