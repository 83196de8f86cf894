#pragma once
// The quick-launch tray's buttons. Each is a 32 x 32 widget around one icon
// button that opens or closes one main window through the dialog manager's
// toggle; its key binding clicks it and names the key in its tooltip; an
// anchor point holds its centre (and whether it is usable) for hints and
// tutorials. Some carry a badge or an attention burst:
//   mail       unread letters (a count, "!" from the configured cap on),
//              the full-mailbox art from ten parcels, a burst 1.5 s after
//              a letter arrives (with a sound unless the letter is a parcel);
//   inventory  the full-bag art and the inventory attention value;
//   commerce   "!" while the trading post holds an item or coins for pickup
//              (never with account setting 37), with the extra tooltip lines;
//   hints      a burst when a hint arrives, stopped by opening the hints;
//   hero       the hero window opens on its first page;
//   guild      what waits in the player's guild, a burst when a guild
//              effect lands on the character (QlButtonGuild.h);
//   dailies    the daily achievements still needed for today's meta
//              achievement;
//   WvW        loses its key binding and takes the disabled art while
//              disabled; holds the pending WvW map it is handed;
//   world map  on the compass and the world map rather than the tray: its
//              click asks the gameplay scene to show the world map when it
//              is closed and to hide it when open (a broadcast, no toggle);
//              the scene takes its key itself.
// The game menu's button also takes key code 9 outside the gameplay view.
//
// The tray (QlTray) makes them. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliAchieve.h"
#include "Vara/Char/Cli/CharCliBuild.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Mail/Cli/MailCliContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PortalConst.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/Ui/Widgets/DailyLogin/DlAchievements.h"

namespace Ui {

// The buttons' art: the normal icon of tray child n at QL_ART_FIRST + n,
// then the full bag, the full mailbox and the disabled WvW icon; the tray's
// backdrop.
constexpr uint32_t QL_ART_FIRST = 0x306C0;
constexpr uint32_t QL_ART_BAG_FULL = QL_ART_FIRST + 11, QL_ART_MAIL_FULL = QL_ART_FIRST + 12,
                   QL_ART_WVW_DISABLED = QL_ART_FIRST + 13, QL_ART_TRAY_BACKDROP = QL_ART_FIRST + 14,
                   QL_ART_WVW_PENDING = QL_ART_FIRST + 15, QL_ART_WORLD_MAP = QL_ART_FIRST + 25;
constexpr float QL_BUTTON_SIZE = 32;

// The windows the buttons open (dialog kinds).
enum : uint32_t {
    QL_DIALOG_MENU = 0,
    QL_DIALOG_COMMERCE = 6,
    QL_DIALOG_CONTACTS = 9,
    QL_DIALOG_DAILIES = 12,
    QL_DIALOG_GUILD = 25,
    QL_DIALOG_HERO = 30,
    QL_DIALOG_HINTS = 31,
    QL_DIALOG_INVENTORY = 42,
    QL_DIALOG_MAIL = 56,
    QL_DIALOG_PVP = 67,
    QL_DIALOG_WORLD_MAP = 88,
    QL_DIALOG_WVW = 89,
};
// The game-wide message that shows (in: a uint32_t 1) or hides (0) the
// world map; the world-map button's binding, tooltip and anchor.
constexpr uint32_t QL_MSG_WORLD_MAP = 0x1000001B;
constexpr int32_t QL_BIND_WORLD_MAP = 91;
constexpr uint32_t QL_TEXT_WORLD_MAP = 49510, QL_ANCHOR_WORLD_MAP = 61;
// The dialog manager's value the hero window opens its page by.
constexpr uint32_t QL_HERO_PAGE_VALUE = 5;

// The mail button's pieces: the burst, the icon, the badge; its timers
// (the id is bit 7 of the letter's flags: 1, a parcel, animates silently).
enum : uint32_t { QL_MAIL_CHILD_BURST = 0, QL_MAIL_CHILD_ICON = 1, QL_MAIL_CHILD_BADGE = 2 };
constexpr float QL_MAIL_BURST_DELAY = 1.5f;
constexpr uint32_t QL_MAIL_SOUND = 48;
// The configuration value of the unread count from which the badge shows "!".
constexpr uint32_t QL_MAIL_CAP_CONFIG = 613, QL_MAIL_CAP_TYPE = 338;
constexpr uint32_t QL_ACCOUNT_SETTING_COMMERCE = 37;
constexpr uint32_t QL_MENU_KEY_CODE = 9;

// What a button shows: its art, its tooltip text, its binding (-1: none).
struct QlButtonLook {
    uint32_t art;
    uint32_t tooltip;
    int32_t binding;
};

// The mail button's rules: the badge's count or "!", its art and tooltip.
struct QlMailState {
    uint32_t unread = 0;
    bool exclamation = false;
    bool full = false;
    bool badge = false;
    uint32_t art = 0, tooltip = 0;
};
QlMailState QlMailDecide(uint32_t unread, int32_t cap, bool full);
// The unread letters and the full mailbox of the context.
uint32_t QlMailUnread(const MailClient::CContext& mail);
// The configured cap; a negative one counts as 0.
int32_t QlMailCap();

void QlButtonMenuProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonCommerceProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonContactsProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonGuildProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonHeroProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonHintsProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonInventoryProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonMailProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonPvpProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonWvwProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonDailiesProc(const FrameMsgHeader* hdr, void* in, void* out);
void QlButtonWorldMapProc(const FrameMsgHeader* hdr, void* in, void* out);

// The common part: the icon, the badge, the burst, the anchor, the toggle.
class CQlButton : public CtlInstanceBase {
public:
    uint32_t GetIcon() const { return FrameGetChild(m_frameId, m_iconChild); }
    uint32_t GetBadge() const { return m_badgeChild ? FrameGetChild(m_frameId, m_badgeChild) : 0; }
    uint32_t GetBurst() const { return m_burstChild != NONE ? FrameGetChild(m_frameId, m_burstChild) : 0; }
    uint32_t GetArt() const { return m_art; }
    uint32_t GetTooltip() const { return m_tooltip; }
    int32_t GetBinding() const { return m_binding; }
    // The click: the window's toggle.
    virtual void Click();

    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

protected:
    static constexpr uint32_t NONE = 0xFFFFFFFF;
    CQlButton(uint32_t dialog, uint32_t anchor, uint32_t iconChild = 0) :
        m_dialog(dialog), m_anchor(anchor), m_iconChild(iconChild) {}
    // (Re)makes the icon at its child code with the look.
    void MakeIcon(const QlButtonLook& look, uint32_t style = 0, int depth = 1);
    void SetTooltip(const char16_t* coded);
    // The badge at a child code (hidden until shown).
    void MakeBadge(uint32_t child, int depth);
    void ShowBadge(bool show);
    void Burst(uint32_t child, uint32_t style, int depth);
    void StopBurst();
    virtual void OnEnable(bool enabled);
    virtual bool AnchorFollowsEnable() const { return true; }

