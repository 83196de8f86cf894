// The binding of portal users to the players of the character context: a
// user is bound to the player whose portal user id is its id, from the
// user's creation or the player's arrival until either goes. While the
// context is started it follows the character context's players and
// characters; the bound player's guild changes reach the context's
// listeners.

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Time.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Portal/Cli/PlCli.h"

namespace PortalClient {

// Keeps one heap-allocated CLink per bound user, keyed by user id. Links come from two sides:
// LinkPlayer when the user appears after its player, OnPlayerAdded when the player appears after
// its user. The binding listens to the character context for arrivals and removals, while each
// link listens to its own player, so links go on working while the context is stopped.
class CContext::CPlayerBinding final : public CharClient::IContextNotify {
public:
    explicit CPlayerBinding(CContext* context) : m_context(context) {}
    // Both must be undone beforehand: the destructor frees no links, and a binding still
    // registered would leave the character context calling a deleted listener.
    ~CPlayerBinding() {
        ASSERT(!m_links.Count());
        ASSERT(!m_listening);
    }
    CPlayerBinding(const CPlayerBinding&) = delete;
    CPlayerBinding& operator=(const CPlayerBinding&) = delete;

    // One user's link: the user listens to its player.
    class CLink final : public CharClient::IPlayerNotify {
    public:
        // The link registers its own address with the player, which is why it cannot be copied and
        // why the destructor must take it off again.
        CLink(CPlayerBinding* owner, CUser* user, CharClient::CPlayer* player)
            : m_owner(owner), m_user(user), m_player(player) {
            m_player->AddNotify(this);
        }
        ~CLink() {
            // The player is null once OnPlayerDeleted has run; the listener was taken off there.
            if (m_player)
                m_player->RemoveNotify(this);
        }
        CLink(const CLink&) = delete;
        CLink& operator=(const CLink&) = delete;
        CharClient::CPlayer* Player() const { return m_player; }
        CUser* User() const { return m_user; }

        // A player that goes while the context does not follow the
        // character context leaves its user unbound.
        void OnPlayerDeleted(CharClient::CPlayer* player) override {
            if (player != m_player)
                return;
            // The link itself stays in the table with a null player. GetUserPlayer then reports
            // none, and Link replaces it when a new player arrives for the user.
            m_player->RemoveNotify(this);
            m_player = nullptr;
        }

        // The player's guild changed.
        void OnThirdIdChanged(CharClient::CPlayer* player, const Guid&) override {
            ASSERTMSG(player == m_player, "m_player == player");
            CContext* context = m_owner->m_context;
            // Without the hook the listeners are still told of the change, with the value 0.
            const uint32_t value =
                context->m_hooks.playerGuildValue ? context->m_hooks.playerGuildValue(player) : 0;
            // A change of the client's own guild is announced twice, first as that of a user like
            // others, then as the client's.
            context->m_contextNotify.Notify(&PortalClient::IContextNotify::OnUserPlayerGuild, m_user, value);
            if (m_user->IsClient())
                context->m_contextNotify.Notify(&PortalClient::IContextNotify::OnClientPlayerGuild, value);
        }

    private:
        CPlayerBinding* m_owner;
        CUser* m_user;
        CharClient::CPlayer* m_player;
    };

    CharClient::CContext* Characters() const {
        return m_context->m_hooks.characters ? m_context->m_hooks.characters() : nullptr;
    }

    // Calls that would not change the state do nothing, so Start and Stop may be repeated without
    // registering the listener twice or removing it twice.
    void Listen(bool on) {
        CharClient::CContext* characters = Characters();
        if (!characters || on == m_listening)
            return;
        if (on)
            characters->AddNotify(this);
        else
            characters->RemoveNotify(this);
        m_listening = on;
    }

    CLink* Find(const Guid& userId) const {
        CLink* const* link = m_links.Get(userId);
        return link ? *link : nullptr;
    }
    // The table is keyed by user, so finding a player means walking its slots, used or not. A null
    // player must never match, since links whose player has gone hold null as well.
    CLink* FindByPlayer(const CharClient::CPlayer* player) const {
        for (unsigned i = 0; i < m_links.Capacity(); ++i) {
            if (m_links.IsUsed(i) && player && m_links.At(i).value->Player() == player)
                return m_links.At(i).value;
        }
        return nullptr;
    }

