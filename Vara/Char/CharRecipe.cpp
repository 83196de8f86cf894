// Recipe rules over recipe and item records, the crafting experience table
// and the configuration table.

#include "Vara/Char/CharRecipe.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Vara/Char/CharCrafting.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Engine/Text/TextApi.h"

namespace {

using namespace ContentSchema;

// Works out a crafting recipe's disciplines, rating, experience, discounted value, name and icon
// from its content record. Where the recipe leaves something open, such as its rating or name, the
// output item it points to supplies it. Experience gain and the level lookup share one cumulative
// table, which is found and checked anew on each call. The percentages and spans that shape
// experience and discounts come from the configuration table.
constexpr uint32_t RATING_FROM_ITEM = 0xFFFFFFFF;
constexpr uint32_t RECIPE_FLAG_BIT = 11;
constexpr uint32_t EXPERIENCE_TABLE_GUID[4] = {0xCC39FD49, 0x42C83E17, 0xA090FE8B, 0x2448E050};
constexpr uint32_t CONFIG_DISCOUNT_FLOOR = 92;
constexpr uint32_t CONFIG_DISCOUNT_STEP = 97;
constexpr uint32_t MAX_TABLE = 0x10000;

// A field outside the arena reads as 0, the same as a stored 0.
uint32_t RecipeWord(const void* record, uint32_t offset) {
    const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
    return field ? BytesLoadLe32(field) : 0;
}

// The cumulative experience per level; count 0 without the table.
struct ExperienceTable {
    const uint8_t* values = nullptr;
    uint32_t count = 0;
    int32_t At(uint32_t level) const {
        // A level the table lacks gives -1, which the level lookup tells from real experience by
        // its sign.
        return level < count ? static_cast<int32_t>(BytesLoadLe32(values + level * 4)) : -1;
    }
};
ExperienceTable FindExperienceTable() {
    ExperienceTable table;
    const Content::CContext* content = ContentContext();
    Guid guid;
    std::memcpy(&guid, EXPERIENCE_TABLE_GUID, sizeof guid);
    const void* record = content ? content->FindByGuid(guid) : nullptr;
    const uint8_t* cell =
        record ? ContentArenaRange(ContentArenaOffsetOf(record) + CONFIG_RECORD_VALUE, VALUE_CELL_BYTES) : nullptr;
    // Only a cell of this kind holds an offset followed by a count in its payload; any other would
    // be misread below.
    if (!cell || BytesLoadLe32(cell) != VALUE_KIND_INTEGER_ARRAY)
        return table;
    const uint32_t count = BytesLoadLe32(cell + VALUE_CELL_PAYLOAD + 4);
    // The limit keeps count * 4 from wrapping in the range check that follows.
    DATA_CHECK(count < MAX_TABLE, table, "crafting experience: %u levels", count);
    table.values = ContentArenaRange(BytesLoadLe32(cell + VALUE_CELL_PAYLOAD), count * 4);
    DATA_CHECK(table.values, table, "crafting experience: %u levels outside the content", count);
    // Set last, so that the failed checks above return a table with count 0, in which no level is
    // found.
    table.count = count;
    return table;
}

// The span and percentage configuration entries of a recipe type.
void ExperienceEntries(const void* recipe, uint32_t* span, uint32_t* percent) {
    const uint32_t type = RecipeWord(recipe, RECIPE_TYPE);
    auto in = [type](std::initializer_list<uint32_t> types) {
        for (uint32_t t : types) {
            if (t == type)
                return true;
        }
        return false;
    };
    if (in({6, 16, 17}))
        *span = 89, *percent = 93;
    else if (in({23, 24, 25}))
        *span = 91, *percent = 96;
    else if (in({2, 7, 15, 22, 27, 31}))
        *span = 88, *percent = 94;
    else {
        const void* item = ConstCharCraftingOutputItem(recipe);
        // For the remaining types the output item decides: rarity 5 and up takes entries 90 and
        // 95. A recipe without an output item counts as not rare and gets 88 and 94, like the
        // group above.
        const bool rare = item && RecipeWord(item, ITEM_RARITY) > 4;
        *span = rare ? 90 : 88;
        *percent = rare ? 95 : 94;
    }
}

}  // namespace

const void* ConstCharCraftingOutputItem(const void* recipe) {
    return ContentArenaRange(RecipeWord(recipe, RECIPE_OUTPUT), ITEM_RECORD_BYTES);
}

