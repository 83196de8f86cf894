// vl2-charplay's competitive-play steps and their printer.

#include "tools/CharPlay/CharPlayPex.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "Vara/World/PvpExternal/PexContext.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("account", format, args);
    va_end(args);
}

class CPexPrinter final : public PvpExternalClient::IContextNotify {
public:
    void ServerNotice(uint64_t value) override { Print("pvp notice %016" PRIx64, value); }
    bool m_watching = false;
};

CPexPrinter s_printer;

// Queue n's id: n in its first and last words.
Guid QueueId(uint32_t n) {
    Guid id = {};
    id.data1 = n;
    id.data4[7] = static_cast<uint8_t>(n);
    return id;
}

}  // namespace

void CharPlayPexStartup() {
    PexCliContextStartup();
    // The tool keeps no preferences.
    PvpExternalClient::PexHooks hooks;
    hooks.prefs = [] { return static_cast<CPrefContext*>(nullptr); };
    PvpExternalClient::PexSetHooks(hooks);
}

bool CharPlayPexCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    PvpExternalClient::CContext* pex = PvpExternalClientContext();
    if (name == "pex-watch" && n.empty()) {
        *ok = pex != nullptr;
        if (*ok && !s_printer.m_watching) {
            pex->AddContextNotify(&s_printer);
            s_printer.m_watching = true;
        }
    } else if (name == "pex-join" && n.size() == 1) {
        *ok = pex != nullptr;
        if (*ok) {
            Print("join queue %u with queue bits %08x", n[0], pex->GetEffectiveQueueBits());
            pex->JoinQueue(QueueId(n[0]));
        }
    } else {
        return false;
    }
    return true;
}

void CharPlayPexStop() {
    if (PvpExternalClient::CContext* pex = PvpExternalClientContext(); pex && s_printer.m_watching)
        pex->RemoveContextNotify(&s_printer);
    s_printer.m_watching = false;
}
