// The crafting state of a player and its craft requests.

#include "Vara/Char/Cli/CharCliCraft.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/CharCrafting.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliNames.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Content/ContentConfig.h"

namespace CharClient {

namespace {

// Answers what a player can craft and why not, colours and words recipes for display, and runs a
// started craft item by item on a timer. Recipe records come through one content pointer shared by
// the free functions and the managers; while it is null, recipe lookups fail and the queries take
// their unknown-recipe path. StartCrafting checks through CanCraft, sends the request and only
// then records the recipe and its counts, which OnItemTimer counts down and EndCraft clears. The
// setters for disciplines, experience, known and flagged recipes store the new state before
// telling the listeners, so a listener can read it back from the manager.
constexpr uint32_t CRAFT_CHAT_CHANNEL = 14;
constexpr uint32_t CRAFT_CHAT_DISPLAY = 8;
constexpr uint32_t CRAFT_LEARNED_CHANNEL = 25;

// Null until CharSetCraftingContent sets it; nothing here deletes it.
ICraftingContent* s_craftingContent = nullptr;

// Null for id 0, for an id the content lacks and while no content is set, so callers need only one
// test. A non-null result also proves that s_craftingContent is set, which later direct uses of
// the pointer rely on.
const CraftRecipeDef* FindRecipe(uint32_t recipeId) {
    return s_craftingContent && recipeId ? s_craftingContent->FindRecipe(recipeId) : nullptr;
}

// Null also when there is no item context, so callers treat that like an unknown item.
const CInvItemDef* ItemDef(uint32_t itemDefId) {
    IItemContext* items = CharCliGetItemContext();
    return items ? items->FindItemDef(itemDefId) : nullptr;
}

// The colour ramp of the experience fraction a recipe still gives: grey at
// none, white at a little, through blue, green and yellow to orange.
struct CraftColorStop {
    double threshold;
    uint32_t color;
};
// Thresholds must stay in ascending order: GetRecipeColor takes the first stop above its fraction
// and blends from the one before it, and BlendColor divides by the difference of the two.
constexpr CraftColorStop CRAFT_COLOR_STOPS[] = {{0.0, CRAFT_COLOR_GREY},  {0.02, CRAFT_COLOR_WHITE},
                                                {0.04, 0xFF4F9DFE},       {0.06, 0xFF2DC50E},
                                                {0.08, 0xFFFFE51F},       {0.1, CRAFT_COLOR_ORANGE}};
// The search for a blend starts at the third stop, because fractions up to the second one get a
// flat grey or white. Starting at 0 would read the entry before the table.
constexpr unsigned CRAFT_COLOR_FIRST_BLEND = 2;
// Output rarity from which the recipes of other types take the rarer entries.
constexpr uint32_t CRAFT_RARE_OUTPUT = 5;

uint32_t BlendColor(const CraftColorStop& from, const CraftColorStop& to, double g) {
    const double tween = (g - from.threshold) / (to.threshold - from.threshold);
    uint32_t color = 0;
    for (unsigned shift = 0; shift < 32; shift += 8) {
        const double a = from.color >> shift & 0xFF, b = to.color >> shift & 0xFF;
        color |= static_cast<uint32_t>(std::lround(a + (b - a) * tween)) << shift;
    }
    return color;
}

// The configuration entries of the percentage and the rating window of the
// experience a recipe gives, by the recipe's type.
void ExperienceEntries(const CraftRecipeDef& recipe, uint32_t* percent, uint32_t* window) {
    // The types listed here have fixed entries whatever they make; other types are decided by the
    // rarity of their output.
    switch (recipe.type) {
    case 6: case 16: case 17:
        *percent = 93, *window = 89;
        return;
    case 23: case 24: case 25:
        *percent = 96, *window = 91;
        return;
    case 2: case 7: case 15: case 22: case 27: case 31:
        *percent = 94, *window = 88;
        return;
    default: {
        // An output item that is not found counts as not rare. A rarity of 5 selects entries 95
        // and 90, a rarity of 4 selects 94 and 88.
        const CInvItemDef* output = ItemDef(recipe.outputItemDefId);
        const bool rare = output && output->rarity >= CRAFT_RARE_OUTPUT;
        *percent = rare ? 95 : 94, *window = rare ? 90 : 88;
    }
    }
}

// The experience between a rating and the next; 0 where the table misses.
int64_t RatingSpan(uint32_t rating) {
    // Reads the content without a null test, so a recipe must have been found first. A negative
    // threshold means a miss; a missing next threshold is caught by to < from, since from is then
    // at least 0.
    const int64_t from = s_craftingContent->GetExperienceThreshold(rating);
    const int64_t to = s_craftingContent->GetExperienceThreshold(rating + 1);
    return from < 0 || to < from ? 0 : to - from;
}

// The experience crafting the recipe gives at a rating of a discipline whose
// highest rating is cap: a share of the rating's span that shrinks to
// nothing as the rating leaves the required one by the window.
int64_t RecipeExperienceAt(const CraftRecipeDef& recipe, uint32_t rating, uint32_t cap) {
    // At the cap there is no next rating to earn toward, so the recipe gives nothing.
    if (rating >= cap)
        return 0;
    uint32_t percentEntry = 0, windowEntry = 0;
    ExperienceEntries(recipe, &percentEntry, &windowEntry);
    const double percent = ContentConfigGetNumber(percentEntry);
    const int32_t window = ContentConfigGetInteger(windowEntry);
    // Keeps the division by the window below from seeing zero and a negative window from reversing
    // the slope.
    if (window <= 0)
        return 0;
    // The subtraction is done in double because unsigned ratings would wrap below the required
    // one. Clamping to the window makes the factor below end at exactly 0 instead of turning
    // negative.
    const double over = std::min<double>(static_cast<double>(rating) - recipe.requiredRating, window);
    // With a span of 1000, 10 percent, a window of 40 and a rating 10 above the required one, this
    // is 1000 * 0.1 * (1 - 10/40) = 75.
    return std::llround(static_cast<double>(RatingSpan(rating)) * percent / 100.0 * (1.0 - over / window));
}

}  // namespace

// A set without a main recipe counts as empty, even if it has further ones. The total includes ids
// the content lacks, while the count does not: a main recipe and three further ones, of which the
// main and one further are known, give 2 of 4.
uint32_t CharCraftingCountKnownRecipes(const IRecipeKnownTest& crafting, const CraftRecipeSet& set,
                                       uint32_t* total) {
    if (total)
        *total = set.mainRecipe ? 1 + set.furtherCount : 0;
    if (!set.mainRecipe)
        return 0;
    // The content is asked first, so an id without a definition is reported and counts as not
    // known, whatever the player's list says.
    const auto known = [&](uint32_t recipeId) {
        return DATA_CHECK_OK(FindRecipe(recipeId), "recipeDef: %u", recipeId) && crafting.IsRecipeKnown(recipeId);
    };
    uint32_t count = known(set.mainRecipe);
    for (uint32_t i = 0; i < set.furtherCount; ++i)
        count += known(set.further[i]);
    return count;
}

// A running craft keeps a pointer to its recipe record in m_recipe, so the records of the previous
// content must stay alive until that craft has ended.
void CharSetCraftingContent(ICraftingContent* content) { s_craftingContent = content; }

// Listeners have to unregister while they handle OnCraftingMgrDestroyed, because the list is
// asserted to be empty right after it.
CCraftingMgr::~CCraftingMgr() {
    m_timer.Stop();
    m_notify.Notify(&ICraftingMgrNotify::OnCraftingMgrDestroyed, this);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
}

// One sufficient discipline is enough, and it need not be active; CheckRecipe tests activity
// separately. A mask of 5 means disciplines 0 and 2.
bool CCraftingMgr::HasRatingFor(const CraftRecipeDef& recipe) const {
    for (uint32_t d = 0; d < CHAR_CRAFTING_DISCIPLINES; ++d)
        if ((recipe.disciplines >> d & 1) && m_rating[d] >= recipe.requiredRating)
            return true;
    return false;
}

// With reasons given, every test runs and all failures are collected; without it, the first
// failure ends the check. An unknown recipe returns false with reasons 0, which tells it apart
// from a recipe that failed a test.
bool CCraftingMgr::CheckRecipe(uint32_t recipeId, uint32_t* reasons) const {
    if (reasons)
        *reasons = 0;
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    if (!recipe)
        return false;
    uint32_t found = 0;
    // Returns whether to continue, so each test below reads as "failed, and no reasons wanted:
    // leave".
    const auto fail = [&](uint32_t reason) {
        found |= reason;
        return reasons != nullptr;  // go on only when every reason is wanted
    };
    if (!HasActiveDisciplineFor(*recipe) && !fail(CRAFT_REASON_INACTIVE))
        return false;
    if (!HasRatingFor(*recipe) && !fail(CRAFT_REASON_RATING))
        return false;
    if ((!m_player || !m_player->GetInteractionAgents().HasInteractionAgent(CRAFT_STATION_INTERACTION)) &&
        !fail(CRAFT_REASON_STATION))
        return false;
    if (reasons)
        *reasons = found;
    return found == 0;
}

// Adds materials and inventory room to the tests of CheckRecipe, with the same rule: all reasons
// when asked for, otherwise out at the first failure.
bool CCraftingMgr::CanCraft(uint32_t recipeId, uint32_t count, uint32_t* reasons) const {
    uint32_t found = 0;
    if (!CheckRecipe(recipeId, reasons ? &found : nullptr) && !reasons)
        return false;
    // Looked up again because, when reasons are wanted, a failed CheckRecipe does not return above
    // and the recipe may be unknown.
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    if (!recipe) {
        if (reasons)
            *reasons = found;
        return false;
    }
    if (GetCraftableCount(recipeId) < count) {
        found |= CRAFT_REASON_MATERIALS;
        if (!reasons)
            return false;
    }
    const CCharacter* own = m_player ? m_player->GetCharOwned() : nullptr;
    const CInventory* inventory = own ? own->GetInventory() : nullptr;
    const CInvItemDef* output = ItemDef(recipe->outputItemDefId);
    // A missing inventory or output definition is reported as the inventory reason too. The room
    // asked for is that of all the crafts together: 3 crafts of a recipe making 5 need room for
    // 15.
    if (!inventory || !output || !inventory->CanAddItemDefQuantity(output, count * recipe->outputCount))
        found |= CRAFT_REASON_INVENTORY;
    if (reasons)
        *reasons = found;
    return found == 0;
}

uint32_t CCraftingMgr::NextActiveDiscipline(uint32_t* cursor) const {
    return ConstCharCraftingNextDisciplineInMask(m_active, cursor);
}

// Known ids that the content has no recipe for are skipped. The cursor is left on the last id
// looked at, so the next call goes on from there; 0 marks the end, as FindRecipe never accepts
// that id.
uint32_t CCraftingMgr::NextKnownRecipe(uint32_t* cursor) const {
    for (uint32_t id = m_known.Next(*cursor); id != UNLOCK_NONE; id = m_known.Next(id)) {
        *cursor = id;
        if (FindRecipe(id))
            return id;
    }
    return 0;
}

uint32_t CCraftingMgr::GetDisciplineExperience(uint32_t discipline) const {
    return discipline < CHAR_CRAFTING_DISCIPLINES ? m_experience[discipline] : 0;
}

uint32_t CCraftingMgr::GetDisciplineRating(uint32_t discipline) const {
    return discipline < CHAR_CRAFTING_DISCIPLINES ? m_rating[discipline] : 0;
}

// Positive when rating is still missing, negative when it is exceeded: a required 50 at a rating
// of 75 gives -25. INT32_MIN marks an unknown recipe or a discipline out of range.
int32_t CCraftingMgr::GetRatingDelta(uint32_t recipeId, uint32_t discipline) const {
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    if (!recipe || discipline >= CHAR_CRAFTING_DISCIPLINES)
        return INT32_MIN;
    return static_cast<int32_t>(recipe->requiredRating - m_rating[discipline]);
}

// Total minus remaining is the number of items already made, so the time can differ from item to
// item: with 3 of 5 remaining the content is asked for index 2. It is 0 without a running recipe.
uint32_t CCraftingMgr::ItemDuration() const {
    return m_recipe && s_craftingContent ? s_craftingContent->GetCraftTimeMs(*m_recipe, m_total - m_remaining) : 0;
}

float CCraftingMgr::GetCraftProgress() const {
    const uint32_t duration = ItemDuration();
    if (!m_recipe || !duration)
        return 0.0f;
    // Without the clamp, a timer reporting more than the duration would make the unsigned
    // subtraction below wrap. With 250 of 1000 ms remaining the progress is 0.75.
    const uint32_t remaining = std::min(m_timer.GetRemaining(), duration);
    return static_cast<float>(duration - remaining) / static_cast<float>(duration);
}

uint32_t CCraftingMgr::GetCraftableCount(uint32_t recipeId) const {
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    const CCharacter* own = m_player ? m_player->GetCharOwned() : nullptr;
    const CInventory* inventory = own ? own->GetInventory() : nullptr;
    if (!recipe || !inventory)
        return 0;
    // The scarcest ingredient decides: 10 available at 3 each allow 3 crafts, 4 available at 2
    // each allow 2, so the result is 2. A recipe without ingredients keeps this starting value.
    uint32_t craftable = UINT32_MAX;
    for (uint32_t i = 0; i < recipe->ingredientCount; ++i) {
        const CraftIngredient& ingredient = recipe->ingredients[i];
        const CInvItemDef* def = ItemDef(ingredient.itemDefId);
        // A count of 0 makes the recipe uncraftable and also keeps the division below from
        // dividing by zero.
        if (!def || !ingredient.count)
            return 0;
        // Stocks in the inventory, the account and the collections count together; the sum is 64
        // bits wide so that large stocks do not wrap.
        const uint64_t available = uint64_t{inventory->CountItemDef(def)} + inventory->CountAccountItemDef(def) +
                                   m_player->GetCollectionMgr().GetStoredCountOfItem(ingredient.itemDefId);
        if (available < ingredient.count)
            return 0;
        craftable = static_cast<uint32_t>(std::min<uint64_t>(craftable, available / ingredient.count));
    }
    return craftable;
}

void CCraftingMgr::GetDisciplinesByRating(CraftDisciplineRating* pairs, unsigned count) const {
    // Sorted in a full-size local array, so the caller's buffer may be shorter than the number of
    // disciplines; entries past that number are filled as empty.
    CraftDisciplineRating sorted[CHAR_CRAFTING_DISCIPLINES];
    for (uint32_t d = 0; d < CHAR_CRAFTING_DISCIPLINES; ++d)
        sorted[d] = IsDisciplineActive(d) ? CraftDisciplineRating{d, m_rating[d]}
                                          : CraftDisciplineRating{CRAFT_DISCIPLINE_NONE, 0};
    // The stable sort keeps equal ratings in discipline order. An active discipline at rating 0
    // ties with the empty entries, so it can stand behind some of them.
    std::stable_sort(std::begin(sorted), std::end(sorted),
                     [](const CraftDisciplineRating& a, const CraftDisciplineRating& b) { return a.rating > b.rating; });
    for (unsigned i = 0; i < count; ++i)
        pairs[i] = i < CHAR_CRAFTING_DISCIPLINES ? sorted[i] : CraftDisciplineRating{CRAFT_DISCIPLINE_NONE, 0};
}

// Unknown recipes get only orange or red, by whether some discipline has the rating. For known
// ones the colour follows the share of the current rating's span that one craft would give. A
// discipline out of range asks the method to choose one itself.
uint32_t CCraftingMgr::GetRecipeColor(uint32_t recipeId, uint32_t discipline) const {
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    if (!recipe)
        return CRAFT_COLOR_RED;
    if (!IsRecipeKnown(recipeId))
        return HasRatingFor(*recipe) ? CRAFT_COLOR_ORANGE : CRAFT_COLOR_RED;
    if (discipline >= CHAR_CRAFTING_DISCIPLINES) {
        // The best active discipline the recipe uses; the first of equals.
        discipline = CRAFT_DISCIPLINE_NONE;
        for (uint32_t cursor = 0, d; (d = NextActiveDiscipline(&cursor)) < CHAR_CRAFTING_DISCIPLINES;)
            if ((recipe->disciplines >> d & 1) &&
                (discipline == CRAFT_DISCIPLINE_NONE || m_rating[d] > m_rating[discipline]))
                discipline = d;
    }
    // With no fitting active discipline the rating counts as 0, so a recipe that requires more
    // than that turns red.
    const uint32_t rating = discipline < CHAR_CRAFTING_DISCIPLINES ? m_rating[discipline] : 0;
    if (rating < recipe->requiredRating)
        return CRAFT_COLOR_RED;
    // Without a discipline there is no cap of its own: the highest of all.
    const uint32_t cap = discipline < CHAR_CRAFTING_DISCIPLINES ? ConstCharCraftingLevelCap(discipline)
                                                                : ConstCharCraftingLevelCap(0);
    if (rating == cap)
        return CRAFT_COLOR_GREY;
    const int64_t span = RatingSpan(rating);
    // The experience becomes a fraction of the span: 75 of 1000 gives 0.075, a blend between the
    // stops at 0.06 and 0.08. An empty span gives 0 and so grey, without dividing by it.
    const double g = span > 0 ? static_cast<double>(RecipeExperienceAt(*recipe, rating, cap)) / span : 0.0;
    if (g <= 0.0)
        return CRAFT_COLOR_GREY;
    if (g <= CRAFT_COLOR_STOPS[1].threshold)
        return CRAFT_COLOR_WHITE;
    // A fraction equal to a stop is handled by the next pair with a tween of 0, which gives that
    // stop's own colour. At or above the last threshold no stop is found and the colour is orange.
    for (unsigned i = CRAFT_COLOR_FIRST_BLEND; i < std::size(CRAFT_COLOR_STOPS); ++i)
        if (CRAFT_COLOR_STOPS[i].threshold > g)
            return BlendColor(CRAFT_COLOR_STOPS[i - 1], CRAFT_COLOR_STOPS[i], g);
    return CRAFT_COLOR_ORANGE;
}

// Builds the text in three parts: an opening colour tag, the name or a substitute, and the closing
// tag. The tags go in as literals, so they need no text records of their own.
TextCoded CCraftingMgr::GetRecipeNameText(uint32_t recipeId, uint32_t discipline) const {
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    if (!recipe)
        return TextCoded{};
    const uint32_t color = GetRecipeColor(recipeId, discipline);
    char16_t open[16];
    char narrow[16];
    // The tag carries only red, green and blue; the alpha byte is dropped, so 0xFF4F9DFE becomes
    // <c=#4F9DFE>.
    std::snprintf(narrow, sizeof narrow, "<c=#%.2X%.2X%.2X>", color >> 16 & 0xFF, color >> 8 & 0xFF, color & 0xFF);
    for (unsigned i = 0; i < sizeof narrow; ++i)
        open[i] = static_cast<unsigned char>(narrow[i]);
    TextCoded text = TextEncodeStrWithParams(CHAR_TEXT_NAME_LITERAL,
                                             {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{open})});
    const TextCoded name = s_craftingContent->GetRecipeName(*recipe);
    // The real name appears only for a known recipe or one flagged for it. Others, and recipes
    // without a name, get the unknown-recipe text, with the type's name when there is one.
    if (name.words && *name.words && (IsRecipeKnown(recipeId) || (recipe->flags & CRAFT_RECIPE_NAME_SHOWN))) {
        text = TextAppendCoded(text, name);
    } else {
        const TextCoded type = s_craftingContent->GetRecipeTypeName(recipe->type);
        text = type.words && *type.words
                   ? TextAppendStrWithParams(text, CRAFT_TEXT_UNKNOWN_RECIPE,
                                             {TextParam::Coded(TEXT_PARAM_CODED_FIRST, type)})
                   : TextAppendStr(text, CRAFT_TEXT_UNKNOWN_RECIPE);
    }
    return TextAppendStrWithParams(text, CHAR_TEXT_NAME_LITERAL,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"</c>"})});
}

