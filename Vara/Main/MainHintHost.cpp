#include "Vara/Main/MainHintHost.h"

#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace {

CMainHintHost s_host;

CharClient::CCharacter* ControlledPlayerCharacter() {
    CharClient::CContext* characters = CharClientContext();
    return characters && characters->GetControlledPlayer() ? characters->GetControlledPlayerCharacter() : nullptr;
}

}  // namespace

bool CMainHintHost::HasControlledCharacter() { return ControlledPlayerCharacter() != nullptr; }

bool CMainHintHost::GetPlayer(uint32_t* level, uint32_t* profession) {
    CharClient::CCharacter* character = ControlledPlayerCharacter();
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    if (!stats)
        return false;
    *level = stats->GetLevel(false);
    *profession = stats->GetProfession();
    return true;
}

bool CMainHintHost::IsLevelRestricted(uint32_t restriction) {
    CharClient::CCharacter* character = ControlledPlayerCharacter();
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    return stats && CharIsLevelRestricted(restriction, CharClient::CCoreStatsLevelSubject(true, *stats));
}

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

void CMainHintHost::RecordShown(const HintClient::HintDef* hint, bool seen) {
    if (std::unordered_set<uint32_t>* record = Record(); hint && record && seen)
        record->insert(hint->id);
}

void MainHintHostInstall() {
    if (HintClient::CContext* hints = HintClientContext())
        hints->SetHost(&s_host);
}

void MainHintHostRemove() {
    if (HintClient::CContext* hints = HintClientContext(); hints && hints->GetHost() == &s_host)
        hints->SetHost(nullptr);
}
