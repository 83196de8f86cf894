// The session vl2-charplay plays a character script in (tests/Peers/
// VaraCharScript.h): the client logs in to the loopback login peer, joins
// the game peer, and then walks the script: a server message is sent and
// the client runs frames until its character or agent handlers have taken
// it; agent steps play in the client's agent world; calls run request
// senders; an expected request is read by the peer after the client's next
// flush. It prints what the character model tells its listeners, the lines
// it logs, and whether every expected request arrived byte for byte.

#include <chrono>
#include <cstdarg>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Event/Evt.h"
#include "Services/Msg/MsgConn.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsg.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Net/NetCli.h"
#include "tests/Peers/VaraCharScript.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/CharPlay/CharPlayAgent.h"
#include "tools/CharPlay/CharPlayCollections.h"
#include "tools/CharPlay/CharPlayContent.h"
#include "tools/CharPlay/CharPlayGuild.h"
#include "tools/CharPlay/CharPlayGadget.h"
#include "tools/CharPlay/CharPlayMap.h"
#include "tools/CharPlay/CharPlayEffects.h"
#include "tools/CharPlay/CharPlayMissile.h"
#include "tools/CharPlay/CharPlayObjectives.h"
#include "tools/CharPlay/CharPlayCombat.h"
#include "tools/CharPlay/CharPlayCinematic.h"
#include "tools/CharPlay/CharPlayConversation.h"
#include "tools/CharPlay/CharPlayCreate.h"
#include "tools/CharPlay/CharPlayDialogs.h"
#include "tools/CharPlay/CharPlayItems.h"
#include "tools/CharPlay/CharPlayMusic.h"
#include "tools/CharPlay/CharPlayQa.h"
#include "tools/CharPlay/CharPlayMove.h"
#include "tools/CharPlay/CharPlayAccount.h"
#include "tools/CharPlay/CharPlayPex.h"
#include "tools/CharPlay/CharPlayPvp.h"
#include "tools/CharPlay/CharPlaySession.h"
#include "tools/CharPlay/CharPlayWorldMap.h"
#include "tools/CharPlay/CharPlayWvw.h"
#include "tools/CharPlay/CharPlayDevice.h"
#include "tools/CharPlay/CharPlayAlerts.h"
#include "tools/CharPlay/CharPlayInstance.h"
#include "tools/CharPlay/CharPlayChat.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayLfg.h"
#include "tools/CharPlay/CharPlayMail.h"
#include "tools/CharPlay/CharPlayVendor.h"
#include "tools/CharPlay/CharPlayTargeting.h"
#include "tools/CharPlay/CharPlayOrders.h"
#include "tools/CharPlay/CharPlaySkills.h"
#include "tools/CharPlay/CharPlayStory.h"
#include "tools/CharPlay/CharPlayEvents.h"
#include "tools/CharPlay/CharPlaySquadVote.h"
#include "tools/CharPlay/CharPlayTravel.h"
#include "tools/CharPlay/CharPlayWorld.h"

using namespace CharClient;

namespace {

// Plays a parsed script with a client and its peers in one process. CharPlayRun gives the game
// connection to CPeerDriver, which sends and reads messages on the peer's thread, while CCharPlay
// runs the client; the two sides meet in the driver's locked queue and answer. CCharPlay::Play
// hands messages to the driver and runs frames until handler counters or connection flags change,
// and passes other steps to Harness. CPrinter reports the model's changes. Start has to come
// before Play, and Stop runs even when Start failed.
std::string Narrow(const char16_t* text) {
    std::string out;
    // Control characters also become '?', so a name with a line break cannot split a transcript
    // line. A null text gives an empty string.
    for (; text && *text; ++text)
        out.push_back(*text >= 32 && *text < 127 ? static_cast<char>(*text) : '?');
    return out;
}

// ---- The peer's side: commands handed to the game connection's script ----

struct PeerCommand {
    // SEND and EXPECT carry a message in bytes; DROP and END leave it empty.
    enum Kind { SEND, EXPECT, DROP, END } kind;
    std::string bytes;
};

// Commands go to the peer through a queue, and one answer at a time comes back. Both directions
// share one mutex and one condition variable, so each EXPECT has to be followed by WaitAnswer
// before the next is pushed.
class CPeerDriver {
public:
    void Push(PeerCommand command) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_commands.push_back(std::move(command));
        // The peer's thread and WaitAnswer wait on the same condition variable, so all waiters are
        // woken and each tests its own condition.
        m_changed.notify_all();
    }
    // The peer thread: runs commands until END or DROP.
    void Run(CMsgPeerSession& session) {
        for (;;) {
            PeerCommand command;
            {
                // The lock is held only while a command is taken out. Answer locks the same mutex,
                // so keeping it while the command runs would block this thread on itself, and it
                // would hold up Push during the wait for a message.
                std::unique_lock<std::mutex> lock(m_lock);
                // The condition also covers commands pushed before this thread got here, and
                // wakeups without a new command.
                m_changed.wait(lock, [&] { return !m_commands.empty(); });
                command = std::move(m_commands.front());
                m_commands.pop_front();
            }
            switch (command.kind) {
                case PeerCommand::SEND:
                    session.Send(command.bytes);
                    break;
                case PeerCommand::EXPECT: {
                    MsgPeerMessage message;
                    // Reported when no message arrives within five seconds. It is not empty, so it
                    // counts as a mismatch, and Play prints it in hex like real bytes.
                    std::string got = "(nothing)";
                    // The received message is encoded again with the peer's schema, so the
                    // comparison is between two byte strings and not field by field.
                    if (session.Next(&message, 5000))
                        got = VaraCharEncode(VaraCharPeerSchema(), message);
                    Answer(got == command.bytes ? std::string() : got);
                    break;
                }
                // DROP and END both leave the loop, so a command pushed after either of them is
                // not run.
                case PeerCommand::DROP:
                    session.Drop();
                    return;
                case PeerCommand::END:
                    // The client closes the connection after END; the peer waits up to five
                    // seconds for that.
                    session.WaitClosed(5000);
                    return;
            }
        }
    }
    // The answer of the last EXPECT: empty when it matched, else what came.
    bool WaitAnswer(std::string* mismatch) {
        std::unique_lock<std::mutex> lock(m_lock);
        // Ten seconds is longer than the five the peer waits for a message, so a missing request
        // normally arrives as the answer "(nothing)" and not as a timeout here.
        if (!m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_answered; }))
            return false;
        // Cleared so that the next call waits for a new answer and does not take this one again.
        m_answered = false;
        *mismatch = m_answer;
        return true;
    }

