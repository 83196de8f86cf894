#pragma once
// The UI context: the interface's own state. It keeps the 54 numbered UI
// flags (a stored mask and two override masks that are never saved), the
// interface and camera options the player sets, the character's bag state and
// dye favourites, the login details this machine remembers, a few values that
// panels keep while the program runs, and the listeners that learn of
// changes. It packs its options into the preference chunks "uxac", "uxch" and
// "uxlc" and starts and stops the interface with the view.
//
// Everything runs on the client context thread. The remembered password
// fields hold what the login context gives them: the sealed bytes of its
// remembered-login store, never a usable hash or password, and never logged.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/TagList/TagList.h"
#include "Vara/Pref/Pref.h"
#include "Vara/View/ViewTypes.h"

struct PrefPackUxAccount;
struct PrefPackUxChar;
struct PrefPackUxLocal;

constexpr unsigned UI_FLAGS = 54;
constexpr unsigned UI_COMBAT_LOG_TYPES = 14;
constexpr unsigned UI_ACHIEVEMENTS = 20;
constexpr unsigned UI_DYE_FAVORITES = 8;
constexpr uint32_t UI_TEAM_COLOR_NONE = 3;

struct UiColor {
    uint8_t r, g, b, a;
    bool operator==(const UiColor&) const = default;
};

// The listeners of the UI context, called in registration order.
struct IUiManagerNotify {
    virtual void OnBuildTemplateChanged() {}        // 0
    virtual void OnPvpServerFilterChanged() {}      // 1
    virtual void OnLocalImported() {}               // 2: local options imported or reset
    virtual void OnGuildClaimChanged() {}           // 3
    virtual void OnGuildRosterFilterChanged() {}    // 4
    virtual void OnUiFlagChanged(unsigned, bool) {} // 5
    virtual void OnClockModeChanged() {}            // 6
    virtual void OnContentDirectionChanged() {}     // 7
    virtual void OnStreamingModeChanged() {}        // 8
    virtual void OnTeamColorChanged() {}            // 9
    virtual void OnTeamScaleChanged() {}            // 10
    virtual void OnWorldMapFilterChanged() {}       // 11
    virtual void OnLanguageAudioChanged() {}        // 12
    virtual void OnLanguageTextChanged() {}         // 13
    virtual void OnInventoryBagStateChanged() {}    // 14
    virtual void OnUiScaleSet() {}                  // 15
    virtual void OnWvwFloaterModeChanged() {}       // 16

protected:
    ~IUiManagerNotify() = default;
};

// The dialog manager's listener: a dialog kind was asked for.
struct IUiDialogMgrNotify {
    virtual void OnDialogRequested(uint32_t dialogKind) = 0;

protected:
    ~IUiDialogMgrNotify() = default;
};