    uint32_t m_dialog;
    uint32_t m_anchor;
    uint32_t m_iconChild;
    uint32_t m_badgeChild = 0;
    uint32_t m_burstChild = NONE;
    uint32_t m_art = 0, m_tooltip = 0;
    int32_t m_binding = -1;
};

class CQlButtonMenu final : public CQlButton {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonMenuProc;
    CQlButtonMenu() : CQlButton(QL_DIALOG_MENU, 50) {}
    bool KeyRegistered() const { return m_key; }
    void OnCreate(void*) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    bool m_key = false;
};

class CQlButtonCommerce final : public CQlButton, private MailClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonCommerceProc;
    CQlButtonCommerce() : CQlButton(QL_DIALOG_COMMERCE, 52) {}
    void Update();
    void OnCreate(void*) override;
    void OnDestroy() override;

private:
    bool AnchorFollowsEnable() const override { return false; }
    void OnPickupChanged() override { Update(); }
    void OnMailReset() override;
    MailClient::CContext* m_mail = nullptr;
};

// The contacts button's badge: the friends (a contact state of 5 or more)
// whose portal user is online; its icon takes clicks only while the portal
// has a client user.
uint32_t QlContactsOnlineFriends(const PortalClient::CContext& portal);

class CQlButtonContacts final : public CQlButton, private PortalClient::IContextNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonContactsProc;
    CQlButtonContacts() : CQlButton(QL_DIALOG_CONTACTS, 51) {}
    void OnCreate(void*) override;
    void OnDestroy() override;
    void Update();
    uint32_t GetOnlineFriends() const { return m_online; }

private:
    bool AnchorFollowsEnable() const override { return false; }
    void OnEnable(bool enabled) override;
    void OnContactAdded(PortalClient::CContact*) override { Update(); }
    void OnContactRemoved(PortalClient::CContact*) override { Update(); }
    void OnContactChanged(PortalClient::CContact*) override { Update(); }
    void OnUserStatusChanged(PortalClient::CUser*) override { Update(); }
    void OnLoginInfo(uint32_t, const Guid&, uint32_t) override { Update(); }
    void OnReset() override { Update(); }
    void OnContextDestroying() override;

    PortalClient::CContext* m_portal = nullptr;
    uint32_t m_online = 0;
};

