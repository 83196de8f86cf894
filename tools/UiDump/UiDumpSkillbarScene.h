#pragma once
// The skill bar's page: the Guardian's two halves of the bar (the weapon
// row and the heal, utility and elite row) as the HUD root places them at
// the bottom of the screen, the weapon swap button left of the weapon row
// and the cast bar's root above them, over a
// character the game server announced (the game peer's messages: the
// Guardian of tests/Peers/VaraGameProfessions.h, controlled, with Mend,
// Flare and Bolt learned and placed in slots 1 to 3), over the game
// content's skills (ContentSetFillSkills: what the play's content server
// publishes).
// vl2-ui-dump --skillbar prints it step by step; the interface's GL golden
// draws its states.

#include <cstdint>
#include <string>
#include <vector>

#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "tools/ContentServer/ContentSet.h"

class CContentPackBuilder;

struct UiSkillbarScene {
    uint32_t page = 0;
    uint32_t weapons = 0, utilities = 0;
    uint32_t cast = 0;
    uint32_t swap = 0;
    uint32_t downed = 0;  // the downed skills, while the hero is downed
    uint32_t unlock = 0;  // the unlock notice's dialog
};

constexpr uint32_t UI_SKILLBAR_SCENE_BOLT_SLOT = 3;
constexpr uint32_t UI_SKILLBAR_SCENE_BOLT = CONTENT_SET_SKILL_BOLT;

// The page's content: the game content's skills, the unlock notice's
// marked record (below) and the downed palette (the game content has
// none): Mend in every downed slot. And the texts the page shows: the
// game's for the skills and the tooltip, its own for the rest.
void UiSkillbarSceneFillContent(CContentPackBuilder* pack, uint32_t global);
struct UiSkillbarSceneText {
    uint32_t id;
    const char16_t* text;
};
std::vector<UiSkillbarSceneText> UiSkillbarSceneTexts();
// The bar position of a skill bar slot on the utility row (slot 1 at 6).
constexpr uint32_t UiSkillbarScenePosition(uint32_t slot) { return slot + 5; }

// The hero's agent and player (the agent layer makes its agent first).
uint32_t UiSkillbarSceneHeroAgent();
uint32_t UiSkillbarSceneHeroKey();
// The game server's messages that announce the hero and fill its bar.
std::string UiSkillbarSceneMessages();
// The server's recharge of the skill in the hero's bar (461): left and whole
// milliseconds.
std::string UiSkillbarSceneRecharge(uint32_t skill, uint32_t leftMs, uint32_t wholeMs);

// The hero's two land weapon sets (4 and 5), a weapon in each and set 4
// active, as the game server's /weapons gives them: the inventory is made
// here over the store's items. Disarm takes it away again.
constexpr uint32_t UI_SKILLBAR_SCENE_LAND_SET = 4;
bool UiSkillbarSceneArmHero(CharClient::CCharacter* hero, CharClient::CInvItemStore* items);
void UiSkillbarSceneDisarmHero(CharClient::CCharacter* hero);
// The server's answer to the swap: the other set active (225) and the
// swap's recharge (462).
std::string UiSkillbarSceneSwapAnswer(uint32_t activeSet, uint32_t rechargeMs);

// Makes the page under the parent for the character, over the size: the two
// halves side by side on its bottom edge, or the weapon row stacked over
// the other row at the left for a page too narrow for both.
UiSkillbarScene UiSkillbarSceneBuild(uint32_t parent, CharClient::CCharacter* hero, Coord2f size);
void UiSkillbarSceneDestroy(UiSkillbarScene* scene);
// The slot frame at a bar position of the row that holds it.
uint32_t UiSkillbarSceneSlot(const UiSkillbarScene& scene, uint32_t position);

// The downed state: the server has the hero learn the downed skill (442,
// Mend), then its agent goes downed (the bar takes the downed palette's skills)
// and the downed manager raises the four downed skills above the bar, as
// the gameplay scene's does. Revive gives the hero its own skills back
// and takes the downed skills away.
std::string UiSkillbarSceneLearnDowned();
bool UiSkillbarSceneDownHero(UiSkillbarScene* scene, CharClient::CCharacter* hero);
bool UiSkillbarSceneReviveHero(UiSkillbarScene* scene);

// The unlock notice (dialog 82) of a marked record, opened on the page as
// the scene dialog manager opens it for a content unlock: a dialog of the
// notice's panel, centred in the area, handed the record.
// The marked record: content type 121, its marker's icon the pelt's of
// the interface art.
constexpr uint32_t UI_SKILLBAR_SCENE_MARKED = 5;
const void* UiSkillbarSceneMarkedRecord();
uint32_t UiSkillbarSceneOpenUnlock(UiSkillbarScene* scene, const void* content);
void UiSkillbarSceneCloseUnlock(UiSkillbarScene* scene);