TextCoded CCraftingMgr::GetRecipeRatingText(uint32_t recipeId) const {
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    if (!recipe)
        return TextCoded{};
    uint32_t reasons = 0;
    // Only the reasons matter, not the result. Passing them also makes the check go on to the
    // rating test when the recipe's discipline is inactive.
    CheckRecipe(recipeId, &reasons);
    const char16_t* color = reasons & CRAFT_REASON_RATING ? u"#ff0000" : u"#ffffff";
    return TextEncodeStrWithParams(CRAFT_TEXT_RECIPE_RATING,
                                   {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{color}),
                                    TextParam::Number(TEXT_PARAM_NUMBER_FIRST, recipe->requiredRating)});
}

bool CCraftingMgr::StartCrafting(uint32_t recipeId, uint32_t quantity) {
    // Materials and room are checked for a single item, not for the whole quantity, so a craft may
    // start with fewer materials than it will need.
    if (!quantity || IsCrafting() || !CanCraft(recipeId, 1, nullptr))
        return false;
    const CraftRecipeDef* recipe = FindRecipe(recipeId);
    // CanCraft returned true, so the recipe, player, owned character and inventory it went through
    // all exist here.
    const CInventory* inventory = m_player->GetCharOwned()->GetInventory();
    if (!inventory->CanAddItemDefQuantity(ItemDef(recipe->outputItemDefId), recipe->outputCount)) {
        CharChatAddMessage(CRAFT_TEXT_INVENTORY_FULL, CRAFT_CHAT_CHANNEL, CRAFT_CHAT_DISPLAY);
        return false;
    }
    // Sent before any state changes, so a failed send leaves no craft behind and no listener told.
    if (!CharRequestSend(CharMsgCli47{47, recipeId, quantity}))
        return false;
    m_recipe = recipe;
    m_total = m_remaining = quantity;
    // ItemDuration reads the recipe and both counts, so they must be set first.
    m_timer.Start(ItemDuration());
    m_notify.Notify(&ICraftingMgrNotify::OnCraftingChanged, this);
    return true;
}

