// The emblem step of the view, the guild client's answers to the emblems and
// its word of their changes to the characters' views.

#include "Vara/Main/MainEmblem.h"

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/Console.h"

#include "Vara/AgentView/AvCharClient.h"
#include "Vara/Emblem/EmContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/View/ViewSlots.h"

namespace {

// A guild's emblem record, while the guild client has the guild.
class CGuildEmblems final : public IEmblemGuildSource {
public:
    bool FindGuildEmblem(const Guid& guild, EmblemRecord* out) override {
        GuildClient::CContext* guilds = GuildClientContext();
        GuildClient::CGuild* found = guilds ? guilds->FindGuild(guild) : nullptr;
        if (!found || !found->GetEmblem().HasEmblem())
            return false;
        const GuildClient::CEmblem& emblem = found->GetEmblem();
        out->background = emblem.GetBackground();
        out->foreground = emblem.GetForeground();
        for (unsigned slot = 0; slot < EMBLEM_COLOR_SLOTS; ++slot)
            out->colors[slot] = emblem.GetColour(slot);
        out->flags = emblem.GetFlags();
        return true;
    }
};
CGuildEmblems s_guildEmblems;
// Between the view's start and its stop: the emblem context is there.
bool s_emblemRunning = false;

// Listens to every guild of the guild client while the game runs, those it
// had before and those it makes; the views of the characters playing for a
// guild follow its emblem.
class CGuildEmblemWatch final : public GuildClient::IContextNotify, public GuildClient::IGuildNotify {
public:
    void Listen(GuildClient::CContext* guilds) {
        if (!guilds || m_context)
            return;
        m_context = guilds;
        guilds->AddNotify(this);
        TArray<GuildClient::CGuild*> known;
        guilds->CollectGuilds(&known);
        for (GuildClient::CGuild* guild : known)
            OnGuildAdded(guild);
    }
    void Stop(GuildClient::CContext* guilds) {
        if (!guilds || guilds != m_context)
            return;
        for (GuildClient::CGuild* guild : m_guilds)
            guild->RemoveNotify(this);
        m_guilds.Clear();
        guilds->RemoveNotify(this);
        m_context = nullptr;
    }

    // ---- GuildClient::IContextNotify ----
    void OnGuildAdded(GuildClient::CGuild* guild) override {
        for (GuildClient::CGuild* known : m_guilds)
            if (known == guild)
                return;
        guild->AddNotify(this);
        m_guilds.Add(guild);
    }

    // ---- GuildClient::IGuildNotify ----
    void OnEmblemChanged(GuildClient::CGuild* guild) override {
        if (!s_emblemRunning)
            return;
        const unsigned views = AgentView::AvCharClientGuildEmblemChanged(guild->GetGroupId());
        if (!views)
            return;
        char id[40];
        GuidToStr(guild->GetGroupId(), id, sizeof id);
        ConsoleLine(CONSOLE_OUT, "Vl2: guild %s's emblem changed: %u character%s view%s show%s it", id, views,
                    views == 1 ? "'s" : "s'", views == 1 ? "" : "s", views == 1 ? "s" : "");
    }
    void OnGuildDestroying(GuildClient::CGuild* guild) override {
        guild->RemoveNotify(this);
        for (unsigned i = 0; i < m_guilds.Count(); ++i)
            if (m_guilds[i] == guild) {
                m_guilds.RemoveAt(i);
                break;
            }
        if (s_emblemRunning)
            AgentView::AvCharClientGuildGone(guild->GetGroupId());
    }

private:
    GuildClient::CContext* m_context = nullptr;
    TArray<GuildClient::CGuild*> m_guilds;
};
CGuildEmblemWatch s_emblemWatch;

void ViewAdvanceEmblem(void*, const View::ViewStepArgs& args) { EmblemContextGet()->Advance(args.ms); }

// Leaving the game lets go of every emblem texture, build and loader.
void EmblemLife(void*, View::ViewLifecycle op) {
    if (op == View::LIFE_GAME_LEFT)
        EmblemContextGet()->Clear();
}

}  // namespace

void MainEmblemStart() {
    EmblemSetGuildSource(&s_guildEmblems);
    View::ViewSetStepSlot(View::STEP_EMBLEM, ViewAdvanceEmblem, nullptr);
    View::ViewSetContextSlot(View::CTX_EMBLEM, EmblemLife, nullptr);
    s_emblemRunning = true;
}

void MainEmblemStop() {
    s_emblemRunning = false;
    View::ViewSetStepSlot(View::STEP_EMBLEM, nullptr, nullptr);
    View::ViewSetContextSlot(View::CTX_EMBLEM, nullptr, nullptr);
    const EmblemApplyCounts applied = EmblemApplyCountsGet();
    ConsoleLine(CONSOLE_OUT, "Vl2: emblems: %u models given their guild's emblem, %u the default", applied.guild,
                applied.fallback);
    EmblemShutdown();
    EmblemSetGuildSource(nullptr);
}

void MainEmblemListenToGuilds(GuildClient::CContext* guilds) { s_emblemWatch.Listen(guilds); }

void MainEmblemStopListening(GuildClient::CContext* guilds) { s_emblemWatch.Stop(guilds); }
