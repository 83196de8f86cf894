#pragma once
// The search and filter state of the crafting station's recipe list, and
// whether the list shows a recipe. The recipe list sets the filters, hands
// the manager each recipe's decoded name and asks it recipe by recipe; the
// state outlives the window (one static manager) until ResetFilters.
//
//   Ui::CCraftingSearchManager* search = Ui::CraftingSearchManagerGet();
//   search->SetSearchText(u"\"iron ingot\" sword");
//   if (search->IsRecipeShown(recipeDef, discipline)) ...
//
// Client context thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"

namespace Ui {

// Filter bits: 0-2 restrict when set, 3-8 let output types through, 9-15
// rating bands.
enum CraftingFilter : uint32_t {
    CRAFT_FILTER_MATERIALS = 0x1,    // the held materials make it at least once
    CRAFT_FILTER_EXPERIENCE = 0x2,   // it still gives experience at the player's rating
    CRAFT_FILTER_OUTPUT_HELD = 0x4,  // the inventory holds its output item
    CRAFT_FILTER_TYPE_FIRST = 0x8,   // output type 0-2; types 3-7 take the next bits
    CRAFT_FILTER_BAND_FIRST = 0x200, // rating below 75; the higher bands take the next bits
};
constexpr uint32_t CRAFT_FILTER_RESET = 0xFFFFFFF8;
constexpr uint32_t CRAFT_DISCIPLINE_NO_DISCIPLINE = 9;
// The filter bit of an output item type (0: never shown) and of a minimum
// rating.
uint32_t CraftingFilterTypeBit(uint32_t outputType);
uint32_t CraftingFilterBandBit(uint32_t minRating);
// The words of a search text: split at spaces, a double-quoted part one word.
std::vector<std::u16string> CraftingSearchWords(const char16_t* text);
// Whether every word occurs in the name, ignoring ASCII letter case.
bool CraftingNameHasWords(const char16_t* name, const std::vector<std::u16string>& words);

// What the tests of a recipe read from its record.
struct CraftingRecipeFacts {
    const void* record = nullptr;
    uint32_t id = 0;
    uint32_t minRating = 0;
    uint32_t outputType = 0;
};
CraftingRecipeFacts CraftingRecipeFactsOf(const void* recipeDef);

// The player's side of the restricting filters; the default answers from the
// controlled player (the crafting manager, the character constants and the
// inventory).
class ICraftingSearchPlayer {
public:
    virtual uint32_t GetDisciplineRating(uint32_t discipline) = 0;
    virtual int32_t GetRecipeExperience(const void* recipeDef, uint32_t rating, uint32_t discipline) = 0;
    virtual uint32_t GetCraftableCount(uint32_t recipeId) = 0;
    virtual uint32_t GetOutputHeld(const void* recipeDef) = 0;

protected:
    ~ICraftingSearchPlayer() = default;
};
// Null restores the default.
void CraftingSearchSetPlayer(ICraftingSearchPlayer* player);

class ICraftingSearchManagerNotify {
public:
    virtual void OnSearchChanged() {}
    virtual void OnValuesChanged() {}
    virtual void OnRecipeNameChanged(const void* recipeDef) { (void)recipeDef; }

protected:
    ~ICraftingSearchManagerNotify() = default;
};

class CCraftingSearchManager {
public:
    CCraftingSearchManager() = default;
    ~CCraftingSearchManager();
    CCraftingSearchManager(const CCraftingSearchManager&) = delete;
    CCraftingSearchManager& operator=(const CCraftingSearchManager&) = delete;

    uint32_t GetFilterMask() const { return m_filterMask; }
    const char16_t* GetRecipeSearchName(const void* recipeDef) const;
    const char16_t* GetSearchText() const { return m_searchText.empty() ? nullptr : m_searchText.c_str(); }
    bool IsRecipeShown(const void* recipeDef, uint32_t discipline) const;
    bool IsRecipeShown(const CraftingRecipeFacts& recipe, uint32_t discipline) const;
    uint32_t GetValueCount() const { return m_values.Count(); }
    uint32_t GetValue(uint32_t index) const;
    void ResetFilters();
    void ClearValues();
    void PopValue();
    void PushValue(uint32_t value);
    void SetFilterBits(uint32_t bits);
    void SetSearchText(const char16_t* text);
    void SetRecipeSearchName(const void* recipeDef, const char16_t* name);
    void SetRecipeSearchName(const CraftingRecipeFacts& recipe, const char16_t* name);
    void ClearFilterBits(uint32_t bits);
    void AddNotify(ICraftingSearchManagerNotify* notify);
    void RemoveNotify(ICraftingSearchManagerNotify* notify);
    uint32_t GetRecipeNameCount() const { return m_names.Count(); }

private:
    TArray<uint32_t> m_values;
    std::u16string m_searchText;
    std::vector<std::u16string> m_words;  // the search text's words, split and folded once
    TDictionary<uint32_t, std::u16string> m_names;
    uint32_t m_filterMask = CRAFT_FILTER_RESET;
    TTagList<ICraftingSearchManagerNotify> m_notify;
};

CCraftingSearchManager* CraftingSearchManagerGet();

}  // namespace Ui
