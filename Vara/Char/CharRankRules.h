#pragma once
// Trait unlocks, tier points and proficiencies from traits; skill flags and
// configured skills; PvP ranks; reward-track lists and their decay.

#include <cstdint>

bool ConstCharTraitUnlocked(uint32_t level, uint32_t profession, uint32_t race, uint32_t sex, const void* trait);
uint32_t ConstCharTraitTierPoints(uint32_t tier);
uint32_t ConstCharTraitPointsAtLevel(uint32_t level);
void ConstCharTraitAddProficiencies(const void* trait, uint32_t* mainhand, uint32_t* offhand);
void ConstCharTraitRemoveProficiencies(const void* trait, uint32_t* mainhand, uint32_t* offhand);
void ConstCharTraitProficiencies(const void* const* traits, uint32_t count, uint32_t* mainhand, uint32_t* offhand);

// A character as the trait-guide rule asks it.
class ICharTraitGuideOwner {
public:
    virtual bool ItemTestPasses(const void* item) const = 0;
    // The account configuration's flag 47.
    virtual bool AccountConfigFlag47() const = 0;
    // False without item rules; else the guide's failed-rule flags (CharEquipRules.h).
    virtual bool GetItemRuleFailures(const void* item, uint32_t* fail) const = 0;
    virtual bool IsTraitUnlocked(const void* trait) const = 0;

protected:
    ~ICharTraitGuideOwner() = default;
};
// Whether the trait guide (item type 14) may be used; *alreadyUnlocked tells
// whether its trait was the reason it may not.
bool ConstCharTraitGuideUsable(const void* guide, const ICharTraitGuideOwner& character, bool* alreadyUnlocked);

bool ConstCharSkillLocaleFlag(uint32_t locale, const void* skill);
bool ConstCharSkillUsable(bool flag, const void* skill);
const void* ConstCharSkillTypeConfigured(uint32_t skillType);
const void* ConstCharConfiguredSkill();
const void* ConstCharOrderSkill();
bool ConstCharIsOrderSkill(const void* skill);

// The name text of the rank the points reach; 49789 beyond every range.
uint32_t ConstCharPvpRankName(uint64_t points);
// The rank the points reach and the points left over within it.
uint32_t ConstCharPvpRankFromPoints(uint64_t points, uint64_t* pointsInRank);
uint64_t ConstCharPvpPointsForRank(uint32_t rank);
// The index of the range holding the rank (ranks below 2 count as 1); -1 for none.
int32_t ConstCharPvpRankRange(uint32_t rank);
// The name text of the range holding the rank (as ConstCharPvpRankRange
// finds it); 0 for none.
uint32_t ConstCharPvpRankRangeName(uint32_t rank);

enum ECharRewardGame : uint32_t { CHAR_REWARD_PVP = 0, CHAR_REWARD_WVW = 1, CHAR_REWARD_NONE = 2, CHAR_REWARD_MAP = 3 };
uint32_t ConstCharCountOfRewardTrackList(uint32_t game);
const void* ConstCharListOfRewardTrack(uint32_t game, uint32_t index);
bool ConstCharIsRewardTrackAllowed(uint32_t game);
// The value decayed from time to now (both in ms of one clock) at the
// world-versus-world definition's rate; 0 (and *active cleared) when it is gone.
uint32_t ConstCharDecayedRewardTrackValue(uint64_t time, uint64_t now, bool* active, uint32_t value);
