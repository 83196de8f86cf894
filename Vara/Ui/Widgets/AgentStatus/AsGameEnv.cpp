// What the agent floaters read of the game: the character context's
// characters and relations, the agent views' names and places, the agent
// selection's target and hover, the combat tracker's health and the world
// view's camera.

#include <cmath>
#include <cstring>
#include <iterator>

#include "Core/Basics/Bytes.h"
#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Frame/Frame.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"
#include "Vara/Ui/Widgets/AgentStatus/AsInfoBarFloating.h"
#include "Vara/Ui/Widgets/AgentStatus/AsName.h"
#include "Vara/World/AgentSelection/AsConst.h"
#include "Vara/World/AgentSelection/AsContext.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Gadget/GdCliContext.h"
#include "Vara/World/Gadget/GdCliGadget.h"
#include "Vara/World/Gadget/GdCliHealth.h"
#include "Vara/World/Marker/MkrCliContext.h"
#include "Vara/World/Marker/MkrCliMarker.h"
#include "Vara/World/Season/SeasonContext.h"
#include "Vara/WorldView/WvContext.h"

namespace Ui::AgentStatus {

namespace {

// The kinds of season a player has a standing in (bit k: kind k): its
// ladder's progress in the running season of that type.
uint32_t PlayerStandings(CharClient::CPlayer& player) {
    SeasonClient::CContext* seasons = SeasonClient::SeasonContext();
    uint32_t standings = 0;
    // Without a season context the loop does not run and the result is 0. A player with progress
    // in kinds 0 and 2 gets 1 + 4 = 5.
    for (uint32_t kind = 0; seasons && kind < SeasonClient::SEASON_TYPES; ++kind) {
        const SeasonClient::CSeason* season = seasons->GetActiveSeason(kind);
        const auto* def = season ? static_cast<const uint8_t*>(season->GetDef()) : nullptr;
        if (def && player.GetLadderMgr().GetSeasonProgress(BytesLoadLe32(def + ContentSchema::RECORD_DATA_ID) &
                                                           CONTENT_ID_MASK))
            standings |= 1u << kind;
    }
    return standings;
}

// A gadget's facts: its record's kind, level, relation, name and health.
void GadgetFacts(const GadgetClient::CGadget& gadget, AsAgentFacts* out) {
    // The caller may have filled the name from the agent's view already; an override replaces it,
    // and without one the earlier name stays.
    out->gadgetRecord = true;
    out->gadgetKind = gadget.GetType();
    out->level = gadget.GetLevel();
    out->attitude = gadget.GetAttitude();
    out->gadgetHealth = gadget.IsCombatant();
    if (const char16_t* name = gadget.GetNameOverride())
        out->name = name;
    // True when there is a name to show from either source: a string set by now, or a text id on
    // the gadget.
    out->gadgetName = out->name || gadget.GetNameTextId() != 0;
    if (const GadgetClient::CHealth* health = gadget.GetHealth()) {
        const float max = health->GetMax();
        out->hasHealth = true;
        // Target and shown value start out equal, for example 750 of 1000 gives 0.75 in both.
        // Facts may replace them later with the tracker's values. A maximum of 0 gives 0 instead
        // of a division by zero.
        out->health = out->shownHealth = max > 0 ? health->GetCurrent() / max : 0;
    }
}

// The agent of an id, while it is not going away.
CAgent* LiveAgent(uint32_t agentId) {
    // Id 0 stands for no agent and is not looked up. An agent being destroyed counts as gone, so
    // Facts and Place both fail for it.
    CAgent* agent = agentId ? AgentGet(agentId) : nullptr;
    return agent && !agent->IsDestroying() ? agent : nullptr;
}

// Where an agent is drawn and, for a character, its height: its view's
// model, which the agent's own place (a walk's goal, say) runs ahead of.
// The view, when it has one.
AgentView::IAvAgent* AgentPlace(CAgent& agent, uint32_t agentId, Coord3f* position, float* height) {
    // Height is written for characters only, and position stays untouched when there is neither
    // body, collider nor usable view. Callers therefore set both to defaults beforehand.
    if (CAgentChar* body = agent.AsChar()) {
        float p[3];
        body->GetPosition(p);
        *position = Coord3f{p[0], p[1], p[2]};
        *height = body->GetHeight();
    } else if (const IAgentCollider* collider = agent.GetCollider()) {
        float p[3];
        collider->GetPosition(p);
        *position = Coord3f{p[0], p[1], p[2]};
    }
    AgentView::CContext* views = AgentView::AgentViewContextGet();
    AgentView::IAvAgent* view = views ? views->GetManager().GetById(agentId) : nullptr;
    if (view) {
        SectionPoint at{};
        view->GetPosition(&at);
        // One test covers three coordinates, since a NaN or infinity in one of them makes the sum
        // non-finite. The agent's own place is kept in that case.
        if (std::isfinite(at.x + at.y + at.z))
            *position = Coord3f{at.x, at.y, at.z};
    }
    return view;
}

// The environment that reads the running game. It has no fields and looks the contexts up again on
// each call, so an answer describes the moment it was asked for. Contexts that may be absent lead
// to 0, false or an empty list.
class CAsGameEnv final : public IAsEnv {
public:
    // Builds the record in layers: place and view name, then character or gadget data, then the
    // marker title, and last the tracker's health. The order matters because later steps test or
    // replace what earlier ones set. False means there is no live agent, and then the record is
    // not touched; true can still come with most fields at their defaults.
    bool Facts(uint32_t agentId, AsAgentFacts* out) override {
        CAgent* agent = LiveAgent(agentId);
        if (!agent)
            return false;
        *out = AsAgentFacts{};
        out->id = agentId;
        out->type = agent->GetType();
        if (AgentView::IAvAgent* view = AgentPlace(*agent, agentId, &out->position, &out->height))
            out->name = view->GetName();
        CharClient::CContext* context = CharClientContext();
        CharClient::CCharacter* character = context ? context->CharacterGet(agentId) : nullptr;
        // Both are needed: an agent of character type may have no character in the context yet,
        // and then hasCharacter stays false. The context is known to be non-null inside, as the
        // character came from it.
        if (out->type == AS_AGENT_CHAR && character) {
            out->hasCharacter = true;
            out->isPlayer = character->IsPlayer();
            out->alive = character->IsAlive();
            out->downed = character->IsDowned();
            out->attitude = context->GetAttitudeToward(agent);
            if (CharClient::CCharacter* master = character->GetMaster())
                out->masterIsPlayer = master->IsPlayer();
            if (const CharClient::CCoreStats* stats = character->GetCoreStats()) {
                out->level = stats->GetLevel();
                out->sex = stats->GetSex();
                out->profession = stats->GetProfession();
            }
            out->hasPlayer = character->GetPlayer() != nullptr;
            out->title = CharClient::CharTitleTextGet(*character);
            const char16_t* own = character->GetTitleText();
            // An empty title is stored as null, so readers need only one test.
            out->plateTitle = own && own[0] ? own : nullptr;
            const CharClient::CCharacter* master = character->GetMaster();
            // The master's player comes first. VIP level, badge, standing kind and guild of a
            // character with a player for a master are thus the master's, while groupFlag and
            // standings below come from the character's own player.
            CharClient::CPlayer* player = master && master->GetPlayer() ? master->GetPlayer() : character->GetPlayer();
            // The player's record: its account's VIP level, the badge flag
            // (player flag 0x20) and, of the character's own player, the
            // group flag (player flag 0x8).
            uint32_t standings = 0;
            if (player) {
                standings = PlayerStandings(*player);
                // The lowest kind wins: standings 3 gives kind 0 and standings 2 gives kind 1.
                // Kind 2 is also the result when no bit is set, so it does not prove a standing.
                out->standingKind = (standings & 1) ? 0 : (standings & 2) ? 1 : 2;
                const CharClient::CAccountMgr& account = player->GetAccountMgr();
                out->vipLevel = account.HasVipPoints() ? account.GetVipLevel() : 0;
                out->playerBadge = (player->GetFlags() & CharClient::CPlayer::FLAG_5) != 0;
            }
            if (CharClient::CPlayer* own = character->GetPlayer()) {
                out->groupFlag = own->IsFlag3();
                // The mask is reused when both players are the same; otherwise it is worked out
                // again for the character's own player.
                out->standings = own == player ? standings : PlayerStandings(*own);
            }
            if (const CharClient::CCoreStats* stats = character->GetCoreStats())
                out->topLevel = out->isPlayer && stats->IsAtMaxLevel(true, true);
            if (const GuildClient::CContext* guilds = GuildClientContext())
                if (const GuildClient::CGuild* guild = guilds->GetPlayerGuild(player)) {
                    // Tag and name are stored only when they have text, so an empty one looks the
                    // same as none. The group id is set for a guild either way.
                    if (guild->GetTag() && guild->GetTag()[0])
                        out->guildTag = guild->GetTag();
                    out->guildId = guild->GetGroupId();
                    if (const char16_t* name = guild->GetName(); name && name[0])
                        out->guildName = name;
                }
            if (const uint32_t species = character->GetSpeciesId())
                out->species = CharClient::CharRuleContexts().GetSpeciesName(species);
            // The view's name has priority; the character's own fills in when there is no view or
            // the view has no name.
            if (!out->name)
                out->name = character->GetName();
            if (const CharClient::CHealth* health = character->GetHealth()) {
                const float max = health->GetMaxHealth();
                out->hasHealth = true;
                out->health = max > 0 ? health->GetHealth() / max : 0;
                out->shownHealth = out->health;
                const float decayingMax = health->GetDecayingMax();
                // The barrier is a share of its own decaying maximum, not of maximum health: 200
                // left of 400 gives 0.5 whatever the health is.
                out->barrier = decayingMax > 0 ? health->GetDecayingValue() / decayingMax : 0;
            }
        }
        if (GadgetClient::CContext* gadgets = GadgetClient::GadgetClientContext()) {
            if (out->type == AS_AGENT_GADGET) {
                if (const GadgetClient::CGadget* gadget = gadgets->GetGadget(agentId))
                    GadgetFacts(*gadget, out);
            } else if (out->type == AS_AGENT_ATTACK_TARGET) {
                // An attack target shows the data of the gadget that owns it: kind, level,
                // attitude, name and health. Its id and type remain its own, and gadgetAgent holds
                // the owner's agent id.
                const GadgetClient::CAttackTarget* target = gadgets->GetAttackTarget(agentId);
                out->targetable = target && target->IsTargetable();
                if (const GadgetClient::CGadget* owner = target ? target->GetOwner() : nullptr) {
                    GadgetFacts(*owner, out);
                    out->gadgetAgent = owner->GetAgentId();
                }
            }
        }
        // The title of the agent's current marker: its definition's name.
        if (MarkerClient::CContext* markers = MarkerClientContext())
            if (const MarkerClient::CMarker* marker = markers->GetAgentMarker(agentId))
                if (const MarkerClient::MarkerDef* def = marker->GetMarkerDef())
                    out->markerTitle = def->nameTextId;
        // The tracker's meters follow the values smoothly once it records
        // the agent.
        CCombatTracker* tracker = CombatTrackerGet();
        // This comes last so that it overrides the ratios computed above. An agent without a
        // recorded history keeps those, with both values equal. The health bar prints its
        // percentage from health and draws its length from shownHealth.
        if (out->hasHealth && tracker && tracker->IsInitialized() && tracker->FindHistory(agentId)) {
            out->health = tracker->GetHealthRatioTarget(agent);
            out->shownHealth = tracker->GetHealthRatio(agent);
        }
        return true;
    }

