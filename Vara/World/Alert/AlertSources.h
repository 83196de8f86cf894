#pragma once
// What the alert context follows while it is active, on the thread that
// activated it: the sector context (entering a sector announces its name,
// type 9) and the point-of-interest context (a point discovered, unless it
// is an unlock, announces its name and the point, type 22) and the
// controlled player's achievement manager (a tier of an item-set
// achievement reached, type 0) and task manager (a task completed, type
// 29), moved to each new controlled player, and
// the controlled player's dyes (a dye unlocked, type 4) and the controlled
// character's wardrobe (a glider skin unlocked, type 10; an outfit
// unlocked, type 18; a skin unlocked, type 27; dyes and skins not while
// level restriction 43 holds) and core stats (a level reached above the one
// held, type 13 with the level), moved to each new controlled character. Also
// the character context's server notices (a record of two values, a text
// and a key, type 31; a text list, type 2, with the announcement definition or else
// the coded-text record of its id), the controlled player's account
// bonuses (type 15, with the account magic find), the PvP game's announced
// stats (type 20: the stat, the reason 0-4 and the progress) and the WvW
// context's state value of the current map (type 5, one of five texts by
// the value 0-4), and the portal's party invitations of the player (type
// 11: the inviting party's leader as its text, value 0 set for a party, and
// the party's channel name as its first line, the handle its answer looks
// the party up by), and the world events' rewards (an event completed, type
// 6: its name, the participation level from byte A (0-3), the outcome from
// byte B, the coins from the reward's value; raised once the event's coded
// name is decoded). Each source is joined once; a source that goes first is
// let go; an unlock whose record the content lacks, a PvP reason or WvW
// value past 4 announces nothing.

#include "Core/Collections/Array.h"
#include "Vara/Char/Cli/CharCliAccountBonus.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliTask.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/World/Event/EvtCliContext.h"
#include "Vara/World/Poi/PoiCliContext.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/Sector/SctCliContext.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace Alert {

class CAlert;
class CContext;

// The achievement categories whose alerts are shown to a character still
// under the first level restriction (flag bits 5 and 7).
constexpr uint32_t CATEGORY_FLAGS_SHOWN_WHEN_RESTRICTED = 0x20 | 0x80;

// Whether an achievement alert may be shown; every other alert may. A
// progress alert (type 0) needs its achievement, and a character under the
// first level restriction sees it only for a category that is shown then or
// when the alert's second value is set. An unlock alert (type 1) needs its
// record, and is left out when the manager holds the achievement done but
// has no tier of it. Without a manager the manager's test is skipped.
bool AlertAchievementAdmits(const CAlert& alert, const CharClient::CAchievementMgr* achievements,
                            bool levelRestricted);
// The same for the controlled player and character of this thread.
bool AlertAchievementAdmits(const CAlert& alert);

// The chat's kinds and channels that announce their line.
constexpr uint32_t CHAT_KIND_NOTICE = 8;       // any channel: type 5
constexpr uint32_t CHAT_KIND_LOCATION = 10;    // on channel 15: type 9
constexpr uint32_t CHAT_CHANNEL_LOCATION = 15;
constexpr uint32_t CHAT_KIND_BANNER_A = 18;    // on channel 36 or 37: type 33
constexpr uint32_t CHAT_KIND_BANNER_B = 19;
constexpr uint32_t CHAT_CHANNEL_BANNER_A = 36;
constexpr uint32_t CHAT_CHANNEL_BANNER_B = 37;
// The alert type a chat line of the kind on the channel makes (0: none).
uint32_t AlertTypeOfChatLine(uint32_t channel, uint32_t kind);
// The chat's local output: a line as the player reads it. While the alert
// context is active a line of one of the kinds above, with text, is
// announced with its text.
void AlertChatLine(uint32_t channel, uint32_t kind, const char16_t* text);

