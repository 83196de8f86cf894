// The dialog manager: the open set, the open slots' guards, the deferred
// requests and open delays, the dialog values, the listeners, the command
// handler, the key commands' toggles and the saved layouts.

#include "Vara/Ui/Services/Dialog/DialogManager.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/View/ViewContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Content/Content.h"
#include "Vara/World/Instance/InsConst.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {
namespace {

CDialogManager s_manager;
DialogSources s_sources;

constexpr uint32_t DIALOG_INSTANCE_BOUNDARY = 35;
constexpr uint32_t DIALOG_INSTANCE_JOIN = 37;
constexpr uint32_t DIALOG_INSTANCE_KICK = 38;
constexpr uint32_t DIALOG_SUPPORT = 14;
constexpr uint32_t DIALOG_VOTE = 19;
constexpr uint32_t DIALOG_REDIRECT_QUEUE = 73;
constexpr uint32_t DIALOG_REDIRECT_READY = 74;
constexpr uint32_t DIALOG_66 = 66;
// The overflow's notice (dialog 66) and its items (dialog 63).
constexpr uint32_t SLOT_OVERFLOW_NOTICE = 83;
constexpr uint32_t SLOT_OVERFLOW = 81;
// The open slots the game's contexts ask for.
constexpr uint32_t SLOT_INSTANCE_BOUNDARY = 50;
constexpr uint32_t SLOT_INSTANCE_CLOSING = 51;
constexpr uint32_t SLOT_INSTANCE_PENDING = 54;
constexpr uint32_t SLOT_INSTANCE_REMOVAL = 53;
constexpr uint32_t SLOT_INSTANCE_JOIN = 52;
constexpr uint32_t SLOT_LOOT = 71;
constexpr uint32_t SLOT_VENDOR = 106;
constexpr uint32_t SLOT_PET = 22;
constexpr uint32_t SLOT_UNLOCK_NOTICE = 104;

// The map queue's two records: a place ready to take (the active entry, while
// its answer is awaited) and a queue prompt (the queued map, unanswered).
bool RedirectReady() {
    if (s_sources.redirectReady)
        return s_sources.redirectReady();
    return MissionCliQueueGetActiveMapId() != 0 && MissionCliQueueActiveFlag2();
}

bool RedirectQueued() {
    if (s_sources.redirectQueued)
        return s_sources.redirectQueued();
    return MissionCliQueuedMapId() != 0 && MissionCliQueuedMapBit0();
}

bool RedirectToWvw() {
    if (s_sources.redirectToWvw)
        return s_sources.redirectToWvw();
    const uint32_t mapId = MissionCliQueueGetActiveMapId();
    Content::CContext* content = mapId ? ContentContext() : nullptr;
    const void* mapDef = content ? content->GetMapDef(mapId) : nullptr;
    return mapDef && MapTypeIsWvw(MissionMapDefGetType(mapDef));
}

// Votes of the quest instance are the instance's to ask; the generic vote
// dialog offers the others.
constexpr uint32_t VOTE_TYPE_QUEST_INSTANCE = 5;

uint64_t PendingVote() {
    if (s_sources.pendingVote)
        return s_sources.pendingVote();
    const VoteClient::CContext* votes = VoteClientContext();
    const VoteClient::CVote* vote =
        votes ? votes->FindFirstRunningVote([](const VoteClient::CVote& candidate) {
            return candidate.GetVoteType() != VOTE_TYPE_QUEST_INSTANCE;
        })
              : nullptr;
    return vote ? vote->GetVoteId() : 0;
}

// The controlled player's active quest offers guest completion (dialog 72).
bool GuestCompletionAvailable() {
    if (s_sources.guestCompletionAvailable)
        return s_sources.guestCompletionAvailable();
    const CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    const CharClient::CQuest* quest = player ? player->GetQuestMgr().GetActiveQuest() : nullptr;
    return quest && quest->IsGuestCompletionAvailable();
}

// The instance asks for its boundary dialog while its flag 7 is set; an
// installed source answers in its place.
bool InstanceWantsBoundary() {
    if (s_sources.instanceWantsBoundary)
        return s_sources.instanceWantsBoundary();
    const InstanceClient::CContext* instance = InstanceClientContext();
    return instance && instance->HasFlag7();
}

// The key commands' dialogs and the open slot each calls when closed.
struct ToggleEntry {
    uint8_t dialogId;
    uint8_t slot;
};
constexpr uint8_t ASK_LISTENERS = 0;
constexpr ToggleEntry TOGGLES[] = {
    {0, 14},  {6, 21},  {9, 27},  {12, 31}, {13, 32}, {17, 35}, {18, 36},
    {25, 42}, {30, 45}, {31, 47}, {42, 55}, {49, 63}, {53, 69}, {56, 72},
    {DIALOG_OPTIONS, ASK_LISTENERS},  {67, 86}, {71, 89}, {DIALOG_REQUESTED_83, ASK_LISTENERS}, {89, 111},
};

// The open slots' guards: OWN, nothing while the slot's own dialog is open;
// B88, nothing while the blocking dialog is open.
enum Guard : uint8_t { FREE = 0, OWN = 1, B88 = 2, BOTH = 3 };
struct SlotGuard {
    uint8_t slot;
    uint8_t dialogId;
    uint8_t guard;
};
constexpr SlotGuard GUARDS[] = {
    {14, 0, BOTH},   {15, 1, BOTH},   {21, 6, BOTH},   {23, 8, OWN},    {24, 8, OWN},    {25, 8, OWN},
    {26, 8, OWN},    {27, 9, B88},    {28, 10, OWN},   {29, 11, BOTH},  {31, 12, B88},   {32, 13, BOTH},
    {33, 14, OWN},   {34, 16, OWN},   {35, 17, BOTH},  {36, 18, B88},   {37, 19, OWN},   {39, 22, BOTH},
    {40, 27, BOTH},  {41, 24, BOTH},  {42, 25, OWN},   {43, 26, OWN},   {44, 29, OWN},   {45, 30, B88},
    {46, 30, B88},   {47, 31, B88},   {48, 32, B88},   {49, 34, B88},   {50, 35, BOTH},  {51, 36, OWN},
    {54, 40, OWN},   {55, 42, B88},   {62, 48, BOTH},  {63, 49, BOTH},  {69, 53, B88},   {71, 55, OWN},
    {72, 56, B88},   {77, 57, BOTH},  {79, 61, BOTH},  {80, 62, BOTH},  {81, 63, OWN},   {82, 64, BOTH},
    {84, 65, BOTH},  {85, 68, BOTH},  {86, 67, BOTH},  {87, 69, BOTH},  {88, 70, BOTH},  {89, 71, BOTH},
    {93, 46, OWN},   {95, 75, B88},   {96, 76, OWN},   {99, 78, B88},   {103, 47, BOTH}, {104, 82, B88},
    {106, 85, BOTH},
};

const SlotGuard* FindGuard(uint32_t slot) {
    for (const SlotGuard& guard : GUARDS)
        if (guard.slot == slot)
            return &guard;
    return nullptr;
}

// The dialogs the gameplay view reopens from their saved open state, by
// the slot that opens each.
struct Reopen {
    uint8_t dialogId, slot;
};
constexpr Reopen REOPEN[] = {{6, 21}, {9, 27}, {25, 42}, {30, 45}, {42, 55}, {56, 72}};

}  // namespace