    // Does the same job as the base version without gathering the full facts, which spares callers
    // that need only the place. Height is 0 for an agent that is not a character.
    bool Place(uint32_t agentId, Coord3f* position, float* height) override {
        CAgent* agent = LiveAgent(agentId);
        if (!agent)
            return false;
        *position = Coord3f{0, 0, 0};
        *height = 0;
        // The returned view is not needed here; the call is made for the position and height it
        // writes.
        AgentPlace(*agent, agentId, position, height);
        return true;
    }

    // Lists agents by their views, so it does not check that they are still live. Facts can fail
    // for an id from this list, and callers have to allow for it.
    void Agents(TArray<uint32_t>* out) override {
        out->Clear();
        AgentView::CContext* views = AgentView::AgentViewContextGet();
        if (!views)
            return;
        TArray<AgentView::IAvAgent*> all;
        views->GetAgentViews(&all);
        for (AgentView::IAvAgent* view : all)
            if (view && view->GetAgentId())
                out->Add(view->GetAgentId());
    }

    // 0 means no controlled agent, the same value the selection and health code treat as none.
    uint32_t ControlledAgent() override {
        CharClient::CContext* context = CharClientContext();
        CAgent* agent = context ? context->GetControlledAgent() : nullptr;
        return agent ? agent->GetAgentId() : 0;
    }
    uint32_t ExperienceBonus() override {
        CharClient::CContext* context = CharClientContext();
        const CharClient::CPlayer* player = context ? context->GetControlledPlayer() : nullptr;
        return player ? player->GetRecordValue() : 0;
    }
    uint32_t Target() override { return AgentSelection::AgentSelectionContext()->GetTarget(); }
    uint32_t Hover() override { return AgentSelection::AgentSelectionContext()->GetHoverSelection(); }
    uint32_t Locked() override { return AgentSelection::AgentSelectionContext()->GetLockedSelection(); }
    float SkillRange() override { return AgentSelection::AUTO_TARGET_RANGE; }
    // The chat context keeps no bubble option: bubbles are on.
    bool ChatBubbles() override { return true; }
    // Follows the chain from user to player to controlled character to agent. A break at any link
    // gives 0, for instance while the player controls no character.
    uint32_t AgentOfUser(const Guid& user) override {
        CharClient::CContext* context = CharClientContext();
        const CharClient::CPlayer* player = context ? context->PlayerFindByUserId(user) : nullptr;
        const CharClient::CCharacter* character = player ? player->GetCharControlled() : nullptr;
        const CAgent* agent = character ? character->GetAgent() : nullptr;
        return agent ? agent->GetAgentId() : 0;
    }