namespace Ui {

// The services the interface reaches outside itself. Every entry may be
// empty; an empty entry answers neutrally (false, 0, nothing done). The
// shared UI services (achievement manager, animation controller, combat
// trackers, dye manager, dialog manager and the rest) are the start-up and
// play-state hooks: each is told in the order the context calls them.
struct UiHooks {
    // Marks a preference location dirty; the preference context's SetDirty by default.
    void (*setDirty)(EPrefLocation location, unsigned delay);
    // The frame layer's interface size (the context's uiScale minus 1).
    void (*setInterfaceSize)(int32_t size);
    // The account context's server-set configuration flag 31.
    bool (*accountConfigFlag31)();
    // The account's user type (1: the maker's staff).
    uint32_t (*accountUserType)();
    // The command-line flag "noui".
    bool (*noUi)();
    // The camera settings' rotation speed factor and field of view (radians).
    void (*setCameraRotationFactor)(float factor);
    void (*setCameraFov)(float radians);
    // The user's interface language and region.
    uint32_t (*defaultLanguage)();
    uint32_t (*defaultTerritory)();
    // Play starts (true) or ends (false): told to each shared service in the
    // context's order by the service's index (UI_SERVICE_*).
    void (*servicePlay)(unsigned service, bool start);
    // A shared service steps (elapsed seconds, second time value).
    void (*serviceAdvance)(unsigned service, float seconds, float value);
    // The interface's ten services start (true) or stop (false), by index.
    void (*serviceRun)(unsigned service, bool start);
    // The anchor-point service's per-frame step.
    void (*anchorAdvance)();
    // Stands in for the view context's listener list (ViewContextGet's by default).
    void (*viewRegister)(View::IViewContextNotify* notify, bool add);
    // Makes the message-box control's art; UiCreateMessageBoxArt when empty
    // (tests without a graphics device put a stand-in here).
    void (*createMessageBoxArt)();
    // The current view (VIEWS when none).
    uint32_t (*currentView)();
    // Whether the web UI runs under the root frame: its add-ons load when
    // the root is made and its pages draw (the game; tools and most tests
    // leave it off).
    bool (*webUi)();
    // The taskbar flash and the game audio's event (the root frame's scene swap).
    void (*flashWindow)();
    void (*audioEvent)(uint32_t event);
    // The error service: shows an error record under the parent as that
    // child, in the display of the kind (0: the record's own display).
    void (*showError)(uint32_t parentFrame, uint32_t childCode, uint32_t kind, const void* record, uint32_t bytes);
    // The text language is checked again (a language event).
    void (*recheckTextLanguage)();
    // The screenshot service (modes 0, 2 and 5).
    void (*screenshot)(uint32_t mode);
    // The developer language switch, pressed and released.
    void (*languageSwitch)(bool pressed);
    // The window's size in windowed mode, applied; the device's metrics by default.
    void (*setWindowedSize)(uint32_t width, uint32_t height);
    // A local line of the chat log (channel 14), coded text.
    void (*chatLine)(const char16_t* coded);
    // The mission context hears the connection box's notice.
    void (*missionNotice)();
    // The view goes on to its next step.
    void (*viewNextStep)();
    // The reconnect prompt's first button after a game lost in play: the
    // character played last goes back in. Without it a lost game shows
    // the disconnection's error instead of the prompt.
    void (*reconnect)();
    // The dialog manager's listener list.
    void (*dialogMgrRegister)(IUiDialogMgrNotify* notify, bool add);
    // The debug graphs' samples, UI_DEBUG_GRAPH_SAMPLES values in the
    // graphs' series order (server CPU, network traffic, times).
    void (*debugGraphSamples)(float* values);
    // The program's name without extension and its build number, for
    // profile file names ("client" and 0 without them).
    const char16_t* (*programName)();
    uint32_t (*buildNumber)();
};

constexpr unsigned UI_DEBUG_GRAPH_SAMPLES = 11;

// The shared services as the play-state and advance hooks name them.
enum UiService : unsigned {
    UI_SERVICE_ACHIEVEMENTS = 0,
    UI_SERVICE_ANIMATION = 1,
    UI_SERVICE_COMBAT_TRACKER_SERVICE = 2,
    UI_SERVICE_COMBAT_TRACKER = 3,
    UI_SERVICE_ITEM_MATERIALS = 4,
    UI_SERVICE_COMBAT_TRACKER_SERVICE2 = 5,
    UI_SERVICE_DIALOG_MANAGER = 6,
    UI_SERVICE_DYE_MANAGER = 7,
    UI_SERVICE_AGENT_STATUS = 8,
    UI_SERVICE_PVP_SERVER_FILTER = 9,
    UI_SERVICE_PORTRAITS = 10,
    UI_SERVICE_ANCHORS = 11,
    // The ten services of the interface's start-up, in start order.
    UI_SERVICE_COMPASS = 12,
    UI_SERVICE_ERROR_CONTEXT = 13,
    UI_SERVICE_WORLD_MAP = 14,
    UI_SERVICE_PVP_SCOREBOARD = 15,
    UI_SERVICE_RECURRING_NOTIFICATIONS = 16,
    UI_SERVICE_MATERIAL_CACHE = 17,
    // The PvP server filters' preferences, with the context's StartUp and
    // ShutDown.
    UI_SERVICE_PVP_SERVER_FILTER_PREFS = 18,
    UI_SERVICES = 19,
};

void UiSetHooks(const UiHooks& hooks);
// The start-up steps of the interface.
void UiRegisterTextStyles();
void UiRegisterCursors();
// The tooltips chat links open, by link kind: the item, skin and outfit
// tooltips while on, none after.
void UiRegisterLinkTooltips(bool on);
// The message-box control's art: three 64 x 64 images from a 256 x 64 file.
void UiCreateMessageBoxArt();
// The interface's visibility count ("noui" lowers it at each start-up).
int UiGetInterfaceVisibility();
void UiResetInterfaceVisibility();
const UiHooks& UiGetHooks();

class CContext final : private IPrefNotify, private View::CViewContextNotify {
public:
    static constexpr uint32_t FLAG_ENTER_VARA = 1;
    static constexpr uint32_t FLAG_STARTED = 2;
    static constexpr uint32_t FLAG_VARA_INITIALIZE = 4;
    static constexpr uint32_t FLAG_PREF_LISTENING = 8;

    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Play and life.
    void Advance(float seconds, float value);
    void EnterVara();
    void PlayStateHook();
    void LeaveVara();
    void StartUp();
    void ShutDown();
    void VaraInitialize();
    void VaraShutdown();
    void DyeHook();
    void ClearUnrememberedLogin();
    void AddNotify(IUiManagerNotify* notify);
    void RemoveNotify(IUiManagerNotify* notify);
    uint32_t GetState() const { return m_state; }