bool ConstCharCraftingRecipeHasDiscipline(const void* recipe, uint32_t discipline) {
    ASSERTMSG(recipe, "recipeDef");
    // The bound is tested first because a shift of 32 or more is undefined; a discipline out of
    // range is simply not in the mask.
    return discipline < 32 && (RecipeWord(recipe, RECIPE_DISCIPLINES) >> discipline & 1);
}

bool ConstCharCraftingRecipeMatches(const void* recipe, uint32_t discipline, bool flag) {
    if (discipline != CHAR_CRAFTING_DISCIPLINE_ANY && !ConstCharCraftingRecipeHasDiscipline(recipe, discipline))
        return false;
    // Bit 11 of the discipline word must equal the flag, so passing false excludes recipes that
    // have the bit instead of accepting both sorts.
    return ((RecipeWord(recipe, RECIPE_DISCIPLINES) >> RECIPE_FLAG_BIT & 1) != 0) == flag;
}

uint32_t ConstCharCraftingNextDiscipline(const void* recipe, uint32_t* position) {
    ASSERTMSG(recipe, "recipeDef");
    return ConstCharCraftingNextDisciplineInMask(RecipeWord(recipe, RECIPE_DISCIPLINES), position);
}

uint32_t ConstCharCraftingRequiredRating(const void* recipe) {
    ASSERTMSG(recipe, "recipeDef");
    const uint32_t rating = RecipeWord(recipe, RECIPE_RATING);
    // All bits set means the recipe has no rating of its own and takes five times the output
    // item's required level: level 60 gives 300.
    if (rating != RATING_FROM_ITEM)
        return rating;
    const void* item = ConstCharCraftingOutputItem(recipe);
    // The output item is the content's: a recipe without one needs no rating.
    DATA_CHECK(item, 0, "recipe %u: no output item", RecipeWord(recipe, RECORD_DATA_ID));
    return RecipeWord(item, ITEM_REQUIRED_LEVEL) * 5;
}

int32_t ConstCharCraftingExperience(const void* recipe, uint32_t level, uint32_t discipline) {
    ASSERTMSG(recipe, "recipeDef");
    if (level >= ConstCharCraftingLevelCap(discipline))
        return 0;
    uint32_t spanEntry, percentEntry;
    ExperienceEntries(recipe, &spanEntry, &percentEntry);
    const int32_t span = ContentConfigGetInteger(spanEntry);
    // Besides switching experience off, this keeps the division by span below from meeting a zero.
    if (span <= 0)
        return 0;
    const float percent = ContentConfigGetNumber(percentEntry);
    const ExperienceTable table = FindExperienceTable();
    // The table is cumulative, so the difference of neighbours is what this one level costs. It is
    // taken in 64 bits to avoid overflow.
    const int64_t step = int64_t{table.At(level + 1)} - table.At(level);
    const int64_t below = int64_t{level} - ConstCharCraftingRequiredRating(recipe);
    // The share falls evenly to 0 as the level climbs span levels above the rating, and the cap
    // keeps it from going negative. With rating 100, level 110 and span 50 it is 1 - 10/50 = 0.8;
    // a step of 200 at 50 percent then gives 80.
    const double share = 1.0 - static_cast<double>(below < span ? below : span) / span;
    return static_cast<int32_t>(std::lround(percent / 100.0 * static_cast<double>(step) * share));
}

uint32_t ConstCharCraftingLevelFromExperience(int32_t experience, uint32_t discipline) {
    const uint32_t cap = ConstCharCraftingLevelCap(discipline);
    const ExperienceTable table = FindExperienceTable();
    // The sign test matters when the table lacks the cap: its -1 would otherwise be met by any
    // total of 0 or more.
    if (experience >= table.At(cap) && table.At(cap) >= 0)
        return cap;
    // The last level whose cumulative experience does not exceed the total.
    uint32_t low = 0, high = cap;
    while (low < high) {
        // Rounding up makes the search end: with low 4 and high 5 a middle of 4 could set low to 4
        // again without end.
        const uint32_t mid = (low + high + 1) / 2;
        // A level missing from the table counts as too high, which steers the search down to
        // levels it has. Without a table the result is 0.
        if (table.At(mid) >= 0 && table.At(mid) <= experience)
            low = mid;
        else
            high = mid - 1;
    }
    return low;
}