private:
    void Answer(std::string answer) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_answer = std::move(answer);
        m_answered = true;
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<PeerCommand> m_commands;
    // Needed beside m_answer because an empty answer is a valid one: it means the request matched.
    bool m_answered = false;
    std::string m_answer;
};

// ---- What the model says ----

// Companions 1 to 99 exist (kind 0); sectors are taken as they come.
class CPlayKennelContent final : public IKennelContent {
public:
    // The record is filled in even when the id is refused; the result alone tells whether the
    // companion exists. Ids 0 and 100 are both refused.
    bool FindCompanion(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        return id >= 1 && id <= 99;
    }
    bool FindSector(uint32_t id, KennelRecord* out) override {
        *out = KennelRecord{id, 0};
        // Id 0 is the only sector refused.
        return id != 0;
    }
    bool IsMapNonDefaultMode() override { return false; }
};

// Prints the model's callbacks and keeps count of its own registrations. It joins the context from
// CCharPlay::Start, players when they are added, characters when they are finalized, and
// inventories and kennels through WatchInventories. Each of those adds one to m_watched and each
// destroy callback takes one away, so a count above zero after the model is emptied shows objects
// that went without their callback. The registration on the context is not counted.
class CPrinter : public IContextNotify,
                 public IPlayerNotify,
                 public ICharacterNotify,
                 public IInventoryNotify,
                 public IKennelNotify {
public:
    // Listens to the inventories of the model's characters (finalized or
    // not: the server fills an inventory before the character's initial
    // state ends) as they appear; scripts use agent ids below 4096.
    void WatchInventories() {
        // Polls the ids because this has to find inventories before their characters are
        // finalized. Play calls it after each step, so objects created by one step are watched
        // before the next.
        for (uint32_t id = 0; id < 4096; ++id) {
            CCharacter* c = CharClientContext()->CharacterGet(id);
            CInventory* inventory = c ? c->GetInventory() : nullptr;
            // The scan meets the same inventories again after every step; without the IsWatched
            // test each would be registered and counted repeatedly.
            if (!inventory || IsWatched(inventory))
                continue;
            inventory->RegisterNotify(this, u"CharPlay");
            m_inventories.push_back(inventory);
            ++m_watched;
        }
        // Kennels need no list like m_inventories: RegisterNotify's result decides whether the
        // registration is counted.
        for (uint32_t id = 0; id < 4096; ++id) {
            CCharacter* c = CharClientContext()->CharacterGet(id);
            if (CKennel* kennel = c ? c->GetKennel() : nullptr; kennel && kennel->RegisterNotify(this))
                ++m_watched;
        }
    }
    // Kennel
    void OnKennelDestroyed(CKennel* k) override {
        Print("kennel %u destroyed", Id(k->GetOwner()));
        // Unregisters from inside the callback, since the kennel is about to go, and keeps
        // m_watched in balance.
        k->UnregisterNotify(this);
        --m_watched;
    }
    void OnCompanionUnlocked(CKennel* k, const KennelRecord& c) override {
        Print("kennel %u companion %u unlocked", Id(k->GetOwner()), c.id);
    }
    void OnKennelValueAChanged(CKennel* k) override { Print("kennel %u value A %u", Id(k->GetOwner()), k->GetValueA()); }
    // The pet is looked up from the kennel because the callback gives only the slot; a pet whose
    // character is not there prints as character 0.
    void OnPetActivated(CKennel* k, uint32_t slot) override {
        const CCharacter* pet = k->GetActiveRangerPetCharacter();
        Print("kennel %u pet in slot %u out: character %u", Id(k->GetOwner()), slot, Id(pet));
    }
    void OnPetDeactivated(CKennel* k, uint32_t previous) override {
        Print("kennel %u pet of slot %u back; active slot %u", Id(k->GetOwner()), previous, k->GetActiveEquipSlot());
    }
    void OnPetSlotChanged(CKennel* k, uint32_t slot) override {
        // A null name prints none without quotes, so it can be told from an empty name, which
        // prints "".
        const char16_t* name = k->GetPetName(slot);
        Print("kennel %u slot %u: companion %u, name %s", Id(k->GetOwner()), slot, k->GetCompanionDef(slot).id,
              name ? ("\"" + Narrow(name) + "\"").c_str() : "none");
    }
    void OnPetModeChanged(CKennel* k) override { Print("kennel %u pet mode %u", Id(k->GetOwner()), k->GetPetMode()); }
    void OnKennelReady(CCharacter* c) override { Print("character %u kennel ready", c->GetAgentId()); }
    // A missing kennel and a missing turret both print as turret 0.
    void OnTurretChanged(CCharacter* c) override {
        const CKennel* kennel = c->GetKennel();
        const CAgent* turret = kennel ? kennel->GetTurret() : nullptr;
        Print("character %u turret %u", c->GetAgentId(), turret ? turret->GetAgentId() : 0);
    }
    // Inventory
    void OnInventoryDestroyed(CCharacter* c) override {
        // The callback names the character and not the inventory, so the entry is found by its
        // owner. The loop stops right after erase, which shifts the later entries down, and so
        // handles one inventory for each callback.
        for (size_t i = 0; i < m_inventories.size(); ++i) {
            if (m_inventories[i]->GetOwnerCharacter() == c) {
                m_inventories[i]->UnregisterNotify(this, u"CharPlay");
                m_inventories.erase(m_inventories.begin() + static_cast<long>(i));
                --m_watched;
                break;
            }
        }
    }
    void OnItemAdded(CCharacter* c, CInvItem* item, uint32_t type, uint32_t slot, uint32_t) override {
        Print("character %u item %u added at %u/%u", Id(c), item->GetId(), type, slot);
    }
    void OnItemRemoved(CCharacter* c, CInvItem* item, uint32_t type, uint32_t slot) override {
        Print("character %u item %u removed from %u/%u", Id(c), item->GetId(), type, slot);
    }
    void OnItemMoved(CCharacter* c, uint32_t fromType, uint32_t fromSlot, uint32_t toType, uint32_t toSlot) override {
        Print("character %u OnItemMoved %u/%u -> %u/%u", Id(c), fromType, fromSlot, toType, toSlot);
    }
    void OnItemsSwapped(CCharacter* c, uint32_t fromType, uint32_t fromSlot, uint32_t toType,
                        uint32_t toSlot) override {
        Print("character %u items swapped %u/%u <-> %u/%u", Id(c), fromType, fromSlot, toType, toSlot);
    }
    // A null bag prints as item 0.
    void OnBagChanged(CCharacter* c, CInvItem* bag, uint32_t bagIndex) override {
        Print("character %u bag %u is item %u", Id(c), bagIndex, bag ? bag->GetId() : 0);
    }
    void OnBagSlotCountChanged(CCharacter* c, uint32_t oldCount, uint32_t newCount) override {
        Print("character %u bag slots %u -> %u", Id(c), oldCount, newCount);
    }
    void OnInventoryCapacityChanged(CCharacter* c, uint32_t oldCapacity) override {
        Print("character %u inventory capacity was %u", Id(c), oldCapacity);
    }
    void OnActiveWeaponSetChanged(CCharacter* c, uint32_t, uint32_t) override {
        Print("character %u active weapon set changed", Id(c));
    }

    void OnCharacterFinalized(CCharacter* c) override {
        Print("character finalized %u %s \"%s\"", c->GetAgentId(), c->IsPlayer() ? "player" : "monster",
              Narrow(c->GetName()).c_str());
        // Counted only when AddNotify accepts the printer, so a character finalized again need not
        // upset the balance that OnCharacterDestroyed relies on.
        if (c->AddNotify(this))
            ++m_watched;
    }
    void OnCharacterRemoved(CCharacter* c) override { Print("character removed %u", c->GetAgentId()); }
    void OnCharacterDied(CCharacter* c) override { Print("character died %u", c->GetAgentId()); }
    // The argument is left unnamed because the line reports who is controlled now, read from the
    // context; 0 means nobody. The player version below does the same.
    void OnControlledCharacterChanged(CCharacter*) override {
        const CCharacter* now = CharClientContext()->GetControlledCharacter();
        Print("controlled character %u", now ? now->GetAgentId() : 0);
    }
    void OnControlledPlayerChanged(CPlayer*) override {
        const CPlayer* now = CharClientContext()->GetControlledPlayer();
        Print("controlled player %u \"%s\"", now ? now->GetPlayerId() : 0, now ? Narrow(now->GetName()).c_str() : "");
    }
    void OnPlayerAdded(CPlayer* p) override {
        Print("player added %u \"%s\"", p->GetPlayerId(), Narrow(p->GetName()).c_str());
        // Every added player is counted here, and OnPlayerDeleted takes it back.
        p->AddNotify(this);
        ++m_watched;
    }
    void OnPlayerRemoved(CPlayer* p) override { Print("player removed %u", p->GetPlayerId()); }
    void OnPlayerDataReady() override { Print("player data ready"); }
    void OnServerTextList(uint32_t textId, const char16_t* const* texts, unsigned count) override {
        std::string line;
        // Each text is quoted, so empty ones and texts with spaces stay recognizable in the joined
        // line.
        for (unsigned i = 0; i < count; ++i)
            line += " \"" + Narrow(texts[i]) + "\"";
        Print("text list %u%s", textId, line.c_str());
    }
    void OnServerData(const uint8_t*, uint32_t bytes) override { Print("server data %u bytes", bytes); }
    void OnMapPoints(const MapPoint*, unsigned count, uint32_t value, bool) override {
        Print("map points %u value %u", count, value);
    }
    // Player
    void OnPlayerDeleted(CPlayer* p) override {
        // OnPlayerRemoved only prints; the registration is given back here.
        p->RemoveNotify(this);
        --m_watched;
    }
    void OnCharOwnedSet(CPlayer* p) override {
        const CCharacter* owned = p->GetCharOwned();
        Print("player %u owns character %u", p->GetPlayerId(), owned ? owned->GetAgentId() : 0);
    }
    void OnStorageTabCountChanged(CPlayer* p) override {
        Print("player %u storage tabs %u", p->GetPlayerId(), p->GetAccountMgr().GetStorageTabCount());
    }
    void OnAccountSharedSlotsChanged(CPlayer* p) override {
        Print("player %u shared slots %u", p->GetPlayerId(), p->GetAccountMgr().GetAccountSharedSlots());
    }
    void OnVipPointsChanged(CPlayer* p) override {
        Print("player %u VIP points %u", p->GetPlayerId(), p->GetAccountMgr().GetVipPoints());
    }
    void OnRecordValueChanged(CPlayer* p, uint32_t) override {
        Print("player %u record value %u", p->GetPlayerId(), p->GetRecordValue());
    }
    void OnTargetChanged(CPlayer* p, uint32_t, uint32_t) override {
        Print("player %u target %u", p->GetPlayerId(), p->GetTargetAgentId());
    }
    // Character
    void OnCharacterDestroyed(CCharacter* c) override {
        // Pairs with the AddNotify in OnCharacterFinalized.
        c->RemoveNotify(this);
        --m_watched;
    }
    void OnAttitudeChanged(CCharacter* c, uint32_t attitude) override {
        Print("character %u attitude %u", c->GetAgentId(), attitude);
    }
    void OnControlledChanged(CCharacter* c, bool on) override {
        Print("character %u controlled %s", c->GetAgentId(), on ? "on" : "off");
    }
    void OnNameChanged(CCharacter* c) override { Print("character %u name \"%s\"", c->GetAgentId(), Narrow(c->GetName()).c_str()); }
    void OnPlayerNameChanged(CCharacter* c) override {
        Print("character %u player name \"%s\"", c->GetAgentId(), Narrow(c->GetName()).c_str());
    }
    void OnState40Changed(CCharacter* c, uint32_t bits) override { Print("character %u state40 %u", c->GetAgentId(), bits); }
    void OnInventoryReady(CCharacter* c) override { Print("character %u inventory ready", c->GetAgentId()); }
    void OnCoreStatsReady(CCharacter* c) override { Print("character %u core stats ready", c->GetAgentId()); }
    void OnHealthCreated(CCharacter* c) override { Print("character %u health created", c->GetAgentId()); }
    void OnDied(CCharacter* c, uint32_t previous) override {
        Print("character %u died (was %u)", c->GetAgentId(), previous);
    }
    void OnRevived(CCharacter* c, uint32_t previous, uint8_t) override {
        Print("character %u revived (was %u)", c->GetAgentId(), previous);
    }

    int Watched() const { return m_watched; }

private:
    // Lets callbacks pass an owner or pet that may be null; 0 stands for none.
    static uint32_t Id(const CCharacter* c) { return c ? c->GetAgentId() : 0; }
    bool IsWatched(const CInventory* inventory) const {
        for (const CInventory* watched : m_inventories)
            if (watched == inventory)
                return true;
        return false;
    }
    // Borrowed pointers, in the order they were found. OnInventoryDestroyed has to drop an entry
    // before its inventory is gone, because both that search and IsWatched go through this list.
    std::vector<CInventory*> m_inventories;

    // The attribute counts from 2 because a member function's hidden object pointer is argument 1.
    // Output goes straight to vprintf, so a line has no length limit here.
    __attribute__((format(printf, 2, 3))) void Print(const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::printf("  ");
        std::vprintf(format, args);
        std::printf("\n");
        va_end(args);
    }
    // Registrations still standing on players, characters, inventories and kennels.
    int m_watched = 0;
};

