#pragma once
// The character's answers that need contexts outside the character model:
// names on world-versus-world maps and from species records, decorated
// display names and titles, the level relation to another character, and
// the yes-or-no rules of taming, commanding minions, revival and guild
// access; the requests a character sends for its panels.
//
// Those contexts (world-versus-world, portal relationships, species
// records, map records, guild and combat states) install their answers
// through ICharRuleContexts; until they do, the defaults below answer
// neutrally: no team, no species name or flags, no relationship, no map
// record, and every guild-access question "no".

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextFormat.h"

class CAgent;

namespace CharClient {

class CCharacter;
class CPlayer;

// Coded texts of the names and titles.
constexpr uint32_t CHAR_TEXT_NAME_NO_CONTROLLED = 179817;
constexpr uint32_t CHAR_TEXT_NAME_WVW_TEAM = 262050;
constexpr uint32_t CHAR_TEXT_TITLE_MAP = 47561;
constexpr uint32_t CHAR_TEXT_TITLE_NONE = 48490;
// A title whose first word is at most this is no title.
constexpr uint32_t CHAR_TITLE_FIRST_WORD_MIN = 256;
// The level relation of the character's own agent.
constexpr uint32_t CHAR_LEVEL_RELATION_SELF = 6;
// A guild access needs at least this scale factor unless it is quick.
constexpr float CHAR_GUILD_ACCESS_SCALE_MIN = 0.05f;
constexpr uint32_t CHAR_PROFESSION_RANGER = 4;
// The map-record kind on which pets may be tamed.
constexpr uint32_t CHAR_MAP_KIND_TAMING = 14;
// Species flags: tameable (slot 116) and a minion (slot 104).
constexpr uint32_t CHAR_SPECIES_FLAG_TAMEABLE = 0x8000000;
constexpr uint32_t CHAR_SPECIES_FLAG_MINION = 0x1000;
// A portal relationship kind below this suppresses emote texts.
constexpr uint32_t CHAR_RELATION_KINDS_SILENT = 2;
constexpr uint32_t CHAR_RELATION_NONE = 0xFFFFFFFF;
// Hint 8 while downed points the map at the usable point of interest.
constexpr uint32_t CHAR_HINT_DOWNED_POINT = 8;
constexpr uint32_t CHAR_FRAME_MSG_SHOW_POINT = 0x1000001C;

// Guild access as the guild, combat, account and map contexts see it.
struct CharGuildAccessFacts {
    bool accountSetting34 = false;   // refuses every access
    bool accountSetting35 = false;   // refuses public maps
    bool combatState18 = false;      // refuses
    bool combatState19 = false;      // allows where the map would not
    bool mapFlagBit0 = false;        // the current map record's flag byte
    uint32_t mapType = 0;            // public: 5 and 16
    bool movementTest = false;       // the movement context's test
    bool inRuleArea = false;         // the map rules place the agent in an area
    bool ruleAreaAllows = false;     // the area's record for the character, flag bit 0
    bool hasGuild = false;           // the player's guild object
    bool firstSkillGranted = false;  // the first guild skill with the guild buff
    bool secondSkillGranted = false;
};

// Action classes of the character constants (bits of GetActionClasses).
constexpr uint32_t CHAR_ACTION_CLASS_1 = 0x1;
constexpr uint32_t CHAR_ACTION_CLASS_2 = 0x2;
constexpr uint32_t CHAR_ACTION_CLASS_3 = 0x4;
constexpr uint32_t CHAR_ACTION_CLASS_4 = 0x8;
constexpr uint32_t CHAR_ACTION_CLASS_5 = 0x10;
// The action whose value must match the skill bar's server value.
constexpr uint32_t CHAR_ACTION_SKILLBAR_VALUE = 18;
// Weapon sets: set 2 allows the fifth class; sets 3 and 6 (the toy set) everything.
constexpr uint32_t CHAR_WEAPON_SET_CLASS_5 = 2;
constexpr uint32_t CHAR_WEAPON_SET_ANY_A = 3;
constexpr uint32_t CHAR_WEAPON_SET_ANY_B = 6;

// The restriction record of the character's current transformation.
struct CharActionRestriction {
    bool entries[4] = {};
    // The first entry's equipment accepts the action.
    bool equipmentAccepts = false;
};

class ICharRuleContexts {
public:
    // The world-versus-world side of a world value (its constants) and the
    // side's team name (its context; null: none).
    virtual uint32_t GetWvwTeam(uint32_t worldValue) const {
        (void)worldValue;
        return 0;
    }
    virtual const char16_t* GetWvwTeamName(uint32_t team) const {
        (void)team;
        return nullptr;
    }
    // The species record's name (empty: none), flags, and the companion it
    // names as a pet (0: none).
    virtual TextCoded GetSpeciesName(uint32_t speciesId) const {
        (void)speciesId;
        return TextCoded{};
    }
    virtual uint32_t GetSpeciesFlags(uint32_t speciesId) const {
        (void)speciesId;
        return 0;
    }
    virtual uint32_t GetSpeciesPet(uint32_t speciesId) const {
        (void)speciesId;
        return 0;
    }
    // The portal's relationship kind between the client's user and the
    // user of the player (CHAR_RELATION_NONE: none).
    virtual uint32_t GetRelationKind(uint32_t playerId) const {
        (void)playerId;
        return CHAR_RELATION_NONE;
    }
    // The agent world's own test of an agent.
    virtual bool IsOwnAgent(const CAgent* agent) const {
        (void)agent;
        return false;
    }
    // The current map record's kind; false without a map record.
    virtual bool GetCurrentMapKind(uint32_t* kind) const {
        (void)kind;
        return false;
    }
    // The map-layout test of the character's title (slot 110).
    virtual bool TitleMapTest(const CCharacter& character) const {
        (void)character;
        return false;
    }
    // Whether the character is in water (its locale).
    virtual bool IsInWater(const CCharacter& character) const {
        (void)character;
        return false;
    }
    // The player's permission to command its minions.
    virtual bool MayCommandMinions(const CPlayer& player) const {
        (void)player;
        return false;
    }
    virtual CharGuildAccessFacts GetGuildAccessFacts(const CCharacter& character) const {
        (void)character;
        return CharGuildAccessFacts{};
    }
    // Actions: the transformation's restriction record (false: none), the
    // character constants' classes, condition 38, the core-stat requirement
    // and the check of a kind.
    virtual bool GetActionRestriction(const CCharacter& character, CharActionRestriction* out) const {
        (void)character, (void)out;
        return false;
    }
    virtual uint32_t GetActionClasses(uint32_t action) const {
        (void)action;
        return 0;
    }
    virtual bool HasActionCondition38(const CCharacter& character, uint32_t action) const {
        (void)character, (void)action;
        return false;
    }
    virtual uint32_t GetActionRequirement(uint32_t action, uint32_t locale, bool downed) const {
        (void)action, (void)locale, (void)downed;
        return 0;
    }
    virtual bool CheckActionKind(uint32_t kind, uint32_t action) const {
        (void)kind, (void)action;
        return true;
    }
    // The item constants' acceptance of an item definition (Part of the
    // world contexts); every item until installed.
    virtual bool ItemConstantsAccept(const void* itemDef) const {
        (void)itemDef;
        return true;
    }
    // Hints: the hint context takes the id, the point-of-interest context
    // gives its current usable point, the frame takes the message.
    virtual void OnHint(uint32_t hintId) const { (void)hintId; }
    // Whether the hint context holds the hint already (queued or shown).
    virtual bool HoldsHint(uint32_t hintId) const {
        (void)hintId;
        return false;
    }
    virtual bool GetUsablePoint(float* x, float* y, float* z) const {
        (void)x, (void)y, (void)z;
        return false;
    }
    virtual void PostFrameMessage(uint32_t message, float x, float y, float z) const {
        (void)message, (void)x, (void)y, (void)z;
    }

protected:
    ~ICharRuleContexts() = default;
};

// Null restores the neutral answers.
void CharCliSetRuleContexts(const ICharRuleContexts* contexts);
const ICharRuleContexts& CharRuleContexts();

// ---- Names and titles ----
// GetName's steps after the player, override and monster names: on a
// world-versus-world map a character with a player master is named after
// the master's team (179817 without a controlled character); else the
// species name. Empty when none applies; not wrapped.
TextCoded CharNameOfWorldOrSpecies(const CCharacter& character);
// The name decorated for monsters by their species flags.
TextCoded CharDisplayNameGet(const CCharacter& character);
// The title of message 278 when it is one; else 47561 when the map test
// and FLAG_MONSTER_100000 hold; else 48490.
TextCoded CharTitleTextGet(const CCharacter& character);

// ---- Level relation ----
// 6 for the character's own agent; else the level band of the other
// character's level against this one's (core-stats levels, 1 without).
// The agent must have a finalized character (the caller's invariant).
uint32_t CharGetLevelRelation(const CCharacter& character, const CAgent* agent);

// ---- Rules ----
bool CharIsDownedRevivable(const CCharacter& character);
bool CharCanTamePet(const CCharacter& character, const CCharacter& target);
bool CharCanCommandMinion(const CCharacter& character, const CCharacter& target);
bool CharCheckGuildAccess(const CCharacter& character, bool quick);
// The item (with its skin, or null) passes the item constants and neither
// restriction of the character's level, profession, race and sex fails; a
// skin's restriction must also accept the race. False without core stats.
bool CharCanUseItem(const CCharacter& character, const void* itemDef, const void* skinDef);
// Whether the character may take the action now; a = the action's value
// (action 18 compares it with the skill bar's server value).
bool CharIsActionAllowed(const CCharacter& character, uint32_t action, uint32_t a = 0, uint32_t b = 0);
// The above and the character constants' check of the kind.
bool CharIsActionOfKindAllowed(const CCharacter& character, uint32_t kind, uint32_t action, uint32_t a = 0,
                               uint32_t b = 0);

// ---- Requests of the character's panels; false when nothing went ----
bool CharRequestItemRename(const CCharacter& character, uint32_t itemId, const char16_t* newName);
// Only for the controlled character while it is not alive and state 2 is active.
bool CharRequestStateRelease(const CCharacter& character);
bool CharRequestItemRecord(const CCharacter& character, const Guid& record, uint32_t itemId);
bool CharRequestPointOfInterest(const CCharacter& character, uint32_t pointOfInterestId);
bool CharRequestPointOfInterestValue(const CCharacter& character, uint32_t pointOfInterestId, const Guid& value);
bool CharRequestCharacterValue(const CCharacter& character, uint32_t value);
// Hands the hint to the hint context; hint 8 while downed also shows the
// usable point of interest. The preference chunk's record of hints is the
// caller's.
void CharOnHint(const CCharacter& character, uint32_t hintId);
// The hint record (content type 22) the content keeps under the GUID, shown
// through the hint context; with onlyOnce, not while the context holds it
// already. False when the content has no such hint.
constexpr uint32_t CHAR_CONTENT_TYPE_HINT = 22;
bool CharShowContentHint(const Guid& hint, bool onlyOnce);

}  // namespace CharClient
