#pragma once
// Level-indexed balance tables compiled into the program: one accessor per
// table, for levels 0 to CONST_TABLE_LEVELS - 1 (a higher level is the
// caller's error and an assertion).

#include <cstdint>

constexpr unsigned CONST_TABLE_LEVELS = 101;

float ConstGetCriticalDefense(unsigned level);
int32_t ConstGetExperienceForContent(unsigned level);
int32_t ConstGetExperienceForLevel(unsigned level);
int32_t ConstGetExperienceForVipLevel(unsigned level);
int32_t ConstGetGadgetPower(unsigned level);
int32_t ConstGetItemCoinValue(unsigned level);
int32_t ConstGetMonsterAttribute(unsigned level);
int32_t ConstGetMonsterDefense(unsigned level);
int32_t ConstGetMonsterHealth(unsigned level);
int32_t ConstGetMonsterPower(unsigned level);
int32_t ConstGetPlayerAttributeMax(unsigned level);
int32_t ConstGetPlayerHealth(unsigned level);
int32_t ConstGetPlayerItemDefense(unsigned level);
int32_t ConstGetPlayerItemPower(unsigned level);
int32_t ConstGetPlayerTraitPoints(unsigned level);
int32_t ConstGetPlayerTraitTier(unsigned level);
int32_t ConstGetWaypointCost(unsigned level);
