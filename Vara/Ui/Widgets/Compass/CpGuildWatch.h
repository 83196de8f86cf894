#pragma once
// The guild whose hall the player stands in, for the compass's caption: the
// guild hall's owner as the instance names it, found in the guild context
// now or when it arrives there, followed until it or the hall goes. Its
// owner hears each change of the guild or its name. Client context thread
// only.

#include "Core/Basics/StrGuid.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/World/Instance/InsCliContext.h"

namespace Ui::Compass {

// The caption's guild part: text 49785, then 49234 with the guild's name.
constexpr uint32_t CP_TEXT_GUILD_HALL = 49785, CP_TEXT_GUILD_NAME = 49234;
constexpr uint32_t CP_TEXT_PARAM_GUILD = 13;

class CCpGuildWatch final : private InstanceClient::IContextNotify,
                            private GuildClient::IContextNotify,
                            private GuildClient::IGuildNotify {
public:
    // changed: called (with context) whenever the guild or its name changes.
    void Start(void (*changed)(void* context), void* context);
    void Stop();
    ~CCpGuildWatch() { Stop(); }

    // The guild of the hall (null: not in a hall, or not known yet).
    GuildClient::CGuild* GetGuild() const { return m_guild; }
    bool IsWaiting() const { return m_waiting; }
    // The caption text followed by the guild's part (unchanged without a
    // guild); buffer keeps the guild's name text.
    TextCoded AppendTo(TextCoded caption, TArray<char16_t>* buffer) const;

private:
    // Finds the hall's guild again (the instance told its owner anew).
    void Resolve();
    void Follow(GuildClient::CGuild* guild);
    void Forget();
    void Changed() const {
        if (m_changed)
            m_changed(m_context);
    }

    // InstanceClient::IContextNotify
    void OnInstanceInfo() override { Resolve(); }
    // GuildClient::IContextNotify
    void OnGuildAdded(GuildClient::CGuild* guild) override;
    // GuildClient::IGuildNotify
    void OnNameChanged(GuildClient::CGuild* guild) override;
    void OnGuildDestroying(GuildClient::CGuild* guild) override;

    void (*m_changed)(void*) = nullptr;
    void* m_context = nullptr;
    InstanceClient::CContext* m_instance = nullptr;
    GuildClient::CContext* m_guilds = nullptr;
    GuildClient::CGuild* m_guild = nullptr;
    Guid m_guildId = {};
    bool m_waiting = false;
};

}  // namespace Ui::Compass