// The PvP award reasons a card can title (0 to 4).
constexpr uint32_t PVP_AWARD_REASONS = 5;
// The WvW notices, one for each state value 0 to 4 of the current map
// (hub or not) that message 1006 sets.
constexpr uint32_t WVW_STATE_TEXTS[] = {303161, 303162, 303163, 303164, 303165};
constexpr uint32_t WVW_STATES = sizeof WVW_STATE_TEXTS / sizeof WVW_STATE_TEXTS[0];
// The answer to an invitation alert (type 11): the party it names, while
// the portal still holds it, is joined (accept) or the player's invitation
// into it given up (decline). False when nothing was asked: no portal, the
// party gone, or another type.
bool AlertAnswerInvite(const CAlert& alert, bool accept);

// The coded-text records of the server's text lists.
constexpr uint32_t CONTENT_TYPE_SERVER_TEXT = 82;

class CSources final {
public:
    explicit CSources(CContext* alerts) : m_sectorListener(this), m_pointListener(this), m_alerts(alerts) {}
    ~CSources() { Leave(); }
    CSources(const CSources&) = delete;
    CSources& operator=(const CSources&) = delete;

    void Join();
    void Leave();

    bool HasJoinedSectors() const { return m_sectors != nullptr; }
    bool HasJoinedPoints() const { return m_points != nullptr; }
    bool HasJoinedPvp() const { return m_pvp != nullptr; }
    bool HasJoinedWvw() const { return m_wvw != nullptr; }
    bool HasJoinedPortal() const { return m_portal != nullptr; }
    const CharClient::CPlayer* GetAchievementPlayer() const { return m_player; }
    const CharClient::CWardrobeMgr* GetWardrobe() const { return m_wardrobe; }
    const CharClient::CCoreStats* GetCoreStats() const { return m_coreStats; }

private:
    class CSectorListener final : public SectorClient::ISectorNotify {
    public:
        explicit CSectorListener(CSources* owner) : m_owner(owner) {}
        void OnCurrentSectorChanged(const void* sectorDef) override;
        void OnContextDestroyed() override;

    private:
        CSources* m_owner;
    };
    class CPointListener final : public PointOfInterestClient::IPointOfInterestNotify {
    public:
        explicit CPointListener(CSources* owner) : m_owner(owner) {}
        void OnPointOfInterestUnlocked(const void* poiDef, uint8_t flag) override;
        void OnContextDestroyed() override;

    private:
        CSources* m_owner;
    };

    class CCharacterListener final : public CharClient::IContextNotify {
    public:
        explicit CCharacterListener(CSources* owner) : m_owner(owner) {}
        void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
        void OnPlayerRemoved(CharClient::CPlayer* player) override;
        void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
        void OnServerRecord(uint32_t a, uint32_t b, const char16_t* text, uint32_t keyId) override;
        void OnServerTextList(uint32_t textId, const char16_t* const* texts, unsigned count) override;

    private:
        CSources* m_owner;
    };
    class CAchievementListener final : public CharClient::IAchievementMgrNotify {
    public:
        explicit CAchievementListener(CSources* owner) : m_owner(owner) {}
        void OnTierChanged(uint32_t id, uint32_t extra) override;

    private:
        CSources* m_owner;
    };

    class CAccountBonusListener final : public CharClient::IAccountBonusMgrNotify {
    public:
        explicit CAccountBonusListener(CSources* owner) : m_owner(owner) {}
        void OnAccountBonusesChanged() override;

    private:
        CSources* m_owner;
    };
    class CPvpListener final : public PvpVaraClient::IContextNotify {
    public:
        explicit CPvpListener(CSources* owner) : m_owner(owner) {}
        void OnStatAnnounced(uint8_t kind, uint16_t value, const void* statDef) override;
        void OnContextDestroying() override;

    private:
        CSources* m_owner;
    };
    class CWvwListener final : public WvwClient::IWvwContextNotify {
    public:
        explicit CWvwListener(CSources* owner) : m_owner(owner) {}
        void OnTwoValuesChanged(uint32_t oldOutsideHub, uint32_t oldOnHub) override;

    private:
        CSources* m_owner;
    };

