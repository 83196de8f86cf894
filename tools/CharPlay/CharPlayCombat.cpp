// vl2-charplay's combat steps over the interface's combat record.

#include "tools/CharPlay/CharPlayCombat.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "Core/Platform/Common/Time.h"
#include "Engine/Agent/AgAgent.h"
#include "Engine/Text/TextNotation.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Ui/Services/CombatTracker/CombatTracker.h"
#include "Vara/Ui/Services/CombatTracker/DamageLog.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// Maps script step names onto the interface's combat tracker and damage log, and prints what the
// two report back. CharPlayCombatCall picks the step, Start enters play and registers s_printer
// with both, and the printer's callbacks write the output. Script time lives in s_now, which moves
// only in the advance step, just before both services advance by the same amount. The tracker's
// IsInitialized is the one test for being in play, so advancing and stopping depend on an earlier
// start.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("combat", format, args);
    va_end(args);
}

// The script's time: the record's events age by the steps' milliseconds.
// The platform's clock reads it from its own threads too (the timer's).
std::atomic<uint32_t> s_now{1000};
// Relaxed order is enough: the count is the only thing shared, and no other data is published
// through it.
uint32_t Now() { return s_now.load(std::memory_order_relaxed); }

// Gives 0 for a null agent, so the callbacks can print without a check of their own.
uint32_t IdOf(const CAgent* agent) { return agent ? agent->GetAgentId() : 0; }

struct CPrinter final : Ui::ICombatTrackerNotify, Ui::IDamageLogNotify {
    void OnCombatantAdded(CAgent* agent) override { Print("combatant %u added", IdOf(agent)); }
    void OnCombatantRemoved(CAgent* agent) override { Print("combatant %u removed", IdOf(agent)); }
    void OnEventAdded(Ui::CCombatTrackerEvent* e) override {
        // The temporary hit count string lives until the end of this full statement, so its
        // c_str() holds through the Print call.
        Print("event added: %s of %u on %u (%g, %g)%s%s%s", Ui::CombatTrackerEventTypeName(e->GetEventType()),
              e->GetSourceAgentId(), e->GetTargetAgentId(), e->GetFirstAmount(), e->GetSecondAmount(),
              e->IsCritical() ? " critical" : "", e->IsFumble() ? " fumble" : "",
              e->GetHitCount() ? (" hits " + std::to_string(e->GetHitCount())).c_str() : "");
        TArray<char16_t> line;
        uint32_t channel = 0;
        if (Ui::CombatTrackerGet()->BuildChatLine(e, &line, &channel)) {
            TArray<char16_t> notation;
            TextNotationFormat(line.Data(), 4096, &notation);
            std::string text;
            // Stops at the count or the first zero, whichever comes first. Each UTF-16 unit from
            // 0x80 up becomes one '?', so a surrogate pair prints two.
            for (unsigned i = 0; i < notation.Count() && notation[i]; ++i)
                text += notation[i] < 0x80 ? static_cast<char>(notation[i]) : '?';
            Print("line on channel %u: %s", channel, text.c_str());
        }
    }
    void OnEventRemoved(Ui::CCombatTrackerEvent* e) override {
        Print("event removed: %s of %u on %u", Ui::CombatTrackerEventTypeName(e->GetEventType()), e->GetSourceAgentId(),
              e->GetTargetAgentId());
    }
    void OnWarningStateChanged(CAgent* agent, int state) override {
        Print("warning of %u: state %d", IdOf(agent), state);
    }
    void OnShutdown() override {
        Print("shutdown");
        // Ends the tracker registration here; CharPlayCombatStop takes the printer off the damage
        // log only.
        Ui::CombatTrackerGet()->UnregisterNotify(this);
    }
    void OnDeathLogReady() override {
        Ui::CDamageLog* log = Ui::DamageLogGet();
        Print("death log ready: %u entries", log->GetEntryCount());
        for (const Ui::CDamageLogEntry* entry = log->GetLastEntry(); entry; entry = log->GetPrevEntry(entry))
            Print("  %g from source %d, %.1f s ago", entry->GetTotal(), entry->GetSourceIndex(), entry->GetAge());
    }
};
CPrinter s_printer;

bool Start() {
    Ui::CCombatTracker* tracker = Ui::CombatTrackerGet();
    // Refusing a second start keeps the printer from being registered twice.
    if (tracker->IsInitialized())
        return false;
    // The clock is replaced before either service enters play, so times they take from it on entry
    // are already script time.
    TimeSetOverride(&Now, nullptr);
    tracker->EnterVara();
    tracker->RegisterNotify(&s_printer);
    CharClient::CContext* context = CharClientContext();
    unsigned cursor = 0;
    // Only characters present at this moment are added by this step.
    while (CharClient::CCharacter* character = context->CharacterIterate(&cursor))
        tracker->AddCombatant(character->GetAgent());
    Ui::DamageLogGet()->EnterVara();
    Ui::DamageLogGet()->RegisterNotify(&s_printer);
    return true;
}

}  // namespace

// With a wrong count of numbers, combat-advance falls through to false like an unknown name, and
// *ok stays untouched.
bool CharPlayCombatCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    if (name == "combat-start") {
        *ok = Start();
    } else if (name == "combat-advance" && n.size() == 1) {
        Ui::CCombatTracker* tracker = Ui::CombatTrackerGet();
        *ok = tracker->IsInitialized();
        // Time passes in slices of at most 100 ms: 250 runs as 100, 100 and 50, passed on as 0.1,
        // 0.1 and 0.05 seconds. Zero runs no slice and still holds while in play.
        for (uint32_t left = n[0]; *ok && left;) {
            const uint32_t step = left < 100 ? left : 100;
            s_now += step;
            left -= step;
            tracker->Advance(step / 1000.0f);
            Ui::DamageLogGet()->Advance(step / 1000.0f);
        }
    } else if (name == "combat-stop") {
        *ok = Ui::CombatTrackerGet()->IsInitialized();
        // *ok is read first, because stopping leaves play.
        CharPlayCombatStop();
    } else {
        return false;
    }
    return true;
}

void CharPlayCombatStop() {
    Ui::CCombatTracker* tracker = Ui::CombatTrackerGet();
    if (!tracker->IsInitialized())
        return;
    // The platform clock comes back last, so leaving play still runs on script time. s_now keeps
    // its value, and a later start continues from it.
    Ui::DamageLogGet()->UnregisterNotify(&s_printer);
    tracker->LeaveVara();
    TimeSetOverride(nullptr, nullptr);
}
