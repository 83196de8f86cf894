// The crafting search's IsRecipeShown over 5,000 named recipes with a search
// of three words (one of them quoted, two words long) and the reset filters,
// against a plain loop that folds each name to lower case and looks each
// folded word up with std::u16string::find: the floor for a search of that
// many names. The ratio is printed after the run.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Vara/Ui/Services/CraftingManager/CrSearchManager.h"

namespace {

constexpr uint32_t COUNT = 5000;
constexpr const char16_t* SEARCH = u"iron \"of the\" GREAT";

const char16_t* const PARTS[] = {u"Iron", u"Copper", u"Mithril", u"Sword", u"Ingot", u"Great", u"Axe",
                                 u"Bow", u"of the", u"Bear", u"Wolf", u"Plate", u"Leather", u"Greaves"};

struct CRecipes {
    std::vector<Ui::CraftingRecipeFacts> facts;
    std::vector<std::u16string> names;
    CRecipes() {
        std::mt19937 random(127);
        for (uint32_t i = 0; i < COUNT; ++i) {
            Ui::CraftingRecipeFacts recipe;
            recipe.id = i + 1;
            recipe.minRating = random() % 500;
            recipe.outputType = random() % 8;
            facts.push_back(recipe);
            std::u16string name;
            for (uint32_t w = 0, n = 2 + random() % 4; w < n; ++w)
                name += (w ? u" " : u"") + std::u16string(PARTS[random() % std::size(PARTS)]);
            names.push_back(name);
        }
    }
};
const CRecipes& Recipes() {
    static const CRecipes recipes;
    return recipes;
}

void IsRecipeShown(benchmark::State& state) {
    const CRecipes& recipes = Recipes();
    Ui::CCraftingSearchManager search;
    for (uint32_t i = 0; i < COUNT; ++i)
        search.SetRecipeSearchName(recipes.facts[i], recipes.names[i].c_str());
    search.SetSearchText(SEARCH);
    uint32_t shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (const Ui::CraftingRecipeFacts& recipe : recipes.facts)
            shown += search.IsRecipeShown(recipe, 0);
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
    search.ResetFilters();
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

void FoldedFind(benchmark::State& state) {
    const CRecipes& recipes = Recipes();
    std::vector<std::u16string> words;
    for (const std::u16string& word : Ui::CraftingSearchWords(SEARCH)) {
        std::u16string folded;
        for (char16_t c : word)
            folded += Lower(c);
        words.push_back(folded);
    }
    std::u16string folded;
    uint32_t shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (const std::u16string& name : recipes.names) {
            folded.clear();
            for (char16_t c : name)
                folded += Lower(c);
            bool all = true;
            for (const std::u16string& word : words)
                all = all && folded.find(word) != std::u16string::npos;
            shown += all;
        }
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown;
}

}  // namespace

BENCHMARK(IsRecipeShown)->Name("UiRecipeSearch5000/VsFoldedFind/Vl");
BENCHMARK(FoldedFind)->Name("UiRecipeSearch5000/VsFoldedFind/Peer");