class CQlButtonInventory final : public CQlButton, private CharClient::IInventoryNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonInventoryProc;
    CQlButtonInventory() : CQlButton(QL_DIALOG_INVENTORY, 56) {}
    bool IsFull() const { return m_full; }
    void Update();
    void OnCreate(void*) override;
    void OnDestroy() override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnItemAdded(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t, uint32_t) override {
        Update();
    }
    void OnItemRemoved(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t, uint32_t) override { Update(); }
    void OnBagChanged(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) override { Update(); }
    void OnBagSlotCountChanged(CharClient::CCharacter*, uint32_t, uint32_t) override { Update(); }
    void OnInventoryCapacityChanged(CharClient::CCharacter*, uint32_t) override { Update(); }
    CharClient::CInventory* m_inventory = nullptr;
    bool m_full = false;
};

class CQlButtonMail final : public CQlButton, private MailClient::IContextNotify, private IDialogMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonMailProc;
    CQlButtonMail() : CQlButton(QL_DIALOG_MAIL, 57, QL_MAIL_CHILD_ICON) {}
    const QlMailState& GetState() const { return m_state; }
    void Update();
    void OnCreate(void*) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnParcelAdded(MailClient::CParcel* parcel) override;
    void OnParcelRemoved(MailClient::CParcel*, unsigned) override { Update(); }
    void OnParcelRead(MailClient::CParcel*) override { Update(); }
    void OnParcelDeleted(MailClient::CParcel*) override { Update(); }
    void OnMailReset() override;
    void DialogOpened(uint32_t kind) override;
    MailClient::CContext* m_mail = nullptr;
    bool m_dialogs = false;
    QlMailState m_state;
};

class CQlButtonPvp final : public CQlButton {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonPvpProc;
    CQlButtonPvp() : CQlButton(QL_DIALOG_PVP, 60) {}
    void OnCreate(void*) override;

private:
    bool AnchorFollowsEnable() const override { return false; }
};

class CQlButtonHints final : public CQlButton, private HintClient::IHintContextNotify, private IDialogMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonHintsProc;
    CQlButtonHints() : CQlButton(QL_DIALOG_HINTS, 55, 1) {}
    void OnCreate(void*) override;
    void OnDestroy() override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    void OnHintQueued(const HintClient::HintDef*) override;
    void OnContextDestroyed() override {
        if (m_hints)
            m_hints->RemoveNotify(this);
        m_hints = nullptr;
    }
    void DialogOpened(uint32_t kind) override;
    HintClient::CContext* m_hints = nullptr;
    bool m_dialogs = false;
};

// The hero button's badge: points to spend (UI flag 0) unless a biography
// choice is pending, a specialization choice (45) or flag 38.
bool QlHeroAlertShown(bool points, bool specialization, bool flag38, uint32_t pendingBiography);
// New trait points (previous below current) animate the button and set UI
// flag 0; none left clear it; otherwise the flag stays as it is.
struct QlHeroTraitStep {
    bool animate = false;
    bool setFlag = false;
    bool flag = false;
};
QlHeroTraitStep QlHeroTraitPoints(uint32_t previous, uint32_t current);
// The specialization choices open to the player, slot by slot: a tier of
// an equipped specialization left without a trait that one of its traits
// could fill, or an empty slot that a specialization of the profession not
// yet chosen could take. Either lights UI flag 45; the first empty slot
// with a choice also shows the specialization hint, once per button.
struct QlHeroSpecializationSlot {
    bool openTier = false;
    bool openSlot = false;
};
struct QlHeroSpecializationStep {
    bool attention = false;
    bool showHint = false;
};
QlHeroSpecializationStep QlHeroSpecializationDecide(const QlHeroSpecializationSlot (&slots)[CharClient::CHAR_SPECIALIZATION_SLOTS], bool hinted);

enum : uint32_t { QL_HERO_CHILD_BURST = 0, QL_HERO_CHILD_ICON = 1, QL_HERO_CHILD_BADGE = 2 };
constexpr uint32_t QL_HERO_FLAG_POINTS = 0, QL_HERO_FLAG_38 = 38, QL_HERO_FLAG_SPECIALIZATION = 45;
constexpr uint32_t QL_HERO_CONFIG_FLAG_QUIET = 47;
constexpr uint32_t QL_HERO_BURST_STYLE = 0x5000;