CDialogManager* DialogManagerGet() { return &s_manager; }

void DialogManagerSetSources(const DialogSources& sources) { s_sources = sources; }

CDialogManager::CDialogManager() {
    for (uint32_t layout = 0; layout < DLMG_LAYOUTS; ++layout)
        m_layouts[layout] = DlmgUnsetLayout(layout);
}

void CDialogManager::StartUp() {
    if (m_started)
        return;
    m_started = true;
    for (int32_t& value : m_values)
        value = 0;
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->AddNotify(this);
    if (CPrefContext* prefs = PrefContextFind())
        prefs->AddNotify(this);
    if (View::CContext* view = ViewContextGet()) {
        view->RegisterNotify(this);
        m_view = view->GetView();
    }
    CtlDialogSetLayoutStore(this);
}

void CDialogManager::ShutDown() {
    if (!m_started)
        return;
    m_started = false;
    if (CtlDialogGetLayoutStore() == this)
        CtlDialogSetLayoutStore(nullptr);
    if (InputBinding::CContext* bindings = InputBinding::InputBindingContext())
        bindings->RemoveNotify(this);
    if (CPrefContext* prefs = PrefContextFind())
        prefs->RemoveNotify(this);
    if (View::CContext* view = ViewContextGet())
        view->UnregisterNotify(this);
    if (AgentWorldGet())
        Clear();
    m_pending.Clear();
}

void CDialogManager::EnterVara() {
    if (m_flags & FLAG_REGISTERED)
        return;
    m_flags |= FLAG_REGISTERED;
    if ((m_loot = LootClient::LootClientContext()))
        m_loot->RegisterNotify(this);
    if ((m_vendor = VendorClientContext()))
        m_vendor->AddNotify(this);
    if ((m_instance = InstanceClientContext()))
        m_instance->AddListener(static_cast<InstanceClient::IContextNotify*>(this));
    if ((m_characters = CharClientContext())) {
        m_characters->AddNotify(static_cast<CharClient::IContextNotify*>(this));
        FollowCharacter(m_characters->GetControlledCharacter());
        CharClient::CPlayer* player = m_characters->GetControlledPlayer();
        ListenToUnlocks(player ? &player->GetUnlockMgr() : nullptr);
    }
    if ((m_mission = MissionClientContext()))
        m_mission->AddNotify(this);
    if ((m_votes = VoteClientContext()))
        m_votes->AddContextNotify(this);
    // Play can be entered after the scene was ready (a map entered without
    // a cinematic comes straight to the gameplay view).
    ShowLooting();
    OfferJoinable();
}

// A lootable that opened while play was loading, before any dialog could
// open, shows once play is entered and its scene is ready, whichever comes
// last (Open does nothing before the scene's handler is set).
void CDialogManager::ShowLooting() {
    if (m_loot && m_loot->GetLootingLootable())
        Open(SLOT_LOOT);
}

void CDialogManager::LeaveVara() {
    if (m_loot)
        m_loot->UnregisterNotify(this);
    if (m_vendor)
        m_vendor->RemoveNotify(this);
    if (m_instance)
        m_instance->RemoveListener(static_cast<InstanceClient::IContextNotify*>(this));
    FollowCharacter(nullptr);
    ListenToUnlocks(nullptr);
    if (m_characters)
        m_characters->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
    if (m_mission)
        m_mission->RemoveNotify(this);
    if (m_votes)
        m_votes->RemoveContextNotify(this);
    m_mission = nullptr;
    m_votes = nullptr;
    m_loot = nullptr;
    m_vendor = nullptr;
    m_instance = nullptr;
    m_characters = nullptr;
    m_flags &= ~FLAG_REGISTERED;
    m_lastEntry = -1;
}

