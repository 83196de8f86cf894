// A store page's GetStats over a character with 200 items in ten bags: the
// whole stats object built as page values through the view's binder. The
// peer is RapidJSON building the same document (the same keys and values,
// UTF-16 like the page values) with its pool allocator, what a user would
// pick for a tree that is handed on as JSON.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <memory>

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"

namespace {

using namespace CharClient;

constexpr uint32_t BAGS = 10, BAG_SIZE = 20, ITEMS = BAGS * BAG_SIZE;

class COwner final : public IComponentOwner {
public:
    CCharacter* GetOwnerCharacter() override { return nullptr; }
    bool IsPlayer() const override { return true; }
    bool IsMonster() const override { return false; }
    bool IsFinalized() const override { return true; }
    const CComponentConfig& GetConfig() const override { return m_config; }
    uint32_t GetTimeMs() const override { return 0; }
    uint32_t GetAgentWorldTimeMs() const override { return 0; }
    CInventory* GetInventory() override { return inventory; }
    CInventory* inventory = nullptr;

private:
    CComponentConfig m_config;
};

class CSender final : public IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

struct CPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { benchmark::DoNotOptimize(value); }
    void Reject(TwWebValue*) override {}
};

class CBrowser final : public IWebBrowser {
public:
    CBrowser() {
        TwWebBackend backend;
        backend.setProperty = [](void*, const char16_t*, TwWebValue*) {};
        backend.triggerEvent = [](void*, const char16_t*, TwWebArray*) {};
        backend.unsetProperty = [](void*, const char16_t*) {};
        m_binder = std::make_unique<TwWebBinder>(backend, u"");
    }
    bool LoadUrl(const char*) override { return true; }
    const char* GetUrl() override { return ""; }
    void Reload() override {}
    bool HasView() override { return true; }
    void RestoreView() override {}
    void SetMouseQueryEnabled(bool) override {}
    bool IsMouseOverEmpty() override { return false; }
    void Resize(unsigned, unsigned) override {}
    void MouseEvent(const TwKitMouse&) override {}
    void KeyEvent(const TwKitKey&) override {}
    void SendMessage(const TwWebValue*) override {}
    bool CopySurface(uint8_t*, unsigned, unsigned, unsigned) override { return false; }
    void KillProcess() override {}
    GrTexture* GetTexture() override { return nullptr; }
    TwWebBinder* GetBinder() override { return m_binder.get(); }
    TwModuleHandler* GetModules() override { return nullptr; }
    void SetNotify(IWebBrowserNotify*) override {}

private:
    std::unique_ptr<TwWebBinder> m_binder;
};

// The character: ten bags of twenty slots, every slot holding a stack.
struct CCharacterItems {
    CCharacterItems() {
        store.AddDef(1, ItemType::BAG)->bagSize = BAG_SIZE;
        CInvItemDef* ore = store.AddDef(2, ItemType::CONSUMABLE);
        ore->stackable = true;
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        inventory->SetBagSlotCount(BAGS);
        for (uint32_t bag = 0; bag < BAGS; ++bag)
            inventory->SetBag(bag, store.CreateItem(9000 + bag, 1));
        for (uint32_t slot = 0; slot < ITEMS; ++slot)
            inventory->AddToInventory(store.CreateItem(100 + slot, 2, 1 + slot % 250), slot, 1);
    }
    COwner owner;
    CInvItemStore store;
    CSender sender;
    std::unique_ptr<CInventory> inventory;
};

CCharacterItems* g_items = nullptr;