    // Interface options.
    uint32_t GetUiScale() const { return m_uiScale; }
    void SetUiScale(uint32_t value);
    uint32_t GetClockMode() const { return m_clockMode; }
    void SetClockMode(uint32_t value);
    uint32_t GetStreamingMode() const { return m_streamingMode; }
    void SetStreamingMode(uint32_t value);
    uint32_t GetTerritory() const { return m_territory; }
    void SetTerritory(uint32_t value);
    uint32_t GetLanguageText() const { return m_languageText; }
    void SetLanguageText(uint32_t value);
    uint32_t GetLanguageAudio() const { return m_languageAudio; }
    void SetLanguageAudio(uint32_t value);
    uint32_t GetAchievementSortOrder() const { return m_achievementSortOrder; }
    void SetAchievementSortOrder(uint32_t value);
    uint32_t GetAchWatchListSortOrder() const { return m_achWatchListSortOrder; }
    void SetAchWatchListSortOrder(uint32_t value);

    // Remembered login.
    const char16_t* GetEmail() const;
    // The commander icon last chosen for a new squad (its content record's
    // name; empty for none). Kept for the session, never stored.
    const char16_t* GetSquadIcon() const;
    void SetSquadIcon(const char16_t* name);
    void SetEmail(const char16_t* email);
    const char* GetCligateName() const;
    void SetCligateName(const char* hostname);
    const char16_t* GetProvider() const;
    void SetProvider(const char16_t* provider);
    uint32_t GetVaraDatacenter() const { return m_varaDatacenter; }
    void SetVaraDatacenter(uint32_t value);
    uint32_t GetPasswordVersion() const { return m_passwordVersion; }
    void SetPasswordVersion(uint32_t value);
    const TArray<uint8_t>& GetPasswordHash() const { return m_passwordHash; }
    void SetPasswordHash(const uint8_t* bytes, unsigned count);
    const TArray<uint8_t>& GetEncryptedPass() const { return m_encryptedPass; }
    void SetEncryptedPass(const uint8_t* bytes, unsigned count);

    // The character's interface state.
    void GetInventoryBagState(uint32_t* out) const { *out = m_inventoryBagState; }
    void SetInventoryBagState(uint32_t value);
    uint32_t GetDyeFavorite(unsigned index) const;
    void SetDyeFavorite(unsigned index, uint32_t value);

    // The camera.
    void ResetCameraOptions();
    float GetCameraDistance() const { return m_cameraDistance; }
    static void GetCameraDistanceRange(float (*range)[2]);
    void SetCameraDistance(float value);
    uint32_t GetCameraDollySensitivity() const;
    void SetCameraDollySensitivity(uint32_t value);
    bool GetCameraFlag43() const;
    bool GetCameraFlag42() const;
    uint32_t GetCameraFov() const;
    static void GetCameraFovRange(uint32_t (*range)[2]);
    void SetCameraFov(uint32_t value);
    float GetCameraRotation() const { return m_cameraRotation; }
    static void GetCameraRotationRange(float (*range)[2]);
    void SetCameraRotation(float value);
    uint32_t GetCameraOcclusionDetection() const;
    void SetCameraOcclusionDetection(uint32_t value);
    bool IsCameraOptionAllowed() const;
    int32_t GetCameraShift() const { return m_cameraShift; }
    float GetCameraShiftFloat() const { return m_cameraShift / 20.0f; }
    static void GetCameraShiftRange(int32_t (*range)[2]);
    void SetCameraShift(int32_t value);
    void SetCameraShiftFloat(float value);
    int32_t GetCameraShiftVertical() const { return m_cameraShiftVertical; }
    float GetCameraShiftVerticalFloat() const { return m_cameraShiftVertical / 40.0f; }
    static void GetCameraShiftVerticalRange(int32_t (*range)[2]);
    void SetCameraShiftVertical(int32_t value);
    void SetCameraShiftVerticalFloat(float value);
    int32_t GetCameraShiftVerticalNear() const { return m_cameraShiftVerticalNear; }
    float GetCameraShiftVerticalNearFloat() const { return m_cameraShiftVerticalNear / 40.0f; }
    static void GetCameraShiftVerticalNearRange(int32_t (*range)[2]);
    void SetCameraShiftVerticalNear(int32_t value);
    void SetCameraShiftVerticalNearFloat(float value);