// Passes on lines whose severity is exactly LOG_ERROR and drops the rest.
void PrintLog(int severity, const char16_t* text) {
    if (severity == LOG_ERROR)
        std::printf("  log: %s\n", Narrow(text).c_str());
}

// ---- The client's side ----

class CCharPlay {
public:
    explicit CCharPlay(const CharPlayHooks& hooks) : m_hooks(hooks) {}

    bool Start(CLoginPeer& login, CMsgPeer& game) {
        // The startup calls come before EvtContextCreate, since the modules have to be started
        // before the first property context is made.
        TimeEventStartup();
        EvtStartup();
        MsgStartup();
        CharCliContextStartup();
        chartest::UsePlacedControllers();
        CharPlaySkillStartup();
        CharPlayTravelStartup();
        CharPlayWorldStartup();
        CharPlayMoveStartup();
        CharPlayVendorStartup();
        CharPlayMailStartup();
        CharPlayInstanceStartup();
        CharPlayGadgetStartup();
        CharPlayMapStartup();
        CharPlayMissileStartup();
        CharPlayObjectivesStartup();
        CharPlayEffectsStartup();
        CharPlayGuildStartup();
        CharPlayPexStartup();
        CharPlayWvwStartup();
        CharPlayLfgStartup();
        CharPlayChatStartup();
        CharPlayAccountStartup();
        CharPlayEventsStartup();
        CharPlaySquadVoteStartup();
        CharPlayPvpStartup();
        CharPlayConversationStartup();
        CharPlayCinematicStartup();
        // The item and kennel sources are in place before the first frame runs. Both are members
        // of this object, so Stop takes them out again before it can be destroyed.
        CharCliSetItemContext(&m_items);
        CharCliSetKennelContent(&m_kennelContent);
        m_context = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
        // One frame runs on the new context before the network and its message handlers start.
        Frame();
        NetVaraClientStartup();
        CharCliMsgStartup();
        CharPlayAgentStartup();
        CharPlayTravelMessages();
        CharPlayEffectsMessages();
        CharPlayMailMessages();
        CharPlayLfgMessages();
        CharPlayChatMessages();
        CharPlayMoveMessages(&login);
        NetVaraClientSettings settings = {};
        settings.programId = 111;
        settings.buildId = 62094;
        const std::string& params = MsgPeerKeyParams();
        settings.keyParams = reinterpret_cast<const uint8_t*>(params.data());
        settings.keyParamBytes = static_cast<uint32_t>(params.size());
        NetVaraClientConfigure(settings);
        NetVaraClientInit(game.Port(), "");
        // Set before the handler is registered, because Observe is static and reaches this object
        // only through s_self.
        s_self = this;
        EvtRegisterHandler(EVENT_NET, &Observe, -1);
        const std::string address = "127.0.0.1:" + std::to_string(login.Port());
        const std::u16string wide(address.begin(), address.end());
        NetVaraClientSetAuthServer(wide.c_str());

        // No portal login takes place: its result is filled with fixed bytes and posted as an
        // event, and the client continues from there to the login peer.
        NetPortalLoginResult portal = {};
        std::memset(&portal.portalUser, 0x11, sizeof portal.portalUser);
        std::memset(portal.gameToken, 0x7E, sizeof portal.gameToken);
        StrCopy(portal.loginName, u"player@example.org", NET_LOGIN_NAME_CHARS);
        EvtPostNetEvent(m_context, 0, NET_EVENT_PORTAL_LOGIN, &portal, sizeof portal);
        // Observe sets the flag only for a result without an error, so a refused login ends here
        // after Pump's ten seconds.
        if (!Pump([&] { return m_loggedIn; })) {
            std::printf("login failed\n");
            return false;
        }
        // The view does this when the game connection stands.
        WithContext([] { CharClientContext()->FlushQueuedNotifications(); });
        NetVaraClientJoinVara(1, 2, NetAddress(), 3, 4);
        if (!Pump([&] { return m_joined; })) {
            std::printf("join failed\n");
            return false;
        }
        // The printer is added before OnVaraConnect, so it hears what that call causes. Joining
        // comes first, because the model is told of a connection that already stands.
        WithContext([this] {
            CharPlayWorldWatch();
            CharClientContext()->AddNotify(&m_printer);
            CharClientContext()->OnVaraConnect();
            CharPlayTravelAttach();
        });
        bool connected = true;
        // The result leaves through a captured variable since WithContext returns nothing. The
        // second argument lets the portal run frames while it waits; Frame enters WithContext
        // again, which works because each level puts back what it found.
        WithContext([this, &connected] { connected = CharPlayPortalConnect(m_context, [] { s_self->Frame(); }); });
        if (!connected)
            return false;
        // Registered last, so errors logged while logging in and joining do not appear in the
        // transcript.
        LogRegisterCallback(&PrintLog);
        return true;
    }

