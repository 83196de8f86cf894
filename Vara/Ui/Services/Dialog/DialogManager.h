#pragma once
// The interface's dialog manager: the one service through which the game
// opens, closes, toggles and asks about its top-level dialogs. It keeps the
// set of open dialogs (each open dialog's frame holds its id), thirteen
// dialog values the panels pass each other (tab or page to show), and its
// listeners; it checks whether a dialog may open now and hands opening and
// closing to the command handler that the scene dialog manager registers.
// It defers some requests until the gameplay view is up, reopens a few
// dialogs a moment after others close, and keeps the seventeen saved dialog
// layouts with their account chunk "dlog". The interface starts it with the
// game and stops it with the game. Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Agent/AgTimer.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliUnlock.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/Controls/CtlUiHooks.h"
#include "Vara/Ui/Scenes/ScnDialogManager.h"
#include "Vara/Ui/Services/Dialog/DlmgInt.h"
#include "Vara/View/ViewTypes.h"
#include "Vara/World/Input/IbContext.h"
#include "Vara/World/Instance/InsCliContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Mission/MsCliContext.h"
#include "Vara/World/Vendor/VendCliContext.h"
#include "Vara/World/Vote/VoteCli.h"

namespace Ui {

constexpr uint32_t DIALOGS = 94;
constexpr uint32_t DIALOG_VALUES = 13;
// The dialogs the manager settles through its listeners.
constexpr uint32_t DIALOG_OPTIONS = 62;
constexpr uint32_t DIALOG_REQUESTED_83 = 83;
// While this one is open no other dialog opens.
constexpr uint32_t DIALOG_BLOCKING = 88;
// The key command that asks for the options.
constexpr uint32_t DIALOG_ACTION_OPTIONS = 57;
// The hero dialog's value: the tab it opens at.
constexpr uint32_t DIALOG_VALUE_HERO_TAB = 5;

// The manager's timers: the deferred requests run a second after the
// gameplay view is up; the map-entry popup five seconds after; a minute of
// quiet after play is ready; and a dialog's open delay (a quarter second) at
// its id + DIALOG_TIMER_OPEN_DELAY_BEGIN.
constexpr uint32_t DIALOG_TIMER_REQUESTS = 0;
constexpr uint32_t DIALOG_TIMER_ENTRY_POPUP = 1;
constexpr uint32_t DIALOG_TIMER_QUIET = 2;
constexpr uint32_t DIALOG_TIMER_OPEN_DELAY_BEGIN = 3;
constexpr uint32_t DIALOG_TIMER_OPEN_DELAY_END = DIALOG_TIMER_OPEN_DELAY_BEGIN + DIALOGS + 2;
constexpr uint32_t DIALOG_REQUESTS_DELAY_MS = 1000;
constexpr uint32_t DIALOG_ENTRY_POPUP_DELAY_MS = 5000;
constexpr uint32_t DIALOG_QUIET_DELAY_MS = 60000;
constexpr uint32_t DIALOG_OPEN_DELAY_MS = 250;

// The requests QueueRequest (slot 30) can defer: the commerce dialog, the
// economy restriction prompt and the listener-owned dialog 83.
constexpr uint32_t DIALOG_REQUEST_COMMERCE = 6;
constexpr uint32_t DIALOG_REQUEST_ECONOMY = 16;
constexpr uint32_t DIALOG_REQUEST_83 = 83;

struct IDialogMgrNotify {
    virtual void DialogOpened(uint32_t dialogId) { (void)dialogId; }
    virtual void DialogClosed(uint32_t dialogId) { (void)dialogId; }
    // The listener that owns the dialog is asked to open or close it.
    virtual void DialogRequested(uint32_t dialogId) { (void)dialogId; }
    // A toggle command (a window button or its key) ran for the dialog,
    // which was open or not before it: an open one is closing now, a closed
    // one open unless nothing could show it.
    virtual void DialogToggled(uint32_t dialogId, bool wasOpen) { (void)dialogId, (void)wasOpen; }
    virtual void DialogValueChanged(uint32_t valueId, int32_t value) { (void)valueId, (void)value; }

protected:
    ~IDialogMgrNotify() = default;
};

// What the manager asks of the game's contexts before it opens or reopens
// a dialog. An installed one answers in place of the context; the instance,
// the redirects, the votes and the active quest are read from their
// contexts otherwise.
struct DialogSources {
    // The instance still asks for its boundary dialog (35).
    bool (*instanceWantsBoundary)() = nullptr;
    // The mission context's redirect: one ready (dialog 74), one queued
    // (dialog 73), and whether the ready one's map is a world-versus-world
    // map.
    bool (*redirectReady)() = nullptr;
    bool (*redirectQueued)() = nullptr;
    bool (*redirectToWvw)() = nullptr;
    // The controlled player's active quest offers guest completion (72).
    bool (*guestCompletionAvailable)() = nullptr;
    // The first vote the player may answer (0 for none), for dialog 19.
    uint64_t (*pendingVote)() = nullptr;
};
void DialogManagerSetSources(const DialogSources& sources);

class CDialogManager final : public ICtlDialogLayoutStore,
                             private CAgentTimerSet,
                             private InputBinding::IContextNotify,
                             private IPrefNotify,
                             private View::CViewContextNotify,
                             private LootClient::IContextNotify,
                             private VendorClient::IVendorContextNotify,
                             private InstanceClient::IContextNotify,
                             private CharClient::IContextNotify,
                             private CharClient::ICharacterNotify,
                             private CharClient::IKennelNotify,
                             private CharClient::IInventoryNotify,
                             private CharClient::IUnlockMgrNotify,
                             private MissionClient::IMissionClientNotify,
                             private VoteClient::IContextNotify {
public:
    CDialogManager();
    CDialogManager(const CDialogManager&) = delete;
    CDialogManager& operator=(const CDialogManager&) = delete;

    // With the interface's start-up and shutdown: the key commands, the
    // view, the preferences and the dialogs' layout store.
    void StartUp();
    void ShutDown();
    bool IsStarted() const { return m_started; }
    // Play starts and ends: the game's loot, vendor, instance, map queue
    // and votes open their dialogs while in play, and so does the controlled
    // character's kennel (followed across character changes); leaving
    // forgets the last entry value.
    void EnterVara();
    void LeaveVara();
    // The gameplay scene's view is up: the requests that waited for it.
    void VaraReady();

    // Exactly one of the old and the new handler is null.
    void SetCommand(IScnDialogCommand* command);
    IScnDialogCommand* GetCommand() const { return m_command; }

    // An open dialog's frame holds its id from creation to destruction. The
    // holders are counted: the id is open while any holder lives.
    void HoldDialog(uint32_t dialogId);
    void ReleaseDialog(uint32_t dialogId);
    bool IsDialogOpen(uint32_t dialogId) const;
    const uint8_t* GetOpenSet() const { return m_open; }

    // The open operations (slots 14 to 113): their guards, then the
    // handler's slot. Nothing without a handler; most slots do nothing
    // while their own dialog or the blocking dialog is open.
    bool Open(uint32_t slot, const ScnDialogArgs& args = {});
    // Slot 30: a request that waits for the gameplay view when defer is set
    // and the view is not up; false for a kind it does not know.
    bool QueueRequest(uint32_t kind, bool defer);
    void CloseDialog(uint32_t dialogId);
    // Hides or shows an open dialog's frame; a closed one is left alone.
    void CallIfOpen(uint32_t dialogId, bool hidden);
    void DestroyOpenDialog(uint32_t dialogId);
    // The key commands: close when open, else open; dialogs 62 and 83 are
    // asked of their listeners. False for a dialog without a toggle.
    bool Toggle(uint32_t dialogId);

    void SetDialogValue(uint32_t valueId, int32_t value);
    int32_t GetDialogValue(uint32_t valueId) const;
    void SetLastEntryValue(int32_t value) { m_lastEntry = value; }
    // The map entry notice's one-time notices (0 to 2) and the last map
    // whose name it showed; they last as long as the manager.
    bool HasShownNotice(uint32_t notice) const { return notice < 8 && (m_shownNotices & (1u << notice)); }
    void SetShownNotice(uint32_t notice) {
        if (notice < 8)
            m_shownNotices = static_cast<uint8_t>(m_shownNotices | (1u << notice));
    }
    uint32_t GetNoticedMap() const { return m_noticedMap; }
    void SetNoticedMap(uint32_t mapId) { m_noticedMap = mapId; }
    void ResetNotices() {
        m_shownNotices = 0;
        m_noticedMap = 0;
    }
    int32_t GetLastEntryValue() const { return m_lastEntry; }

    void AddNotify(IDialogMgrNotify* notify);
    void RemoveNotify(IDialogMgrNotify* notify) { m_notify.Remove(notify); }

    // The view moved from one view to another (the view context's
    // notification; View::VIEW_GAMEPLAY is play).
    void ViewChanged(uint32_t previousView, uint32_t newView);
    uint32_t GetView() const { return m_view; }
    bool IsTimerPending(uint32_t key) const { return Contains(key); }

    // ---- the saved layouts ----
    void SaveLayout(uint32_t layoutIndex, const Rect2f& rect);
    // For the current UI size; inverted (x0 > x1) while unset.
    Rect2f GetLayoutRect(uint32_t layoutIndex) override;
    void SaveLayoutRect(uint32_t layoutIndex, const Rect2f& rect) override { SaveLayout(layoutIndex, rect); }
    uint32_t GetLayoutPlacement(uint32_t layoutIndex) override;
    const DlmgLayout& GetLayout(uint32_t layoutIndex) const;
    // The account chunk: read (the pack may be null: no chunk), the import's
    // end, written.
    void ImportLayouts(IPackFile* pack);
    void ImportLayoutsDone();
    void ExportLayouts(IPackFile* writer, CTempHeap* heap);

    uint32_t GetFlags() const { return m_flags; }

    static constexpr uint32_t FLAG_REGISTERED = 0x1;
    static constexpr uint32_t FLAG_CHARACTER_REGISTERED = 0x2;
    static constexpr uint32_t FLAG_KENNEL_REGISTERED = 0x8;
    static constexpr uint32_t FLAG_UNLOCK_MGR_REGISTERED = 0x800;
    static constexpr uint32_t FLAG_DIALOG_66_PENDING = 0x40;
    static constexpr uint32_t FLAG_SLOT_97_PENDING = 0x80;

private:
    bool OpenChecked(uint32_t slot, const ScnDialogArgs& args);
    void RunRequest(uint32_t kind);
    void StartOpenDelay(uint32_t dialogId);
    void CancelOpenDelays();
    void ReopenSaved();
    void OfferVote();
    void OfferJoinable();
    void ShowLooting();
    void OnTimer(uint32_t key, ICallback* callback) override;
    void OnActionActivate(uint32_t action) override;
    void OnViewChanged(uint32_t previousView, uint32_t newView) override { ViewChanged(previousView, newView); }
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation location, uint32_t build) override;
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}
    // The game's contexts: a lootable opened to the player, a vendor's
    // offer ready, the instance's boundary, removal and closing notices and
    // its entry vote.
    void OnLootOpened(LootClient::CLootable* lootable) override;
    void OnVendorReady(VendorClient::CVendorInstance* vendor) override;
    void OnBoundaryCleared() override;
    void OnBoundaryReached() override;
    void OnRemovalNotice() override;
    void OnRemovalState(bool canLeave) override;
    void OnInstanceClosing() override;
    void OnEntryVoteStarted(uint32_t voteId, const void* entryDef) override;
    void OnJoinableReady(const InstanceClient::InstanceJoinable& joinable) override;
    // The controlled character and its kennel: a companion unlocked shows
    // the pet dialog.
    void FollowCharacter(CharClient::CCharacter* character);
    void ListenToKennel(CharClient::CKennel* kennel);
    void OnControlledCharacterChanged(CharClient::CCharacter* previous) override;
    void OnKennelReady(CharClient::CCharacter* character) override;
    void OnCompanionUnlocked(CharClient::CKennel* kennel, const CharClient::KennelRecord& companion) override;
    void OnKennelDestroyed(CharClient::CKennel* kennel) override;
    // The controlled player's unlock manager (followed across player
    // changes): an unlock gained goes to the scene's unlock slot, which
    // decides what, if anything, announces it.
    void ListenToUnlocks(CharClient::CUnlockMgr* unlocks);
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    void OnContentUnlocked(const void* content) override;
    void OnUnlockMgrDestroyed(CharClient::CUnlockMgr* manager) override;
    // The controlled character's inventory: its overflow filling shows the
    // overflow notice and the overflow's items, its emptying closes the
    // notice.
    void ListenToInventory(CharClient::CInventory* inventory);
    void OnInventoryReady(CharClient::CCharacter* character) override;
    void OnOverflowChanged(CharClient::CCharacter* character, bool hasOverflow) override;
    void OnInventoryDestroyed(CharClient::CCharacter* character) override;
    // The map queue: its prompt (the queued map) and its ready place (the
    // active entry) each have a dialog; only one of the two shows at a time.
    void RedirectReadyChanged();
    void RedirectQueuedChanged();
    void OnQueueEntryUpdated(uint32_t mapId, bool existed) override;
    void OnQueueEntryRemoved(uint32_t mapId) override;
    void OnQueueEntryActive(uint32_t mapId) override;
    void OnQueuedMapSet() override;
    void OnContextDestroyed() override;
    // A vote the server started is offered when no other is.
    void VoteStarted(VoteClient::CVote* vote) override;

    TArray<uint32_t> m_pending;
    TTagList<IDialogMgrNotify> m_notify;
    uint8_t m_open[12] = {};
    uint8_t m_holders[DIALOGS] = {};
    uint32_t m_flags = 0;
    IScnDialogCommand* m_command = nullptr;
    LootClient::CContext* m_loot = nullptr;
    VendorClient::CContext* m_vendor = nullptr;
    InstanceClient::CContext* m_instance = nullptr;
    CharClient::CContext* m_characters = nullptr;
    CharClient::CCharacter* m_character = nullptr;
    CharClient::CKennel* m_kennel = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    CharClient::CUnlockMgr* m_unlocks = nullptr;
    MissionClient::CContext* m_mission = nullptr;
    VoteClient::CContext* m_votes = nullptr;
    int32_t m_lastEntry = -1;
    uint8_t m_shownNotices = 0;
    uint32_t m_noticedMap = 0;
    DlmgLayout m_layouts[DLMG_LAYOUTS];
    int32_t m_values[DIALOG_VALUES] = {};
    uint32_t m_view = View::VIEWS;
    bool m_started = false;
};

CDialogManager* DialogManagerGet();

}  // namespace Ui