    // Combat-log colours: the built-in default of a type, and a stored colour.
    static void GetCombatLogDefaultColor(UiColor* out, unsigned logType);
    void SetCombatLogColor(unsigned logType, UiColor color);
    UiColor GetCombatLogColor(unsigned logType) const {
        return logType < UI_COMBAT_LOG_TYPES ? m_combatLogColors[logType] : UiColor{0xFF, 0xFF, 0xFF, 0xFF};
    }

    // Game options.
    uint32_t GetTeamColorMode() const;
    uint32_t GetTeamColorModeStored() const { return m_teamColorMode; }
    void SetTeamColorMode(uint32_t value);
    void SetTeamColorOverride(uint32_t value);
    uint32_t GetTeamScaleMode() const { return m_teamScaleMode; }
    void SetTeamScaleMode(uint32_t value);
    uint32_t GetGroundTargetingMode() const { return m_groundTargetingMode; }
    void SetGroundTargetingMode(uint32_t value);
    void GetGuildClaimValue(uint32_t* out) const { *out = m_guildClaim; }
    void SetGuildClaimValue(uint32_t value);
    void GetGuildRosterFilter(uint32_t* out) const { *out = m_guildRosterFilter; }
    void SetGuildRosterFilter(uint32_t value);
    uint32_t GetBuildTemplateFirst() const { return m_buildTemplate[0]; }
    void SetBuildTemplateFirst(uint32_t value);
    void GetBuildTemplateSecond(uint32_t* out) const { *out = m_buildTemplate[1]; }
    void SetBuildTemplateSecond(uint32_t value);
    void GetPvpServerFilter(uint32_t* out) const { *out = m_pvpServerFilter; }
    void SetPvpServerFilter(uint32_t value);
    void GetWorldMapFilterBits(uint32_t* out) const { *out = m_worldMapFilterBits; }
    void SetWorldMapFilterBits(uint32_t value);
    uint32_t GetWvwSimpleFloaterMode() const { return 2; }
    uint32_t GetWvwSimpleFloaterModeStored() const { return m_wvwSimpleFloaterMode; }
    void SetWvwSimpleFloaterMode(uint32_t value);
    uint32_t GetContentDirectionMode() const { return m_contentDirectionMode; }
    void SetContentDirectionMode(uint32_t value);
    uint32_t GetTrackedAchievement(unsigned index) const;
    void SetTrackedAchievement(unsigned index, uint32_t id);

    // The UI flags.
    bool IsUiFlagSet(unsigned flag) const;
    bool IsUiFlagStored(unsigned flag) const;
    void SetUiFlag(unsigned flag, bool value);
    void SetUiFlagOverride(unsigned flag, bool on);
    void ClearUiFlagOverride(unsigned flag);

    // Values kept only while the program runs.
    enum Unsaved : unsigned {
        UNSAVED_PVP_DIALOG,
        UNSAVED_QUICK_LAUNCH_PARTY,
        UNSAVED_WVW_SCORE,
        UNSAVED_WVW_DIALOG,
        UNSAVED_CONTENT_DIRECTION,
        UNSAVED_OBJECTIVE_TRACKER,
        UNSAVED_COMPASS_MARKER,
        UNSAVED_VALUES,
    };
    // UNSAVED_CONTENT_DIRECTION and the content-direction float keep the
    // content guide's override guide id and its seconds for the guide,
    // which reaches them through its override store (installed by
    // UiStartup and UiReset).
    uint32_t GetUnsaved(Unsaved which) const { return m_unsaved[which]; }
    void SetUnsaved(Unsaved which, uint32_t value) { m_unsaved[which] = value; }
    float GetContentDirectionFloat() const { return m_contentDirectionFloat; }
    void SetContentDirectionFloat(float value) { m_contentDirectionFloat = value; }

