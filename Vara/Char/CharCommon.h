#pragma once
// Small character rules shared by the character object, the inventory, the
// kennel and the crafting code.

#include <cstdint>

#include "Core/Collections/Array.h"

class ISkillbarOwner;
class TBitArray;

enum ECharLocale : uint32_t { CHAR_LOCALE_LAND = 0, CHAR_LOCALE_AQUATIC = 1, CHAR_LOCALE_WATER_OTHER = 2 };

// Agent types of the game layer's agents: the agent world asks the factory
// of an agent's type for its listener.
constexpr uint32_t AGENT_TYPE_CHAR = 0;
constexpr uint32_t AGENT_TYPE_GADGET = 10;
constexpr uint32_t AGENT_TYPE_ATTACK_TARGET = 11;

constexpr uint32_t CHAR_INVENTORY_BAGS_MAX = 10;
constexpr uint32_t CHAR_INVENTORY_VIP_BAG_COUNT = 2;
constexpr uint32_t CHAR_CRAFTING_DISCIPLINES = 9;  // also "no discipline"
constexpr uint32_t CHAR_WORLD_ID_LIMIT = 0x100000;

namespace CharCommon {

bool IsLocaleInWater(uint32_t locale);
bool IsLocaleAquatic(uint32_t locale);
// Agent states 0-3 are on land, 4-5 keep the current locale, 6-7 aquatic, 8-9 the other water.
uint32_t LocaleFromAgentState(uint32_t agentState, uint32_t currentLocale);
// Pet slots pair 0 with 1 and 2 with 3.
uint32_t PairedPetSlot(uint32_t petSlot);

enum EBagSlotState : uint8_t { BAG_SLOT_OPEN = 0, BAG_SLOT_LOCKED = 1, BAG_SLOT_VIP = 2, BAG_SLOT_NEXT_VIP = 3 };
// The states of the ten bag slots for n bag slots of which the last v are VIP bags.
void ComputeBagSlotStates(uint32_t bagSlotCount, uint32_t unlockedVipBagCount,
                          uint8_t states[CHAR_INVENTORY_BAGS_MAX]);

struct CraftingDisciplineSummary {
    uint32_t discipline;  // CHAR_CRAFTING_DISCIPLINES for none
    uint32_t rating;
};
// The active disciplines by rating, highest first, padded with (none, 0) to nine.
void SummarizeCraftingDisciplines(TArray<CraftingDisciplineSummary>* out,
                                  const uint32_t ratings[CHAR_CRAFTING_DISCIPLINES], uint32_t activeMask);

// The six body values a character takes from its species record.
struct CharBodyValues {
    float scale;
    uint32_t speciesFlags;
    float size;
    float height;
    float width;
    uint32_t kind;
};

// The first species model record (content order) that dresses the species, or null.
const void* FindSpeciesRecord(const void* speciesDef);
// Whether the kit item (item type 18) suits the owner's locale: its weapon
// skills are tried with the item in hand, aquatic and on land.
bool IsKitItemUsable(const ISkillbarOwner& skillbar, const void* itemDef);
// The world ids the world definition lists; empty without one. Ids beyond
// CHAR_WORLD_ID_LIMIT are damage and skipped with a log line.
void BuildWorldSet(TBitArray* worlds);
void CopySpeciesBodyValues(const void* speciesDef, CharBodyValues* out);

}  // namespace CharCommon