    void Stop() {
        // Goes first so that lines logged during the teardown stay out of the transcript.
        LogUnregisterCallback(&PrintLog);
        WithContext([this] {
            // The caller's hook stops before everything else, while the modules and the model are
            // still there for it to use.
            if (m_hooks.stop)
                m_hooks.stop();
            CharPlayAlertsStop();
            CharPlayConversationStop();
            CharPlayCinematicStop();
            CharPlayCreateStop();
            CharPlayDialogsStop();
            CharPlayCombatStop();
            CharPlayWorldMapStop();
            CharPlayAgentStop();
            CharPlayTravelDetach();
            CharPlayMoveStop();
            CharPlayVendorStop();
            CharPlayMailStop();
            CharPlayTargetingStop();
            CharPlayInstanceStop();
            CharPlaySquadVoteStop();
            CharPlayPvpStop();
            CharPlayStoryStop();
            CharPlayEventsStop();
            CharPlayCollectionsStop();
            CharPlayPexStop();
            CharPlayDeviceStop();
            CharPlayWvwStop();
            CharPlayLfgStop();
            CharPlayChatStop();
            CharPlayAccountStop();
            CharPlayGuildStop();
            CharPlayPortalDisconnect();
            CharPlayGadgetStop();
            CharPlayMapStop();
            CharPlayMissileStop();
            CharPlayObjectivesStop();
            CharPlayEffectsStop();
            CharPlayWorldStop();
            // The steps' own listeners have left by now. The printer is still registered, so it
            // prints the removals and gives back its registrations as characters and players go.
            CharClientContext()->RemoveAll();
            // Has to follow RemoveAll; taken out earlier, the printer would miss the context's
            // removal callbacks.
            CharClientContext()->RemoveNotify(&m_printer);
            chartest::RemoveAll();
            // Characters and agents may look records up until they are destroyed, so the content
            // is closed after both RemoveAll calls.
            CharPlayPvpCloseContent();
            CharPlayMusicStop();
        });
        CharCliSetItemContext(nullptr);
        CharCliSetKennelContent(nullptr);
        NetVaraClientShutdown();
        EvtUnregisterHandler(EVENT_NET, &Observe);
        // The network is shut down and the handler unregistered first, so no event should reach a
        // context whose properties are gone.
        PropContextDestroy(EvtContextGetPropContext(m_context));
        // Clears the current context so that nothing goes on using the destroyed one.
        PropContextSet(nullptr);
        // These release what has to outlast the property context, so they come after its
        // destruction.
        CharPlaySkillStop();
        CharPlayStoryRelease();
        CharPlayEventsRelease();
        CharPlayObjectivesRelease();
        CharPlayAccountRelease();
        CharPlayWvwRelease();
        CharPlayTravelStop();
        CharPlayContentRelease();
    }

