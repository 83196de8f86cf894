// The gameplay scene's game over the character context and the world's map
// query.

#include "Vara/Main/MainGameplay.h"

#include "Core/Collections/Array.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Ui/Scenes/Gameplay/Gameplay.h"
#include "Vara/Ui/Scenes/Gameplay/GpHosted.h"
#include "Vara/Ui/Scenes/Gameplay/GpHostedEnvs.h"
#include "Vara/World/Input/IbContext.h"

namespace {

using CharClient::CCharacter;
using CharClient::CPlayer;
using InputBinding::InputBindingContext;

CCharacter* Character(uint64_t id) {
    CharClient::CContext* context = CharClientContext();
    return context && id < MAIN_GAMEPLAY_PLAYER_TAG ? context->CharacterGet(static_cast<uint32_t>(id)) : nullptr;
}

void Parts(uint32_t kind, uint64_t a, uint64_t b = 0) {
    const GpNotification note{kind, a, b, nullptr};
    GameplaySceneEvent(GameplayEvent{GP_EVENT_PARTS, 0, 0, 0, &note});
}

// The characters someone listens to, counted: the scene follows the
// controlled one, the downed part the one it watches, and both may be the
// same character.
class CWatchList {
public:
    void Add(CharClient::ICharacterNotify* notify, uint32_t id) {
        for (Entry& entry : m_entries)
            if (entry.id == id) {
                ++entry.count;
                return;
            }
        CCharacter* character = Character(id);
        if (!character)
            return;
        character->AddNotify(notify);
        m_entries.Add(Entry{id, 1});
    }
    void Remove(CharClient::ICharacterNotify* notify, uint32_t id) {
        for (unsigned i = 0; i < m_entries.Count(); ++i) {
            if (m_entries[i].id != id || --m_entries[i].count)
                continue;
            if (CCharacter* character = Character(id))
                character->RemoveNotify(notify);
            m_entries.RemoveAt(i);
            return;
        }
    }
    // The character goes: the listener leaves it now, while it still
    // stands (a character checks that none stayed).
    void Forget(CharClient::ICharacterNotify* notify, CCharacter* character) {
        for (unsigned i = 0; i < m_entries.Count(); ++i)
            if (m_entries[i].id == character->GetAgentId()) {
                character->RemoveNotify(notify);
                m_entries.RemoveAt(i);
                return;
            }
    }
    void Clear(CharClient::ICharacterNotify* notify) {
        for (const Entry& entry : m_entries)
            if (CCharacter* character = Character(entry.id))
                character->RemoveNotify(notify);
        m_entries.Clear();
    }

private:
    struct Entry {
        uint32_t id, count;
    };
    TArray<Entry> m_entries;
};

class CMainGameplayGame;

// The downed part's questions, from the character context.
class CDownedEnv final : public CGpNeutralDownedEnv {
public:
    explicit CDownedEnv(CMainGameplayGame* game) : m_game(game) {}
    bool HasControlledPlayer() override { return Player() != nullptr; }
    uint32_t PlayerCharacter() override {
        const CPlayer* player = Player();
        const CCharacter* character = player ? player->GetCharControlled() : nullptr;
        return character ? character->GetAgentId() : 0;
    }
    bool CharDowned(uint32_t id) override { return Character(id) && Character(id)->IsDowned(); }
    bool CharDefeated(uint32_t id) override { return Character(id) && Character(id)->IsDead(); }
    bool CharAlive(uint32_t id) override { return Character(id) && Character(id)->IsAlive(); }
    void Watch(uint32_t id, bool on) override;
    GpMapMode MapMode() override {
        if (CharWorld().IsCurrentMapPvp())
            return GP_MAP_PVP;
        return CharWorld().IsCurrentMapNonDefaultMode() ? GP_MAP_OTHER : GP_MAP_DEFAULT;
    }
    bool MapIsWvw() override { return CharWorld().IsCurrentMapWvw(); }

private:
    static CPlayer* Player() {
        CharClient::CContext* context = CharClientContext();
        return context ? context->GetControlledPlayer() : nullptr;
    }
    CMainGameplayGame* m_game;
};

class CMainGameplayGame final : public IGameplayGame,
                                public CharClient::IContextNotify,
                                public CharClient::ICharacterNotify,
                                public InputBinding::IContextNotify {
public:
    CMainGameplayGame() : m_downed(this) {
        if (CharClient::CContext* context = CharClientContext())
            context->AddNotify(this);
        InputBindingContext()->AddNotify(this);
        GpHostedEnvs envs;
        envs.downed = &m_downed;
        envs.agentDebug = true;
        GpHostedInstall(envs);
        GameplaySetGame(this);
    }
    ~CMainGameplayGame() override {
        GameplaySetGame(nullptr);
        GpHostedUninstall();
        m_watched.Clear(this);
        InputBindingContext()->RemoveNotify(this);
        if (CharClient::CContext* context = CharClientContext())
            context->RemoveNotify(this);
    }

    // ---- the scene's questions ----
    // The mission client's "other mode" has no answer in the world's map
    // query: it stays neutral.
    bool MapNonDefaultMode() override { return CharWorld().IsCurrentMapNonDefaultMode(); }
    uint64_t ControlledCharacter() override {
        CharClient::CContext* context = CharClientContext();
        const CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        return character ? character->GetAgentId() : 0;
    }
    uint64_t PlayerOf(uint64_t id) override {
        const CCharacter* character = Character(id);
        const CPlayer* player = character ? character->GetPlayer() : nullptr;
        return player ? MAIN_GAMEPLAY_PLAYER_TAG | player->GetPlayerId() : 0;
    }
    void Listen(uint64_t object, bool on) override {
        // The player's changes reach the scene through the context.
        if (object & MAIN_GAMEPLAY_PLAYER_TAG)
            return;
        Watch(static_cast<uint32_t>(object), on);
    }
    // Query 0 is whether the character lives; the others have no answer in
    // the character context yet.
    bool CharacterState(uint64_t id, uint32_t query) override {
        const CCharacter* character = Character(id);
        return character && query == 0 && character->IsAlive();
    }

    void Watch(uint32_t id, bool on) {
        if (on)
            m_watched.Add(this, id);
        else
            m_watched.Remove(this, id);
    }

    // ---- the character context ----
    void OnControlledCharacterChanged(CCharacter* previous) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CHARACTER_CHANGED, previous ? previous->GetAgentId() : 0u, 0, 0,
                                         nullptr});
    }
    // The player comes after its character when the local player joins:
    // the scene follows the character again to find its player.
    void OnControlledPlayerChanged(CPlayer* previous) override {
        CharClient::CContext* context = CharClientContext();
        if (!context)
            return;
        if (!context->GetControlledPlayer()) {
            if (previous)
                GameplaySceneEvent(GameplayEvent{GP_EVENT_PLAYER_GOING, 0, 0, 0, nullptr});
            return;
        }
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CHARACTER_CHANGED, ControlledCharacter(), 0, 0, nullptr});
    }
    void OnCharacterRemoved(CCharacter* character) override { m_watched.Forget(this, character); }
    void OnCreditsReceived(uint32_t creditsId) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_CREDITS, creditsId, 0, 0, nullptr});
    }

    // ---- a watched character ----
    void OnDowned(CCharacter* character, uint32_t) override {
        Parts(GP_NOTIFY_CHARACTER_DOWNED, character->GetAgentId());
    }
    void OnDied(CCharacter* character, uint32_t) override {
        Parts(GP_NOTIFY_CHARACTER_DEFEATED, character->GetAgentId());
    }
    void OnRevived(CCharacter* character, uint32_t, uint8_t kind) override {
        Parts(GP_NOTIFY_CHARACTER_REVIVED, character->GetAgentId(), kind);
    }
    void OnCharacterDestroyed(CCharacter* character) override { m_watched.Forget(this, character); }

    // ---- the input bindings: actions start and stop ----
    void OnActionActivate(uint32_t action) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 1, 0, nullptr});
    }
    void OnActionRelease(uint32_t action) override {
        GameplaySceneEvent(GameplayEvent{GP_EVENT_BINDING, action, 0, 0, nullptr});
    }

private:
    CDownedEnv m_downed;
    CWatchList m_watched;
};

void CDownedEnv::Watch(uint32_t id, bool on) { m_game->Watch(id, on); }

CMainGameplayGame* s_game = nullptr;

}  // namespace

void MainGameplayInstall() {
    if (!s_game && CharClientContext())
        s_game = MemNew<CMainGameplayGame>(MemCategoryGetUI());
}

void MainGameplayUninstall() { MemDelete(std::exchange(s_game, nullptr)); }

IGameplayGame* MainGameplayGame() { return s_game; }
