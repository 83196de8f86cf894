// A character's names, titles, level relation, rules and panel requests
// that ask contexts outside the character model.

#include "Vara/Char/Cli/CharCliRules.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharMiscRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace CharClient {

namespace {

// Overrides nothing, so ICharRuleContexts must give a default body for each of its virtuals; a
// pure virtual added there would stop s_neutralRules below from compiling.
class CNeutralRuleContexts final : public ICharRuleContexts {};

const CNeutralRuleContexts s_neutralRules;
// Not owned. Null selects s_neutralRules, so the rules below can call a context without testing
// for one.
const ICharRuleContexts* s_ruleContexts = nullptr;

// A character without core stats counts as level 1 here, while CharIsActionAllowed falls back to 0
// for its own level test.
uint32_t LevelOf(const CCharacter& character) {
    const CCoreStats* stats = character.GetCoreStats();
    return stats ? stats->GetLevel() : 1;
}

}  // namespace

// Keeps only the pointer: the object must stay alive until another one, or null for the neutral
// defaults, is set.
void CharCliSetRuleContexts(const ICharRuleContexts* contexts) { s_ruleContexts = contexts; }

const ICharRuleContexts& CharRuleContexts() { return s_ruleContexts ? *s_ruleContexts : s_neutralRules; }

// ---- Names and titles ----

TextCoded CharNameOfWorldOrSpecies(const CCharacter& character) {
    // In WvW, a character whose master is a player on the controlled character's team takes the
    // team's name. With another team, or outside WvW, control falls through to the species name at
    // the end.
    const ICharRuleContexts& rules = CharRuleContexts();
    const CCharacter* master = character.GetMaster();
    if (CharWorld().IsCurrentMapWvw() && master && master->IsPlayer()) {
        const CCharacter* controlled = CharClientContext()->GetControlledCharacter();
        // Without a controlled character there is no team to compare with, so a fixed text is
        // returned rather than the species name.
        if (!controlled)
            return TextEncodeStr(CHAR_TEXT_NAME_NO_CONTROLLED);
        // Both world values are mapped to teams before comparing, so characters of different
        // worlds match when their worlds share a team.
        const uint32_t team = rules.GetWvwTeam(master->GetWorldValue());
        if (rules.GetWvwTeam(controlled->GetWorldValue()) == team) {
            // A null, empty or invalid literal falls back to the species name. An accepted one is
            // wrapped twice: first as the literal parameter of one text, then as that text's place
            // in the team text.
            const char16_t* teamName = rules.GetWvwTeamName(team);
            if (teamName && teamName[0] && TextValidateLiteral(teamName))
                return TextEncodeStrWithParams(
                    CHAR_TEXT_NAME_WVW_TEAM,
                    {TextParam::Coded(TEXT_PARAM_CODED_FIRST,
                                      TextEncodeStrWithParams(CHAR_TEXT_NAME_LITERAL,
                                                              {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST,
                                                                                  TextLiteral{teamName})}))});
        }
    }
    const uint32_t speciesId = character.GetSpeciesId();
    return speciesId ? rules.GetSpeciesName(speciesId) : TextCoded{};
}

// Only monsters with a non-empty name are decorated, by their species flags; other names are
// returned unchanged.
TextCoded CharDisplayNameGet(const CCharacter& character) {
    const TextCoded name = CharNameGet(character);
    if (!character.IsMonster() || name.IsEmpty())
        return name;
    return ConstCharDecorateName(name, CharRuleContexts().GetSpeciesFlags(character.GetSpeciesId()));
}

TextCoded CharTitleTextGet(const CCharacter& character) {
    const char16_t* title = character.GetTitleText();
    // A title counts only if its first word lies above the minimum; one equal to it is treated
    // like a missing title and goes on to the map test.
    if (title && title[0] > CHAR_TITLE_FIRST_WORD_MIN)
        return TextCoded{title};
    if ((character.GetFlags() & CCharacter::FLAG_MONSTER_100000) && CharRuleContexts().TitleMapTest(character))
        return TextEncodeStr(CHAR_TEXT_TITLE_MAP);
    return TextEncodeStr(CHAR_TEXT_TITLE_NONE);
}