    bool Play(const std::vector<VaraCharStep>& steps, CPeerDriver& driver) {
        bool ok = true;
        // Starts from the present count and not from zero, since handlers may have run already.
        // From here it is the total that should be reached, raised by one for each message that
        // belongs to the character's handlers.
        uint32_t sent = CharCliMsgGetHandled();
        for (const VaraCharStep& step : steps) {
            switch (step.kind) {
                case VaraCharStep::SEND: {
                    std::printf("send %u\n", step.id);
                    // The world and agent targets are today's counts plus one if the message
                    // belongs to them. They are taken before the push, so the message cannot be
                    // part of its own starting count.
                    const uint32_t world = CharPlayWorldHandled() + (CharPlayWorldIsMessage(step.id) ? 1 : 0);
                    const bool agentMessage = CharPlayAgentIsMessage(step.id);
                    const uint32_t agents = CharPlayAgentHandled() + (agentMessage ? 1 : 0);
                    driver.Push({PeerCommand::SEND, step.bytes});
                    // The world's messages below 517 (the big battle merge sets, the
                    // claimables) are the world's count, not the character's.
                    if (step.id >= 17 && step.id <= 516 && !agentMessage && !CharPlayWorldIsMessage(step.id))
                        ++sent;
                    // All three counts have to reach their targets. A message that none of them
                    // claims leaves the targets where they are, so the wait can end after one
                    // frame. A lost link ends the wait too and is not treated as a failure here.
                    if (!Pump([&] {
                            return (CharCliMsgGetHandled() >= sent && CharPlayWorldHandled() >= world &&
                                    CharPlayAgentHandled() >= agents) ||
                                   m_lost;
                        })) {
                        std::printf("  line %d: message %u was not handled\n", step.line, step.id);
                        // The script goes on after a failed step, so one run can show several
                        // problems; ok stays false to the end.
                        ok = false;
                    }
                    break;
                }
                case VaraCharStep::EXPECT: {
                    // Flushes requests that earlier steps left waiting. No frame runs while this
                    // thread waits for the peer's answer, so the expected request has to leave in
                    // this one.
                    Frame();
                    driver.Push({PeerCommand::EXPECT, step.bytes});
                    std::string mismatch;
                    // Three outcomes: no answer at all, an answer with other bytes, or an empty
                    // answer for a match. The first two make the script fail.
                    if (!driver.WaitAnswer(&mismatch)) {
                        std::printf("expect %u: no answer from the peer\n", step.id);
                        ok = false;
                    } else if (!mismatch.empty()) {
                        std::printf("expect %u: MISMATCH got %s want %s\n", step.id, VaraCharHex(mismatch).c_str(),
                                    VaraCharHex(step.bytes).c_str());
                        ok = false;
                    } else {
                        std::printf("expect %u: %s\n", step.id, VaraCharHex(step.bytes).c_str());
                    }
                    break;
                }
                case VaraCharStep::DISCONNECT:
                    std::printf("disconnect\n");
                    // The peer drops the link and the client has to notice it by itself; m_lost is
                    // set when the event for it arrives.
                    driver.Push({PeerCommand::DROP, {}});
                    if (!Pump([&] { return m_lost; })) {
                        std::printf("  the client did not see the link go\n");
                        ok = false;
                    }
                    // The model is told of the disconnect before the agents are removed, and the
                    // counts are printed after both. A model that emptied itself properly shows 0
                    // for all four.
                    WithContext([] {
                        CharClientContext()->OnVaraDisconnect();
                        chartest::RemoveAll();
                    });
                    WithContext([this] {
                        std::printf("  model: %u characters, %u players, %d listeners left, %u items held\n",
                                    CharClientContext()->GetCharacterCount(), CharClientContext()->GetPlayerCount(),
                                    m_printer.Watched(), HeldItems());
                    });
                    // A disconnect ends the play: later steps are not run, because the peer's
                    // script has returned.
                    return ok;
                default:
                    // Harness stands on the left of && so the step runs even when an earlier one
                    // has failed.
                    WithContext([&] { ok = Harness(step) && ok; });
                    break;
            }
            // Runs after every step, so listeners are attached to whatever the step created before
            // the next one changes it.
            WithContext([this] {
                m_printer.WatchInventories();
                CharPlaySkillWatch();
                CharPlayWorldWatch();
            });
        }
        // Tells the peer to wait for the close. The client then leaves, and the last frame gives
        // the leaving a chance to go out.
        driver.Push({PeerCommand::END, {}});
        NetVaraClientLeaveVara();
        Frame();
        return ok;
    }

private:
    // Steps the client's side plays: agents, events and request senders.
    bool Harness(const VaraCharStep& step) {
        // The words are split by form: numbers go to n in their order, and a word that is not a
        // number goes to kindWord. "agent 5 player 3" gives n = {5, 3} and kindWord = "player".
        std::vector<uint32_t> n;
        std::vector<std::string> words = step.words;
        std::string name;
        // A call's first word is its name, taken off here so that it does not end up as kindWord.
        if (step.kind == VaraCharStep::CALL && !words.empty()) {
            name = words[0];
            words.erase(words.begin());
        }
        std::string kindWord;
        for (const std::string& w : words) {
            char* end = nullptr;
            // Base 0 accepts decimal, 0x for hexadecimal and a leading 0 for octal, so "010" is 8.
            // A word with anything left over, such as "12ab", is not a number; if there are
            // several such words, the last one is kept.
            const unsigned long v = std::strtoul(w.c_str(), &end, 0);
            if (*end)
                kindWord = w;
            else
                n.push_back(static_cast<uint32_t>(v));
        }
        // Returns false so that callers can report a bad step and fail in one expression.
        auto bad = [&] {
            std::printf("  line %d: bad step\n", step.line);
            return false;
        };
        switch (step.kind) {
            case VaraCharStep::AGENT: {
                if (n.size() < 1)
                    return bad();
                // Keeps the low 28 bits, since the top four hold the kind in the key. A missing
                // second number gives 0.
                const uint32_t low = n.size() > 1 ? n[1] & 0x0FFFFFFF : 0;
                // The kind goes into the top four bits: a player numbered 7 gets 0x30000007 and a
                // monster 0x20000007. With another word or none the number is used alone.
                const uint32_t key = kindWord == "player" ? 3u << 28 | low : kindWord == "monster" ? 2u << 28 | low : low;
                std::printf("agent %u %s %u\n", n[0], kindWord.c_str(), low);
                // An agent that already exists is mentioned but does not fail the step, so a
                // script may name it again.
                if (!chartest::CreateChar(n[0], key))
                    std::printf("  agent %u exists\n", n[0]);
                return true;
            }
            case VaraCharStep::REMOVE_AGENT:
                if (n.empty())
                    return bad();
                std::printf("remove agent %u\n", n[0]);
                chartest::Remove(n[0]);
                return true;
            case VaraCharStep::EVENT: {
                // Reads the original words, because a hex string made of digits alone would have
                // been sorted into n as a number.
                if (step.words.size() != 3)
                    return bad();
                std::string bytes;
                const std::string& hex = step.words[2];
                // Takes two digits for each byte: "0a1f" becomes 0x0A and 0x1F. A single digit
                // left at the end is dropped.
                for (size_t i = 0; i + 1 < hex.size(); i += 2)
                    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
                std::printf("event %s on agent %s\n", hex.c_str(), step.words[0].c_str());
                chartest::PostEvent(static_cast<uint32_t>(std::strtoul(step.words[0].c_str(), nullptr, 0)),
                                       static_cast<uint32_t>(std::strtoul(step.words[1].c_str(), nullptr, 0)),
                                       bytes.data(), static_cast<uint32_t>(bytes.size()));
                return true;
            }
            case VaraCharStep::CALL:
                if (name == "portal-event") {
                    std::printf("call %s\n", name.c_str());
                    // Gets the words unsplit and in order, unlike Call, which receives numbers and
                    // one word apart.
                    return CharPlayPortalEvent(words) || bad();
                }
                // A step that matched but did not hold and a name nobody knows both return false,
                // so both are reported as a bad step.
                return Call(name, n, kindWord) || bad();
            default:
                return bad();
        }
    }