// Only asks for the stop; the timer and counts stay as they are until EndCraft is called.
bool CCraftingMgr::StopCrafting() { return IsCrafting() && CharRequestSend(CharMsgCli46{46}); }

void CCraftingMgr::RegisterNotify(ICraftingMgrNotify* notify) {
    ASSERTMSG(notify && !m_notify.IsRegistered(notify), "handler");
    m_notify.Add(notify);
}
void CCraftingMgr::UnregisterNotify(ICraftingMgrNotify* notify) { m_notify.Remove(notify); }

// Starts the known list over from empty; AppendKnownRecipes then adds to it piece by piece.
// Neither sends OnRecipeLearned, unlike LearnRecipe.
void CCraftingMgr::StartKnownRecipes() { m_known.Replace(nullptr, 0); }

bool CCraftingMgr::AppendKnownRecipes(const uint32_t* words, unsigned count) { return m_known.Append(words, count); }

bool CCraftingMgr::LearnRecipe(uint32_t recipeId) {
    DATA_CHECK(FindRecipe(recipeId), false, "craftingRecipeDef: %u", recipeId);
    // When the set reports no change, neither the listeners nor the chat hear of the recipe.
    if (!m_known.Set(recipeId))
        return false;
    m_notify.Notify(&ICraftingMgrNotify::OnRecipeLearned, this, recipeId);
    if (m_player && m_player->IsLocalPlayer())
        CharChatAddMessage(CRAFT_TEXT_RECIPE_LEARNED, CRAFT_LEARNED_CHANNEL, 0);
    return true;
}

