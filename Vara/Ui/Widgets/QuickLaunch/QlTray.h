#pragma once
// The quick-launch tray: the row of square buttons that opens the game's
// main windows (game menu, contacts, hero, inventory, mail, commerce, guild,
// WvW, PvP, hints, dailies). The tray owns no game logic: it decides which
// of its eleven buttons exist (by the view, command-line flags 10 and 12,
// the map, the account's user type and the character's level
// restrictions), which are enabled, lays them side by side from the left in
// table order, and fades them: 0.3 until the pointer first moves, then a
// hover fade (0.3 away, 1 over the tray) raised per button by the animation
// controller's attention values, never above 1 - the tray group's hide
// value. The row is rebuilt when the controlled character changes, on a
// level change and on a WvW gain while the WvW button is missing.
//
// The mission context's map queue holds the maps the server keeps pending
// for the player: the first WvW map of it marks the WvW button (its marker,
// its tooltip's note, full opacity); a WvW map the server adds opens the
// WvW window on its first tab, and its removal clears the button.
//
// Made by the character-select scene (its child 23), the persistent scene
// (its child 6) and by the HUD's tray host (HudTrayHost, the gameplay
// scene's child 24). Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliWvwAbility.h"
#include "Vara/Ui/Services/AnimController/AcController.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/World/Mission/MsCliContext.h"