// ---- The game's contexts ----

void CDialogManager::OnLootOpened(LootClient::CLootable* lootable) {
    (void)lootable;
    Open(SLOT_LOOT);
}

void CDialogManager::OnVendorReady(VendorClient::CVendorInstance* vendor) {
    (void)vendor;
    Open(SLOT_VENDOR);
}

// The instance's boundary: its dialog opens while the instance asks for it
// and closes when it no longer does; its removal states ask for the removal
// notice; its closing, its entry vote and its joinable group have their
// own dialogs.
void CDialogManager::OnBoundaryCleared() { CloseDialog(DIALOG_INSTANCE_BOUNDARY); }
void CDialogManager::OnBoundaryReached() { Open(SLOT_INSTANCE_BOUNDARY); }
void CDialogManager::OnRemovalNotice() { Open(SLOT_INSTANCE_REMOVAL); }
void CDialogManager::OnRemovalState(bool canLeave) {
    if (canLeave)
        Open(SLOT_INSTANCE_REMOVAL);
}
void CDialogManager::OnInstanceClosing() { Open(SLOT_INSTANCE_CLOSING); }
// The instance's entry vote is asked in play only.
void CDialogManager::OnEntryVoteStarted(uint32_t, const void*) {
    if (m_view == View::VIEW_GAMEPLAY)
        Open(SLOT_INSTANCE_PENDING);
}
// An offer opens the join dialog of its first entry's kind. The server may
// offer no entry, or name a definition the content lacks: nothing opens.
void CDialogManager::OnJoinableReady(const InstanceClient::InstanceJoinable& joinable) {
    // The context holds one offer: this one replaced the offer a join
    // dialog may still show, whose answer would name entries no longer
    // offered.
    DestroyOpenDialog(DIALOG_INSTANCE_JOIN);
    if (!joinable.entries.Count()) {
        LogPrintfA(LOG_ERROR, "dialog manager: instance offer %d without entries", joinable.instanceEntryGroupIndex);
        return;
    }
    InstanceClient::InsEntryDef first;
    if (!InstanceClient::InsFindEntryDef(joinable.entries[0].entryIndex, &first)) {
        LogPrintfA(LOG_ERROR, "dialog manager: instance offer %d names entry %u, which the content lacks",
                   joinable.instanceEntryGroupIndex, joinable.entries[0].entryIndex);
        return;
    }
    ScnInstanceJoin join{};
    join.validEntries = joinable.entries.Count();
    join.entryType = first.kind;
    static_assert(sizeof joinable.owner == 4 * sizeof join.options[0]);
    std::memcpy(join.options, &joinable.owner, sizeof joinable.owner);
    join.options[4] = joinable.value;
    join.offer = &joinable;
    ScnDialogArgs args;
    args.record = &join;
    Open(SLOT_INSTANCE_JOIN, args);
}

// The controlled character's kennel: its registrations move with the
// controlled character; a kennel made after the character was followed is
// heard once it is complete.
void CDialogManager::FollowCharacter(CharClient::CCharacter* character) {
    if (m_character == character)
        return;
    ListenToKennel(nullptr);
    ListenToInventory(nullptr);
    if (m_character)
        m_character->RemoveNotify(static_cast<CharClient::ICharacterNotify*>(this));
    m_flags &= ~FLAG_CHARACTER_REGISTERED;
    m_character = character;
    if (!character)
        return;
    if (character->AddNotify(static_cast<CharClient::ICharacterNotify*>(this)))
        m_flags |= FLAG_CHARACTER_REGISTERED;
    ListenToKennel(character->GetKennel());
    ListenToInventory(character->GetInventory());
}

void CDialogManager::ListenToInventory(CharClient::CInventory* inventory) {
    if (m_inventory == inventory)
        return;
    if (m_inventory)
        m_inventory->UnregisterNotify(this, u"DialogManager");
    m_inventory = inventory;
    if (!inventory)
        return;
    inventory->RegisterNotify(this, u"DialogManager");
    // An overflow that filled before the manager heard of the inventory
    // (during the map's load) is shown as one filling now.
    if (inventory->HasOverflow())
        OnOverflowChanged(m_character, true);
}

void CDialogManager::OnInventoryReady(CharClient::CCharacter* character) {
    if (character == m_character)
        ListenToInventory(character->GetInventory());
}

void CDialogManager::OnOverflowChanged(CharClient::CCharacter* character, bool hasOverflow) {
    if (character != m_character)
        return;
    if (!hasOverflow) {
        CloseDialog(DIALOG_66);
        return;
    }
    m_flags |= FLAG_DIALOG_66_PENDING;
    Open(SLOT_OVERFLOW_NOTICE);
    Open(SLOT_OVERFLOW);
}

void CDialogManager::OnInventoryDestroyed(CharClient::CCharacter* character) {
    if (character == m_character)
        ListenToInventory(nullptr);
}

void CDialogManager::ListenToKennel(CharClient::CKennel* kennel) {
    if (m_kennel == kennel)
        return;
    if (m_kennel)
        m_kennel->UnregisterNotify(this);
    m_flags &= ~FLAG_KENNEL_REGISTERED;
    m_kennel = kennel;
    if (kennel && kennel->RegisterNotify(this))
        m_flags |= FLAG_KENNEL_REGISTERED;
}

