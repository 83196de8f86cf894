// The mission client's offers to the prompt manager and its answers back.

#include "Vara/Ui/Services/PromptManager/PromptOffers.h"

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Content/Content.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Layout/MlCliContext.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Mission/MsCliRequest.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/PvpExternal/PexContext.h"

namespace Ui {
namespace {

// A map's coded name, empty for map 0 or a map the content has no record of.
TextCoded OfferedMapName(uint32_t mapId) {
    // Map 0 skips the record lookup, and a missing content context, record or layout context gives
    // an empty name. The prompt manager then still asks, without the name, as long as the map id
    // is not 0.
    const Content::CContext* content = ContentContext();
    const void* mapDef = content && mapId ? content->GetMapDef(mapId) : nullptr;
    const MapLayoutClient::CContext* layout = MapLayoutClientContext();
    return mapDef && layout ? layout->GetMapName(mapDef) : TextCoded{};
}

// Null without a character context or a controlled character; both callers test for it.
const CharClient::CCharacter* OfferControlled() {
    const CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

// The current offer's prompt asks a character that is not dead and has
// health left.
bool OfferCharacterReady() {
    const CharClient::CCharacter* character = OfferControlled();
    const CharClient::CHealth* health = character ? character->GetHealth() : nullptr;
    // Each condition guards the next, so a missing character or health record counts as not ready.
    // Health of exactly 0 is not ready either.
    return character && !character->IsDead() && health && health->GetHealth() > 0.0f;
}

// No character, or one in the state that keeps prompts away.
bool CharacterBlocked() {
    // A missing character blocks as well. This matters because ShowPvpNotice skips the readiness
    // test when the reason value was 2, while the blocked test applies in every case.
    const CharClient::CCharacter* character = OfferControlled();
    return !character || (character->GetFlags() & CharClient::CCharacter::FLAG_STATE_20);
}

// The server offers a map (818) and names the current one (819, its value
// the offer's state): the prompts follow.
class COfferListener final : public MissionClient::IMissionClientNotify {
public:
    // The map id is dropped here because the manager reads it through pendingContentId when it
    // shows the map notice. Flags 6, for example, become the reasons 0x34 (0x20, 0x10 and 0x4),
    // and the accept notice is picked ahead of the PvP one.
    void OnPendingRedirect(uint32_t, uint32_t flags) override { PromptManagerGet()->OnMissionNotice(flags); }
    // State 2 lets the prompt go without the readiness test; with any other state characterReady
    // must answer yes.
    void OnActiveRedirectSet(uint32_t, uint8_t state, uint8_t) override {
        PromptManagerGet()->OnCharacterReason(state);
    }
};

// The mission client is given this object's address, so it has static lifetime.
COfferListener s_listener;
bool s_listening = false;

}  // namespace

// The services are plain function pointers, so these lambdas capture nothing and fetch their
// context again at each call instead of keeping a pointer to it.
void PromptLeaveFillServices(PromptServices* services) {
    // Pending asks this first. A missing or not started context counts as disabled, so leaving,
    // quitting and logging out then act at once, even during a PvP game.
    services->pvpDisabled = [] {
        const PvpExternalClient::CContext* pvp = PvpExternalClientContext();
        return !pvp || !pvp->IsStartedUp();
    };
    services->pvpMatchPending = [] {
        const PvpExternalClient::CContext* pvp = PvpExternalClientContext();
        return pvp && pvp->LeaveDropsMatch();
    };
    services->pvpMatchRecorded = [] {
        const PvpExternalClient::CContext* pvp = PvpExternalClientContext();
        return pvp && pvp->IsMatchRecorded();
    };
    services->pvpSecondsLeft = [] {
        const PvpExternalClient::CContext* pvp = PvpExternalClientContext();
        return pvp ? pvp->GetMatchSecondsLeft() : 0u;
    };
    // Pending reaches this only when no match is pending and none is recorded. Both the state and
    // the type must be nonzero.
    services->pvpGameInProgress = [] {
        const PvpVaraClient::CContext* game = PvpVaraClientContext();
        return game && game->GetVaraState() != 0 && game->GetConfig().Type != 0;
    };
}

void PromptOffersFillServices(PromptServices* services) {
    // Id and name are separate services so that a map without a record, whose name is empty, still
    // counts as offered.
    services->pendingContentId = [] { return MissionCliGetPendingMapId(); };
    services->pendingContentName = [] { return OfferedMapName(MissionCliGetPendingMapId()); };
    services->currentContentId = [] { return MissionCliGetActiveMapId(); };
    services->currentContentName = [] { return OfferedMapName(MissionCliGetActiveMapId()); };
    services->characterReady = OfferCharacterReady;
    services->characterBlocked = CharacterBlocked;
    // The narrowing loses nothing, since Answer passes only 0 or 1.
    services->sendNoticeAnswer = [](uint32_t value) { (void)MissionCliAnswerRedirect(static_cast<uint8_t>(value)); };
    services->acceptNotice = [] { (void)MissionCliAcceptRedirect(); };
    // Answer passes 1 when the kind 5 prompt is declined and 0 when kind 4 is, so only the former
    // clears with true.
    services->answerNotice = [](uint32_t withActive) { MissionCliClearRedirects(withActive != 0); };
    // The result goes back to RequestMissionTravel, which logs an error on false.
    services->requestTravel = [] { return MissionCliRequestTravel(1); };
}

void PromptGuildTeamFillServices(PromptServices* services) {
    // Each lookup depends on the one before it, so a missing context, guild team id or guild
    // leaves team null.
    services->guildTeamLacksUser = [](const PromptUserRef& user, TArray<char16_t>* name) {
        const InstanceClient::CContext* instance = InstanceClientContext();
        const GuildTeamId* id = instance ? instance->GetGuildTeamId() : nullptr;
        const GuildClient::CContext* guilds = GuildClientContext();
        const GuildClient::CGuild* guild = id && guilds ? guilds->FindGuild(id->guild) : nullptr;
        const GuildClient::CTeam* team = guild ? guild->GetTeams().FindTeam(id->teamNumber) : nullptr;
        const PortalClient::CContext* portal = PortalClientContextGet();
        // The null tests must come before FindMember and FindUser. A user without an id, or one
        // the portal does not know, is not reported as an outsider.
        if (!team || !user.HasUserId() || !portal || !portal->FindUser(user.id) || team->FindMember(user.id))
            return false;
        // The name is written only when the answer is true; RequestGuildTeam asks this question
        // only if the name is not empty.
        team->GetDisplayName(name);
        return true;
    };
}

bool PromptOffersStart() {
    // A second start returns false but leaves the running listener registered, so false does not
    // mean that nobody is listening.
    if (s_listening)
        return false;
    // A failed registration leaves the flag false, so a later start can try again.
    s_listening = MissionCliAddNotify(&s_listener);
    return s_listening;
}

void PromptOffersStop() {
    // Removes only what a start has registered, so stopping twice or without a start does nothing.
    if (s_listening)
        MissionCliRemoveNotify(&s_listener);
    s_listening = false;
}

}  // namespace Ui