    void Link(CUser* user, CharClient::CPlayer* player) {
        // Two players naming one account are the server's fault: the first keeps the user.
        if (CLink* link = Find(user->GetUserId())) {
            if (link->Player()) {
                LogPrintfA(LOG_ERROR, "Portal: a second player %u names a user that has a player",
                           player->GetPlayerId());
                return;
            }
            // What is left is a link whose player has gone; it is freed first so that the user id
            // has a single entry.
            Unlink(user->GetUserId());
        }
        m_links.Add(user->GetUserId(), MemNew<CLink>(MemCategoryGetUncategorized(), this, user, player));
    }
    void Unlink(const Guid& userId) {
        if (CLink* link = Find(userId)) {
            // The entry leaves the table before the link is freed, so the table never holds a
            // dangling pointer. Deleting the link also takes its listener off the player.
            m_links.Remove(userId);
            MemDelete(link);
        }
    }
    unsigned LinkCount() const { return m_links.Count(); }

    // ---- The character context ----
    void OnPlayerAdded(CharClient::CPlayer* player) override {
        // A player whose user is not known yet is passed over; LinkPlayer finds it when that user
        // is created.
        if (CUser* user = m_context->FindUser(*player->GetPortalUserId()))
            Link(user, player);
    }
    void OnPlayerRemoved(CharClient::CPlayer* player) override {
        CLink* link = FindByPlayer(player);
        if (!link)
            return;
        // The user is read out first because Unlink frees the link. Only after that is the context
        // asked to delete the user, which by then has no player bound.
        CUser* user = link->User();
        Unlink(user->GetUserId());
        m_context->DeleteIfPossible(user);
    }
    void OnCharacterFinalized(CharClient::CCharacter* character) override { CharacterEvent(character, true); }
    void OnCharacterRemoved(CharClient::CCharacter* character) override { CharacterEvent(character, false); }

private:
    void CharacterEvent(CharClient::CCharacter* character, bool finalized) {
        // Characters without a player, and those whose player is bound to no user, raise no event.
        CharClient::CPlayer* player = character ? character->GetPlayer() : nullptr;
        CLink* link = player ? FindByPlayer(player) : nullptr;
        if (!link)
            return;
        if (finalized)
            m_context->m_contextNotify.Notify(&PortalClient::IContextNotify::OnUserCharacterFinalized, link->User());
        else
            m_context->m_contextNotify.Notify(&PortalClient::IContextNotify::OnUserCharacterRemoved, link->User());
    }

    CContext* m_context;
    TDictionary<Guid, CLink*> m_links;
    bool m_listening = false;
};

// Binds a user to a player that is already there. The binding is created on first need, possibly
// before Start, and does not listen to the character context until Start says so.
void CContext::LinkPlayer(CUser* user) {
    if (!m_hooks.characters)
        return;
    CharClient::CContext* characters = m_hooks.characters();
    CharClient::CPlayer* player = characters ? characters->PlayerFindByUserId(user->GetUserId()) : nullptr;
    if (!player)
        return;
    if (!m_players)
        m_players = MemNew<CPlayerBinding>(MemCategoryGetUncategorized(), this);
    m_players->Link(user, player);
}

// With a user, drops that user's link. With null, takes down the whole binding, which requires
// that all users have been unlinked before.
void CContext::UnlinkPlayer(CUser* user) {
    if (!m_players)
        return;
    if (user) {
        m_players->Unlink(user->GetUserId());
        return;
    }
    // The context goes: every link went with its user.
    m_players->Listen(false);
    MemDelete(m_players);
    m_players = nullptr;
}

CharClient::CPlayer* CContext::GetUserPlayer(const CUser* user) const {
    CPlayerBinding::CLink* link = m_players && user ? m_players->Find(user->GetUserId()) : nullptr;
    return link ? link->Player() : nullptr;
}

void CContext::Start() {
    m_started = true;
    m_lastSweepMs = m_hooks.clock ? m_hooks.clock() : TimeGetMs();
    if (!m_hooks.characters)
        return;
    if (!m_players)
        m_players = MemNew<CPlayerBinding>(MemCategoryGetUncategorized(), this);
    m_players->Listen(true);
}

// Only the listening ends: the binding and its links stay, so GetUserPlayer still answers and a
// later Start reuses them.
void CContext::Stop() {
    m_started = false;
    if (m_players)
        m_players->Listen(false);
}

}  // namespace PortalClient