void CDialogManager::OnControlledCharacterChanged(CharClient::CCharacter*) {
    FollowCharacter(m_characters ? m_characters->GetControlledCharacter() : nullptr);
}

void CDialogManager::OnKennelReady(CharClient::CCharacter* character) {
    if (character == m_character)
        ListenToKennel(character->GetKennel());
}

void CDialogManager::OnKennelDestroyed(CharClient::CKennel* kennel) {
    if (kennel == m_kennel)
        ListenToKennel(nullptr);
}

// The server may tell of another character's kennel in between: only the
// controlled character's own pets show the pet dialog.
void CDialogManager::OnCompanionUnlocked(CharClient::CKennel* kennel, const CharClient::KennelRecord& companion) {
    const CharClient::CCharacter* controlled = m_characters ? m_characters->GetControlledCharacter() : nullptr;
    if (!kennel || kennel->GetOwner() != controlled) {
        LogPrintfA(LOG_ERROR, "dialog manager: companion %u unlocked in a kennel not of the controlled character",
                   companion.id);
        return;
    }
    ScnDialogArgs args;
    args.a = companion.id;
    args.b = companion.kind;
    Open(SLOT_PET, args);
}

void CDialogManager::ListenToUnlocks(CharClient::CUnlockMgr* unlocks) {
    if (m_unlocks == unlocks)
        return;
    if (m_unlocks)
        m_unlocks->RemoveNotify(this);
    m_flags &= ~FLAG_UNLOCK_MGR_REGISTERED;
    m_unlocks = unlocks;
    if (unlocks) {
        unlocks->AddNotify(this);
        m_flags |= FLAG_UNLOCK_MGR_REGISTERED;
    }
}

void CDialogManager::OnControlledPlayerChanged(CharClient::CPlayer*) {
    CharClient::CPlayer* player = m_characters ? m_characters->GetControlledPlayer() : nullptr;
    ListenToUnlocks(player ? &player->GetUnlockMgr() : nullptr);
}

void CDialogManager::OnContentUnlocked(const void* content) {
    if (!content)
        return;
    ScnDialogArgs args;
    args.a = reinterpret_cast<uintptr_t>(content);
    Open(SLOT_UNLOCK_NOTICE, args);
}

void CDialogManager::OnUnlockMgrDestroyed(CharClient::CUnlockMgr* manager) {
    if (manager == m_unlocks)
        ListenToUnlocks(nullptr);
}

// The map queue. The ready dialog and the queue prompt do not show at once:
// the one that closes lets the other come a quarter second later.
void CDialogManager::RedirectReadyChanged() {
    if (!RedirectReady())
        CloseDialog(DIALOG_REDIRECT_READY);
    else if (!IsDialogOpen(DIALOG_REDIRECT_QUEUE))
        Open(92);
}

void CDialogManager::RedirectQueuedChanged() {
    if (!RedirectQueued())
        CloseDialog(DIALOG_REDIRECT_QUEUE);
    else if (!IsDialogOpen(DIALOG_REDIRECT_READY))
        Open(91);
}

// An entry added or renewed may take the place of the queued map's record
// or of the active entry: what went closes; nothing new opens.
void CDialogManager::OnQueueEntryUpdated(uint32_t, bool) {
    if (!RedirectQueued())
        CloseDialog(DIALOG_REDIRECT_QUEUE);
    if (!RedirectReady())
        CloseDialog(DIALOG_REDIRECT_READY);
}
void CDialogManager::OnQueueEntryRemoved(uint32_t) { RedirectReadyChanged(); }
void CDialogManager::OnQueueEntryActive(uint32_t) { RedirectReadyChanged(); }
void CDialogManager::OnQueuedMapSet() { RedirectQueuedChanged(); }
void CDialogManager::OnContextDestroyed() { m_mission = nullptr; }

void CDialogManager::VoteStarted(VoteClient::CVote* vote) {
    if (!vote || vote->GetVoteType() == VOTE_TYPE_QUEST_INSTANCE || !m_command || IsDialogOpen(DIALOG_VOTE) ||
        m_view != View::VIEW_GAMEPLAY)
        return;
    ScnDialogArgs args;
    args.a = vote->GetVoteId();
    Open(37, args);
}

void CDialogManager::VaraReady() {
    if (m_view == View::VIEW_GAMEPLAY)
        ReopenSaved();
    ShowLooting();
    // Play came up inside an instance that is removing the player.
    if (const InstanceClient::CContext* instance = InstanceClientContext();
        instance && (instance->HasFlag4() || instance->InsCanLeave()))
        Open(SLOT_INSTANCE_REMOVAL);
    if (m_flags & FLAG_SLOT_97_PENDING)
        Open(97);
    if (m_flags & FLAG_DIALOG_66_PENDING)
        Open(SLOT_OVERFLOW_NOTICE);
    if (m_inventory && m_inventory->HasOverflow())
        Open(SLOT_OVERFLOW);
    OfferVote();
    if (GuestCompletionAvailable())
        Open(90);
    if (AgentWorldGet())
        Add(DIALOG_TIMER_QUIET, DIALOG_QUIET_DELAY_MS, nullptr);
    if (!RedirectReady() && RedirectQueued())
        Open(91);
}

