#pragma once
// The guilds the character-select screen names, from the guild client:
// the guild of a character's summary, the scene's listening to it, its
// line in the information panel and its emblem on the selected model.
//
// The guild client knows a guild once the portal told it of the group; a
// guild it drops while the screen listens is let go without touching it.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Vara/Guild/GldNotify.h"

class IModel;
class IScnGuildListener;

namespace GuildClient {
class CGuild;
}

class CMainCharGuilds {
public:
    CMainCharGuilds() = default;
    ~CMainCharGuilds();
    CMainCharGuilds(const CMainCharGuilds&) = delete;
    CMainCharGuilds& operator=(const CMainCharGuilds&) = delete;

    // The guild client's guild of that group, or null (the zero id, no
    // guild client, a guild it does not know).
    GuildClient::CGuild* Find(const uint8_t (&guid)[16]) const;
    // The listener hears a change of the guild's name, tag or emblem; each
    // pair listens once however often it is added.
    void Listen(GuildClient::CGuild* guild, IScnGuildListener* listener, bool listen);
    // "Name [TAG]" (the name alone without a tag) as a coded line; false
    // for a guild without a name yet.
    static bool Text(const GuildClient::CGuild* guild, TArray<char16_t>* coded);
    // The guild's emblem on the model.
    static void ApplyEmblem(IModel* model, const GuildClient::CGuild* guild);
    unsigned ListenerCount() const { return m_relays.Count(); }

private:
    struct Relay final : GuildClient::IGuildNotify {
        GuildClient::CGuild* guild = nullptr;
        Guid groupId = {};
        IScnGuildListener* listener = nullptr;
        void OnNameChanged(GuildClient::CGuild* changed) override;
        void OnTagChanged(GuildClient::CGuild* changed) override;
        void OnEmblemChanged(GuildClient::CGuild* changed) override;
    };
    void Drop(unsigned index);
    TArray<Relay*> m_relays;
};