    // A standing's icon is that of its kind: the running season of that type.
    bool StandingIcon(uint32_t agentId, uint32_t kind, uint32_t* fileId) override {
        CharClient::CContext* context = CharClientContext();
        CharClient::CCharacter* character = context ? context->CharacterGet(agentId) : nullptr;
        CharClient::CPlayer* player = character ? character->GetPlayer() : nullptr;
        // The bound on kind is tested before it is used as a shift count and an index. The
        // standing is that of the character's own player, matching the standings field in Facts,
        // and fileId is written only on success.
        if (!player || kind >= std::size(AS_NAME_STANDING_ART) || !(PlayerStandings(*player) & (1u << kind)))
            return false;
        *fileId = AS_NAME_STANDING_ART[kind];
        return true;
    }
    bool TeamRecord(uint32_t teamId, AsTeamRecord* out) override {
        // Team ids start at 1 and 0 means no team, while the table is indexed from 0: team 3 reads
        // entry 2.
        if (teamId == 0 || teamId > UI_TEAMS)
            return false;
        const auto* record = static_cast<const uint8_t*>(UiConstTeamColorGet(teamId - 1));
        if (!record)
            return false;
        const uint32_t rgb = BytesLoadLe32(record + ContentSchema::TEAM_COLOR_RGB);
        // Red is in the lowest byte, and the casts drop the higher ones: 0x00332211 gives red
        // 0x11, green 0x22 and blue 0x33.
        out->red = static_cast<uint8_t>(rgb);
        out->green = static_cast<uint8_t>(rgb >> 8);
        out->blue = static_cast<uint8_t>(rgb >> 16);
        out->colorDef = BytesLoadLe32(record + ContentSchema::TEAM_COLOR_DYE);
        return true;
    }