void CDialogManager::SetCommand(IScnDialogCommand* command) {
    ASSERTMSG((m_command || command) && !(m_command && command), "(m_command || command) && !(m_command && command)");
    // Slot 97 asked for while no handler was set waits for play to be
    // ready: the handler is set as the scene's dialog manager is made, before
    // it has the scene frame its dialogs go under.
    m_command = command;
}

bool CDialogManager::IsDialogOpen(uint32_t dialogId) const {
    return dialogId < DIALOGS && (m_open[dialogId / 8] >> (dialogId % 8) & 1) != 0;
}

void CDialogManager::HoldDialog(uint32_t dialogId) {
    ASSERTMSG(dialogId < DIALOGS, "dialog < DIALOGS");
    if (dialogId >= DIALOGS)
        return;
    if (m_holders[dialogId] == UINT8_MAX) {
        LogPrintfA(LOG_ERROR, "dialog manager: too many holders of dialog %u", dialogId);
        return;
    }
    if (m_holders[dialogId]++ && IsDialogOpen(dialogId))
        return;
    m_open[dialogId / 8] |= static_cast<uint8_t>(1u << (dialogId % 8));
    m_notify.Notify(&IDialogMgrNotify::DialogOpened, dialogId);
    // The instance's kick dialog takes the place of its boundary dialog.
    if (dialogId == DIALOG_INSTANCE_KICK && IsDialogOpen(DIALOG_INSTANCE_BOUNDARY))
        CloseDialog(DIALOG_INSTANCE_BOUNDARY);
}

void CDialogManager::ReleaseDialog(uint32_t dialogId) {
    ASSERTMSG(dialogId < DIALOGS, "dialog < DIALOGS");
    if (dialogId >= DIALOGS)
        return;
    if (m_holders[dialogId] > 1) {
        --m_holders[dialogId];
        return;
    }
    m_holders[dialogId] = 0;
    // A bit restored from the saved layouts has no holder: its release
    // clears it all the same.
    if (!IsDialogOpen(dialogId))
        return;
    m_open[dialogId / 8] &= static_cast<uint8_t>(~(1u << (dialogId % 8)));
    m_notify.Notify(&IDialogMgrNotify::DialogClosed, dialogId);
    switch (dialogId) {
        case DIALOG_INSTANCE_KICK:
            if (InstanceWantsBoundary())
                StartOpenDelay(DIALOG_INSTANCE_BOUNDARY);
            break;
        case DIALOG_REDIRECT_QUEUE:
            if (RedirectReady())
                StartOpenDelay(DIALOG_REDIRECT_READY);
            break;
        case DIALOG_REDIRECT_READY:
            if (RedirectQueued())
                StartOpenDelay(DIALOG_REDIRECT_QUEUE);
            break;
        case DIALOG_VOTE:
            StartOpenDelay(DIALOG_VOTE);
            break;
        default:
            break;
    }
}

bool CDialogManager::Open(uint32_t slot, const ScnDialogArgs& args) {
    if (slot < 14 || slot >= 114)
        return false;
    // Slot 97 is remembered until a handler can show it.
    if (slot == 97)
        m_flags |= FLAG_SLOT_97_PENDING;
    if (slot == 30)
        return QueueRequest(static_cast<uint32_t>(args.a), args.b != 0);
    if (!m_command)
        return false;
    return OpenChecked(slot, args);
}

bool CDialogManager::OpenChecked(uint32_t slot, const ScnDialogArgs& args) {
    const bool blocked = IsDialogOpen(DIALOG_BLOCKING);
    if (const SlotGuard* guard = FindGuard(slot)) {
        if ((guard->guard & OWN) && IsDialogOpen(guard->dialogId))
            return false;
        if ((guard->guard & B88) && blocked)
            return false;
    }
    switch (slot) {
        case 37:
            if (m_view != View::VIEW_GAMEPLAY)
                return false;
            break;
        case 46:
            // The hero dialog at its tab 5, open already or not.
            SetDialogValue(DIALOG_VALUE_HERO_TAB, 5);
            return Open(45);
        case 50:
            if (IsDialogOpen(DIALOG_INSTANCE_KICK))
                return false;
            break;
        case 52:
            if (Contains(DIALOG_TIMER_REQUESTS))
                return false;
            if (!args.record) {
                LogPrintfA(LOG_ERROR, "dialog manager: an instance entry without its joinable record");
                return false;
            }
            break;
        case 53:
            if (IsDialogOpen(DIALOG_SUPPORT) || Contains(DIALOG_TIMER_REQUESTS))
                return false;
            break;
        case 65:
            if (!args.a && !args.record) {
                LogPrintfA(LOG_ERROR, "dialog manager: a leaderboard dialog without its leaderboard");
                return false;
            }
            break;
        case 73:
        case 78: {
            // Made anew: an open one goes first.
            const uint32_t dialogId = slot == 73 ? 58 : 60;
            DestroyOpenDialog(dialogId);
            break;
        }
        case 74:
            DestroyOpenDialog(58);
            return true;
        case 80:
            m_notify.Notify(&IDialogMgrNotify::DialogRequested, DIALOG_OPTIONS);
            return true;
        case 90:
            if (!GuestCompletionAvailable()) {
                LogPrintfA(LOG_ERROR, "dialog manager: guest completion asked for without an active quest offering it");
                return false;
            }
            break;
        case 91:
            if (!RedirectQueued())
                return false;
            break;
        case 92:
            if (!RedirectReady())
                return false;
            if (!RedirectToWvw() && Contains(DIALOG_TIMER_QUIET))
                return false;
            break;
        case 94: {
            ScnDialogArgs soulbind = args;
            soulbind.b = 11;
            soulbind.c = static_cast<uint64_t>(-1);
            soulbind.d = 0;
            return Open(93, soulbind);
        }
        case 97:
            m_flags &= ~FLAG_SLOT_97_PENDING;
            break;
        case 100:
            // The only slot that needs the blocking dialog open.
            if (!blocked)
                return false;
            break;
        default:
            break;
    }
    return m_command->Open(slot, args);
}

