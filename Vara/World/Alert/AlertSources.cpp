// The alert context's sources and the alerts they make.

#include "Vara/World/Alert/AlertSources.h"

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/World/Alert/AlertContext.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiSchema.h"

namespace Alert {

namespace {

// The content record's own name, or null.
const char16_t* RecordName(const void* record) {
    // The name is two hops away: the record's RECORD_NAME field holds the arena offset of a slot,
    // and that slot's first four bytes hold the offset of the text. Each hop is range-checked, so
    // a null record or a range the arena refuses gives null instead of a bad read.
    const uint8_t* slot = record ? ContentArenaRange(ContentArenaOffsetOf(record) + ContentSchema::RECORD_NAME, 4)
                                 : nullptr;
    const uint8_t* name = slot ? ContentArenaRange(BytesLoadLe32(slot), 4) : nullptr;
    return name ? ContentArenaText(BytesLoadLe32(name)) : nullptr;
}

// Reads a little-endian field through the arena's range check. A null record and an unreadable
// field both give 0, so a caller can't tell them from a stored 0; the callers here take 0 as no
// flags or no name.
uint32_t RecordU32(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

// The first level restriction keeps the early achievements quiet.
constexpr uint32_t RESTRICTION_ACHIEVEMENT_ALERTS = 0;
// Dye and skin unlocks stay quiet under restriction 43.
constexpr uint32_t RESTRICTION_UNLOCK_ALERTS = 43;
constexpr uint32_t ACHIEVEMENT_KIND_ITEM_SET = 1;

}  // namespace

// Decides from the alert alone plus the two arguments, without asking the thread for anything; the
// one-argument overload gathers those arguments for the controlled player.
bool AlertAchievementAdmits(const CAlert& alert, const CharClient::CAchievementMgr* achievements,
                            bool levelRestricted) {
    const void* achievement = alert.GetRecord();
    switch (alert.GetType()) {
        case ALERT_TYPE_ACHIEVEMENT_PROGRESS: {
            if (!DATA_CHECK_OK(achievement, "achievementDef"))
                return false;
            // Value 1 is the server's extra value, put there by OnTierChanged. When it is set the
            // category is not looked at.
            if (!levelRestricted || alert.GetValue(1) != 0)
                return true;
            // Without a manager the category is null, its flags read as 0 and the alert is left
            // out. The mask is 0xA0: flags 0x80 give 0x80 and the alert shows, flags 0x40 give 0
            // and it does not.
            const void* category = achievements ? achievements->FindCategoryOf(achievement, false) : nullptr;
            return (RecordU32(category, CharAchieveSchema::CATEGORY_FLAGS) & CATEGORY_FLAGS_SHOWN_WHEN_RESTRICTED) != 0;
        }
        case ALERT_TYPE_ACHIEVEMENT_UNLOCK:
            if (!DATA_CHECK_OK(achievement, "achievementDef"))
                return false;
            // The order matters: a null manager admits before it is used, an achievement not yet
            // done admits next, and the tier is asked for just when the achievement is done.
            return !achievements || !achievements->IsDone(achievement) || achievements->HasTier(achievement);
        default:
            return true;
    }
}

bool AlertAchievementAdmits(const CAlert& alert) {
    const uint32_t type = alert.GetType();
    // Other alert types leave here, before the character context and the level restriction are
    // looked up.
    if (type != ALERT_TYPE_ACHIEVEMENT_PROGRESS && type != ALERT_TYPE_ACHIEVEMENT_UNLOCK)
        return true;
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    const bool restricted = CharClient::CharClientControlledLevelRestricted(RESTRICTION_ACHIEVEMENT_ALERTS);
    // With no controlled player the manager is passed as null, yet the restriction still counts,
    // so a restricted progress alert then needs its second value set.
    return AlertAchievementAdmits(alert, player ? &player->GetAchievementMgr() : nullptr, restricted);
}

uint32_t AlertTypeOfChatLine(uint32_t channel, uint32_t kind) {
    if (kind == CHAT_KIND_NOTICE)
        return ALERT_TYPE_CHAT_NOTICE;
    if (kind == CHAT_KIND_LOCATION && channel == CHAT_CHANNEL_LOCATION)
        return ALERT_TYPE_SECTOR;
    // Kind and channel are not paired one to one: kind 18 on channel 37 makes a banner just as on
    // channel 36. Kind 18 on channel 15 matches no case and falls through to 0.
    if ((kind == CHAT_KIND_BANNER_A || kind == CHAT_KIND_BANNER_B) &&
        (channel == CHAT_CHANNEL_BANNER_A || channel == CHAT_CHANNEL_BANNER_B))
        return ALERT_TYPE_CHAT_BANNER;
    // 0 stands for no alert here, although it is also the number of the achievement progress type.
    // The two don't clash as long as no chat line is mapped to that type.
    return 0;
}

void AlertChatLine(uint32_t channel, uint32_t kind, const char16_t* text) {
    CContext* alerts = AlertContextGet();
    const uint32_t type = AlertTypeOfChatLine(channel, kind);
    // An empty text is dropped like a null one, so a chat line can't raise a blank card.
    if (!type || !text || !text[0] || !alerts || !alerts->IsInitialized() || !alerts->IsActive())
        return;
    CAlert alert(type);
    alert.SetText(text);
    alerts->AddAlert(alert);
}

// A source pointer doubles as the mark that its listener is registered. Each block runs just while
// its pointer is null, so calling this again adds no second registration but picks up contexts
// that have appeared since, or that replace one let go.
void CSources::Join() {
    if (!m_sectors && (m_sectors = SectorClientContext()))
        m_sectors->AddListener(&m_sectorListener);
    if (!m_points && (m_points = PoiClientContext()))
        m_points->AddListener(&m_pointListener);
    if (!m_characters && (m_characters = CharClientContext())) {
        m_characters->AddNotify(&m_characterListener);
        // The change notices tell of later changes, so the player and character already controlled
        // at this moment are taken up by hand.
        FollowPlayer(m_characters->GetControlledPlayer());
        FollowCharacter(m_characters->GetControlledCharacter());
    }
    if (!m_pvp && (m_pvp = PvpVaraClientContext()))
        m_pvp->AddNotify(&m_pvpListener);
    if (!m_wvw && (m_wvw = WvwClientContext()))
        m_wvw->RegisterNotify(&m_wvwListener);
    if (!m_portal && (m_portal = PortalClientContextGet()))
        m_portal->RegisterChannelNotify(&m_portalListener);
    if (!m_events && (m_events = EventClientContext()))
        m_events->RegisterNotify(&m_eventListener);
}

// The wardrobe registration goes with the controlled character.
void CSources::FollowCharacter(CharClient::CCharacter* character) {
    CharClient::CWardrobeMgr* wardrobe = character ? &character->GetWardrobeMgr() : nullptr;
    CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    // Core stats and wardrobe are compared separately, since one can be missing or change while
    // the other stays. The stats go first because the wardrobe test below returns early; put after
    // it, new stats beside an unchanged wardrobe would be missed.
    if (stats != m_coreStats) {
        if (m_coreStats)
            m_coreStats->UnregisterNotify(&m_coreStatsListener);
        m_coreStats = stats;
        if (m_coreStats)
            m_coreStats->RegisterNotify(&m_coreStatsListener);
    }
    if (wardrobe == m_wardrobe)
        return;
    // The old registration must go before the slot is overwritten, as the slot is what still leads
    // to the old manager.
    if (m_wardrobe)
        m_wardrobe->UnregisterNotify(&m_wardrobeListener);
    m_wardrobe = wardrobe;
    if (m_wardrobe)
        m_wardrobe->RegisterNotify(&m_wardrobeListener);
}

// The achievement registration goes with the controlled player.
void CSources::FollowPlayer(CharClient::CPlayer* player) {
    // Following the same player again changes nothing, which keeps each listener registered once.
    // A null player runs just the unregistering half.
    if (player == m_player)
        return;
    if (m_player) {
        m_player->GetAchievementMgr().RemoveNotify(&m_achievementListener);
        m_player->GetTaskMgr().UnregisterNotify(&m_taskListener);
        m_player->GetAccountBonusMgr().UnregisterNotify(&m_accountBonusListener);
    }
    // The dyes have their own slot because OnDyeMgrDestroyed can clear it while the player is
    // still followed; going through the player here would reach a manager that has already gone.
    if (m_dyes)
        m_dyes->UnregisterNotify(&m_dyeListener);
    m_dyes = nullptr;
    m_player = player;
    if (m_player) {
        m_dyes = &m_player->GetDyeMgr();
        m_dyes->RegisterNotify(&m_dyeListener);
        m_player->GetAchievementMgr().AddNotify(&m_achievementListener);
        m_player->GetTaskMgr().RegisterNotify(&m_taskListener);
        m_player->GetAccountBonusMgr().RegisterNotify(&m_accountBonusListener);
    }
}

// Undoes Join. Each slot is null afterwards, so a second call, such as the destructor's after an
// explicit one, finds nothing to do, and Join may follow.
void CSources::Leave() {
    if (m_sectors)
        m_sectors->RemoveListener(&m_sectorListener);
    m_sectors = nullptr;
    if (m_points)
        m_points->RemoveListener(&m_pointListener);
    m_points = nullptr;
    FollowPlayer(nullptr);
    FollowCharacter(nullptr);
    if (m_characters)
        m_characters->RemoveNotify(&m_characterListener);
    m_characters = nullptr;
    // The PvP context says when it goes; the WvW context does not, but its
    // slot empties first, so one the thread no longer holds is gone.
    if (m_pvp)
        m_pvp->RemoveNotify(&m_pvpListener);
    m_pvp = nullptr;
    if (m_wvw && m_wvw == WvwClientContext())
        m_wvw->UnregisterNotify(&m_wvwListener);
    m_wvw = nullptr;
    // The same for the portal's context.
    if (m_portal && m_portal == PortalClientContextGet())
        m_portal->UnregisterChannelNotify(&m_portalListener);
    m_portal = nullptr;
    // The events context is compared with the thread's own before it is touched, although
    // OnEventsReset normally clears this slot earlier.
    if (m_events && m_events == EventClientContext())
        m_events->UnregisterNotify(&m_eventListener);
    m_events = nullptr;
    // Each decode still running holds a pending entry as its parameter, and the entry points back
    // to this object. The decode is cancelled before the entry is freed, or its callback would
    // arrive with both possibly gone. Callback and parameter together pick out the decode.
    for (unsigned i = 0; i < m_pendingEvents.Count(); ++i) {
        TextDecodeCancel(&CSources::OnEventNameDecoded, m_pendingEvents[i]);
        MemDelete(m_pendingEvents[i]);
    }
    m_pendingEvents.Clear();
}

void CSources::CSectorListener::OnCurrentSectorChanged(const void* sectorDef) {
    if (!sectorDef)
        return;
    CAlert alert(ALERT_TYPE_SECTOR);
    alert.SetRecord(sectorDef).SetText(SectorClient::SctCliGetName(sectorDef));
    m_owner->m_alerts->AddAlert(alert);
}

// The context lists its listeners while it goes: this one leaves now.
void CSources::CSectorListener::OnContextDestroyed() {
    if (SectorClient::CContext* sectors = m_owner->m_sectors) {
        // The slot is cleared so that Leave won't touch the context that is going, and a later
        // Join can take a new one.
        m_owner->m_sectors = nullptr;
        sectors->RemoveListener(this);
    }
}

// Unlocks are discovered through their own road; every other point
// announces itself.
void CSources::CPointListener::OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) {
    (void)flag;
    if (!poiDef || RecordU32(poiDef, PoiSchema::POI_TYPE) == PoiSchema::TYPE_UNLOCK)
        return;
    CAlert alert(ALERT_TYPE_POINT_OF_INTEREST);
    alert.SetRecord(poiDef).SetText(RecordName(poiDef));
    // A point names itself by its text id; the card shows that name when
    // the record carries no name of its own.
    if (const uint32_t name = RecordU32(poiDef, PoiSchema::POI_NAME_TEXT))
        alert.AddCodedText(name);
    m_owner->m_alerts->AddAlert(alert);
}

void CSources::CPointListener::OnContextDestroyed() {
    if (PointOfInterestClient::CContext* points = m_owner->m_points) {
        m_owner->m_points = nullptr;
        points->RemoveListener(this);
    }
}

void CSources::CCharacterListener::OnControlledPlayerChanged(CharClient::CPlayer* previous) {
    (void)previous;
    // The previous player isn't needed: FollowPlayer unregisters from the one it holds in
    // m_player, and the context is asked for the new one, which may be null.
    m_owner->FollowPlayer(m_owner->m_characters->GetControlledPlayer());
}

void CSources::CCharacterListener::OnPlayerRemoved(CharClient::CPlayer* player) {
    // Other players' removal is ignored. For the followed one the listeners must leave now, or
    // m_player would go on naming a removed player and the next FollowPlayer or Leave would reach
    // into it.
    if (player == m_owner->m_player)
        m_owner->FollowPlayer(nullptr);
}

void CSources::CCharacterListener::OnControlledCharacterChanged(CharClient::CCharacter* previous) {
    (void)previous;
    m_owner->FollowCharacter(m_owner->m_characters->GetControlledCharacter());
}

// The server's record: its two values, its text and its key id.
void CSources::CCharacterListener::OnServerRecord(uint32_t a, uint32_t b, const char16_t* text, uint32_t keyId) {
    CAlert alert(ALERT_TYPE_SERVER_RECORD);
    alert.SetText(text).SetValues(a, b, keyId);
    m_owner->m_alerts->AddAlert(alert);
}

// The server's text list: the announcement definition of the id, or else
// its coded-text record (when the content holds either), with the id, and
// its lines.
void CSources::CCharacterListener::OnServerTextList(uint32_t textId, const char16_t* const* texts, unsigned count) {
    CAlert alert(ALERT_TYPE_SERVER_TEXTS);
    const Content::CContext* content = ContentContext();
    const void* record = content->FindByDataId(ContentSchema::AnnouncementRecord::CONTENT_TYPE_ANNOUNCEMENT, textId);
    // When neither lookup finds a record the alert is still raised with a null one; value 0 keeps
    // the id the server sent.
    alert.SetRecord(record ? record : content->FindByDataId(CONTENT_TYPE_SERVER_TEXT, textId)).SetValues(textId, count, 0);
    // A null list adds no lines, but value 1 still carries the count that was sent.
    for (unsigned i = 0; texts && i < count; ++i)
        alert.AddLine(texts[i]);
    m_owner->m_alerts->AddAlert(alert);
}

// New account bonuses: the account magic find they come to.
void CSources::CAccountBonusListener::OnAccountBonusesChanged() {
    CharClient::CPlayer* player = m_owner->m_player;
    if (!DATA_CHECK_OK(player, "player"))
        return;
    CAlert alert(ALERT_TYPE_MAGIC_FIND);
    // The notice carries no amount, so the total is read from the player's stats at this moment.
    alert.SetValues(player->GetPlayerStats().GetMagicFindValue(), 0, 0);
    m_owner->m_alerts->AddAlert(alert);
}

// A stat the PvP game announces: the stat, the reason and the progress. A
// reason no card can title announces nothing.
void CSources::CPvpListener::OnStatAnnounced(uint8_t kind, uint16_t value, const void* statDef) {
    if (!DATA_CHECK_OK(kind < PVP_AWARD_REASONS, "No valid case for switch variable 'reason' of value %u", kind))
        return;
    CAlert alert(ALERT_TYPE_PVP_AWARD);
    alert.SetRecord(statDef).SetText(RecordName(statDef)).SetValues(kind, value, 0);
    m_owner->m_alerts->AddAlert(alert);
}

void CSources::CPvpListener::OnContextDestroying() {
    if (PvpVaraClient::CContext* pvp = m_owner->m_pvp) {
        m_owner->m_pvp = nullptr;
        pvp->RemoveNotify(this);
    }
}

// The state value of the current map (the hub's on the hub) changed: its
// notice.
void CSources::CWvwListener::OnTwoValuesChanged(uint32_t oldOutsideHub, uint32_t oldOnHub) {
    const bool onHub = MissionIsCurrentMapWvwHub();
    const uint32_t value = m_owner->m_wvw->GetTwoValue(onHub);
    // The notice brings both old values, but just the one for the current map counts. On the hub
    // with old values 1 and 3 and a value still 3, nothing is announced whatever happened outside;
    // a value of 4 raises the fifth text. The range check also guards the index into
    // WVW_STATE_TEXTS.
    if (value == (onHub ? oldOnHub : oldOutsideHub) ||
        !DATA_CHECK_OK(value < WVW_STATES, "WvW state %u: no notice", value))
        return;
    CAlert alert(ALERT_TYPE_CHAT_NOTICE);
    alert.AddCodedText(WVW_STATE_TEXTS[value]).SetValues(value, 0, 0);
    m_owner->m_alerts->AddAlert(alert);
}

// The player invited into a party: its leader (its admin, else its
// captain) names the invitation.
void CSources::CPortalListener::OnUserInvited(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t) {
    // Invitations of other users and into channels that aren't parties are passed over.
    if (!channel || !user || !user->IsClient() || channel->GetType() != PORTAL_CHANNEL_TYPE_PARTY)
        return;
    // The role is the outer loop, so the whole party is searched for an admin before a captain is
    // considered, wherever each stands in the list. If neither yields a name the text stays null
    // and the alert is still raised.
    const char16_t* leader = nullptr;
    for (EPortalChannelRole role : {PORTAL_CHANNEL_ROLE_ADMIN, PORTAL_CHANNEL_ROLE_CAPTAIN})
        for (unsigned i = 0; i < channel->MemberCount() && !leader; ++i)
            if (const PortalClient::CUser* member = channel->MemberAt(i).user;
                member && member->GetChannelRole(channel) == role)
                leader = member->GetDisplayName();
    CAlert alert(ALERT_TYPE_CONTENTS_INVITE);
    alert.SetText(leader).SetValues(1, 0, 0).AddLine(channel->GetName());
    m_owner->m_alerts->AddAlert(alert);
}

void CSources::CPortalListener::OnContextDestroying(PortalClient::CChannel* channel) {
    // A channel that isn't null means the portal itself stays, so the registration is kept.
    if (channel || !m_owner->m_portal)
        return;
    m_owner->m_portal->UnregisterChannelNotify(this);
    m_owner->m_portal = nullptr;
}

bool AlertAnswerInvite(const CAlert& alert, bool accept) {
    PortalClient::CContext* portal = PortalClientContextGet();
    if (alert.GetType() != ALERT_TYPE_CONTENTS_INVITE || !portal)
        return false;
    // The party is looked up by name at the moment of the answer, since it may have gone while the
    // alert was waiting; the alert holds no pointer to it.
    const PortalClient::CChannel* party = portal->FindChannel(alert.GetLine(0));
    if (!party) {
        DataCheckFailed(__FILE__, __LINE__, "alert %u: the inviting party is gone", alert.GetId());
        return false;
    }
    if (accept)
        return portal->JoinPartyByChannelName(party->GetName()) != 0;
    const PortalClient::CUser* client = portal->GetClientUser();
    // Declining sets the player's own role in the party to none. Without a client user there is
    // nobody to set it for, and the answer is false.
    return client && portal->SetChannelMemberRole(party, client->GetUserId(), PORTAL_CHANNEL_ROLE_NONE) != 0;
}

// Glider skins and outfits are announced whatever the level restriction; the test in
// OnSkinUnlocked and OnDyeUnlocked is absent here.
void CSources::CWardrobeListener::OnGliderSkinUnlocked(CharClient::CWardrobeMgr*, uint32_t gliderSkinId) {
    const void* gliderSkin =
        ContentContext()->FindByDataId(CharClient::CONTENT_TYPE_GLIDER_SKIN_DEF, gliderSkinId);
    if (!DATA_CHECK_OK(gliderSkin, "glider skin %u: gliderSkinDef", gliderSkinId))
        return;
    m_owner->AddRecordAlert(ALERT_TYPE_GLIDER_SKIN, gliderSkin);
}

void CSources::CWardrobeListener::OnOutfitUnlocked(CharClient::CWardrobeMgr*, uint32_t outfitId) {
    const void* outfit = ContentContext()->FindByDataId(CharClient::CONTENT_TYPE_OUTFIT_DEF, outfitId);
    if (!DATA_CHECK_OK(outfit, "outfit %u: outfitDef", outfitId))
        return;
    m_owner->AddRecordAlert(ALERT_TYPE_OUTFIT, outfit);
}

void CSources::CWardrobeListener::OnSkinUnlocked(CharClient::CWardrobeMgr*, uint32_t skinId) {
    // Tested before the lookup, so a restricted character's unlock ends quietly even when its
    // record is absent.
    if (CharClient::CharClientControlledLevelRestricted(RESTRICTION_UNLOCK_ALERTS))
        return;
    // Id 0 skips the lookup and goes straight to the failed check.
    const void* skin = skinId ? ContentContext()->FindByDataId(CharClient::CONTENT_TYPE_SKIN_DEF, skinId) : nullptr;
    if (!DATA_CHECK_OK(skin, "skin %u: skinDef", skinId))
        return;
    m_owner->AddRecordAlert(ALERT_TYPE_SKIN, skin);
}

// The shared end of the wardrobe and dye unlocks. The callers have already checked the record; a
// record without a name gives a null text.
void CSources::AddRecordAlert(uint32_t type, const void* record) {
    CAlert alert(type);
    alert.SetRecord(record).SetText(RecordName(record));
    m_alerts->AddAlert(alert);
}

void CSources::AddEventAlert(const CPendingEvent& event, const char16_t* name) {
    CAlert alert(ALERT_TYPE_EVENT);
    alert.SetText(name).SetValues(event.level, event.outcome, 0).SetAmount(event.coins);
    m_alerts->AddAlert(alert);
}

// Runs when a name is decoded, with the entry that OnEventRewards allocated. It takes the entry
// off the list, raises the alert and frees the entry, in that order, so Leave can't cancel or free
// it a second time.
void CSources::OnEventNameDecoded(void* param, const char16_t* text) {
    auto* pending = static_cast<CPendingEvent*>(param);
    CSources* owner = pending->owner;
    for (unsigned i = 0; i < owner->m_pendingEvents.Count(); ++i)
        if (owner->m_pendingEvents[i] == pending) {
            owner->m_pendingEvents.RemoveAt(i);
            // The entry is listed once, and removing it shifts the indexes, so the search stops
            // here.
            break;
        }
    owner->AddEventAlert(*pending, text);
    // Freed last, because AddEventAlert reads the entry by reference.
    MemDelete(pending);
}

void CSources::CEventListener::OnEventRewards(uint32_t key, const EventClient::CEventRewards& rewards) {
    const EventClient::CEvent* event = m_owner->m_events ? m_owner->m_events->FindEvent(key) : nullptr;
    const char16_t* name = event ? event->GetDisplayName() : nullptr;
    // Byte B is reduced to a flag: 0 stays 0 and 3 becomes 1. The values are copied now, so the
    // alert doesn't depend on the rewards or the event while the name is being decoded.
    const CPendingEvent completed{m_owner, rewards.byteA, rewards.byteB != 0 ? 1u : 0u, rewards.value};
    if (!name || !name[0]) {
        // An event no longer known, or one without a name, is announced at once with an empty
        // name, so the reward isn't lost.
        m_owner->AddEventAlert(completed, u"");
        return;
    }
    // The name is coded: the alert comes once it is decoded (it may be at once).
    auto* pending = MemNew<CPendingEvent>(WldMemCategory(), completed);
    // The entry must be listed before the decode starts. The callback may run inside that call and
    // free the entry; added afterwards, a freed pointer would stay in the list for Leave to use.
    // For the same reason the entry isn't touched after the call.
    m_owner->m_pendingEvents.Add(pending);
    TextDecodeAsync(TextCoded{name}, &CSources::OnEventNameDecoded, pending);
}

// Every listener leaves while the events go.
void CSources::CEventListener::OnEventsReset() {
    // Names still being decoded are left alone: their entries hold copies, so their alerts can
    // come after the events have gone.
    if (EventClient::CContext* events = m_owner->m_events) {
        m_owner->m_events = nullptr;
        events->UnregisterNotify(this);
    }
}

void CSources::CDyeListener::OnDyeUnlocked(uint32_t dyeId) {
    if (CharClient::CharClientControlledLevelRestricted(RESTRICTION_UNLOCK_ALERTS))
        return;
    const void* dye = ContentContext()->FindByDataId(CharClient::CONTENT_TYPE_DYE_DEF, dyeId);
    if (!DATA_CHECK_OK(dye, "dye %u: dyeDef", dyeId))
        return;
    m_owner->AddRecordAlert(ALERT_TYPE_DYE, dye);
}

void CSources::CDyeListener::OnDyeMgrDestroyed(CharClient::CDyeMgr* manager) {
    // A manager other than the followed one is ignored. Once the slot is null, FollowPlayer skips
    // the dyes when it lets the player go.
    if (manager == m_owner->m_dyes) {
        m_owner->m_dyes = nullptr;
        manager->UnregisterNotify(this);
    }
}

void CSources::CWardrobeListener::OnWardrobeMgrDestroyed(CharClient::CWardrobeMgr* wardrobe) {
    if (wardrobe == m_owner->m_wardrobe) {
        // With the slot null, the next FollowCharacter sees any wardrobe as new and registers with
        // it.
        m_owner->m_wardrobe = nullptr;
        wardrobe->UnregisterNotify(this);
    }
}

// A level above the one held: the first report (from none) announces
// nothing, nor does a level lowered (a scaled map).
void CSources::CCoreStatsListener::OnLevelChanged(CharClient::CCharacter*, uint32_t previous) {
    // Without core stats the level reads 0, which is not above the previous one, so nothing is
    // announced. From 9 to 10 raises an alert with values 10 and 9; from 0 to 80 or from 80 to 30
    // raises none.
    const uint32_t level = m_owner->m_coreStats ? m_owner->m_coreStats->GetLevel() : 0;
    if (!previous || level <= previous)
        return;
    CAlert alert(ALERT_TYPE_LEVEL);
    alert.SetValues(level, previous, 0);
    m_owner->m_alerts->AddAlert(alert);
}

void CSources::CCoreStatsListener::OnCoreStatsUnreport(CharClient::CCharacter*) {
    if (CharClient::CCoreStats* stats = m_owner->m_coreStats) {
        // The stats go while the character may still be followed; clearing the slot keeps
        // FollowCharacter from unregistering from them later.
        m_owner->m_coreStats = nullptr;
        stats->UnregisterNotify(this);
    }
}

void CSources::CTaskListener::OnTaskCompleted(CharClient::CTaskMgr*, uint32_t dataId) {
    const void* task = ContentContext()->FindByDataId(CharTaskSchema::CONTENT_TYPE_SUB_REGION, dataId);
    if (!DATA_CHECK_OK(task, "task %u: taskDef", dataId))
        return;
    CAlert alert(ALERT_TYPE_TASK);
    alert.SetRecord(task).SetText(RecordName(task));
    m_owner->m_alerts->AddAlert(alert);
}

// A tier reached of an item-set achievement: the achievement, the tier and
// the server's extra value.
void CSources::CAchievementListener::OnTierChanged(uint32_t id, uint32_t extra) {
    const void* achievement = ContentContext()->FindByDataId(Content::CONTENT_TYPE_ACHIEVEMENT, id);
    if (!DATA_CHECK_OK(achievement, "achievement %u: achievementDef", id) ||
        RecordU32(achievement, CharAchieveSchema::KIND) != ACHIEVEMENT_KIND_ITEM_SET)
        return;
    // The tier starts at 0 so that value 0 is defined even if the manager writes none.
    uint32_t tier = 0;
    m_owner->m_player->GetAchievementMgr().GetTierById(id, &tier);
    CAlert alert(ALERT_TYPE_ACHIEVEMENT_PROGRESS);
    // The order of the values matters: AlertAchievementAdmits reads the extra value as value 1 and
    // lets a restricted character see the alert when it isn't 0.
    alert.SetRecord(achievement).SetText(RecordName(achievement)).SetValues(tier, extra, 0);
    m_owner->m_alerts->AddAlert(alert);
}

}  // namespace Alert
