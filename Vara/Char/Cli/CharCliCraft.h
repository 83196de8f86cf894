#pragma once
// A player's crafting: the experience and rating of the nine disciplines,
// which are active, the known recipes (an unlock set over the recipe's data
// id), a second per-recipe flag set, and the craft in progress with its
// per-item timer on the agent world's clock. It answers whether a recipe can
// be crafted here and now (and why not) and how many times the owned
// materials (inventory and material storage) allow it, and sends the craft
// requests only when that test passes.

#include <cstdint>

#include "Engine/Agent/AgTimer.h"
#include "Engine/Text/TextFormat.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/CharCommon.h"
#include "Vara/Char/Cli/CharCliUnlockBits.h"

namespace CharClient {

class CCraftingMgr;
class CPlayer;

constexpr uint32_t CONTENT_TYPE_RECIPE_DEF = 14;
constexpr uint32_t CRAFT_DISCIPLINE_NONE = CHAR_CRAFTING_DISCIPLINES;
constexpr uint32_t CRAFT_RECIPE_NAME_SHOWN = 0x200;
// The reasons a craft check gives.
constexpr uint32_t CRAFT_REASON_STATION = 0x01;
constexpr uint32_t CRAFT_REASON_INACTIVE = 0x02;
constexpr uint32_t CRAFT_REASON_RATING = 0x04;
constexpr uint32_t CRAFT_REASON_MATERIALS = 0x08;
constexpr uint32_t CRAFT_REASON_INVENTORY = 0x10;
// The interaction kind of the crafting station the player stands at.
constexpr uint8_t CRAFT_STATION_INTERACTION = 4;
// The chat line of a craft whose output the inventory cannot take.
constexpr uint32_t CRAFT_TEXT_INVENTORY_FULL = 49338;
constexpr uint32_t CRAFT_TEXT_RECIPE_LEARNED = 49659;
// The crafting panel's rating line and the name shown for a recipe not yet
// known (with its type's name).
constexpr uint32_t CRAFT_TEXT_RECIPE_RATING = 46298;
constexpr uint32_t CRAFT_TEXT_UNKNOWN_RECIPE = 49463;
// Recipe colours (ARGB): unknown but within reach, out of reach, no
// experience left in it, barely any.
constexpr uint32_t CRAFT_COLOR_ORANGE = 0xFFFDA500;
constexpr uint32_t CRAFT_COLOR_RED = 0xFFFF0000;
constexpr uint32_t CRAFT_COLOR_GREY = 0xFFA9A9A9;
constexpr uint32_t CRAFT_COLOR_WHITE = 0xFFFFFFFF;

struct CraftDisciplineRating {
    uint32_t discipline;
    uint32_t rating;
};

struct CraftIngredient {
    uint32_t itemDefId;
    uint32_t count;
};
struct CraftRecipeDef {
    uint32_t id;
    uint32_t type;
    uint32_t disciplines;  // bits 0-8
    uint32_t flags;
    uint32_t requiredRating;
    uint32_t outputItemDefId;
    uint32_t outputCount;  // per craft
    const CraftIngredient* ingredients;
    uint32_t ingredientCount;
};

// A main recipe (0: none) and further recipes, counted as one set.
struct CraftRecipeSet {
    uint32_t mainRecipe;
    const uint32_t* further;
    uint32_t furtherCount;
};

// Whether a recipe is known: the crafting manager's answer, all that
// counting a recipe set needs.
class IRecipeKnownTest {
public:
    virtual bool IsRecipeKnown(uint32_t recipeId) const = 0;

protected:
    ~IRecipeKnownTest() = default;
};
// The known recipes of the set; total (optional) is the set's size, 0 and
// 0 without a main recipe. A recipe the content lacks is logged and unknown.
uint32_t CharCraftingCountKnownRecipes(const IRecipeKnownTest& crafting, const CraftRecipeSet& set, uint32_t* total);

// The recipes of the content with the durations and ratings of the
// character constants; the game's content installs them (none by default:
// the content database has no ingredient layout), tools and tests their own.
class ICraftingContent {
public:
    virtual const CraftRecipeDef* FindRecipe(uint32_t recipeId) = 0;
    // Milliseconds of the item at a position of a batch (0 first).
    virtual uint32_t GetCraftTimeMs(const CraftRecipeDef& recipe, uint32_t position) = 0;
    virtual uint32_t GetRatingFromExperience(uint32_t discipline, uint32_t experience) = 0;
    // The experience at which a rating begins; -1 where the table has no entry.
    virtual int64_t GetExperienceThreshold(uint32_t rating) {
        (void)rating;
        return -1;
    }
    // The recipe's name and the name of a recipe type (empty: none).
    virtual TextCoded GetRecipeName(const CraftRecipeDef& recipe) {
        (void)recipe;
        return TextCoded{};
    }
    virtual TextCoded GetRecipeTypeName(uint32_t type) {
        (void)type;
        return TextCoded{};
    }

protected:
    ~ICraftingContent() = default;
};
void CharSetCraftingContent(ICraftingContent* content);

class ICraftingMgrNotify {
public:
    virtual void OnExperienceChanged(CCraftingMgr*, uint32_t discipline, uint32_t previous, uint32_t third) {
        (void)discipline, (void)previous, (void)third;
    }
    virtual void OnItemCrafted(CCraftingMgr*, uint32_t remainingBefore) { (void)remainingBefore; }
    virtual void OnRatingChanged(CCraftingMgr*, uint32_t discipline, uint32_t previous) {
        (void)discipline, (void)previous;
    }
    virtual void OnCraftingChanged(CCraftingMgr*) {}
    virtual void OnActiveDisciplinesChanged(CCraftingMgr*, uint32_t previousMask) { (void)previousMask; }
    virtual void OnRecipeLearned(CCraftingMgr*, uint32_t recipeId) { (void)recipeId; }
    virtual void OnRecipeFlagChanged(CCraftingMgr*, uint32_t recipeId, bool flag) { (void)recipeId, (void)flag; }
    // Listeners unregister here.
    virtual void OnCraftingMgrDestroyed(CCraftingMgr*) {}

protected:
    ~ICraftingMgrNotify() = default;
};

class CCraftingMgr final : public IRecipeKnownTest {
public:
    explicit CCraftingMgr(CPlayer* player) : m_player(player), m_timer(this) {}
    ~CCraftingMgr();
    CCraftingMgr(const CCraftingMgr&) = delete;
    CCraftingMgr& operator=(const CCraftingMgr&) = delete;