bool CDialogManager::QueueRequest(uint32_t kind, bool defer) {
    if (kind != DIALOG_REQUEST_COMMERCE && kind != DIALOG_REQUEST_ECONOMY && kind != DIALOG_REQUEST_83)
        return false;
    if (defer && m_view != View::VIEW_GAMEPLAY) {
        m_pending.Add(kind);
        return true;
    }
    RunRequest(kind);
    return true;
}

void CDialogManager::RunRequest(uint32_t kind) {
    if (kind == DIALOG_REQUEST_COMMERCE) {
        Open(21);
    } else if (kind == DIALOG_REQUEST_ECONOMY) {
        ScnDialogArgs args;
        args.a = 1;
        Open(34, args);
    } else if (kind == DIALOG_REQUEST_83) {
        Toggle(DIALOG_REQUESTED_83);
    }
}

void CDialogManager::StartOpenDelay(uint32_t dialogId) {
    const uint32_t key = dialogId + DIALOG_TIMER_OPEN_DELAY_BEGIN;
    ASSERTMSG(DIALOG_TIMER_OPEN_DELAY_BEGIN <= key, "TIMER_DIALOG_OPEN_DELAY_BEGIN <= timer");
    ASSERTMSG(key < DIALOG_TIMER_OPEN_DELAY_END, "timer < TIMER_DIALOG_OPEN_DELAY_END");
    if (AgentWorldGet())
        Add(key, DIALOG_OPEN_DELAY_MS, nullptr);
}

void CDialogManager::CancelOpenDelays() {
    if (!AgentWorldGet())
        return;
    Remove(DIALOG_TIMER_ENTRY_POPUP);
    Remove(DIALOG_TIMER_REQUESTS);
    for (uint32_t key = DIALOG_TIMER_OPEN_DELAY_BEGIN; key < DIALOG_TIMER_OPEN_DELAY_BEGIN + DIALOGS; ++key)
        Remove(key);
}

// The instance context's offer, complete and before the player, opens its
// join dialog unless one is open.
void CDialogManager::OfferJoinable() {
    const InstanceClient::InstanceJoinable* offer = m_instance ? m_instance->GetServerJoinable() : nullptr;
    constexpr uint32_t READY = InstanceClient::CContext::JOIN_LIST_COMPLETE | InstanceClient::CContext::JOIN_AHEAD;
    if (offer && (m_instance->GetJoinState() & READY) == READY && !IsDialogOpen(DIALOG_INSTANCE_JOIN) &&
        m_view == View::VIEW_GAMEPLAY)
        OnJoinableReady(*offer);
}

void CDialogManager::OfferVote() {
    const uint64_t vote = PendingVote();
    if (!vote || !m_command || IsDialogOpen(DIALOG_VOTE) || m_view != View::VIEW_GAMEPLAY)
        return;
    ScnDialogArgs args;
    args.a = vote;
    Open(37, args);
}

void CDialogManager::OnTimer(uint32_t key, ICallback*) {
    switch (key) {
        case DIALOG_TIMER_REQUESTS: {
            TArray<uint32_t> pending;
            pending.Append(m_pending.begin(), m_pending.Count());
            m_pending.Clear();
            for (uint32_t kind : pending)
                RunRequest(kind);
            // An offer that came while the view was coming up (slot 52
            // waits for the requests) opens now.
            OfferJoinable();
            return;
        }
        case DIALOG_TIMER_ENTRY_POPUP:
            Open(77);
            return;
        case DIALOG_TIMER_QUIET:
            // A place that came ready during the quiet minute is offered
            // now, unless the queue prompt stands.
            if (RedirectReady() && !IsDialogOpen(DIALOG_REDIRECT_QUEUE) && !IsDialogOpen(DIALOG_REDIRECT_READY))
                Open(92);
            return;
        case DIALOG_VOTE + DIALOG_TIMER_OPEN_DELAY_BEGIN:
            OfferVote();
            return;
        case DIALOG_INSTANCE_BOUNDARY + DIALOG_TIMER_OPEN_DELAY_BEGIN:
            if (InstanceWantsBoundary())
                Open(50);
            return;
        case DIALOG_REDIRECT_QUEUE + DIALOG_TIMER_OPEN_DELAY_BEGIN:
            Open(91);
            return;
        case DIALOG_REDIRECT_READY + DIALOG_TIMER_OPEN_DELAY_BEGIN:
            Open(92);
            return;
        default:
            if (key >= DIALOG_TIMER_OPEN_DELAY_BEGIN && key < DIALOG_TIMER_OPEN_DELAY_BEGIN + DIALOGS)
                LogPrintfA(LOG_ERROR, "dialog manager: no open delay for dialog %u", key - DIALOG_TIMER_OPEN_DELAY_BEGIN);
            return;
    }
}