void GetStatsOwn(benchmark::State& state) {
    CCharacterItems items;
    g_items = &items;
    CBrowser browser;
    {
        VaraWeb::BrowserBindingsSources sources;
        sources.currencyMgr = []() -> CCurrencyMgr* { return nullptr; };
        sources.inventory = [] { return g_items->inventory.get(); };
        VaraWeb::CBrowserBindings bindings(&browser, sources);
        TRef<TwWebArray> args = TwWebNewArray();
        TRef<CPromise> promise(new CPromise);
        for (auto _ : state)
            browser.GetBinder()->Invoke(u"GetStats", args.Get(), promise.Get());
    }
    g_items = nullptr;
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
using Value = rapidjson::GenericValue<rapidjson::UTF16<char16_t>>;

void GetStatsRapidjson(benchmark::State& state) {
    CCharacterItems items;
    const CInventory* inventory = items.inventory.get();
    for (auto _ : state) {
        Document stats;
        auto& a = stats.GetAllocator();
        stats.SetObject();
        stats.AddMember(u"language", Value(u"en", a), a);
        stats.AddMember(u"coins", 0, a);
        stats.AddMember(u"karma", 0, a);
        stats.AddMember(u"gems", 0, a);
        auto record = [&](const CInvItem* item, uint32_t slot) {
            Value r(rapidjson::kObjectType);
            r.AddMember(u"itemId", item->GetId(), a);
            r.AddMember(u"dataId", item->GetDef()->id, a);
            r.AddMember(u"users", item->GetUsesLeft() ? item->GetUsesLeft() : 1, a);
            r.AddMember(u"count", item->GetQuantity(), a);
            r.AddMember(u"slot", slot, a);
            r.AddMember(u"location", item->GetLocationType(), a);
            return r;
        };
        Value list(rapidjson::kArrayType);
        for (uint32_t slot = 0; slot < inventory->GetInventorySlotArrayCount(); ++slot)
            if (const CInvItem* item = inventory->GetInventorySlotItem(slot))
                list.PushBack(record(item, slot), a);
        stats.AddMember(u"inventory", list, a);
        Value equipment(rapidjson::kArrayType), bags(rapidjson::kArrayType);
        for (uint32_t slot = 0; slot < VaraWeb::STATS_EQUIPMENT_SLOTS; ++slot)
            if (const CInvItem* item = inventory->GetEquippedItem(slot))
                equipment.PushBack(record(item, slot), a);
        for (uint32_t bag = 0; bag < inventory->GetBagSlotCount(); ++bag) {
            Value b(rapidjson::kObjectType);
            if (const CInvItem* item = inventory->GetBag(bag)) {
                b.AddMember(u"size", inventory->GetBagSize(bag), a);
                b.AddMember(u"dataId", item->GetDef()->id, a);
            }
            bags.PushBack(b, a);
        }
        stats.AddMember(u"equipment", equipment, a);
        stats.AddMember(u"bags", bags, a);
        for (const char16_t* key : {u"earnedLevel", u"effectiveLevel", u"experience", u"profession"})
            stats.AddMember(rapidjson::GenericStringRef<char16_t>(key), 0, a);
        Value features(rapidjson::kObjectType);
        for (uint32_t id = 1; id <= VaraWeb::STATS_FEATURE_IDS; ++id) {
            char16_t name[8];
            unsigned n = 0;
            char16_t digits[8];
            for (uint32_t v = id; v; v /= 10)
                digits[n++] = static_cast<char16_t>(u'0' + v % 10);
            for (unsigned i = 0; i < n; ++i)
                name[i] = digits[n - 1 - i];
            Value f(rapidjson::kObjectType);
            f.AddMember(u"current", 0, a);
            f.AddMember(u"maximum", 0, a);
            features.AddMember(Value(name, n, a), f, a);
        }
        stats.AddMember(u"features", features, a);
        stats.AddMember(u"sessionId", Value(u"00000000-0000-0000-0000-000000000000", a), a);
        stats.AddMember(u"pickupCoins", 0, a);
        stats.AddMember(u"pickupItems", Value(rapidjson::kArrayType), a);
        stats.AddMember(u"marketFee", 0, a);
        stats.AddMember(u"vip", Value(rapidjson::kObjectType), a);
        stats.AddMember(u"unlocks", Value(rapidjson::kObjectType), a);
        benchmark::DoNotOptimize(stats.MemberCount());
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

}  // namespace

BENCHMARK(GetStatsOwn);
BENCHMARK(GetStatsRapidjson);
