#include "Vara/World/Device/DvGameWorld.h"

#include <cstring>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliHealth.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/World/Wvw/WvwCliContext.h"

namespace Device {

namespace {

CharClient::CCharacter* Controlled() {
    CharClient::CContext* characters = CharClientContext();
    return characters ? characters->GetControlledCharacter() : nullptr;
}

CharClient::CCoreStats* CoreStats() {
    CharClient::CCharacter* character = Controlled();
    return character ? character->GetCoreStats() : nullptr;
}

}  // namespace

bool DvGameWorld::HasControlledCharacter() { return Controlled() != nullptr; }

const char16_t* DvGameWorld::CharacterName() {
    CharClient::CCharacter* character = Controlled();
    const char16_t* name = character ? character->GetName() : nullptr;
    return name ? name : u"";
}

uint32_t DvGameWorld::CharacterLevel() {
    CharClient::CCoreStats* stats = CoreStats();
    return stats ? stats->GetLevel() : 0;
}

uint32_t DvGameWorld::Attribute(unsigned index) {
    CharClient::CCoreStats* stats = CoreStats();
    return stats ? stats->GetAttributeValue(index) : 0;
}

float DvGameWorld::Health() {
    CharClient::CCharacter* character = Controlled();
    return character && character->GetHealth() ? character->GetHealth()->GetHealth() : 0.0f;
}

bool DvGameWorld::IsOnWvwMap() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw && wvw->IsOnWvwMap();
}

uint32_t DvGameWorld::WvwCountdownMs() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetCountdownB() : 0;
}

const void* DvGameWorld::LastCompletedTier() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetLastCompletedTier() : nullptr;
}

bool DvGameWorld::ScoreTier(uint32_t* start, uint32_t* end, float* bonus, TextCoded* name) {
    WvwClient::CContext* wvw = WvwClientContext();
    *bonus = 0.0f;
    *name = TextCoded();
    *start = *end = 0;
    return wvw && wvw->GetScoreTier(wvw->GetClientTeam(), start, end) != nullptr;
}

uint32_t DvGameWorld::CharacterWvwTeam() {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetClientTeam() : 0;
}

uint32_t DvGameWorld::TeamScore(uint32_t team) {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetScore(team) : 0;
}

bool DvGameWorld::TeamHasWorld(uint32_t team) {
    WvwClient::CContext* wvw = WvwClientContext();
    if (!wvw)
        return false;
    const Guid world = wvw->GetTeamWorld(team);
    const Guid zero{};
    return std::memcmp(&world, &zero, sizeof world) != 0;
}

TextCoded DvGameWorld::TeamName(uint32_t team) {
    WvwClient::CContext* wvw = WvwClientContext();
    return wvw ? wvw->GetTeamName(team) : TextCoded();
}

}  // namespace Device
