// The emblem step of the view and the guild client's answers to the emblems.

#include "Vara/Main/MainEmblem.h"

#include "Core/Platform/Common/Console.h"

#include "Vara/Emblem/EmContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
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

void ViewAdvanceEmblem(void*, const View::ViewStepArgs& args) { EmblemContextGet()->Advance(args.ms); }

}  // namespace

void MainEmblemStart() {
    EmblemSetGuildSource(&s_guildEmblems);
    View::ViewSetStepSlot(View::STEP_EMBLEM, ViewAdvanceEmblem, nullptr);
}

void MainEmblemStop() {
    View::ViewSetStepSlot(View::STEP_EMBLEM, nullptr, nullptr);
    const EmblemApplyCounts applied = EmblemApplyCountsGet();
    ConsoleLine(CONSOLE_OUT, "Vl2: emblems: %u models given their guild's emblem, %u the default", applied.guild,
                applied.fallback);
    EmblemShutdown();
    EmblemSetGuildSource(nullptr);
}