void CDialogManager::ViewChanged(uint32_t previousView, uint32_t newView) {
    m_view = newView;
    if (previousView == View::VIEW_GAMEPLAY)
        CancelOpenDelays();
    const bool world = AgentWorldGet() != nullptr;
    if ((previousView == View::VIEW_VARA_LOAD || previousView == View::VIEW_VARA_TELEPORT_LOAD) &&
        newView == View::VIEW_GAMEPLAY && world)
        Add(DIALOG_TIMER_REQUESTS, DIALOG_REQUESTS_DELAY_MS, nullptr);
    switch (newView) {
        case View::VIEW_CHAR_SELECT:
            if (m_command && IsDialogOpen(9) && !IsDialogOpen(DIALOG_BLOCKING))
                m_command->Open(27, {});
            break;
        case View::VIEW_VARA_LEAVE:
        case View::VIEW_VARA_LOAD:
            m_flags &= ~FLAG_DIALOG_66_PENDING;
            break;
        case View::VIEW_GAMEPLAY:
            ReopenSaved();
            if (world)
                Add(DIALOG_TIMER_ENTRY_POPUP, DIALOG_ENTRY_POPUP_DELAY_MS, nullptr);
            OfferVote();
            OfferJoinable();
            break;
        default:
            break;
    }
}

// The dialogs the player left open come back; their bits come from the
// saved layouts and hold nothing yet. Without a handler they wait for it.
void CDialogManager::ReopenSaved() {
    if (!m_command)
        return;
    const auto restored = [this](uint32_t dialogId) {
        if (!IsDialogOpen(dialogId) || m_holders[dialogId])
            return false;
        m_open[dialogId / 8] &= static_cast<uint8_t>(~(1u << (dialogId % 8)));
        return true;
    };
    for (const Reopen& reopen : REOPEN)
        if (restored(reopen.dialogId) && !IsDialogOpen(DIALOG_BLOCKING))
            m_command->Open(reopen.slot, {});
    if (restored(12))
        Open(31);
    if (restored(53))
        Open(69);
}

void CDialogManager::CloseDialog(uint32_t dialogId) {
    if (dialogId == DIALOG_66)
        m_flags &= ~FLAG_DIALOG_66_PENDING;
    if (!IsDialogOpen(dialogId))
        return;
    if (dialogId == DIALOG_OPTIONS) {
        m_notify.Notify(&IDialogMgrNotify::DialogRequested, dialogId);
        return;
    }
    if (m_command)
        m_command->CloseDialog(dialogId);
}

void CDialogManager::CallIfOpen(uint32_t dialogId, bool hidden) {
    if (IsDialogOpen(dialogId) && m_command)
        m_command->ShowDialog(dialogId, hidden);
}

void CDialogManager::DestroyOpenDialog(uint32_t dialogId) {
    if (IsDialogOpen(dialogId) && m_command)
        m_command->DestroyDialog(dialogId);
}

bool CDialogManager::Toggle(uint32_t dialogId) {
    for (const ToggleEntry& entry : TOGGLES) {
        if (entry.dialogId != dialogId)
            continue;
        if (entry.slot == ASK_LISTENERS) {
            m_notify.Notify(&IDialogMgrNotify::DialogRequested, dialogId);
            return true;
        }
        const bool wasOpen = IsDialogOpen(dialogId);
        if (wasOpen)
            CloseDialog(dialogId);
        else
            Open(entry.slot);
        m_notify.Notify(&IDialogMgrNotify::DialogToggled, dialogId, wasOpen);
        return true;
    }
    return false;
}

void CDialogManager::SetDialogValue(uint32_t valueId, int32_t value) {
    if (valueId >= DIALOG_VALUES)
        return;
    m_values[valueId] = value;
    m_notify.Notify(&IDialogMgrNotify::DialogValueChanged, valueId, value);
}

int32_t CDialogManager::GetDialogValue(uint32_t valueId) const {
    return valueId < DIALOG_VALUES ? m_values[valueId] : 0;
}