    // count crafts of the recipe; reasons (optional) collects every failure.
    bool CanCraft(uint32_t recipeId, uint32_t count, uint32_t* reasons) const;
    bool CheckRecipe(uint32_t recipeId, uint32_t* reasons) const;
    // The next active discipline at or after the cursor (moved past it);
    // CRAFT_DISCIPLINE_NONE at the end.
    uint32_t NextActiveDiscipline(uint32_t* cursor) const;
    // The next known recipe after the cursor that the content has; 0 at the end.
    uint32_t NextKnownRecipe(uint32_t* cursor) const;
    uint32_t GetActiveDisciplines() const { return m_active; }
    bool IsDisciplineActive(uint32_t discipline) const { return discipline < 16 && (m_active >> discipline & 1); }
    uint32_t GetDisciplineExperience(uint32_t discipline) const;
    uint32_t GetDisciplineRating(uint32_t discipline) const;
    // Required rating minus the discipline's; 0x80000000 for no discipline.
    int32_t GetRatingDelta(uint32_t recipeId, uint32_t discipline) const;
    // Fraction of the current item done, at most 1.
    float GetCraftProgress() const;
    uint32_t GetCraftRemaining() const { return m_remaining; }
    uint32_t GetCurrentRecipe() const { return m_recipe ? m_recipe->id : 0; }
    bool IsCrafting() const { return m_recipe != nullptr; }
    bool IsRecipeKnown(uint32_t recipeId) const override { return m_known.Test(recipeId); }
    bool IsRecipeFlagged(uint32_t recipeId) const { return m_flagged.Test(recipeId); }
    bool HasActiveDisciplineFor(const CraftRecipeDef& recipe) const { return (recipe.disciplines & m_active) != 0; }
    bool HasRatingFor(const CraftRecipeDef& recipe) const;
    // How many crafts the owned materials allow; all-ones without ingredients.
    uint32_t GetCraftableCount(uint32_t recipeId) const;
    // (discipline, rating) of the active disciplines, highest rating first,
    // then (CRAFT_DISCIPLINE_NONE, 0); `count` pairs are written.
    void GetDisciplinesByRating(CraftDisciplineRating* pairs, unsigned count) const;
    uint32_t CountKnownRecipes(const CraftRecipeSet& set, uint32_t* total) const {
        return CharCraftingCountKnownRecipes(*this, set, total);
    }

    // The colour (ARGB) the crafting panel shows a recipe in for a
    // discipline (CRAFT_DISCIPLINE_NONE: the best active one it uses), from
    // how much experience crafting it still gives.
    uint32_t GetRecipeColor(uint32_t recipeId, uint32_t discipline) const;
    // The recipe's name in its colour; a recipe not yet known (and not
    // always named) shows its type instead.
    TextCoded GetRecipeNameText(uint32_t recipeId, uint32_t discipline) const;
    // The required rating, red while no discipline of the recipe has it.
    TextCoded GetRecipeRatingText(uint32_t recipeId) const;

    // Requests 47 and 46; false: not sent.
    bool StartCrafting(uint32_t recipeId, uint32_t quantity);
    bool StopCrafting();
    void RegisterNotify(ICraftingMgrNotify* notify);
    void UnregisterNotify(ICraftingMgrNotify* notify);

    // The server's messages; false: refused (logged), nothing changed.
    void StartKnownRecipes();
    bool AppendKnownRecipes(const uint32_t* words, unsigned count);
    bool LearnRecipe(uint32_t recipeId);
    // Every id must name a recipe; bit i of the words is the i-th id's flag.
    bool SetRecipeFlags(const uint32_t* recipeIds, unsigned idCount, const uint32_t* words, unsigned wordCount);
    void SetActiveDisciplines(uint32_t mask);
    bool SetExperience(uint32_t discipline, uint32_t experience, uint32_t third);
    void EndCraft();

private:
    class CCraftTimer final : public CAgentTimer {
    public:
        explicit CCraftTimer(CCraftingMgr* owner) : m_owner(owner) {}
        ~CCraftTimer() override = default;

    private:
        void Fire() override { m_owner->OnItemTimer(); }
        CCraftingMgr* m_owner;
    };
    void OnItemTimer();
    uint32_t ItemDuration() const;

    CPlayer* m_player;
    uint32_t m_active = 0;
    uint32_t m_total = 0;
    uint32_t m_remaining = 0;
    const CraftRecipeDef* m_recipe = nullptr;
    uint32_t m_experience[CHAR_CRAFTING_DISCIPLINES] = {};
    uint32_t m_rating[CHAR_CRAFTING_DISCIPLINES] = {};
    CUnlockBits m_known{CONTENT_TYPE_RECIPE_DEF};
    CUnlockBits m_flagged{CONTENT_TYPE_RECIPE_DEF};
    TTagList<ICraftingMgrNotify> m_notify;
    CCraftTimer m_timer;
};

}  // namespace CharClient