    // Kennel requests of character n[0]; word: a name.
    static bool PetCall(const std::string& name, const std::vector<uint32_t>& n, const std::string& word) {
        // Call has checked that n is not empty. A character without a kennel makes the step fail.
        CCharacter* character = CharClientContext()->CharacterGet(n[0]);
        CKennel* kennel = character ? character->GetKennel() : nullptr;
        if (!kennel)
            return false;
        if (name == "pet-countdown") {
            // Only reads the kennel: a remaining time other than zero counts as running.
            Print2("kennel %u countdown %s, can swap %s", n[0],
                   kennel->GetSwapCountdownRemaining() ? "running" : "over", kennel->CanSwapPet() ? "yes" : "no");
            return true;
        }
        // The plain swap goes through Refusal, so a swap that is held back still passes. The
        // requests below return their own result, and a refusal there fails the step.
        if (name == "pet-swap")
            return Refusal(kennel->RequestPetSwap());
        if (name == "pet-swap-forced")
            return kennel->RequestPetSwapForced();
        if (name == "pet-mode-toggle")
            return kennel->TogglePetMode();
        if (name == "pet-action")
            return kennel->RequestPetAction();
        if (name == "pet-command" && n.size() == 3)
            return kennel->SendPetCommand(n[1], AgentGet(n[2]));
        if (name == "pet-companion" && n.size() == 3)
            return kennel->RequestSetCompanion(n[1], KennelRecord{n[2], 0});
        if (name == "pet-mode" && n.size() == 2)
            return kennel->SetPetMode(n[1]);
        if (name == "pet-rename" && n.size() == 2) {
            // Widens each character on its own, which is right for ASCII names. The name has to be
            // one word that does not read as a number: "pet-rename 5 0 Rex" gives n = {5, 0} and
            // the word "Rex".
            const std::u16string wide(word.begin(), word.end());
            return kennel->RequestRenamePet(n[1], wide.c_str());
        }
        return false;
    }
    // The character's panel requests of the controlled character; a refused
    // one prints "not sent" and the step holds.
    static bool CharacterRequestCall(const std::string& name, const std::vector<uint32_t>& n, const std::string& word) {
        // These requests act on the controlled character, so without one the step fails before any
        // request is tried.
        const CCharacter* character = CharClientContext()->GetControlledCharacter();
        if (!character)
            return false;
        // Fills every byte of the guid with the number's low eight bits, so a script can write a
        // recognizable guid as one number: 0x21 gives 21 repeated throughout.
        auto guidOf = [](uint32_t byte) {
            Guid guid;
            std::memset(&guid, static_cast<int>(byte), sizeof guid);
            return guid;
        };
        if (name == "ask-rename-item" && n.size() == 1) {
            const std::u16string wide(word.begin(), word.end());
            return Refusal(CharRequestItemRename(*character, n[0], wide.c_str()));
        }
        if (name == "ask-release")
            return Refusal(CharRequestStateRelease(*character));
        // The script's order is the reverse of the call's: n[1] makes the guid, and n[0] is passed
        // last.
        if (name == "ask-item-record" && n.size() == 2)
            return Refusal(CharRequestItemRecord(*character, guidOf(n[1]), n[0]));
        if (name == "ask-point" && n.size() == 1)
            return Refusal(CharRequestPointOfInterest(*character, n[0]));
        if (name == "ask-point-value" && n.size() == 2)
            return Refusal(CharRequestPointOfInterestValue(*character, n[0], guidOf(n[1])));
        if (name == "ask-value" && n.size() == 1)
            return Refusal(CharRequestCharacterValue(*character, n[0]));
        return false;
    }
    // A request the kennel keeps back (printed; the step holds).
    static bool Refusal(bool sent) {
        // Returns true whatever was passed in, so the printed line is what tells the two cases
        // apart.
        std::printf("  %s\n", sent ? "sent" : "not sent");
        return true;
    }
    // Static, as its caller PetCall is, so the attribute counts from 1 here and from 2 in
    // CPrinter::Print.
    __attribute__((format(printf, 1, 2))) static void Print2(const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::printf("  ");
        std::vprintf(format, args);
        std::printf("\n");
        va_end(args);
    }