class CQlButtonHero final : public CQlButton,
                            private CharClient::ITraitMgrNotify,
                            private CharClient::ISkillMgrNotify,
                            private CharClient::ICoreStatsNotify,
                            private CharClient::IRewardTrackNotify,
                            private CharClient::ISpecializationMgrNotify,
                            private IUiManagerNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonHeroProc;
    CQlButtonHero() : CQlButton(QL_DIALOG_HERO, 54, 1) {}
    void Click() override;
    void OnCreate(void*) override;
    void OnDestroy() override;
    void UpdateAlert();
    void UpdateSpecHint();
    void UpdateTrainingFlag();

private:
    void OnMajorTraitChanged(CharClient::CSpecializationMgr*, uint32_t, uint32_t, const void*) override { UpdateSpecHint(); }
    void OnSpecializationChanged(CharClient::CSpecializationMgr*, uint32_t, const void*) override { UpdateSpecHint(); }
    void OnUnlockedTiersChanged(CharClient::CSpecializationMgr*, uint32_t, uint32_t) override { UpdateSpecHint(); }
    void OnUnspentPointsChanged(CharClient::CTraitMgr* traits, uint32_t previous) override;
    void OnTraitMgrCleared(CharClient::CTraitMgr* traits) override;
    void OnSkillPointsChanged(CharClient::CSkillMgr* skills, uint32_t points) override;
    void OnSkillMgrDestroyed(CharClient::CSkillMgr* skills) override;
    void OnLevelChanged(CharClient::CCharacter*, uint32_t) override { UpdateTrainingFlag(); }
    void OnCoreStatsUnreport(CharClient::CCharacter*) override;
    void OnSlotTrackSet(uint32_t slot) override;
    void OnRewardTrackMgrDestroyed(CharClient::CRewardTrackMgr* tracks) override;
    // A track opened by a prerequisite met, not by a level.
    void OnTrackAvailable(const void*) override { UpdateTrainingFlag(); }
    void OnUiFlagChanged(unsigned flag, bool value) override;

    CharClient::CTraitMgr* m_traitMgr = nullptr;
    CharClient::CSkillMgr* m_skillMgr = nullptr;
    CharClient::CSpecializationMgr* m_specializationMgr = nullptr;
    CharClient::CCoreStats* m_coreStats = nullptr;
    CharClient::CRewardTrackMgr* m_rewardTrackMgr = nullptr;
    bool m_ui = false;
    bool m_specializationHinted = false;
};

// The dailies button's badge: how many of today's daily achievements are
// still needed for the day's meta achievement (its last tier's threshold
// less its progress); none once the day is made.
struct QlDailiesCount {
    bool shown = false;
    uint32_t count = 0;
};
QlDailiesCount QlDailiesDecide(uint32_t need, uint32_t progress);
// Told each count the badge takes (null: none told).
void QlDailiesSetCountListener(void (*listener)(uint32_t count, bool shown));

class CQlButtonDailies final : public CQlButton, private CharClient::IAchievementMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonDailiesProc;
    CQlButtonDailies() : CQlButton(QL_DIALOG_DAILIES, 0) {}
    void OnCreate(void*) override;
    void OnDestroy() override;
    // Today's meta achievement of the daily category's rotation (0: none).
    void FindMeta();
    void UpdateCount();
    uint32_t GetMetaAchievement() const { return m_associatedMetaAchievementDataId; }

private:
    void OnEnable(bool enabled) override;
    void Tooltip(bool enabled);
    void OnAchievementEvent(uint32_t id) override;
    void OnTierChanged(uint32_t id, uint32_t extra) override;
    void OnRotationChanged() override;

    DlAchievementMgrHold m_achMgr;
    uint32_t m_associatedMetaAchievementDataId = 0;
};

class CQlButtonWvw final : public CQlButton {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonWvwProc;
    CQlButtonWvw() : CQlButton(QL_DIALOG_WVW, 62) {}
    void SetPendingMap(uint32_t mapId);
    uint32_t GetPendingMapId() const { return m_pendingMap; }
    void OnCreate(void*) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void OnEnable(bool enabled) override;
    void Look(bool enabled);
    uint32_t m_pendingMap = 0;
};

class CQlButtonWorldMap final : public CQlButton {
public:
    static constexpr FrameProc FRAME_PROC = QlButtonWorldMapProc;
    CQlButtonWorldMap() : CQlButton(QL_DIALOG_WORLD_MAP, QL_ANCHOR_WORLD_MAP) {}
    void OnCreate(void*) override;
    void Click() override;
};

}  // namespace Ui
