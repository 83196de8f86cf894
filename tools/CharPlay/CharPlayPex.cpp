// vl2-charplay's competitive-play steps and their printer.

#include "tools/CharPlay/CharPlayPex.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "Vara/World/PvpExternal/PexContext.h"
#include "tools/CharPlay/CharPlayPortal.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// Drives the competitive-play context from script steps and prints the outcome as "account" or
// "pvp" lines. One static listener, s_printer, both prints notices and records which answers have
// come in, and the waiting steps poll those flags while CharPlayPortalPump runs the client.
// CharPlayPexStartup comes first, then the steps, and CharPlayPexStop last, which undoes the start
// and the registration as far as they were made.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("account", format, args);
    va_end(args);
}

__attribute__((format(printf, 1, 2))) void PrintPvp(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("pvp", format, args);
    va_end(args);
}

// The two change notifications only raise flags, which the wait in pex-start reads. m_watching and
// m_started record what this tool did to the context, so that stopping undoes just that.
class CPexPrinter final : public PvpExternalClient::IContextNotify {
public:
    void ServerNotice(uint64_t value) override { Print("pvp notice %016" PRIx64, value); }
    void VaraModesChanged() override { m_modes = true; }
    void OwnStatsChanged() override { m_stats = true; }
    bool m_watching = false;
    bool m_started = false;
    bool m_modes = false;
    bool m_stats = false;
};

CPexPrinter s_printer;

// Queue n's id: n in its first and last words.
Guid QueueId(uint32_t n) {
    Guid id = {};
    id.data1 = n;
    // The last byte takes the low eight bits while data1 takes the full number. Queue 5 gives
    // 00000005-0000-0000-0000-000000000005; queue 300 has 300 in data1 and 44 in the last byte.
    id.data4[7] = static_cast<uint8_t>(n);
    return id;
}

}  // namespace

void CharPlayPexStartup() {
    PexCliContextStartup();
    // The tool keeps no preferences.
    PvpExternalClient::PexHooks hooks;
    // The cast gives the lambda the pointer type as its result, which a bare nullptr would not.
    hooks.prefs = [] { return static_cast<CPrefContext*>(nullptr); };
    PvpExternalClient::PexSetHooks(hooks);
}

bool CharPlayPexCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    // May be null, so each step tests it before use and reports failure through *ok.
    PvpExternalClient::CContext* pex = PvpExternalClientContext();
    if (name == "pex-watch" && n.empty()) {
        *ok = pex != nullptr;
        // Repeating pex-watch still succeeds but does not register the printer again, which keeps
        // one removal enough at the stop.
        if (*ok && !s_printer.m_watching) {
            pex->AddContextNotify(&s_printer);
            s_printer.m_watching = true;
        }
    } else if (name == "pex-start" && n.empty()) {
        // As the view starts it: the context follows the portal's channels
        // and asks the PvP service for its queues, its game modes and the
        // player's statistics, which are waited for.
        *ok = pex != nullptr && !pex->IsStartedUp();
        if (*ok) {
            // The printer must listen before StartUp, or an answer announced during it would be
            // missed and the wait below would run to its limit.
            if (!s_printer.m_watching) {
                pex->AddContextNotify(&s_printer);
                s_printer.m_watching = true;
            }
            // Set before the answers are awaited, so CharPlayPexStop shuts the context down even
            // when the service stays silent.
            s_printer.m_started = true;
            pex->StartUp();
            *ok = CharPlayPortalPump([pex] { return s_printer.m_modes && s_printer.m_stats && pex->TolmCount() == 2; });
            if (*ok)
                PrintPvp("the PvP context started: %u queues, game modes and the player's statistics known (%u wins)", pex->TolmCount(),
                         pex->GetAggregateStats().Wins);
            else
                PrintPvp("the PvP service did not answer");
        }
    } else if (name == "pex-roster" && n.empty()) {
        // The portal's roster channel with the player reaches the context.
        *ok = pex != nullptr && pex->IsStartedUp() &&
              CharPlayPortalPump([pex] { return pex->GetRoster() && pex->GetRoster()->IsSubmitted(); });
        if (*ok) {
            // Not null here: the pump's last test saw a submitted roster, and no frame has run
            // since.
            const PvpExternalClient::PexCliRoster* roster = pex->GetRoster();
            PrintPvp("the PvP context holds a roster for %s queue, submitted, its match %s: a match is %s", roster->GetTolm() ? "a listed" : "an unknown",
                     roster->IsMatchPlaying() ? "playing" : "not playing", pex->IsMatchPending() ? "pending" : "not pending");
        }
    } else if (name == "pex-join" && n.size() == 1) {
        *ok = pex != nullptr;
        if (*ok) {
            Print("join queue %u with queue bits %08x", n[0], pex->GetEffectiveQueueBits());
            pex->JoinQueue(QueueId(n[0]));
        }
    } else {
        // Reached also by a known name with the wrong count of numbers, so the caller sees it as
        // not a step of this group. *ok is then already true and means nothing.
        return false;
    }
    return true;
}

// Shuts the context down while the printer is still registered, then removes the printer. The
// flags are cleared even when the context is already gone.
void CharPlayPexStop() {
    PvpExternalClient::CContext* pex = PvpExternalClientContext();
    if (pex && s_printer.m_started)
        pex->ShutDown();
    if (pex && s_printer.m_watching)
        pex->RemoveContextNotify(&s_printer);
    s_printer.m_watching = false;
    s_printer.m_started = false;
}
