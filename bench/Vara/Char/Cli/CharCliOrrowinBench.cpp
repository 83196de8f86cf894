// The Orrowin forge's recipe lookup at play size: 2000 disclosed recipes
// over 400 items (armor, weapons, trinkets and other items of every rarity;
// ingredients by exact attributes, by "any" values and by item), and 4096
// placed four-item sets, each made from one recipe's ingredients. The
// recipe table, which looks only at the recipes filed under the first
// item's values, against a linear scan that tests every recipe with the
// same matching and scoring.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Char/Cli/CharCliOrrowin.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentWrite.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace CharClient;
namespace OS = CharOrrowinSchema;

// Item i is packed under data id i + 1, so the ids run from 1 to 400.
constexpr uint32_t ITEMS = 400;
constexpr uint32_t RECIPES = 2000;
constexpr unsigned PROBES = 4096;
constexpr uint32_t FORGE_FILE_ID = 9200;

// One drawn item, held until PackBytes writes it out as a content record.
struct ItemDesc {
    uint32_t type, rarity, subA, subB;
};

class CBenchForge {
public:
    CBenchForge() {
        BenchPlatformStartup();
        BenchStartOnce<FileStartup>();
        BenchJobsStartup();
        BenchStartOnce<ContentStartup>();
        // The fixed seed repeats the same items, recipes and probes in each run. Every draw below
        // shares this one generator, so adding or reordering a draw changes all the data after it.
        std::mt19937 random(23);
        for (uint32_t i = 0; i < ITEMS; ++i) {
            static constexpr uint32_t TYPES[] = {0, 18, 15, 5, 7};
            const auto draw = [&](uint32_t below) { return static_cast<uint32_t>(random() % below); };
            const uint32_t type = TYPES[draw(5)];
            // The range of subA depends on the type: type 18 draws from 0 to 23, while types 5 and
            // 7 get 0 without using up a draw. subB is drawn for type 0 alone.
            const uint32_t subA = type == 0 ? draw(8) : type == 18 ? draw(24) : type == 15 ? draw(3) : 0;
            const uint32_t rarity = draw(8);
            m_items.push_back({type, rarity, subA, type == 0 ? draw(4) : 0});
        }
        // Has to follow the loop above, because PackBytes reads m_items.
        m_pack.emplace("forgebench", FORGE_FILE_ID, PackBytes());
        std::vector<const void*> defs;
        // Makes defs[i] the definition of m_items[i]. The pointers come from the content opened
        // just above, so they are good while the pack stays open.
        for (uint32_t i = 0; i < ITEMS; ++i)
            defs.push_back(ContentContext()->FindByDataId(Content::CONTENT_TYPE_ITEM, i + 1));
        // Each recipe from four items: each ingredient by exact attributes,
        // by the item type's "any" value, or the item itself.
        m_entries.reserve(RECIPES);
        // Remembers the four definitions behind each recipe, at the same index as its entry, so
        // that probes can be made from them.
        std::vector<std::vector<const void*>> sources;
        for (uint32_t r = 0; r < RECIPES; ++r) {
            COrrowinEntry entry = {};
            entry.id = r + 1;
            std::vector<const void*> items;
            for (uint32_t s = 0; s < ORROWIN_INGREDIENTS_REQUIRED; ++s) {
                // Picks are independent, so one item may fill several slots of a recipe.
                const uint32_t pick = static_cast<uint32_t>(random() % ITEMS);
                items.push_back(defs[pick]);
                // 0 keeps the exact attributes, 1 widens them to the type's "any" value and 2 asks
                // for the item itself. A 1 drawn for an item that is not armor, weapon or trinket
                // changes nothing, so it stays exact.
                const uint32_t how = static_cast<uint32_t>(random() % 3);
                OrrowinIngredient value = OrrowinFromItemDef(defs[pick], how == 2 ? 1 : 0);
                if (how == 1 && value.itemType == ORROWIN_ITEM_ARMOR)
                    value.subA = ORROWIN_ANY_ARMOR, value.subB = ORROWIN_ANY_WEIGHT;
                else if (how == 1 && value.itemType == ORROWIN_ITEM_WEAPON)
                    value.subA = ORROWIN_ANY_WEAPON;
                else if (how == 1 && value.itemType == ORROWIN_ITEM_TRINKET)
                    value.subA = ORROWIN_ANY_TRINKET;
                value.categories = 1;
                entry.slots[s] = value;
            }
            m_entries.push_back(entry);
            sources.push_back(items);
        }
        // Waits until m_entries is complete. The table is given the entries' addresses, and a
        // later push_back that had to grow the vector would move them.
        for (const COrrowinEntry& entry : m_entries)
            m_table.AddRecipe(&entry);
        for (unsigned p = 0; p < PROBES; ++p) {
            // Copies the set before shuffling, so several probes can come from one recipe and each
            // has its own order.
            std::vector<const void*> items = sources[random() % RECIPES];
            std::shuffle(items.begin(), items.end(), random);
            m_probes.push_back(items);
        }
        // Both searches must agree on every probe (a recipe of the same
        // score, or none where the ingredients' order leaves an item over),
        // and most probes must find one.
        unsigned found = 0;
        for (const auto& probe : m_probes) {
            const COrrowinEntry* table = m_table.FindBestRecipe(probe.data(), 4);
            const COrrowinEntry* scan = Scan(probe.data());
            // The negations turn both pointers into "found nothing" flags, so the first test
            // catches one search finding a recipe where the other doesn't. Scores are compared,
            // not pointers, since two recipes with equal scores are both right answers.
            if (!table != !scan || (table && OrrowinScore(*table) != OrrowinScore(*scan)))
                std::abort();
            found += table != nullptr;
        }
        if (found < PROBES / 2)
            std::abort();
    }
    ~CBenchForge() {
        // The table is cleared through Close's callback. Left to its own destructor, it would
        // still hold its recipes after this body had closed the pack.
        m_pack->Close([this] { m_table.Clear(); });
    }