    // Success means the camera could be read, not that the point is visible: a point behind the
    // camera still gives true with a negative depth. The floater manager sorts by this depth,
    // larger being farther.
    bool Project(const Coord3f& world, Coord2f* screen, float* depth) override {
        CWvContext* view = WorldViewPeek();
        WvCameraPose pose;
        if (!view || !view->HasRenderer() || !view->GetRenderCamera(0, &pose))
            return false;
        float clip = 0;
        view->GetScreenPoint(world, screen, &clip);
        // The depth is the distance along the camera's look, negative behind it.
        Coord3f look{pose.lookAt.x - pose.eye.x, pose.lookAt.y - pose.eye.y, pose.lookAt.z - pose.eye.z};
        // The dot product is divided by this length, so the distance between eye and look-at point
        // does not scale the depth. With the eye at the origin looking at (0, 0, 2), the point (3,
        // 0, 10) gives 20 / 2 = 10; the 3 sideways does not count.
        const float length = std::sqrt(look.x * look.x + look.y * look.y + look.z * look.z);
        // Written as a negation so that a NaN length fails as well as a zero one.
        if (!(length > 0))
            return false;
        *depth = ((world.x - pose.eye.x) * look.x + (world.y - pose.eye.y) * look.y + (world.z - pose.eye.z) * look.z) /
                 length;
        return true;
    }

