#pragma once
// What every "vl2/guild/..." page module shares: the guild the module shows
// (the module guild), chosen by the page with "setModuleGuildByGuid" and at
// first the guild hall's guild or else the guild the controlled player
// represents; the properties "moduleGuildGuid", "representedGuildGuid" and
// "mapGuildGuid"; and the events "lostGuild", "playerChanged",
// "playerDestroyed" and "representedGuildChanged". Each module has its own
// module guild; a derived module fills OnGuildSet and OnGuildCleared.
//
//   Bind:   WuModuleGuildBase::Bind, its own functions, Attach
//   Unbind: WuModuleGuildBase::Unbind, its own listeners, Detach

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Engine/TolmWeb/TwWebBinder.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Guild/Cli/GldCliContext.h"

namespace Ui {

// The guild whose hall the current map is, or null (the program's asks the
// player's guilds about the mission context's map; a test binds its own).
void WebUiGuildSetMapGuildSource(GuildClient::CGuild* (*source)());
GuildClient::CGuild* WebUiGuildMapGuild();

// The guild's Guid as page text; the zero Guid's for none.
TRef<TwWebValue> WebUiGuildGuidValue(const GuildClient::CGuild* guild);

class WuModuleGuildBase : public IWebModule,
                          protected GuildClient::IContextNotify,
                          protected GuildClient::IGuildNotify,
                          protected CharClient::IContextNotify,
                          protected CharClient::IPlayerNotify {
public:
    GuildClient::CGuild* ModuleGuild() const { return m_guild; }
    bool IsBound() const { return m_binder != nullptr; }

protected:
    WuModuleGuildBase() = default;
    ~WuModuleGuildBase() override;

    void BaseBind(TwWebBinder* binder);
    void Attach();
    void BaseUnbind();
    void Detach();
    void SetGuild(GuildClient::CGuild* guild);

    // The module guild was set (m_guild is the new one) or is being
    // cleared (m_guild the old one, then once more with none).
    virtual void OnGuildSet() {}
    virtual void OnGuildCleared() {}

    void Publish(const char16_t* name, TRef<TwWebValue> value);
    void Unpublish(const char16_t* name);
    void Raise(const char16_t* event, TRef<TwWebValue> payload = nullptr);

    // GuildClient::IGuildNotify: the guild object goes.
    void OnGuildDestroying(GuildClient::CGuild* guild) override;
    // CharClient::IContextNotify / IPlayerNotify
    void OnControlledPlayerChanged(CharClient::CPlayer* previous) override;
    void OnPlayerDeleted(CharClient::CPlayer* player) override;
    void OnThirdIdChanged(CharClient::CPlayer* player, const Guid& oldId) override;

    TwWebBinder* m_binder = nullptr;
    GuildClient::CGuild* m_guild = nullptr;

private:
    static void DoSetModuleGuildByGuid(void* user, TwWebArray* args, IWebPromise* promise);
    void PublishRepresented();

    GuildClient::CContext* m_guildContext = nullptr;
    CharClient::CContext* m_charContext = nullptr;
    CharClient::CPlayer* m_player = nullptr;
};

// Reads argument index as a Guid (text or null); rejects as the page
// functions do and answers false when it is not one.
bool WebUiGuidArg(TwWebArray* args, unsigned index, IWebPromise* promise, Guid* out);

}  // namespace Ui