// ---- Level relation ----

uint32_t CharGetLevelRelation(const CCharacter& character, const CAgent* agent) {
    ASSERTMSG(agent, "agent");
    // Tested before the lookup, so the own agent gets its relation even when no character is found
    // for it.
    if (CharRuleContexts().IsOwnAgent(agent))
        return CHAR_LEVEL_RELATION_SELF;
    const CCharacter* other = CharClientContext()->CharacterFind(agent);
    // The agent's character may still be in its creation phase: the
    // relation of equal levels until it is finalized.
    DATA_CHECK(other, ConstCharLevelBand(1, 1), "level relation: agent %u: %s", agent->GetAgentId(),
               "character && character->IsFinalized()");
    // The order matters: the character's level comes first, the other's second. Either side
    // without core stats enters as level 1.
    return ConstCharLevelBand(LevelOf(character), LevelOf(*other));
}

// ---- Rules ----

bool CharIsDownedRevivable(const CCharacter& character) {
    // Water rules this out for everyone. On land a downed player always qualifies, a downed
    // non-player only with FLAG_STATE_1.
    if (CharRuleContexts().IsInWater(character))
        return false;
    return character.IsDowned() && (character.IsPlayer() || (character.GetFlags() & CCharacter::FLAG_STATE_1));
}

bool CharCanTamePet(const CCharacter& character, const CCharacter& target) {
    const ICharRuleContexts& rules = CharRuleContexts();
    // The map refuses only when its kind is known and differs; if the query returns false, the
    // checks go on.
    uint32_t mapKind = 0;
    if (rules.GetCurrentMapKind(&mapKind) && mapKind != CHAR_MAP_KIND_TAMING)
        return false;
    const CCoreStats* stats = character.GetCoreStats();
    const CKennel* kennel = character.GetKennel();
    // A ranger's character has core stats and a kennel once the server made
    // them; until then it tames nothing.
    if (!stats || stats->GetProfession() != CHAR_PROFESSION_RANGER || !kennel)
        return false;
    // A target that already has a master cannot be tamed, nor can a dead one or a player.
    if (!target.IsAlive() || target.IsPlayer() || target.GetMasterAgentId())
        return false;
    const uint32_t speciesId = target.GetSpeciesId();
    if (!(rules.GetSpeciesFlags(speciesId) & CHAR_SPECIES_FLAG_TAMEABLE))
        return false;
    // The species must lead to a non-zero pet id, and that id to a companion record, which is then
    // looked up in the kennel. A pet already unlocked there gives false.
    KennelRecord pet;
    const uint32_t petId = rules.GetSpeciesPet(speciesId);
    if (!petId || !CharCliGetKennelContent().FindCompanion(petId, &pet))
        return false;
    return !kennel->IsCompanionUnlocked(pet);
}

bool CharCanCommandMinion(const CCharacter& character, const CCharacter& target) {
    if (target.IsPlayer() || !(CharRuleContexts().GetSpeciesFlags(target.GetSpeciesId()) & CHAR_SPECIES_FLAG_MINION))
        return false;
    // Compares object identity, so a target without a master fails here too.
    if (target.GetMaster() != &character)
        return false;
    const CPlayer* player = character.GetPlayer();
    return player && CharRuleContexts().MayCommandMinions(*player);
}

