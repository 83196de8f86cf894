// The crafting station's recipe search and filters.

#include "Vara/Ui/Services/CraftingManager/CrSearchManager.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Vara/Char/CharRecipe.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliCraft.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"

namespace Ui {

namespace {

using namespace ContentSchema;

// Highest output type with a filter bit; anything above it gets no bit and so is never shown.
constexpr uint32_t LAST_SHOWN_TYPE = 7;
// Inclusive lower bounds of bands 1 to 6; ratings under 75 form band 0. They must stay ascending,
// because the band search stops at the first bound not reached.
constexpr uint32_t BAND_BOUNDS[] = {75, 150, 225, 300, 400, 500};

// Reads a little-endian word; a null record or a field outside the arena reads as zero.
uint32_t RecordWord(const void* record, uint32_t offset) {
    const uint8_t* field = record ? ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}
// The recipe stores its output as an arena offset. Asking for the whole item record means that
// later reads of its fields stay within a checked range.
const void* OutputItem(const void* recipeDef) {
    return ContentArenaRange(RecordWord(recipeDef, RECIPE_OUTPUT), ITEM_RECORD_BYTES);
}

// Folds A to Z only. Other letters, accented ones included, have to match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Whether the folded word occurs in the name, ignoring ASCII letter case.
bool ContainsFolded(const char16_t* name, const std::u16string& word) {
    // An empty word counts as found. Without this exit its first character would be the
    // terminator, which the loop below never meets.
    if (word.empty())
        return true;
    const char16_t first = word[0];
    for (const char16_t* start = name; *start; ++start) {
        if (Fold(*start) != first)
            continue;
        // The first character has already matched. The name's terminator ends the comparison, so a
        // word longer than the rest of the name fails without reading past it.
        size_t i = 1;
        while (i < word.size() && start[i] && Fold(start[i]) == word[i])
            ++i;
        if (i == word.size())
            return true;
    }
    return false;
}

std::u16string Folded(const std::u16string& word) {
    std::u16string folded(word);
    for (char16_t& c : folded)
        c = Fold(c);
    return folded;
}

// Every word must occur, in any order, and matches may overlap; an empty list passes. The words
// must be folded already, since only the name is folded during the comparison.
bool HasFoldedWords(const char16_t* name, const std::vector<std::u16string>& words) {
    for (const std::u16string& word : words)
        if (!ContainsFolded(name, word))
            return false;
    return true;
}

// The controlled player's answers.
class CControlledPlayer final : public ICraftingSearchPlayer {
public:
    // No player, character or inventory (between plays) and a recipe without
    // an output item are states and data, not misuse: each answers zero.
    uint32_t GetDisciplineRating(uint32_t discipline) override {
        CharClient::CPlayer* player = Player();
        return player ? player->GetCraftingMgr().GetDisciplineRating(discipline) : 0;
    }
    // Worked out from the arguments alone, so unlike the other answers it needs no player.
    int32_t GetRecipeExperience(const void* recipeDef, uint32_t rating, uint32_t discipline) override {
        return ConstCharCraftingExperience(recipeDef, rating, discipline);
    }
    uint32_t GetCraftableCount(uint32_t recipeId) override {
        CharClient::CPlayer* player = Player();
        return player ? player->GetCraftingMgr().GetCraftableCount(recipeId) : 0;
    }
    // Goes from the recipe to its output item, from that item's data id to the client's item
    // definition, and counts that definition in the controlled character's inventory.
    uint32_t GetOutputHeld(const void* recipeDef) override {
        CharClient::CContext* context = CharClientContext();
        CharClient::CCharacter* character = context ? context->GetControlledCharacter() : nullptr;
        CharClient::CInventory* inventory = character ? character->GetInventory() : nullptr;
        const void* output = OutputItem(recipeDef);
        CharClient::IItemContext* items = CharClient::CharCliGetItemContext();
        const CharClient::CInvItemDef* def =
            inventory && output && items ? items->FindItemDef(RecordWord(output, RECORD_DATA_ID)) : nullptr;
        return def ? inventory->CountItemDef(def) : 0;
    }

private:
    // Looked up for each question and not kept, so the answers follow a change of controlled
    // player.
    static CharClient::CPlayer* Player() {
        CharClient::CContext* context = CharClientContext();
        return context ? context->GetControlledPlayer() : nullptr;
    }
};

CControlledPlayer s_controlled;
// Never null: CraftingSearchSetPlayer puts s_controlled back when given null, so the filters use
// it unchecked.
ICraftingSearchPlayer* s_player = &s_controlled;
CCraftingSearchManager s_craftingSearch;

}  // namespace

// Types 0 to 2 share the first bit, type 3 takes the next and type 7 the one five places up. A
// larger type, such as the UINT32_MAX of a recipe without output, yields 0 and fails any mask
// test.
uint32_t CraftingFilterTypeBit(uint32_t outputType) {
    if (outputType > LAST_SHOWN_TYPE)
        return 0;
    return CRAFT_FILTER_TYPE_FIRST << (outputType <= 2 ? 0 : outputType - 2);
}

// Counts the bounds reached: 74 gives band 0, 75 gives band 1, 400 gives band 5, and 500 or more
// gives band 6.
uint32_t CraftingFilterBandBit(uint32_t minRating) {
    uint32_t band = 0;
    while (band < std::size(BAND_BOUNDS) && minRating >= BAND_BOUNDS[band])
        ++band;
    return CRAFT_FILTER_BAND_FIRST << band;
}

// Splits at spaces outside double quotes and drops the quotes: iron "of the" gives the two words
// iron and of the. A quote only toggles splitting, so it may open inside a word, and an unclosed
// one runs to the end. Null text gives no words.
std::vector<std::u16string> CraftingSearchWords(const char16_t* text) {
    std::vector<std::u16string> words;
    std::u16string word;
    bool quoted = false;
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p == u'"') {
            quoted = !quoted;
        } else if (*p == u' ' && !quoted) {
            // Leading, trailing and repeated spaces produce no empty words.
            if (!word.empty())
                words.push_back(std::move(word));
            // A moved-from string has unspecified contents, so it must be emptied before the next
            // word is collected.
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

// Takes words in any letter case and folds each one on every call; HasFoldedWords avoids that cost
// for the manager's stored words.
bool CraftingNameHasWords(const char16_t* name, const std::vector<std::u16string>& words) {
    for (const std::u16string& word : words)
        if (!ContainsFolded(name, Folded(word)))
            return false;
    return true;
}

// Gathers what the type, band and name tests need, so a caller that keeps the facts can filter
// repeatedly without reading the record again.
CraftingRecipeFacts CraftingRecipeFactsOf(const void* recipeDef) {
    CraftingRecipeFacts facts;
    facts.record = recipeDef;
    facts.id = RecordWord(recipeDef, RECORD_DATA_ID);
    facts.minRating = recipeDef ? ConstCharCraftingRequiredRating(recipeDef) : 0;
    const void* output = OutputItem(recipeDef);
    // A recipe without an output item shows in no type.
    facts.outputType = output ? RecordWord(output, ITEM_TYPE) : UINT32_MAX;
    return facts;
}

// Only the pointer is kept: the object must outlive its use here, until another one or null
// replaces it.
void CraftingSearchSetPlayer(ICraftingSearchPlayer* player) { s_player = player ? player : &s_controlled; }

CCraftingSearchManager* CraftingSearchManagerGet() { return &s_craftingSearch; }

CCraftingSearchManager::~CCraftingSearchManager() { m_names.Clear(); }

// Null when no name was registered. The pointer belongs to the stored string, so don't hold it
// across a change to this name or a ResetFilters.
const char16_t* CCraftingSearchManager::GetRecipeSearchName(const void* recipeDef) const {
    const std::u16string* name = m_names.Get(RecordWord(recipeDef, RECORD_DATA_ID));
    return name ? name->c_str() : nullptr;
}

bool CCraftingSearchManager::IsRecipeShown(const void* recipeDef, uint32_t discipline) const {
    ASSERTMSG(recipeDef, "recipeDef");
    if (!recipeDef)
        return false;
    return IsRecipeShown(CraftingRecipeFactsOf(recipeDef), discipline);
}

// A recipe must pass every test. Those on the manager's own state come first, so the player is
// asked only about recipes that are still candidates.
bool CCraftingSearchManager::IsRecipeShown(const CraftingRecipeFacts& recipe, uint32_t discipline) const {
    // While there is search text, a recipe without a registered name is hidden, even if the text
    // is only spaces and yields no words.
    if (!m_searchText.empty()) {
        const std::u16string* name = m_names.Get(recipe.id);
        if (!name || !HasFoldedWords(name->c_str(), m_words))
            return false;
    }
    // Type and band bits work by permission: a cleared bit hides its recipes. The three bits
    // tested further down work the other way and restrict the list when set.
    if (!(m_filterMask & CraftingFilterTypeBit(recipe.outputType)))
        return false;
    if (!(m_filterMask & CraftingFilterBandBit(recipe.minRating)))
        return false;
    if (m_filterMask & CRAFT_FILTER_EXPERIENCE) {
        // No discipline: rating 0 and no experience.
        if (discipline >= CRAFT_DISCIPLINE_NO_DISCIPLINE)
            return false;
        // The rating has to reach the recipe's minimum and the recipe must still give experience
        // at that rating.
        const uint32_t rating = s_player->GetDisciplineRating(discipline);
        if (rating < recipe.minRating || s_player->GetRecipeExperience(recipe.record, rating, discipline) == 0)
            return false;
    }
    if ((m_filterMask & CRAFT_FILTER_MATERIALS) && !s_player->GetCraftableCount(recipe.id))
        return false;
    if ((m_filterMask & CRAFT_FILTER_OUTPUT_HELD) && !s_player->GetOutputHeld(recipe.record))
        return false;
    return true;
}

uint32_t CCraftingSearchManager::GetValue(uint32_t index) const {
    ASSERTMSG(index < m_values.Count(), "index < m_count");
    return index < m_values.Count() ? m_values[index] : 0;
}

// Forgets the registered names as well, so they must be set again before a text search can find
// anything. The pushed values stay.
void CCraftingSearchManager::ResetFilters() {
    m_filterMask = CRAFT_FILTER_RESET;
    m_searchText.clear();
    m_words.clear();
    m_names.Clear();
    m_notify.Notify(&ICraftingSearchManagerNotify::OnSearchChanged);
}

void CCraftingSearchManager::ClearValues() {
    m_values.Clear();
    m_notify.Notify(&ICraftingSearchManagerNotify::OnValuesChanged);
}

// Popping an empty list asserts and leaves it empty, but the listeners are still told.
void CCraftingSearchManager::PopValue() {
    ASSERTMSG(m_values.Count(), "(this->m_count)");
    if (m_values.Count())
        m_values.SetCount(m_values.Count() - 1);
    m_notify.Notify(&ICraftingSearchManagerNotify::OnValuesChanged);
}

void CCraftingSearchManager::PushValue(uint32_t value) {
    m_values.Add(value);
    m_notify.Notify(&ICraftingSearchManagerNotify::OnValuesChanged);
}

// Listeners are told even when the mask doesn't change.
void CCraftingSearchManager::SetFilterBits(uint32_t bits) {
    m_filterMask |= bits;
    m_notify.Notify(&ICraftingSearchManagerNotify::OnSearchChanged);
}

void CCraftingSearchManager::ClearFilterBits(uint32_t bits) {
    m_filterMask &= ~bits;
    m_notify.Notify(&ICraftingSearchManagerNotify::OnSearchChanged);
}

// Splits and folds the text once here, so that IsRecipeShown needn't do it for each recipe. Null
// counts as empty text, which turns the name test off.
void CCraftingSearchManager::SetSearchText(const char16_t* text) {
    m_searchText = text ? text : u"";
    m_words = CraftingSearchWords(m_searchText.c_str());
    for (std::u16string& word : m_words)
        word = Folded(word);
    m_notify.Notify(&ICraftingSearchManagerNotify::OnSearchChanged);
}

// Fills in only the record and the id, the two facts the overload below uses, and so spares the
// rating and output lookups.
void CCraftingSearchManager::SetRecipeSearchName(const void* recipeDef, const char16_t* name) {
    ASSERTMSG(recipeDef, "recipeDef");
    if (!recipeDef)
        return;
    CraftingRecipeFacts recipe;
    recipe.record = recipeDef;
    recipe.id = RecordWord(recipeDef, RECORD_DATA_ID);
    SetRecipeSearchName(recipe, name);
}

// A null or empty name removes the stored one. Names are keyed by recipe id, while listeners
// receive the record pointer.
void CCraftingSearchManager::SetRecipeSearchName(const CraftingRecipeFacts& recipe, const char16_t* name) {
    if (name && *name)
        m_names.Add(recipe.id, std::u16string(name));
    else
        m_names.Remove(recipe.id);
    m_notify.Notify(&ICraftingSearchManagerNotify::OnRecipeNameChanged, recipe.record);
}

// Adding a registered listener again does nothing, so it hears each change once.
void CCraftingSearchManager::AddNotify(ICraftingSearchManagerNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CCraftingSearchManager::RemoveNotify(ICraftingSearchManagerNotify* notify) { m_notify.Remove(notify); }

}  // namespace Ui