bool CCraftingMgr::SetRecipeFlags(const uint32_t* recipeIds, unsigned idCount, const uint32_t* words,
                                  unsigned wordCount) {
    // The whole message is refused for one unknown id, before any change.
    for (unsigned i = 0; i < idCount; ++i)
        DATA_CHECK(FindRecipe(recipeIds[i]), false, "craftingRecipeDef: %u", recipeIds[i]);
    for (unsigned i = 0; i < idCount; ++i) {
        // Bit i of the words belongs to the i-th id: id 35 reads bit 3 of word 1. Ids beyond the
        // words sent count as not flagged.
        const bool flag = i / 32 < wordCount && (words[i / 32] >> (i % 32) & 1);
        if (flag) {
            if (!m_flagged.Set(recipeIds[i]))
                continue;
        } else {
            m_flagged.Clear(recipeIds[i]);
        }
        m_notify.Notify(&ICraftingMgrNotify::OnRecipeFlagChanged, this, recipeIds[i], flag);
    }
    return true;
}

void CCraftingMgr::SetActiveDisciplines(uint32_t mask) {
    if (mask == m_active)
        return;
    const uint32_t previous = m_active;
    m_active = mask;
    m_notify.Notify(&ICraftingMgrNotify::OnActiveDisciplinesChanged, this, previous);
}