bool CharCheckGuildAccess(const CCharacter& character, bool quick) {
    if (!character.GetPlayer())
        return false;
    const CharGuildAccessFacts facts = CharRuleContexts().GetGuildAccessFacts(character);
    if (facts.accountSetting34 || facts.combatState18)
        return false;
    // Map types 5 and 16 open access by themselves unless accountSetting35 is set. With type 16
    // and that setting on, combatState19 or mapFlagBit0 must be present instead.
    const bool publicMap = (facts.mapType == 5 || facts.mapType == 16) && !facts.accountSetting35;
    if (!character.IsAlive() || !(facts.combatState19 || facts.mapFlagBit0 || publicMap))
        return false;
    if (!facts.movementTest)
        return false;
    // Inside a rule area its own answer is final: guild, skills and scale are not looked at.
    if (facts.inRuleArea)
        return facts.ruleAreaAllows;
    if (!facts.hasGuild || !facts.firstSkillGranted)
        return false;
    // The second skill matters only for a full check of a character below the minimum scale; a
    // quick check or a scale exactly at the minimum passes without it.
    if (quick || character.GetScaleFactor() >= CHAR_GUILD_ACCESS_SCALE_MIN)
        return true;
    return facts.secondSkillGranted;
}

bool CharCanUseItem(const CCharacter& character, const void* itemDef, const void* skinDef) {
    const CCoreStats* stats = character.GetCoreStats();
    if (!itemDef || !stats || !CharRuleContexts().ItemConstantsAccept(itemDef))
        return false;
    const uint32_t profession = stats->GetProfession();
    uint32_t fail = 0;
    // The verdict is read from the fail bits, not the return value: only the two restriction bits
    // refuse the item, and any other failure reported is ignored here.
    ConstCharItemUsable(itemDef, skinDef, stats->GetLevel(), profession, {stats->GetRace(), stats->GetSex()}, &fail);
    if (fail & (CHAR_EQUIP_FAIL_RESTRICTION | CHAR_EQUIP_FAIL_RESTRICTION3))
        return false;
    if (!skinDef)
        return true;
    // The skin is judged separately, with 0 in place of the sex, and only
    // CHAR_EQUIP_FAIL_RESTRICTION refuses it.
    uint32_t skinFail = 0;
    ConstCharSkinUsable(skinDef, profession, {stats->GetRace(), 0}, &skinFail);
    return !(skinFail & CHAR_EQUIP_FAIL_RESTRICTION);
}

bool CharIsActionAllowed(const CCharacter& character, uint32_t action, uint32_t a, uint32_t) {
    const CPlayer* player = character.GetPlayer();
    // The rules bind only the character its player currently owns; for any other character the
    // answer is true.
    if (!character.IsPlayer() || !player || player->GetCharOwned() != &character)
        return true;
    const ICharRuleContexts& rules = CharRuleContexts();
    // A bit set: an action may belong to several classes, and one class that is let through is
    // enough.
    const uint32_t classes = rules.GetActionClasses(action);
    const bool downed = character.IsDowned();
    CharActionRestriction restriction;
    // An active restriction decides alone; the skill bar, weapon set and level tests below are not
    // reached. For example, an action in classes 1 and 3 with only entries[2] set is allowed while
    // standing, but refused while downed because it lacks class 4.
    if (rules.GetActionRestriction(character, &restriction)) {
        if (downed)
            return (classes & CHAR_ACTION_CLASS_4) && restriction.entries[3];
        return ((classes & CHAR_ACTION_CLASS_1) && restriction.entries[0]) ||
               ((classes & CHAR_ACTION_CLASS_2) && (restriction.entries[1] || restriction.equipmentAccepts)) ||
               ((classes & CHAR_ACTION_CLASS_3) && restriction.entries[2]);
    }
    // For this action the argument must equal the skill bar's server value; no level is asked.
    if (action == CHAR_ACTION_SKILLBAR_VALUE) {
        const CSkillbar* bar = character.GetSkillbar();
        return !downed && bar && static_cast<uint32_t>(bar->GetServerValue()) == a;
    }
    // These weapon sets allow the action before condition 38 and the level are tested, so this
    // block must stay ahead of them. Without an inventory the later tests decide.
    if (const CInventory* inventory = character.GetInventory()) {
        const uint32_t set = inventory->GetActiveWeaponSet();
        if (set == CHAR_WEAPON_SET_ANY_A || set == CHAR_WEAPON_SET_ANY_B)
            return true;
        if (set == CHAR_WEAPON_SET_CLASS_5 && (classes & CHAR_ACTION_CLASS_5))
            return true;
    }
    if (!downed && (classes & CHAR_ACTION_CLASS_2) && rules.HasActionCondition38(character, action))
        return false;
    // Without core stats the level is 0, so only actions requiring 0 pass. A requirement of 10
    // accepts level 10 and refuses 9; it can differ in water and while downed.
    const CCoreStats* stats = character.GetCoreStats();
    const uint32_t level = stats ? stats->GetLevelForMap() : 0;
    const uint32_t locale = rules.IsInWater(character) ? 1 : 0;
    return level >= rules.GetActionRequirement(action, locale, downed);
}