    // Offers the call to one handler after another, and the first that returns true decides the
    // result. The caller's hook comes before the modules, so it can take over one of their names;
    // the calls handled at the end are reached only when no module claims the name.
    bool Call(const std::string& name, const std::vector<uint32_t>& n, const std::string& word) {
        std::printf("call %s\n", name.c_str());
        if (name == "portal-expect")
            return CharPlayPortalExpect(word);
        // The variable starts true, so a handler that recognizes the name without writing to it
        // counts as having held. Its scope is this one statement, so no result carries over to the
        // next handler.
        if (bool held = true; m_hooks.call && m_hooks.call(name, n, &held))
            return held;
        CContext* context = CharClientContext();
        // May be null. The branches that need the player test it, and without one they fall
        // through to the false at the end.
        CPlayer* player = context->GetControlledPlayer();
        if (bool held = true; CharPlaySkillCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayTravelCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayWorldCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayAgentCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayVendorCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayDialogsCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayTargetingCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayMailCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayInstanceCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayPexCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayWvwCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayDeviceCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayAlertsCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayAccountCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayMoveCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayOrderCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayEventsCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayStoryCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayCollectionsCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayGuildCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayLfgCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayChatCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayGadgetCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayMapCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayMissileCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayObjectivesCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayEffectsCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayQaCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayCombatCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayItemsCall(name, n, &held))
            return held;
        if (bool held = true; CharPlaySquadVoteCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayPvpCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayMusicCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayConversationCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayCinematicCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayCreateCall(name, n, &held))
            return held;
        if (bool held = true; CharPlayWorldMapCall(name, n, &held))
            return held;
        if (name == "target" && n.size() == 1 && player) {
            player->SetTarget(n[0]);
        } else if (name == "waypoint" && n.size() == 3 && player) {
            player->SetWaypoint(static_cast<float>(n[0]), static_cast<float>(n[1]), n[2]);
        } else if (name == "clear-waypoint" && n.size() == 1 && player) {
            player->ClearWaypoint(n[0]);
        } else if (name == "record-value" && n.size() == 1 && player) {
            player->RequestRecordValue(n[0]);
        } else if (name == "preferences" && n.size() == 1) {
            // The data is n[0] copies of one byte, so a script sets only its length.
            const std::vector<uint8_t> data(n[0], 0x5C);
            context->StorePreferences(data.data(), n[0]);
        } else if (name == "timed-out") {
            context->SendTimedOut();
        } else if (name == "vip-skill" && n.size() == 1) {
            CharRequestUseVipSkill(n[0]);
        } else if (name == "item-def" && n.size() >= 2) {
            // id, type[, bag size or merchant value[, 1: counts its quantity]]
            CInvItemDef* def = m_items.AddDef(n[0], n[1]);
            if (!def)
                return false;
            // The conditional picks the field that is assigned: bagSize for a bag, value for other
            // types.
            if (n.size() > 2)
                (n[1] == ItemType::BAG ? def->bagSize : def->value) = n[2];
            // The count is tested first, so n[3] is read only when it was given; otherwise the
            // definition is not stackable.
            def->stackable = n.size() > 3 && n[3];
        } else if (name == "item" && n.size() >= 2) {
            // The item context learns of an item: id, definition[, quantity].
            return m_items.CreateItem(n[0], n[1], n.size() > 2 ? n[2] : 1) != nullptr;
        } else if (name == "move" && n.size() == 4) {
            // character, item, destination type and slot
            CCharacter* character = context->CharacterGet(n[0]);
            // The step fails without sending anything unless the character, its inventory and the
            // item all exist and the item is in that inventory.
            CInventory* inventory = character ? character->GetInventory() : nullptr;
            CInvItem* item = m_items.FindItem(n[1]);
            if (!inventory || !item || !inventory->ContainsItem(item))
                return false;
            return inventory->RequestMoveItem(item, 0, n[2], n[3]);
        } else if (name == "sort" && n.size() == 2) {
            CCharacter* character = context->CharacterGet(n[0]);
            CInventory* inventory = character ? character->GetInventory() : nullptr;
            return inventory && inventory->Sort(n[1]);
        } else if (name.rfind("pet-", 0) == 0 && !n.empty()) {
            // rfind from position 0 tests for a prefix. The count was checked with it because
            // PetCall reads n[0] at once.
            return PetCall(name, n, word);
        } else if (name.rfind("ask-", 0) == 0) {
            // The list may be empty here; the branches that use numbers check the count
            // themselves.
            return CharacterRequestCall(name, n, word);
        } else if (name == "request-49") {
            CCharacter* character = context->GetControlledCharacter();
            return character && CharRequestMessage49(*character);
        } else if (name == "ingredients" && !n.empty()) {
            // The first number is passed alone and the rest as a list: "ingredients 9 1 2 3" gives
            // 9 and a list of three. With one number the list has length 0.
            CharRequestRewardIngredients(n[0], n.data() + 1, static_cast<uint32_t>(n.size() - 1));
        } else {
            return false;
        }
        return true;
    }