    // The linear scan: every recipe tested; the first of the highest score stays.
    const COrrowinEntry* Scan(const void* const* items) const {
        // Starts with no match, and the test for a null best accepts the first match whatever its
        // score. Later ones need a strictly higher score: for 3, 5, 5 the first 5 is returned.
        // Null means that no recipe matched.
        const COrrowinEntry* best = nullptr;
        float bestScore = 0.0f;
        for (const COrrowinEntry& entry : m_entries) {
            if (!OrrowinRecipeMatches(entry, items, 4))
                continue;
            const float score = OrrowinScore(entry);
            if (!best || score > bestScore)
                best = &entry, bestScore = score;
        }
        return best;
    }
    PropContext* Context() const { return m_pack->Context(); }

    std::vector<ItemDesc> m_items;
    std::vector<COrrowinEntry> m_entries;
    // Each probe is four item definitions from the pack, not owned here.
    std::vector<std::vector<const void*>> m_probes;
    COrrowinTable m_table;

private:
    // Each item becomes a standard record holding type and rarity, plus a separate data block
    // holding subA and subB. The record must be linked to its block, or the sub values can't be
    // reached from it.
    TArray<uint8_t> PackBytes() const {
        CContentPackBuilder pack(0);
        pack.SetStandardTypeInfo(Content::CONTENT_TYPE_ITEM);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        pack.AddBytes(4);
        for (uint32_t i = 0; i < ITEMS; ++i) {
            const ItemDesc& item = m_items[i];
            // Uses data id i + 1, the id by which the constructor looks the definitions up again.
            const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
                Content::CONTENT_TYPE_ITEM, 0, nullptr, 0, i + 1, nullptr, nullptr, ContentSchema::ITEM_RECORD_BYTES));
            pack.SetU32(record + ContentSchema::ITEM_TYPE, item.type);
            pack.SetU32(record + ContentSchema::ITEM_RARITY, item.rarity);
            const uint32_t data = pack.AddBytes(ContentSchema::ITEM_DATA_BYTES);
            pack.SetU32(data + OS::ITEM_DATA_SUB_A, item.subA);
            pack.SetU32(data + OS::ITEM_DATA_SUB_B, item.subB);
            pack.SetLocalSlot(record + ContentSchema::ITEM_TYPE_DATA, data);
        }
        TArray<uint8_t> bytes;
        pack.Write(&bytes, 0, nullptr);
        return bytes;
    }

    // Optional because the constructor has to start the services and draw the items before the
    // pack can be built.
    std::optional<CBenchContentPack> m_pack;
};

CBenchForge& Forge() {
    return BenchContentTurn<CBenchForge>();
}

// Building the forge, with its check that both searches agree, happens before the timed loop.
void RecipeLookupTable(benchmark::State& state) {
    CBenchForge& bench = Forge();
    // Selects the forge's content context for as long as this function runs, since the probes
    // point to definitions from that pack.
    const CBenchUseContext use(bench.Context());
    for (auto _ : state) {
        // Adding up the returned addresses uses every result cheaply, so no search can be
        // optimised away; a miss adds 0.
        uintptr_t sum = 0;
        for (const auto& probe : bench.m_probes)
            sum += reinterpret_cast<uintptr_t>(bench.m_table.FindBestRecipe(probe.data(), 4));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PROBES);
}

// Same probes, context and sum as the table's benchmark, leaving the search as the difference. One
// iteration makes 4096 * 2000 = 8,192,000 match tests.
void RecipeLookupScan(benchmark::State& state) {
    CBenchForge& bench = Forge();
    const CBenchUseContext use(bench.Context());
    for (auto _ : state) {
        uintptr_t sum = 0;
        for (const auto& probe : bench.m_probes)
            sum += reinterpret_cast<uintptr_t>(bench.Scan(probe.data()));
        benchmark::DoNotOptimize(sum);
    }
    // Counts probes, not recipes tested, so the rate compares directly with the table's.
    state.SetItemsProcessed(int64_t(state.iterations()) * PROBES);
}

}  // namespace

BENCHMARK(RecipeLookupTable)->Name("CharCli/OrrowinRecipe2000/Vl");
BENCHMARK(RecipeLookupScan)->Name("CharCli/OrrowinRecipe2000/Peer");