bool CharIsActionOfKindAllowed(const CCharacter& character, uint32_t kind, uint32_t action, uint32_t a, uint32_t b) {
    // The kind is still checked for characters that the action rules do not bind, since those
    // merely pass the first half.
    return CharIsActionAllowed(character, action, a, b) && CharRuleContexts().CheckActionKind(kind, action);
}

// ---- Requests ----

bool CharRequestItemRename(const CCharacter&, uint32_t itemId, const char16_t* newName) {
    return ::CharRequestRenameItem(itemId, newName);
}

bool CharRequestStateRelease(const CCharacter& character) {
    // Only the controlled character, when not alive and with state 2 active, sends the request;
    // otherwise false is returned and nothing goes out.
    if (!character.IsControlled() || character.IsAlive() || !CharIsState2Active(character))
        return false;
    return CharRequestSend(CharMsgCli135{135});
}

bool CharRequestItemRecord(const CCharacter&, const Guid& record, uint32_t itemId) {
    return CharRequestSend(CharMsgCli117{117, CharMsgGuid::From(record), itemId});
}

bool CharRequestPointOfInterest(const CCharacter&, uint32_t pointOfInterestId) {
    DATA_CHECK(pointOfInterestId, false, "request 133 refused: %s", "pointOfInterestDataId != 0");
    return CharRequestSend(CharMsgCli133{133, pointOfInterestId});
}

bool CharRequestPointOfInterestValue(const CCharacter&, uint32_t pointOfInterestId, const Guid& value) {
    DATA_CHECK(pointOfInterestId, false, "request 134 refused: %s", "pointOfInterestDataId != 0");
    return CharRequestSend(CharMsgCli134{134, pointOfInterestId, CharMsgGuid::From(value)});
}

bool CharRequestCharacterValue(const CCharacter&, uint32_t value) {
    return CharRequestSend(CharMsgCli155{155, value});
}

bool CharShowContentHint(const Guid& hint, bool onlyOnce) {
    const void* record = ProgressContentFindByGuid(hint, CHAR_CONTENT_TYPE_HINT);
    if (!record)
        return false;
    const ICharRuleContexts& rules = CharRuleContexts();
    const uint32_t hintId = ProgressContentId(record);
    // The result tells whether the hint record exists, not whether it was raised: a hint already
    // held with onlyOnce set is skipped and still gives true.
    if (!onlyOnce || !rules.HoldsHint(hintId))
        rules.OnHint(hintId);
    return true;
}

void CharOnHint(const CCharacter& character, uint32_t hintId) {
    const ICharRuleContexts& rules = CharRuleContexts();
    rules.OnHint(hintId);
    float x = 0, y = 0, z = 0;
    // The point is queried last, only for a downed character and this one hint, and the message is
    // posted only if the query filled the coordinates.
    if (hintId == CHAR_HINT_DOWNED_POINT && character.IsDowned() && rules.GetUsablePoint(&x, &y, &z))
        rules.PostFrameMessage(CHAR_FRAME_MSG_SHOW_POINT, x, y, z);
}

}  // namespace CharClient