bool CCraftingMgr::SetExperience(uint32_t discipline, uint32_t experience, uint32_t third) {
    DATA_CHECK(discipline < CHAR_CRAFTING_DISCIPLINES, false, "discipline < Content::CRAFTING_DISCIPLINES: %u",
               discipline);
    // An unchanged value is still a valid message, so it succeeds without a notice.
    if (experience == m_experience[discipline])
        return true;
    const uint32_t previous = m_experience[discipline];
    m_experience[discipline] = experience;
    m_notify.Notify(&ICraftingMgrNotify::OnExperienceChanged, this, discipline, previous, third);
    // The rating is derived from the experience, not received. It is updated after
    // OnExperienceChanged has gone out, so listeners of that notice still read the old rating;
    // OnRatingChanged follows only if it differs. Without content the rating becomes 0.
    const uint32_t rating = s_craftingContent ? s_craftingContent->GetRatingFromExperience(discipline, experience) : 0;
    if (rating != m_rating[discipline]) {
        const uint32_t previousRating = m_rating[discipline];
        m_rating[discipline] = rating;
        m_notify.Notify(&ICraftingMgrNotify::OnRatingChanged, this, discipline, previousRating);
    }
    return true;
}

void CCraftingMgr::EndCraft() {
    if (!IsCrafting())
        return;
    // The timer and all craft state are cleared before the notice, so a listener that asks for the
    // progress gets 0.
    m_timer.Stop();
    m_total = m_remaining = 0;
    m_recipe = nullptr;
    m_notify.Notify(&ICraftingMgrNotify::OnCraftingChanged, this);
}

void CCraftingMgr::OnItemTimer() {
    if (!IsCrafting())
        return;
    // Counted down before the timer restarts, because ItemDuration derives the next item's index
    // from the remaining count. Listeners get the count from before: 3, 2, 1 for a craft of three.
    const uint32_t before = m_remaining--;
    if (!m_remaining)
        EndCraft();
    else
        m_timer.Start(ItemDuration());
    m_notify.Notify(&ICraftingMgrNotify::OnItemCrafted, this, before);
}

}  // namespace CharClient
