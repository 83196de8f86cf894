/*
 * Answers the hint context's questions about the play from the character context, and tells the
 * console when hints open and close. One host object and one listener serve the whole run:
 * installing hands both to the hint context, removal takes them back. Answers look the controlled
 * player up afresh, so no character pointer is kept between calls.
 */
#include "Vara/Main/MainHintHost.h"

#include "Core/Platform/Common/Console.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace {

CMainHintHost s_host;

// The play's console tells when a hint shows and goes, as it tells the
// dialogs.
class CHintLog final : public HintClient::IHintContextNotify {
public:
    void OnHintShown(const HintClient::HintDef* hint) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the hint %u opens", hint ? hint->id : 0);
    }
    void OnHintDismissed(const HintClient::HintDef* hint, uint32_t) override {
        ConsoleLine(CONSOLE_OUT, "Vl2: the hint %u closes", hint ? hint->id : 0);
    }
    // A destroyed context must not be reached through m_context later; the pointer is null when
    // the listener was never added or has already been taken off.
    void OnContextDestroyed() override {
        if (m_context)
            m_context->RemoveNotify(this);
        m_context = nullptr;
    }

    // Not owned; set when the install step adds the listener.
    HintClient::CContext* m_context = nullptr;
};
CHintLog s_log;

// Asks for the controlled player first: a character without one counts as none.
CharClient::CCharacter* ControlledPlayerCharacter() {
    CharClient::CContext* characters = CharClientContext();
    return characters && characters->GetControlledPlayer() ? characters->GetControlledPlayerCharacter() : nullptr;
}

}  // namespace

bool CMainHintHost::HasControlledCharacter() { return ControlledPlayerCharacter() != nullptr; }

// On false neither output is written, so the caller must test the result before reading them.
bool CMainHintHost::GetPlayer(uint32_t* level, uint32_t* profession) {
    CharClient::CCharacter* character = ControlledPlayerCharacter();
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (!stats)
        return false;
    *level = stats->GetLevel(false);
    *profession = stats->GetProfession();
    return true;
}

// Without a character or its stats the answer is false, the same as for an unrestricted level.
bool CMainHintHost::IsLevelRestricted(uint32_t restriction) {
    CharClient::CCharacter* character = ControlledPlayerCharacter();
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats && CharIsLevelRestricted(restriction, CharClient::CCoreStatsLevelSubject(true, *stats));
}

// Needs the named player only, not its character. The first question for a name creates an empty
// set, and the pointer stays good as other names are added.
std::unordered_set<uint32_t>* CMainHintHost::Record() {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    if (!player || !player->GetName())
        return nullptr;
    return &m_seen[std::u16string(player->GetName())];
}

bool CMainHintHost::HasHintRecord() { return Record() != nullptr; }

bool CMainHintHost::HasSeen(const HintClient::HintDef* hint) {
    const std::unordered_set<uint32_t>* record = Record();
    return hint && record && record->count(hint->id);
}

// Only a hint marked seen is stored; a later call with seen false does not take it out again.
void CMainHintHost::RecordShown(const HintClient::HintDef* hint, bool seen) {
    if (std::unordered_set<uint32_t>* record = Record(); hint && record && seen)
        record->insert(hint->id);
}

void MainHintHostInstall() {
    HintClient::CContext* hints = HintClientContext();
    if (!hints)
        return;
    hints->SetHost(&s_host);
    // Installing again sets the same host but must not add the listener twice.
    if (!hints->IsRegistered(&s_log)) {
        hints->AddNotify(&s_log);
        s_log.m_context = hints;
    }
}

void MainHintHostRemove() {
    HintClient::CContext* hints = HintClientContext();
    if (!hints)
        return;
    if (hints->IsRegistered(&s_log))
        hints->RemoveNotify(&s_log);
    s_log.m_context = nullptr;
    // Clears the host only while it is this one, so a host set by someone else since then stays.
    if (hints->GetHost() == &s_host)
        hints->SetHost(nullptr);
}
