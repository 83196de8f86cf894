/*
 * Resolves the owner of the current guild hall to a guild object and reports through one callback
 * when that guild or its name changes. Start registers with the instance, whose notices run
 * Resolve. A guild already known is followed at once; otherwise the guild context is listened to
 * until OnGuildAdded brings the one wanted. Stop undoes these registrations and drops the
 * callback.
 */
#include "Vara/Ui/Widgets/Compass/CpGuildWatch.h"

#include "Vara/World/Mission/MsCliMap.h"

namespace Ui::Compass {

void CCpGuildWatch::Start(void (*changed)(void* context), void* context) {
    // Ends an earlier watch first, so a second Start does not register twice. The new callback may
    // already run inside Start, from Resolve.
    Stop();
    m_changed = changed, m_context = context;
    if ((m_instance = InstanceClientContext()))
        m_instance->AddListener(static_cast<InstanceClient::IContextNotify*>(this));
    Resolve();
}

void CCpGuildWatch::Stop() {
    Forget();
    if (m_instance)
        m_instance->RemoveListener(static_cast<InstanceClient::IContextNotify*>(this));
    m_instance = nullptr;
    m_changed = nullptr, m_context = nullptr;
}

void CCpGuildWatch::Forget() {
    if (m_guild)
        m_guild->RemoveNotify(this);
    if (m_waiting && m_guilds)
        m_guilds->RemoveNotify(this);
    m_guild = nullptr;
    m_guilds = nullptr;
    m_waiting = false;
    m_guildId = {};
}

void CCpGuildWatch::Resolve() {
    // A guild hall's instance is owned by its guild.
    const Guid owner = m_instance && MissionCurrentMapFlag23() ? m_instance->GetOwnerGuid() : Guid{};
    // The same owner with its guild already followed needs no new registration and no report.
    // While waiting m_guild is null, so the search runs again.
    if (m_guild && GuidEqual(owner, m_guildId))
        return;
    const bool had = m_guild != nullptr;
    Forget();
    GuildClient::CContext* guilds = GuildClientContext();
    if (!GuidIsZero(owner) && guilds) {
        m_guildId = owner;
        if (GuildClient::CGuild* guild = guilds->FindGuild(owner)) {
            Follow(guild);
        } else {
            // Until the guild context has it.
            m_guilds = guilds;
            m_guilds->AddNotify(this);
            m_waiting = true;
        }
    }
    // Losing a guild counts as a change too, which is why had is taken before Forget; merely
    // starting to wait reports nothing.
    if (had || m_guild)
        Changed();
}

void CCpGuildWatch::Follow(GuildClient::CGuild* guild) {
    m_guild = guild;
    m_guild->AddNotify(this);
}

void CCpGuildWatch::OnGuildAdded(GuildClient::CGuild* guild) {
    if (!m_waiting || !guild || !GuidEqual(guild->GetGroupId(), m_guildId))
        return;
    m_guilds->RemoveNotify(this);
    m_guilds = nullptr;
    m_waiting = false;
    Follow(guild);
    Changed();
}

void CCpGuildWatch::OnNameChanged(GuildClient::CGuild* guild) {
    ASSERTMSG(guild == m_guild, "m_guild == guild");
    if (guild == m_guild)
        Changed();
}

void CCpGuildWatch::OnGuildDestroying(GuildClient::CGuild* guild) {
    ASSERTMSG(guild == m_guild, "m_guild == guild");
    if (guild != m_guild)
        return;
    // The members are cleared before Changed, so the callback already finds no guild and AppendTo
    // returns the caption as it was.
    m_guild->RemoveNotify(this);
    m_guild = nullptr;
    m_guildId = {};
    Changed();
}

TextCoded CCpGuildWatch::AppendTo(TextCoded caption, TArray<char16_t>* buffer) const {
    if (!m_guild)
        return caption;
    const TextCoded name = m_guild->GetNameText(buffer);
    const TextCoded hall = TextAppendStr(caption, CP_TEXT_GUILD_HALL);
    return TextAppendStrWithParams(hall, CP_TEXT_GUILD_NAME, {TextParam::Coded(CP_TEXT_PARAM_GUILD, name)});
}

}  // namespace Ui::Compass