void CDialogManager::AddNotify(IDialogMgrNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CDialogManager::OnActionActivate(uint32_t action) {
    if (action == DIALOG_ACTION_OPTIONS)
        Toggle(DIALOG_OPTIONS);
}

// ---- the saved layouts ----

void CDialogManager::SaveLayout(uint32_t layoutIndex, const Rect2f& rect) {
    ASSERTMSG(layoutIndex < DLMG_LAYOUTS, "layoutIndex < DIALOG_LAYOUTS");
    if (layoutIndex >= DLMG_LAYOUTS || rect.x0 == rect.x1 || rect.y0 == rect.y1)
        return;
    const Coord2f size = FrameGetScreenSize();
    DlmgRectToLayout(rect, size.x, size.y, &m_layouts[layoutIndex]);
    if (CPrefContext* prefs = PrefContextFind())
        prefs->SetDirty(PREF_LOCATION_ACCOUNT, 2);
}

Rect2f CDialogManager::GetLayoutRect(uint32_t layoutIndex) {
    if (layoutIndex >= DLMG_LAYOUTS)
        return Rect2f{0, 0, -1, -1};
    const Coord2f size = FrameGetScreenSize();
    Rect2f rect;
    DlmgLayoutToRect(m_layouts[layoutIndex], size.x, size.y, &rect);
    // A layout that lies wholly outside the UI now (a smaller screen, or a
    // record the server holds that was never on one) gives way to the
    // dialog's default placement.
    const bool set = rect.x0 < rect.x1 && rect.y0 < rect.y1;
    if (set && (rect.x1 <= 0 || rect.y1 <= 0 || rect.x0 >= size.x || rect.y0 >= size.y)) {
        m_layouts[layoutIndex] = DlmgUnsetLayout(layoutIndex);
        DlmgLayoutToRect(m_layouts[layoutIndex], size.x, size.y, &rect);
    }
    return rect;
}

uint32_t CDialogManager::GetLayoutPlacement(uint32_t layoutIndex) {
    return layoutIndex < DLMG_LAYOUTS ? m_layouts[layoutIndex].placement : 0;
}

const DlmgLayout& CDialogManager::GetLayout(uint32_t layoutIndex) const {
    ASSERTMSG(layoutIndex < DLMG_LAYOUTS, "layoutIndex < DIALOG_LAYOUTS");
    return m_layouts[layoutIndex < DLMG_LAYOUTS ? layoutIndex : 0];
}

void CDialogManager::ImportLayouts(IPackFile* pack) {
    for (uint32_t layout = 0; layout < DLMG_LAYOUTS; ++layout)
        m_layouts[layout] = DlmgUnsetLayout(layout);
    uint32_t bytes = 0;
    const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_DIALOG, PREF_DIALOG_VERSION, &bytes) : nullptr;
    if (!chunk)
        return;
    if (!DATA_CHECK_OK(bytes >= sizeof(PrefPackDialog), "dialog chunk: %u bytes", bytes)) {
        pack->UnlockChunk(PREF_CHUNK_DIALOG);
        return;
    }
    PrefPackDialog record;
    std::memcpy(&record, chunk, sizeof record);
    // The chunk is the server's to keep: at most the records this client
    // knows are read.
    const uint32_t count = record.entryArray ? record.entryCount : 0;
    if (count > DLMG_RECORDS)
        LogPrintfA(LOG_ERROR, "dialog chunk: %u records, %u read", count, DLMG_RECORDS);
    for (uint32_t i = 0; i < count && i < DLMG_RECORDS; ++i) {
        const uint32_t layout = DlmgRecordLayout(i);
        if (layout == DLMG_LAYOUT_NONE)
            continue;
        PrefPackDialogEntry entry;
        std::memcpy(&entry, reinterpret_cast<const uint8_t*>(record.entryArray) + i * sizeof entry, sizeof entry);
        DlmgLayout& target = m_layouts[layout];
        target.left = static_cast<int16_t>(entry.left);
        target.right = static_cast<int16_t>(entry.right);
        target.top = static_cast<int16_t>(entry.top);
        target.bottom = static_cast<int16_t>(entry.bottom);
        target.anchors = DlmgStoredToFlags(entry.flags);
        if (DlmgLayoutSavesOpen(layout)) {
            const uint32_t dialogId = DlmgLayoutDialog(layout);
            const uint8_t bit = static_cast<uint8_t>(1u << (dialogId % 8));
            if ((entry.flags & 1) || m_holders[dialogId])
                m_open[dialogId / 8] |= bit;
            else
                m_open[dialogId / 8] &= static_cast<uint8_t>(~bit);
        }
    }
    pack->UnlockChunk(PREF_CHUNK_DIALOG);
}

void CDialogManager::ImportLayoutsDone() {
    for (DlmgLayout& layout : m_layouts)
        if (DlmgIsDegenerate(layout))
            layout = DlmgLayout{};
}

void CDialogManager::ExportLayouts(IPackFile* writer, CTempHeap* heap) {
    if (!writer || !heap)
        return;
    auto* entries = static_cast<PrefPackDialogEntry*>(heap->Alloc(DLMG_RECORDS * sizeof(PrefPackDialogEntry)));
    if (!entries)
        return;
    std::memset(entries, 0, DLMG_RECORDS * sizeof(PrefPackDialogEntry));
    for (uint32_t position = 0; position < DLMG_RECORDS; ++position) {
        const uint32_t layoutIndex = DlmgRecordLayout(position);
        if (layoutIndex == DLMG_LAYOUT_NONE)
            continue;
        const DlmgLayout& layout = m_layouts[layoutIndex];
        PrefPackDialogEntry entry;
        entry.flags = DlmgFlagsToStored(layout.anchors);
        if (DlmgLayoutSavesOpen(layoutIndex) && IsDialogOpen(DlmgLayoutDialog(layoutIndex)))
            entry.flags |= 1;
        entry.left = static_cast<uint16_t>(DlmgStoredValue(layout.left));
        entry.right = static_cast<uint16_t>(DlmgStoredValue(layout.right));
        entry.top = static_cast<uint16_t>(DlmgStoredValue(layout.top));
        entry.bottom = static_cast<uint16_t>(DlmgStoredValue(layout.bottom));
        std::memcpy(&entries[position], &entry, sizeof entry);
    }
    PrefPackDialog record;
    record.entryCount = DLMG_RECORDS;
    record.entryArray = entries;
    writer->WriteChunk(PREF_CHUNK_DIALOG, PREF_DIALOG_VERSION, PREF_PACK_DIALOG_V0, &record);
}

void CDialogManager::OnPrefImport(EPrefLocation location, IPackFile* pack) {
    if (location == PREF_LOCATION_ACCOUNT)
        ImportLayouts(pack);
}

void CDialogManager::OnPrefImportDone(EPrefLocation location, uint32_t) {
    if (location == PREF_LOCATION_ACCOUNT)
        ImportLayoutsDone();
}

void CDialogManager::OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) {
    if (location == PREF_LOCATION_ACCOUNT)
        ExportLayouts(writer, heap);
}

}  // namespace Ui