    class CPortalListener final : public PortalClient::IChannelNotify {
    public:
        explicit CPortalListener(CSources* owner) : m_owner(owner) {}
        void OnUserInvited(PortalClient::CChannel* channel, PortalClient::CUser* user, uint32_t role) override;
        // The portal's context going (the channel null): it is let go.
        void OnContextDestroying(PortalClient::CChannel* channel) override;

    private:
        CSources* m_owner;
    };

    class CTaskListener final : public CharClient::ITaskMgrNotify {
    public:
        explicit CTaskListener(CSources* owner) : m_owner(owner) {}
        void OnTaskCompleted(CharClient::CTaskMgr*, uint32_t dataId) override;

    private:
        CSources* m_owner;
    };
    class CWardrobeListener final : public CharClient::IWardrobeMgrNotify {
    public:
        explicit CWardrobeListener(CSources* owner) : m_owner(owner) {}
        void OnGliderSkinUnlocked(CharClient::CWardrobeMgr*, uint32_t gliderSkinId) override;
        void OnOutfitUnlocked(CharClient::CWardrobeMgr*, uint32_t outfitId) override;
        void OnSkinUnlocked(CharClient::CWardrobeMgr*, uint32_t skinId) override;
        void OnWardrobeMgrDestroyed(CharClient::CWardrobeMgr* wardrobe) override;

    private:
        CSources* m_owner;
    };

    class CEventListener final : public EventClient::IEventBroadcastNotify {
    public:
        explicit CEventListener(CSources* owner) : m_owner(owner) {}
        void OnEventRewards(uint32_t key, const EventClient::CEventRewards& rewards) override;
        void OnEventsReset() override;

    private:
        CSources* m_owner;
    };

    class CDyeListener final : public CharClient::IDyeMgrNotify {
    public:
        explicit CDyeListener(CSources* owner) : m_owner(owner) {}
        void OnDyeUnlocked(uint32_t dyeId) override;
        void OnDyeMgrDestroyed(CharClient::CDyeMgr* manager) override;

    private:
        CSources* m_owner;
    };

    class CCoreStatsListener final : public CharClient::ICoreStatsNotify {
    public:
        explicit CCoreStatsListener(CSources* owner) : m_owner(owner) {}
        void OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) override;
        void OnCoreStatsUnreport(CharClient::CCharacter* character) override;

    private:
        CSources* m_owner;
    };

    void FollowPlayer(CharClient::CPlayer* player);
    void FollowCharacter(CharClient::CCharacter* character);

    CSectorListener m_sectorListener;
    CPointListener m_pointListener;
    CCharacterListener m_characterListener{this};
    CAchievementListener m_achievementListener{this};
    CTaskListener m_taskListener{this};
    CAccountBonusListener m_accountBonusListener{this};
    CPvpListener m_pvpListener{this};
    CWvwListener m_wvwListener{this};
    CPortalListener m_portalListener{this};
    CWardrobeListener m_wardrobeListener{this};
    CDyeListener m_dyeListener{this};
    CEventListener m_eventListener{this};
    CCoreStatsListener m_coreStatsListener{this};
    CContext* m_alerts;
    SectorClient::CContext* m_sectors = nullptr;
    PointOfInterestClient::CContext* m_points = nullptr;
    CharClient::CContext* m_characters = nullptr;
    CharClient::CPlayer* m_player = nullptr;
    CharClient::CDyeMgr* m_dyes = nullptr;
    CharClient::CWardrobeMgr* m_wardrobe = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    PvpVaraClient::CContext* m_pvp = nullptr;
    WvwClient::CContext* m_wvw = nullptr;
    PortalClient::CContext* m_portal = nullptr;
    EventClient::CContext* m_events = nullptr;
    // Completed events whose names are being decoded; their alerts come
    // with the decoded name.
    struct CPendingEvent {
        CSources* owner;
        uint32_t level, outcome, coins;
    };
    static void OnEventNameDecoded(void* param, const char16_t* text);
    // An unlock of a content record: the card names the record.
    void AddRecordAlert(uint32_t type, const void* record);
    void AddEventAlert(const CPendingEvent& event, const char16_t* name);
    TArray<CPendingEvent*> m_pendingEvents;
};

}  // namespace Alert