namespace Ui {

// The buttons' child codes under the tray.
enum : uint32_t {
    QL_CHILD_MENU = 0,
    QL_CHILD_COMMERCE = 1,
    QL_CHILD_CONTACTS = 2,
    QL_CHILD_GUILD = 3,
    QL_CHILD_HERO = 4,
    QL_CHILD_HINTS = 5,
    QL_CHILD_INVENTORY = 6,
    QL_CHILD_MAIL = 7,
    QL_CHILD_PVP = 8,
    QL_CHILD_WVW = 9,
    QL_CHILD_DAILIES = 10,
    QL_TRAY_BUTTONS = 11,
};

// The flag word of a button.
enum : uint32_t {
    QL_FLAG_MAP_HIDES = 0x0001,  // hidden on a type-7 map with flag 26 outside a non-default mode
    QL_FLAG_NEVER_2 = 0x0002,
    QL_FLAG_STAFF = 0x0004,  // account user type 1 only
    QL_FLAG_NEVER_10 = 0x0010,
    QL_FLAG_NO_FLAG_10 = 0x0020,  // hidden with command-line flag 10 on and 12 off
    QL_FLAG_NO_FLAG_12 = 0x0040,  // hidden with command-line flag 12 on
    QL_FLAG_NEVER_80 = 0x0080,
    QL_FLAG_VIEW_CREATE = 0x0100,
    QL_FLAG_VIEW_SELECT = 0x0200,
    QL_FLAG_VIEW_GAMEPLAY = 0x0400,
    QL_FLAG_VIEW_LOGIN = 0x0800,
};

// The level restrictions the buttons wait for; 54 is none.
constexpr uint32_t QL_NO_RESTRICTION = 54;
constexpr uint32_t QL_RESTRICTION_DAILIES = 6, QL_RESTRICTION_PVP = 14, QL_RESTRICTION_WVW = 15,
                   QL_RESTRICTION_GUILD = 17, QL_RESTRICTION_HINTS = 18;
constexpr uint32_t QL_PARAM_FLAG_10 = 10, QL_PARAM_FLAG_12 = 12;
// The tray's group of hidable frames.
constexpr uint32_t QL_TRAY_HIDABLE_GROUP = 5;
constexpr float QL_TRAY_FADE_SECONDS = 0.3f, QL_TRAY_FADE_AWAY = 0.3f;
constexpr uint32_t QL_TRAY_MAX_LEVEL = 80;

// What the tray's rules read of the game, gathered once per decision.
struct QlTrayFacts {
    uint32_t view = 0;
    bool flag10 = false, flag12 = false;
    uint32_t userType = 0;
    bool hasMap = false;
    bool mapType7Flag26 = false;
    bool nonDefaultMode = false;
    bool hasCharacter = false;
    // Bit n: the controlled character is below level restriction n (n < 64).
    uint64_t restricted = 0;
    bool wvwAbilities = false;
    // The player's PvP progress record (QL_PVP_PROGRESS_GUID) is set for the account.
    bool pvpProgress = false;
};
constexpr const char* QL_PVP_PROGRESS_GUID = "6F951DD8-9B81-485F-AA57-6CF1BD86A7FF";

struct QlTrayButtonDef {
    uint32_t childCode;
    FrameProc proc;
    uint32_t flags;
    uint32_t restriction;
    bool (*lifts)(const QlTrayFacts&);    // true lifts the level restriction
    bool (*disables)(const QlTrayFacts&);  // true disables the button
    bool hideWhenDisabled;
    bool present;
};
extern const QlTrayButtonDef QL_TRAY_TABLE[QL_TRAY_BUTTONS];

bool QlTrayCheckWvwAbilities(const QlTrayFacts& facts);
bool QlTrayCheckWvwUnavailable(const QlTrayFacts& facts);
bool QlTrayCheckPvpProgress(const QlTrayFacts& facts);
bool QlTrayButtonIsDisabled(const QlTrayButtonDef& def, const QlTrayFacts& facts);
bool QlTrayButtonIsVisible(const QlTrayButtonDef& def, const QlTrayFacts& facts);
// The windows the buttons open: 0, 6, 9, 25, 30, 31, 42, 56, 89.
bool QlTrayIsTrackedDialog(uint32_t kind);
// A button's opacity from the hover fade, the HUD hide value, the tray
// group's hide value and the button's attention value (negative: none).
float QlTrayOpacity(float fade, float hudHide, float groupHide, float attention);

// The facts from the game's contexts. A hook installed here answers in
// their place (tests); null restores the game's.
QlTrayFacts QlTrayGatherFacts();
void QlTraySetFactsHook(void (*hook)(QlTrayFacts* facts));

// Whether the content's map of that id is a WvW map (one of the WvW map
// indexes). A hook installed here answers in the content's place (tests);
// null restores the content's.
bool QlTrayIsWvwMap(uint32_t mapId);
void QlTraySetWvwMapHook(bool (*hook)(uint32_t mapId));
// Told each time the WvW button takes a pending map (0: it has none now).
void QlTraySetWvwPendingListener(void (*listener)(uint32_t mapId));
// The WvW window's open slot, and the tab a pending map opens it on.
constexpr uint32_t QL_WVW_DIALOG_SLOT = 111, QL_WVW_DIALOG_PENDING_TAB = 0;

void QlTrayProc(const FrameMsgHeader* hdr, void* in, void* out);

class CQlButtonWvw;

class CQlTray final : public CtlInstanceBase,
                      private CharClient::IContextNotify,
                      private CharClient::ICoreStatsNotify,
                      private IDialogMgrNotify,
                      private IAnimControllerNotify,
                      private MissionClient::IMissionClientNotify,
                      private CharClient::IWvwAbilityMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = QlTrayProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE, FRAME_MSG_MOUSE_FOCUS_MOVED};

    bool ButtonsCreated() const { return m_created; }
    float GetFade() const { return m_fade.value; }
    float GetFadeTarget() const { return m_fade.target; }
    // How many times the row was made (tests: a rebuild counts).
    uint32_t GetBuilds() const { return m_builds; }
    void CreateButtons();
    void DestroyButtons();
    void Rebuild();
    void UpdateOpacity();
    // Hands the first WvW map of the mission context's queue to the WvW
    // button; nothing changes when none is.
    void UpdateWvwPendingMap();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    // IContextNotify
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    // ICoreStatsNotify (the WvW ability manager's level change, of another
    // form, is left as it is)
    using CharClient::IWvwAbilityMgrNotify::OnLevelChanged;
    void OnLevelChanged(CharClient::CCharacter* character, uint32_t previous) override;
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;
    // IDialogMgrNotify
    void DialogOpened(uint32_t kind) override;
    void DialogClosed(uint32_t kind) override;
    // IAnimControllerNotify
    void OnInterfaceHiddenChanged(bool) override { UpdateOpacity(); }
    void OnGuildButton(bool) override { UpdateOpacity(); }
    void OnHeroButton(bool) override { UpdateOpacity(); }
    void OnInventoryButton(bool) override { UpdateOpacity(); }
    void OnFlag64(bool) override { UpdateOpacity(); }
    void OnFlag512(bool) override { UpdateOpacity(); }
    void OnHidableFrame(uint32_t group) override;
    // IWvwAbilityMgrNotify
    void OnPointsGained(CharClient::CPlayer*, int32_t lastKey, uint32_t gain) override;
    void OnWvwAbilityMgrDestroyed() override { m_wvw = nullptr; }
    // IMissionClientNotify: a map the server keeps pending for the player,
    // added (or updated) and removed.
    void OnQueueEntryUpdated(uint32_t mapId, bool existed) override;
    void OnQueueEntryRemoved(uint32_t mapId) override;
    void OnContextDestroyed() override { m_missionRegistered = false; }

    CQlButtonWvw* WvwButton() const;
    void SetWvwPendingMap(CQlButtonWvw* button, uint32_t mapId);

    void FollowStats();
    void FollowWvw();

    SpringTween m_fade{QL_TRAY_FADE_SECONDS, 0, 0, 0, 0.001f};
    CharClient::CCoreStats* m_coreStats = nullptr;
    CharClient::CWvwAbilityMgr* m_wvw = nullptr;
    uint32_t m_builds = 0;
    bool m_created = false;
    bool m_contextRegistered = false, m_dialogRegistered = false, m_animRegistered = false, m_missionRegistered = false;
};

}  // namespace Ui
