/*
 * Keeps a module guild for a page module and mirrors it, the represented guild and the map's guild
 * into page properties. Attach registers with the guild and character contexts, adopts the
 * controlled player and picks the first guild; later changes go through SetGuild, which runs the
 * derived hooks. Publish, Unpublish and Raise do nothing without a binder, so BaseBind must come
 * before Attach, and BaseUnbind before Detach keeps the teardown silent.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildBase.h"

#include "Core/Basics/Assert.h"
#include "Engine/TolmWeb/TwWebUtil.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleView.h"
#include "Vara/World/Mission/MsCliContext.h"

namespace Ui {

namespace {

// Shared by all modules; null selects GuildGameMapGuild.
GuildClient::CGuild* (*s_mapGuildSource)() = nullptr;

GuildClient::CGuild* GuildGameMapGuild() {
    const GuildClient::CContext* guilds = GuildClientContext();
    const MissionClient::CContext* mission = MissionClientContext();
    const uint32_t mapId = mission ? mission->GetMapId() : 0;
    // Map id 0 counts as no map, so without a mission no guild is looked up.
    if (!guilds || !mapId)
        return nullptr;
    unsigned cursor = 0;
    // The cursor carries the position between calls; the first guild whose hall matches wins.
    while (GuildClient::CGuild* guild = guilds->EnumLocalGuilds(&cursor))
        if (guild->IsGuildHallMap(mapId))
            return guild;
    return nullptr;
}

}  // namespace

void WebUiGuildSetMapGuildSource(GuildClient::CGuild* (*source)()) { s_mapGuildSource = source; }

GuildClient::CGuild* WebUiGuildMapGuild() { return s_mapGuildSource ? s_mapGuildSource() : GuildGameMapGuild(); }

TRef<TwWebValue> WebUiGuildGuidValue(const GuildClient::CGuild* guild) {
    return WebValueFromGuid(guild ? guild->GetGroupId() : Guid{});
}

bool WebUiGuidArg(TwWebArray* args, unsigned index, IWebPromise* promise, Guid* out) {
    TwWebText error;
    if (WebValueToGuid(out, &error, args->Get(index)))
        return true;
    WebUiRejectParam(promise, index, error.Str());
    return false;
}

WuModuleGuildBase::~WuModuleGuildBase() {
    // A module released while bound (its frame went first) leaves nothing
    // registered behind.
    m_binder = nullptr;
    // Clearing m_guild here leaves Detach's SetGuild no guild to unregister from again. In a base
    // destructor the virtual hooks resolve to this class's empty versions, not to the destroyed
    // derived part.
    if (m_guild)
        m_guild->RemoveNotify(this);
    m_guild = nullptr;
    Detach();
}

void WuModuleGuildBase::BaseBind(TwWebBinder* binder) {
    ASSERTMSG(binder, "binder");
    ASSERTMSG(!m_binder, "!m_binder");
    m_binder = binder;
    binder->BindPromise(u"setModuleGuildByGuid", DoSetModuleGuildByGuid, this);
}

void WuModuleGuildBase::BaseUnbind() { m_binder = nullptr; }

void WuModuleGuildBase::Attach() {
    if (!m_guildContext && (m_guildContext = GuildClientContext()) != nullptr)
        m_guildContext->AddNotify(static_cast<GuildClient::IContextNotify*>(this));
    if (!m_charContext && (m_charContext = CharClientContext()) != nullptr)
        m_charContext->AddNotify(static_cast<CharClient::IContextNotify*>(this));
    // Both contexts stay registered even when this returns early, so a player who appears later
    // still reaches OnControlledPlayerChanged.
    CharClient::CPlayer* player = m_charContext ? m_charContext->GetControlledPlayer() : nullptr;
    // Without a player the module keeps no guild until the page picks one.
    if (!player)
        return;
    if (!m_player) {
        m_player = player;
        m_player->AddNotify(this);
    }
    GuildClient::CGuild* represented = m_guildContext ? m_guildContext->GetLocalCheckedGuild() : nullptr;
    Publish(u"representedGuildGuid", WebUiGuildGuidValue(represented));
    GuildClient::CGuild* mapGuild = m_guildContext ? WebUiGuildMapGuild() : nullptr;
    Publish(u"mapGuildGuid", WebUiGuildGuidValue(mapGuild));
    SetGuild(mapGuild ? mapGuild : represented);
}

void WuModuleGuildBase::Detach() {
    SetGuild(nullptr);
    if (m_guildContext) {
        // A context replaced since (a new game) forgot the module already.
        if (GuildClientContext() == m_guildContext)
            m_guildContext->RemoveNotify(static_cast<GuildClient::IContextNotify*>(this));
        m_guildContext = nullptr;
    }
    CharClient::CContext* characters = CharClientContext();
    if (m_player) {
        // m_player may point to a freed object by now, so it is called only while the current
        // context still names it. The test needs m_charContext, which is therefore cleared last.
        if (characters && characters == m_charContext && characters->GetControlledPlayer() == m_player)
            m_player->RemoveNotify(this);
        m_player = nullptr;
    }
    if (m_charContext) {
        if (characters == m_charContext)
            m_charContext->RemoveNotify(static_cast<CharClient::IContextNotify*>(this));
        m_charContext = nullptr;
    }
}

void WuModuleGuildBase::SetGuild(GuildClient::CGuild* guild) {
    // Setting the same guild again is still a full clear and set. During this first OnGuildCleared
    // m_guild is the old guild, so a hook can release what it holds of it.
    if (m_guild) {
        OnGuildCleared();
        m_guild->RemoveNotify(this);
        m_guild = nullptr;
    }
    if (guild) {
        m_guild = guild;
        m_guild->AddNotify(this);
    }
    if (m_guild)
        OnGuildSet();
    else
        OnGuildCleared();
    Publish(u"moduleGuildGuid", WebUiGuildGuidValue(m_guild));
}

void WuModuleGuildBase::Publish(const char16_t* name, TRef<TwWebValue> value) {
    if (m_binder)
        m_binder->SetProperty(name, value.Get());
}

void WuModuleGuildBase::Unpublish(const char16_t* name) {
    if (m_binder)
        m_binder->UnsetProperty(name);
}

void WuModuleGuildBase::Raise(const char16_t* event, TRef<TwWebValue> payload) {
    if (!m_binder)
        return;
    TRef<TwWebArray> args = TwWebNewArray();
    // Without a payload the event carries an empty argument array, not a null entry.
    if (payload)
        args->Insert(payload, TW_WEB_END);
    m_binder->TriggerEvent(event, args.Get());
}

void WuModuleGuildBase::PublishRepresented() {
    Publish(u"representedGuildGuid",
            WebUiGuildGuidValue(m_guildContext ? m_guildContext->GetLocalCheckedGuild() : nullptr));
}

void WuModuleGuildBase::OnGuildDestroying(GuildClient::CGuild* guild) {
    ASSERTMSG(guild == m_guild, "m_guild == guild");
    // The guild still exists during this call, so SetGuild can unregister from it. The page
    // already reads a zero moduleGuildGuid when lostGuild is raised.
    SetGuild(nullptr);
    Raise(u"lostGuild");
}

void WuModuleGuildBase::OnControlledPlayerChanged(CharClient::CPlayer* previous) {
    if (m_player) {
        // A player other than previous is only forgotten, not called, since its object may be
        // gone. The module guild stays as it was.
        if (m_player == previous)
            m_player->RemoveNotify(this);
        m_player = nullptr;
    }
    if (CharClient::CPlayer* player = m_charContext ? m_charContext->GetControlledPlayer() : nullptr) {
        m_player = player;
        m_player->AddNotify(this);
    }
    Raise(u"playerChanged");
}

void WuModuleGuildBase::OnPlayerDeleted(CharClient::CPlayer* player) {
    if (m_player && m_player == player) {
        m_player->RemoveNotify(this);
        m_player = nullptr;
    }
    Raise(u"playerDestroyed");
}

void WuModuleGuildBase::OnThirdIdChanged(CharClient::CPlayer* player, const Guid& oldId) {
    (void)player, (void)oldId;
    PublishRepresented();
    Raise(u"representedGuildChanged");
}

void WuModuleGuildBase::DoSetModuleGuildByGuid(void* user, TwWebArray* args, IWebPromise* promise) {
    // user must have gone into BindPromise as a WuModuleGuildBase*: the class has several bases,
    // and a void* made from another type could hold a different address.
    WuModuleGuildBase* self = static_cast<WuModuleGuildBase*>(user);
    Guid id{};
    if (!WebUiCheckArgCount(args, 1, promise) || !WebUiGuidArg(args, 0, promise, &id))
        return;
    // The zero Guid is the page's way to choose no guild, so it resolves without a lookup.
    if (GuidIsZero(id)) {
        self->SetGuild(nullptr);
        promise->Resolve(nullptr);
        return;
    }
    GuildClient::CGuild* guild = self->m_guildContext ? self->m_guildContext->FindGuild(id) : nullptr;
    if (!guild) {
        promise->RejectText(u"GuildId does not map to a known guild");
        return;
    }
    self->SetGuild(guild);
    promise->Resolve(nullptr);
}

}  // namespace Ui