    // The agent selection places the HUD's markers, through the world view
    // its environment projects with.
    bool PlaceMarker(const Coord3f& world, const Rect2f& screen, Coord2f native, Coord2f* at,
                     Coord2f* size) override {
        AgentSelection::CContext* selection = AgentSelection::AgentSelectionContext();
        const AgentSelection::AsScreenRect rect{screen.x0, screen.y0, screen.x1, screen.y1};
        return selection && selection->GetMarkerPosition(world, rect, native.x, native.y, at, size);
    }

    bool SkillFacts(const void* skill, AsSkillFacts* out) override {
        if (!skill)
            return false;
        // A skill without a buff is still a success: buff is false and the category 0. The
        // category alone cannot tell the two apart, so test the flag first.
        const void* buff = CharClient::ProgressContentSlot(skill, CombatSchema::SKILL_BUFF, CombatSchema::BUFF_BYTES);
        out->buff = buff != nullptr;
        out->buffCategory = buff ? CharClient::ProgressContentU32(buff, CombatSchema::BUFF_CATEGORY) : 0;
        out->flags = CharClient::ProgressContentU32(skill, ContentSchema::SKILL_FLAGS);
        return true;
    }
    const void* ConfigSkill(uint32_t entry) override {
        // An entry this build's table does not know as a skill names none.
        if (!CfgTableIsBuilt() || entry >= CFG_CONFIGS ||
            CfgTableGetMapping(entry).contentType != Content::CONTENT_TYPE_SKILL)
            return nullptr;
        return CfgTableGetRecord(entry, Content::CONTENT_TYPE_SKILL);
    }
    CombatClient::ICombatant* Combatant(uint32_t agentId) override {
        // Id 0 is answered with null without asking the combat context.
        const CombatClient::CContext* combat = CombatClientContext();
        return combat && agentId ? combat->GetCombatantByAgentId(agentId) : nullptr;
    }

    bool CameraPosition(Coord3f* out) override {
        CWvContext* view = WorldViewPeek();
        WvCameraPose pose;
        if (!view || !view->GetRenderCamera(0, &pose))
            return false;
        *out = pose.eye;
        return true;
    }
};

// The default environment has static lifetime, so a reference to it from AsEnv stays valid
// throughout the run.
CAsGameEnv s_gameEnv;
IAsEnv* s_env = nullptr;

}  // namespace

uint32_t IAsEnv::NowMs() { return TimeGetMs(); }

// Fallback for environments that provide only Facts. On failure position and height keep the
// caller's values.
bool IAsEnv::Place(uint32_t agentId, Coord3f* position, float* height) {
    AsAgentFacts facts;
    if (!Facts(agentId, &facts))
        return false;
    *position = facts.position;
    *height = facts.height;
    return true;
}

bool IAsEnv::GuildLogo(const Guid& guild, GrTexture** out) {
    *out = nullptr;
    EmblemGetGuildTexture(guild, out);
    return *out != nullptr;
}

// Ownership is not taken: the caller keeps the object alive while it is installed. Passing null
// brings the game environment back.
void AsSetEnv(IAsEnv* env) { s_env = env; }

// Callers should fetch this for each piece of work and not store it, because AsSetEnv changes what
// it returns.
IAsEnv& AsEnv() { return s_env ? *s_env : s_gameEnv; }

bool AsControlledFacts(AsAgentFacts* out) {
    IAsEnv& env = AsEnv();
    const uint32_t controlled = env.ControlledAgent();
    // Facts is not asked about id 0, so without a controlled agent the caller's record is left
    // alone.
    return controlled && env.Facts(controlled, out);
}

}  // namespace Ui::AgentStatus