    // Makes this client's property context the current one while action runs. The model's
    // accessors, such as CharClientContext, are called inside it.
    template <class F>
    void WithContext(F action) {
        // The former context is put back afterwards and not simply cleared, so calls can be
        // nested.
        PropContext* remembered = PropContextGet();
        PropContextSet(EvtContextGetPropContext(m_context));
        action();
        PropContextSet(remembered);
    }

    // One step of the client: events first, then the model's own time, then the sends. Flushing
    // last lets requests made during the frame go out in the same frame.
    void Frame() {
        // Script time moves 16 ms a frame however long the frame really takes; the same 16 is
        // given to Advance below.
        m_clockMs += 16;
        // File times count units of 100 ns, so milliseconds are multiplied by 10000: 1016 ms add
        // 10160000. The clock is widened to 64 bits first, because the product would overflow 32
        // bits after about 429 seconds of script time.
        EvtRunFrame(m_context, m_clockMs, TIME_FILETIME_2001 + uint64_t{m_clockMs} * 10000);
        WithContext([] { CharClientContext()->Advance(16); });
        NetVaraClientFlushSends();
    }

    // Runs frames until condition holds or ten seconds of real time have passed. At least one
    // frame runs before the first test, so even a condition that is already true costs a frame.
    template <class F>
    bool Pump(F condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            Frame();
            if (condition())
                return true;
            // Checked after the condition, so a condition that becomes true in the last frame
            // still counts.
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Gives the peer's thread time to work and keeps this loop from taking a whole core.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    // Turns network events into the flags that Pump waits for; other events are ignored.
    static void Observe(EvtArgs&, const void* data) {
        // Copied out with memcpy because data is an untyped pointer, which promises neither type
        // nor alignment.
        EventNet net;
        std::memcpy(&net, data, sizeof net);
        if (net.subType == NET_EVENT_ACCOUNT_LOGIN) {
            NetAccountLoginResult result;
            // The result lies directly behind the EventNet header, hence the offset of sizeof net.
            std::memcpy(&result, static_cast<const char*>(data) + sizeof net, sizeof result);
            s_self->m_loggedIn = result.error.error == 0;
        } else if (net.subType == NET_EVENT_GAME_JOINED) {
            s_self->m_joined = true;
        } else if (net.subType == NET_EVENT_GAME_LOST) {
            s_self->m_lost = true;
        }
    }

    // Items still placed in some inventory (none once the model is empty).
    unsigned HeldItems() {
        unsigned held = 0;
        // Covers item ids 1 to 4095, so an item with a higher id would not be counted. Ids without
        // an item give null and are skipped.
        for (uint32_t id = 1; id < 4096; ++id)
            if (CInvItem* item = m_items.FindItem(id); item && item->GetLocationType() != ConstItem::LOCATION_NONE)
                ++held;
        return held;
    }

    // The network handler is a plain function without an object argument, so the object is kept
    // here. Two CCharPlay objects at once would overwrite each other.
    static inline CCharPlay* s_self = nullptr;
    CharPlayHooks m_hooks;
    // The client's item context is this object from Start to Stop, so it has to live as long as
    // the model does.
    CInvItemStore m_items;
    CPlayKennelContent m_kennelContent;
    EvtContext* m_context = nullptr;
    // Script time in milliseconds; the first frame runs at 1016.
    uint32_t m_clockMs = 1000;
    bool m_loggedIn = false;
    bool m_joined = false;
    // Not reset once set, so after a lost link later waits for handled messages end after one
    // frame.
    bool m_lost = false;
    CPrinter m_printer;
};

}  // namespace

bool CharPlayReadScript(const char* path, std::vector<VaraCharStep>* steps, std::string* error) {
    // Opened as binary so that the parser gets the bytes as they are in the file, without
    // translated line ends.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot read it";
        return false;
    }
    // The file is read whole before parsing. A syntax problem is reported by the parser through
    // the same error string.
    std::stringstream text;
    text << file.rdbuf();
    return VaraCharScriptParse(text.str(), steps, error);
}

bool CharPlayRun(const std::vector<VaraCharStep>& steps, const CharPlayHooks& hooks) {
    // The chat's scripts play the portal over the network, and so does a
    // tool's session on its own portal peer.
    if (hooks.portal)
        CharPlayPortalUsePeer(hooks.portal);
    // Looks through the script before the client starts, because Start already connects the portal
    // and has to know which way. The prefix "portal-e" covers both portal-event and portal-expect.
    for (const VaraCharStep& step : steps)
        if (step.kind == VaraCharStep::CALL && !step.words.empty() &&
            (step.words[0].rfind("chat-", 0) == 0 || step.words[0].rfind("portal-e", 0) == 0))
            CharPlayPortalUseNetwork();
    CLoginPeer login;
    CMsgPeer game(VaraCharPeerSchema(), GAME_PEER_JOIN_BYTES);
    // The peer's script holds a reference to this object, so it has to live until that script has
    // finished.
    CPeerDriver driver;
    CMsgPeerScript script;
    // The driver takes over after the two ignored items and then runs until an END or DROP
    // command. The script is added before the client starts, so it is ready when the game
    // connection comes.
    script.Ignore(1).Ignore(2).Do([&driver](CMsgPeerSession& session) { driver.Run(session); });
    game.AddScript(std::move(script));
    CCharPlay play(hooks);
    bool ok = play.Start(login, game);
    // After a failed start nobody would push commands, and a peer already in the driver's loop
    // would wait for one; the DROP releases it.
    if (ok)
        ok = play.Play(steps, driver);
    else
        driver.Push({PeerCommand::DROP, {}});
    // Runs in both cases, since a failed Start leaves modules, handlers and the context in place.
    play.Stop();
    // Waits up to ten seconds for the peer's script to end, because it still uses the driver. The
    // result of the run is already fixed by then.
    game.WaitFinished(1, 10000);
    return ok;
}
