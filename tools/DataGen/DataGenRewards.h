#pragma once
// The achievement-point reward tiers of the game's content (reward lists,
// content type 3) and what they name: a coins-only tier at 100 points and
// a full tier at 500 that grants the Laurel Chest, the title "Harbour
// Master", 250 of the currency of meter type 0, 3 of meter type 2, 1 gold
// 50 silver, account bonuses (5 and 10 of kind 85, 2.5 of kind 72, and one
// of a kind no summary shows) and nine unlockable minipet tokens. Token i
// unlocks minipet i once its unlock's progress record (permanent, for the
// account) is set; the tier's reward i is the progress record the account
// holds once token i was granted. The game server sets both kinds of
// records for some tokens and the account's points.

#include <cstdint>

class CContentPackBuilder;

constexpr uint32_t DATAGEN_REWARD_TIER_COINS = 1, DATAGEN_REWARD_TIER_FULL = 2;
constexpr uint32_t DATAGEN_REWARD_TIER_COINS_POINTS = 100, DATAGEN_REWARD_TIER_FULL_POINTS = 500;
constexpr uint32_t DATAGEN_REWARD_TOKENS = 9;
// The headline item and the tokens (item definitions, by data id).
constexpr uint32_t DATAGEN_REWARD_ITEM_CHEST = 950, DATAGEN_REWARD_ITEM_TOKEN_FIRST = 951;
// The progress records (content type 38, by data id): the tier's rewards
// (token i granted) and the tokens' unlocks (minipet i unlocked).
constexpr uint32_t DATAGEN_REWARD_PROGRESS_GRANTED_FIRST = 7001, DATAGEN_REWARD_PROGRESS_UNLOCKED_FIRST = 7101;
// The title's record type and its name's text id.
constexpr uint32_t DATAGEN_CONTENT_TYPE_TITLE = 2;
constexpr uint32_t DATAGEN_REWARD_TEXT_TITLE = 640985;
constexpr uint32_t DATAGEN_REWARD_TIER_FULL_METER0 = 250, DATAGEN_REWARD_TIER_FULL_METER2 = 3,
                   DATAGEN_REWARD_TIER_FULL_COINS = 15000, DATAGEN_REWARD_TIER_COINS_COINS = 5000;

void DataGenFillRewardTiers(CContentPackBuilder* pack, uint32_t global);
