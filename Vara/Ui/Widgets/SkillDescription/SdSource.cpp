// The sources of skill descriptions.

#include "Vara/Ui/Widgets/SkillDescription/SdSource.h"

#include "Core/Basics/Assert.h"
#include "Vara/Char/Cli/CharCliStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliKennel.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Const/ConstTable.h"

namespace Ui {

// Answers what a skill description asks about the skill's user, with reference counts deciding how
// long each source lives. A new source starts at a count of 0, so it should go straight into a
// CSdSourceRef, whose destructor ends up here and deletes the source at the last release. Sources
// tied to a character hold a plain pointer and register for its destruction, when they clear the
// pointer and go on without it. SdSetSkillTiming uses a source only to choose between a skill's
// two sequences.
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
    // The pointer is null once the character was destroyed, so a registration is removed either
    // there or here, not twice.
    if (m_character)
        m_character->RemoveNotify(this);
}

uint32_t CSdCharacter::GetAttribute(uint32_t attribute) const {
    // A living character may still have no core stats; it then answers the same default as one
    // that has gone.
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
    // Clearing the pointer is what makes the getters fall back to their defaults and keeps the
    // destructor from touching the destroyed character.
    m_character = nullptr;
}

namespace {

// Levels come with the skill's record or the server's summon: one past the
// tables' last row is read as the last.
uint32_t SD_SOURCE_Level(uint32_t level) { return std::min(level, CHAR_MAX_LEVEL_MAX); }

uint32_t SD_SOURCE_Round(double v) {
    // The finite test comes before the upper limit, so infinity gives 0 and not the maximum. NaN
    // passes the first comparison as false and is caught by the same test. Halves round up: 2.5
    // gives 3.
    return v <= 0 || !std::isfinite(v) ? 0 : v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(std::lround(v));
}

}  // namespace

CSdSpecies::CSdSpecies(const void* speciesDef, CharClient::CCharacter* owner, uint32_t level)
    : m_speciesDef(speciesDef), m_owner(owner), m_level(SD_SOURCE_Level(level)) {
    ASSERTMSG(m_speciesDef, "speciesDef");
    if (m_owner)
        m_owner->AddNotify(this);
}

CSdSpecies::~CSdSpecies() {
    if (m_owner)
        m_owner->RemoveNotify(this);
}

uint32_t CSdSpecies::GetAttribute(uint32_t attribute) const {
    const uint32_t flags =
        CharClient::ProgressContentU32(m_speciesDef, CharClient::CharKennelSchema::SPECIES_FLAGS);
    // Owner attributes apply only while the owner exists. After its destruction the same species
    // falls through to the table value below, while an owner without stats gives 0.
    if (m_owner && (flags & FLAGS_OWNER_ATTRIBUTES)) {
        const CharClient::CCoreStats* stats = m_owner->GetCoreStats();
        return stats ? stats->GetAttributeValue(attribute) : 0;
    }
    if (attribute >= 1 && attribute <= 4)
        return SD_SOURCE_Round(ConstGetMonsterAttribute(m_level));
    // The species carry no attribute profiles here: their multipliers are 1
    // and their sums 0.
    return 0;
}

void CSdSpecies::OnCharacterDestroyed(CharClient::CCharacter* character) {
    ASSERTMSG(character == m_owner, "character == m_character");
    if (character != m_owner)
        return;
    m_owner->RemoveNotify(this);
    m_owner = nullptr;
}

CSdGadget::CSdGadget(const void* gadgetDef, uint32_t level) : m_gadgetDef(gadgetDef), m_level(SD_SOURCE_Level(level)) {
    ASSERTMSG(m_gadgetDef, "gadget");
}

uint32_t CSdGadget::GetAttribute(uint32_t attribute) const {
    if (attribute != 1)
        return 0;
    // The record holds the float's bits as a 32-bit word. Copying the bytes keeps the bit pattern,
    // where a cast would convert the number.
    const uint32_t bits = CharClient::ProgressContentU32(m_gadgetDef, POWER_SCALE);
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    const double power = static_cast<double>(scale) * ConstGetGadgetPower(m_level);
    // A scale of 0.5 on a table value of 101 gives 50.5 and rounds to 51. A product of 0.1 rounds
    // to 0 and is raised to 1.
    return std::max(1u, SD_SOURCE_Round(power));
}

void SdSetSkillTiming(const CSdSource* source, SkpSkillTiming* timing, const void* skillDef) {
    constexpr uint32_t FLAG_LOCALE_0 = 1u << 26, FLAG_LOCALE_1 = 1u << 28;
    const uint32_t flags = CharClient::SkillGetFlags(skillDef);
    // Without flag 28 the result is false for every source. With both flags set it depends on the
    // source, and a null source gives false.
    const bool alternate =
        (flags & FLAG_LOCALE_1) && (!(flags & FLAG_LOCALE_0) || (source && source->IsLocaleOne()));
    SkpSetSkillTiming(timing, skillDef, alternate);
}

}  // namespace Ui
