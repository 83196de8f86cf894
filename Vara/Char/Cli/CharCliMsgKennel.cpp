// Handlers of the kennel messages: each finds the character of its agent id
// and its kennel (a missing one drops the message with its check text) and
// hands the fields to one kennel operation; creation and destruction act on
// the character.

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"

using namespace CharClient;

namespace {

// A null character gives null without a report, since the callers have already reported it.
CKennel* KennelOf(uint32_t msgId, CCharacter* character) {
    if (!character)
        return nullptr;
    CKennel* kennel = character->GetKennel();
    if (!kennel)
        CharMsgDrop(msgId, "kennel");
    return kennel;
}

CKennel* KennelTarget(uint32_t msgId, uint32_t agentId) { return KennelOf(msgId, CharMsgCharacter(msgId, agentId)); }

// The answer is true even for a refusal; the callers ignore it and return true themselves.
bool Applied(uint32_t msgId, bool applied) {
    if (!applied)
        CharMsgDrop(msgId, "refused by the kennel");
    return true;
}

// A companion field: id 0 is none; another id must name a record.
bool CompanionOf(uint32_t msgId, uint32_t id, KennelRecord* out) {
    *out = KennelRecord{};
    // The output was cleared just above, so id 0 succeeds with an empty record and nothing is left
    // over from an earlier use. The content is searched only for other ids.
    if (!id || CharCliGetKennelContent().FindCompanion(id, out))
        return true;
    CharMsgDrop(msgId, "companionDef");
    return false;
}

// Follows the same rule as CompanionOf: id 0 succeeds with an empty record, and an unknown id is
// reported and fails.
bool SectorOf(uint32_t msgId, uint32_t id, KennelRecord* out) {
    *out = KennelRecord{};
    if (!id || CharCliGetKennelContent().FindSector(id, out))
        return true;
    CharMsgDrop(msgId, "sectorDef");
    return false;
}

bool Recv239(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv239>(record);
    CCharacter* character = CharMsgCharacter(239, m.agentId);
    if (!character)
        return true;
    uint32_t words[32] = {};
    // The count is cut to the size of the local array. A message with 3 words fills the first
    // three and leaves the other 29 at zero; one with 40 would pass on 32 and ignore the rest.
    const uint32_t count = m.bitsCount <= 32 ? m.bitsCount : 32;
    for (uint32_t i = 0; i < count; ++i)
        words[i] = m.bits[i].word;
    if (!character->CreateKennel(m.a, m.b, words, count))
        CharMsgDrop(239, "!m_kennel");
    return true;
}

bool Recv240(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv240>(record);
    if (CCharacter* character = CharMsgCharacter(240, m.agentId)) {
        // The kennel must have been created by message 239 before listeners can be told it is
        // ready.
        if (!character->GetKennel())
            return CharMsgDrop(240, "m_kennel");
        character->Notify(&ICharacterNotify::OnKennelReady);
    }
    return true;
}

bool Recv241(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv241>(record);
    if (CCharacter* character = CharMsgCharacter(241, m.agentId); character && !character->DestroyKennel())
        CharMsgDrop(241, "m_kennel");
    return true;
}

bool Recv242(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv242>(record);
    if (CKennel* kennel = KennelTarget(242, m.agentId))
        kennel->SetValueA(m.value);
    return true;
}

bool Recv243(void*, const void*) {
    // This message names no agent, so the controlled character is used and its absence has to be
    // reported here.
    CCharacter* character = CharClientContext()->GetControlledCharacter();
    if (!character)
        return CharMsgDrop(243, "character");
    if (CKennel* kennel = KennelOf(243, character))
        kennel->NotifyControlledKennel();
    return true;
}

bool Recv244(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv244>(record);
    // A slot equal to the number of slots is allowed and stands for no slot; only larger values
    // are dropped.
    if (m.equipSlot > CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return CharMsgDrop(244, "equipSlot <= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    // A real slot needs a pet agent. With N slots, 0 to N-1 require a nonzero agent id, while N
    // passes with id 0.
    if (m.equipSlot != CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS && !m.petAgentId)
        return CharMsgDrop(244, "message.equipSlot == CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS || message.petAgentId");
    if (CKennel* kennel = KennelTarget(244, m.agentId))
        Applied(244, kennel->ActivatePet(m.equipSlot, m.petAgentId));
    return true;
}

bool Recv245(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv245>(record);
    CKennel* kennel = KennelTarget(245, m.agentId);
    if (!kennel)
        return true;
    // Here the bound is strict, unlike in message 244: a pet can only be stored in a real slot, so
    // N itself is refused.
    if (m.equipSlot >= CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS)
        return CharMsgDrop(245, "equipSlot < CHAR_KENNEL_RANGER_PET_EQUIP_SLOTS");
    // A null or empty name skips the text check and is handed on as it came, so SetPetSlot has to
    // accept both.
    if (m.name && m.name[0] && !CharMsgLiteralOk(245, m.name, "name"))
        return true;
    KennelRecord companion, sector;
    // Both records are resolved before the kennel is touched, so an unknown sector cannot leave a
    // slot with only its companion changed. The first failure ends the test and is the only one
    // reported.
    if (!CompanionOf(245, m.companionId, &companion) || !SectorOf(245, m.sectorId, &sector))
        return true;
    Applied(245, kennel->SetPetSlot(m.equipSlot, m.name, companion, sector));
    return true;
}

bool Recv246(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv246>(record);
    if (CKennel* kennel = KennelTarget(246, m.agentId))
        kennel->SetPetModeFromServer(m.mode);
    return true;
}

bool Recv247(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv247>(record);
    if (CKennel* kennel = KennelTarget(247, m.agentId))
        kennel->StartSwapCountdown(m.milliseconds);
    return true;
}

bool Recv248(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv248>(record);
    CCharacter* character = CharMsgCharacter(248, m.agentId);
    if (!character)
        return true;
    // The kennel is fetched without KennelTarget because the character itself is needed for the
    // notification below.
    CKennel* kennel = character->GetKennel();
    if (!kennel)
        return CharMsgDrop(248, "m_kennel");
    // The turret is set first, so listeners that read the kennel from OnTurretChanged see the new
    // one.
    kennel->SetTurret(m.turretAgentId);
    character->Notify(&ICharacterNotify::OnTurretChanged);
    return true;
}

bool Recv249(void*, const void* record) {
    const auto& m = CharMsgRecord<CharMsgSrv249>(record);
    CKennel* kennel = KennelTarget(249, m.agentId);
    if (!kennel)
        return true;
    KennelRecord companion;
    // Id 0 is an error here, unlike in CompanionOf, because an unlock without a companion has no
    // meaning.
    if (!m.companionId || !CharCliGetKennelContent().FindCompanion(m.companionId, &companion))
        return CharMsgDrop(249, "companionDef");
    Applied(249, kennel->UnlockCompanion(companion));
    return true;
}

}  // namespace

// As each handler casts its record unchecked, an id must stand beside its own function.
const CharMsgHandlerEntry g_charMsgKennelHandlers[] = {
    {239, &Recv239}, {240, &Recv240}, {241, &Recv241}, {242, &Recv242}, {243, &Recv243}, {244, &Recv244},
    {245, &Recv245}, {246, &Recv246}, {247, &Recv247}, {248, &Recv248}, {249, &Recv249},
};
const unsigned g_charMsgKennelHandlerCount = sizeof g_charMsgKennelHandlers / sizeof g_charMsgKennelHandlers[0];