    // The listener faces, for the preference and view contexts.
    IPrefNotify* PrefNotify() { return this; }
    View::IViewContextNotify* ViewNotify() { return this; }

    // The chunks (UiPref.cpp), by location; the store may be null.
    void ImportLocation(EPrefLocation location, IPackFile* store);
    void ExportLocation(EPrefLocation location, IPackFile* writer, CTempHeap* heap);
    void ApplyAccountDefaults();
    void ApplyCharacterDefaults();
    void ApplyLocalDefaults();

private:
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override { ImportLocation(location, pack); }
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override {
        ExportLocation(location, writer, heap);
    }
    void OnPrefCharacterData(const void*, uint32_t) override {}
    void OnViewChanged(uint32_t previousView, uint32_t newView) override;

    // Stores the value when it differs and marks the location: whether it changed.
    template <class T>
    bool Store(T* field, T value, EPrefLocation location, unsigned delay);
    void MarkDirty(EPrefLocation location, unsigned delay);
    void RemovePrefListenerIfDone();
    void ImportAccount(const PrefPackUxAccount& record);
    void ImportCharacter(const PrefPackUxChar& record);
    void ImportLocal(const PrefPackUxLocal& record);
    void ExportAccount(PrefPackUxAccount* record, CTempHeap* heap) const;
    void ExportCharacter(PrefPackUxChar* record) const;
    void ExportLocal(PrefPackUxLocal* record) const;
    template <class M, class... A>
    void Notify(M method, A&&... args) {
        m_notify.Notify(method, static_cast<A&&>(args)...);
    }

    uint32_t m_state = 0;
    TTagList<IUiManagerNotify> m_notify;
    uint32_t m_uiScale = 0;
    TArray<char16_t> m_email;
    TArray<char16_t> m_squadIcon;
    TArray<char> m_cligateName;
    TArray<char16_t> m_provider;
    uint32_t m_varaDatacenter = 0;
    TArray<uint8_t> m_passwordHash;
    uint32_t m_passwordVersion = 0;
    TArray<uint8_t> m_encryptedPass;
    uint32_t m_territory = 0;
    uint32_t m_languageText = 0;
    uint32_t m_languageAudio = 0;
    uint32_t m_achievementSortOrder = 0;
    uint32_t m_achWatchListSortOrder = 0;
    uint32_t m_streamingMode = 0;
    uint32_t m_inventoryBagState = 0;
    uint32_t m_dyeFavorites[UI_DYE_FAVORITES] = {};
    float m_cameraDistance = 0.0f;
    uint32_t m_cameraFov = 0;
    int32_t m_cameraShift = 0;
    int32_t m_cameraShiftVertical = 0;
    int32_t m_cameraShiftVerticalNear = 0;
    float m_cameraRotation = 0.0f;
    uint32_t m_cameraOcclusionDetection = 0;
    uint32_t m_cameraDollySensitivity = 0;
    UiColor m_combatLogColors[UI_COMBAT_LOG_TYPES] = {};
    uint32_t m_groundTargetingMode = 0;
    uint32_t m_guildClaim = 3;
    uint32_t m_guildRosterFilter = 0;
    uint32_t m_buildTemplate[2] = {4, 0};
    uint32_t m_pvpServerFilter = 0;
    uint32_t m_worldMapFilterBits = 0;
    uint32_t m_clockMode = 0;
    uint32_t m_teamColorMode = 0;
    uint32_t m_teamColorOverride = UI_TEAM_COLOR_NONE;
    uint32_t m_teamScaleMode = 0;
    uint32_t m_wvwSimpleFloaterMode = 0;
    uint64_t m_flagsStored = 0;
    uint64_t m_flagsOn = 0;
    uint64_t m_flagsOff = 0;
    uint32_t m_achievements[UI_ACHIEVEMENTS] = {};
    uint32_t m_contentDirectionMode = 0;
    uint32_t m_unsaved[UNSAVED_VALUES] = {};
    float m_contentDirectionFloat = 0.0f;
    CCriticalSection m_lock;
};

}  // namespace Ui

// The one UI context (made by UiStartup).
Ui::CContext* UiContextGet();
// The context's chosen squad icon (empty without a context).
const char16_t* UiContextGetSquadIcon();
void UiContextSetSquadIcon(const char16_t* name);
// Makes the context; its teardown destroys it.
void UiStartup();
// Tests: a fresh context and empty hooks.
void UiReset();
