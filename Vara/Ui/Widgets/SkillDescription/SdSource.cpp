// The sources of skill descriptions.

#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"

#include "Core/Basics/Assert.h"
#include "Vara/Char/Cli/CharCliStats.h"

namespace Ui {

void CSdSource::Release() {
    ASSERTMSG(m_refCount, "m_refCount.count");
    if (!m_refCount)
        return;
    if (--m_refCount == 0)
        delete this;
}

CSdCharacter::CSdCharacter(CharClient::CCharacter* character) : m_character(character) {
    ASSERTMSG(m_character, "m_character");
    if (m_character)
        m_character->AddNotify(this);
}

CSdCharacter::~CSdCharacter() {
    if (m_character)
        m_character->RemoveNotify(this);
}

uint32_t CSdCharacter::GetAttribute(uint32_t attribute) const {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetAttributeValue(attribute) : 0;
}

uint32_t CSdCharacter::GetLevel() const {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetLevel() : 1;
}

uint32_t CSdCharacter::GetProfession() const {
    const CharClient::CCoreStats* stats = m_character ? m_character->GetCoreStats() : nullptr;
    return stats ? stats->GetProfession() : 0;
}

bool CSdCharacter::IsPlayer() const { return m_character && m_character->IsPlayer(); }

void CSdCharacter::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_character, "character == m_character");
    if (character != m_character)
        return;
    m_character->RemoveNotify(this);
    m_character = nullptr;
}

}  // namespace Ui