uint32_t ConstCharCraftingDiscountedValue(const void* recipe, uint32_t count) {
    ASSERTMSG(recipe, "recipeDef");
    float factor = 1.0f;
    if (count) {
        const float floor = ContentConfigGetNumber(CONFIG_DISCOUNT_FLOOR) / 100.0f;
        const float step = ContentConfigGetNumber(CONFIG_DISCOUNT_STEP) / 100.0f;
        // A step of 1 or more never reaches the floor: the value stays whole
        // rather than growing with the count.
        for (uint32_t i = 0; i < count && factor > floor && step < 1.0f; ++i)
            factor *= step;
        // The loop stops only after passing the floor, so the last step can overshoot. With a step
        // of 80 percent and a floor of 50, four crafts give 0.4096, raised to 0.5: a value of 100
        // becomes 50.
        if (factor < floor)
            factor = floor;
    }
    // Rounded up, but not for the float error of a factor such as 0.2.
    return static_cast<uint32_t>(std::ceil(static_cast<double>(RecipeWord(recipe, RECIPE_VALUE)) * factor - 1e-3));
}

TextCoded ConstCharCraftingOutputName(const void* recipe) {
    ASSERTMSG(recipe, "recipeDef");
    // The recipe's own text wins, and the output item isn't looked at.
    if (const uint32_t own = RecipeWord(recipe, RECIPE_NAME_TEXT))
        return TextEncodeStr(own);
    const void* item = ConstCharCraftingOutputItem(recipe);
    // The output item is the content's: without one the recipe has no name.
    DATA_CHECK(item, TextCoded(), "recipe %u: no output item", RecipeWord(recipe, RECORD_DATA_ID));
    const TextCoded name = ContentItemName(item, nullptr, nullptr, nullptr);
    // Indexed by the item's rarity; 0 to 2 have no wrapper, so those names are returned bare.
    static constexpr uint32_t RARITY_WRAPPERS[8] = {0, 0, 0, 139424, 355975, 355976, 216709, 355977};
    const uint32_t rarity = RecipeWord(item, ITEM_RARITY);
    // An item without a name has nothing to wrap.
    if (rarity >= 8 || !RARITY_WRAPPERS[rarity] || name.IsEmpty())
        return name;
    return TextEncodeStrWithParams(RARITY_WRAPPERS[rarity], {TextParam::Coded(13, name)});
}

namespace {

// The string files and the archive keep the recipe types' texts and icons
// in blocks, one per type in type order; upgrade components have three icons.
constexpr uint32_t RECIPE_TYPE_TEXT_FIRST = 602000;
constexpr uint32_t RECIPE_TYPE_ICON_FIRST = 603000;
constexpr uint32_t UPGRADE_ICONS[3] = {603100, 603101, 603102};
constexpr uint32_t RECIPE_TYPE_UPGRADE = 31;
constexpr uint32_t ITEM_TYPE_UPGRADE = 17;

}  // namespace

uint32_t ConstCharCraftingRecipeTypeText(uint32_t recipeType) {
    ASSERTMSG(recipeType < CHAR_CRAFTING_RECIPE_TYPES, "recipeType < Content::CRAFTING_RECIPE_TYPES");
    // Texts lie one per type in type order, so type 31 has text 602031.
    return RECIPE_TYPE_TEXT_FIRST + recipeType;
}

uint32_t ConstCharCraftingRecipeTypeIcon(const void* recipe) {
    ASSERTMSG(recipe, "recipeDef");
    const uint32_t type = RecipeWord(recipe, RECIPE_TYPE);
    // The type is the content's: an unknown one shows the first type's icon.
    DATA_CHECK(type < CHAR_CRAFTING_RECIPE_TYPES, RECIPE_TYPE_ICON_FIRST, "recipe type %u", type);
    if (type != RECIPE_TYPE_UPGRADE)
        return RECIPE_TYPE_ICON_FIRST + type;
    const void* component = ConstCharCraftingOutputItem(recipe);
    // An upgrade recipe without a proper component falls back to the icon at its own place in the
    // block, 603031.
    DATA_CHECK(component && RecipeWord(component, ITEM_TYPE) == ITEM_TYPE_UPGRADE, RECIPE_TYPE_ICON_FIRST + type,
               "upgrade recipe %u: no upgrade component", RecipeWord(recipe, RECORD_DATA_ID));
    const uint8_t* data = ContentArenaRange(RecipeWord(component, ITEM_TYPE_DATA), UPGRADE_DATA_FLAGS + 4);
    const uint32_t flags = data ? BytesLoadLe32(data + UPGRADE_DATA_FLAGS) : 0;
    // Bit 0 wins over bit 1: flags 1 and 3 give 603100, flags 2 gives 603101. Neither bit, or
    // unreadable data, gives 603102.
    return UPGRADE_ICONS[flags & 1 ? 0 : flags & 2 ? 1 : 2];
}
