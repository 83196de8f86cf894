// A store page's GetStats over a character with 200 items in ten bags: the
// whole stats object built as page values through the view's binder. The
// peer is RapidJSON building the same document (the same keys and values,
// UTF-16 like the page values) with its pool allocator, what a user would
// pick for a tree that is handed on as JSON. The two are checked to be the
// same document before either is timed.
//
// The forced pair sets the same call against the same tree built plainly
// with what page values must do that the document does not: every value its
// own reference-counted block from a free list of its kind (a page keeps
// what it is given, and a number outlives the object it came in); every
// object a hash table of names (initial capacity 8, doubling when an insert
// finds count * 3 + 3 >= capacity * 2, linear probing, the string hash the
// table order of the page follows), so a name set twice is one entry; names
// copied into the object (short ones into its own room of 96 characters),
// since callers pass names from buffers of their own; and the release of
// the tree, each value dropped and given back. Names written in the
// program are hashed once, as the bindings do; runtime names are hashed
// per insert.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"

#include "Engine/TolmWeb/TwWebBinder.h"
#include "Engine/TolmWeb/TwWebContext.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Char/Cli/CharCliInvOwner.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Ui/Services/WebUi/WuBrowserBindings.h"
#include "bench/Support/BenchContentPack.h"
#include "bench/Support/BenchWebSame.h"

namespace {

using namespace CharClient;

// The 200 slots double as the item count given to SetItemsProcessed, so the reported rate is per
// item, not per stats object.
constexpr uint32_t BAGS = 10, BAG_SIZE = 20, ITEMS = BAGS * BAG_SIZE;

// A stand-alone player for the inventory to belong to. It has no character behind it, and every
// clock reads 0, so nothing in the run depends on time.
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
    // Null until CCharacterItems has built the inventory, since CInventory takes this owner's
    // address in its constructor and so cannot exist first.
    CInventory* inventory = nullptr;

private:
    CComponentConfig m_config;
};

class CSender final : public IRequestSender {
public:
    void SendRecord(const void*, uint32_t) override {}
};

// Takes the answer without keeping a reference, so the tree is not held past the call.
// DoNotOptimize makes the pointer count as used.
struct CPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { benchmark::DoNotOptimize(value); }
    void Reject(TwWebValue*) override {}
};

// A browser without a page behind it: the binder is its one real part, and the rest give fixed
// answers. The benchmark calls the bindings through GetBinder()->Invoke as a page's call would.
class CBrowser final : public IWebBrowser {
public:
    CBrowser() {
        // The three backend callbacks do nothing, so the figures hold no cost of handing values on
        // to a page.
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
    // The definitions come first because the items made below name them by id: 1 is a bag of 20
    // slots, 2 a consumable that may stack.
    CCharacterItems() {
        store.AddDef(1, ItemType::BAG)->bagSize = BAG_SIZE;
        CInvItemDef* ore = store.AddDef(2, ItemType::CONSUMABLE);
        ore->stackable = true;
        inventory = std::make_unique<CInventory>(&owner, &store, &sender);
        owner.inventory = inventory.get();
        inventory->SetBagSlotCount(BAGS);
        // Bags take item ids 9000 to 9009 and the stacks below take 100 to 299, so no two items
        // share an id.
        for (uint32_t bag = 0; bag < BAGS; ++bag)
            inventory->SetBag(bag, store.CreateItem(9000 + bag, 1));
        // Slot 0 holds a stack of 1 and slot 199 a stack of 200. With 200 slots the modulus of 250
        // does not wrap, so every count is different and a record in the wrong place shows in the
        // comparison.
        for (uint32_t slot = 0; slot < ITEMS; ++slot)
            inventory->AddToInventory(store.CreateItem(100 + slot, 2, 1 + slot % 250), slot, 1);
    }
    // The inventory keeps company with the three members above it by address, so it is declared
    // last: members are destroyed in reverse order, and it goes while the owner, store and sender
    // still exist.
    COwner owner;
    CInvItemStore store;
    CSender sender;
    std::unique_ptr<CInventory> inventory;
};

// The inventory source given to the bindings captures nothing and finds the character here. It has
// to be set before GetStats is invoked, since the source reads through it without a null test.
CCharacterItems* g_items = nullptr;

using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
using Value = rapidjson::GenericValue<rapidjson::UTF16<char16_t>>;

// The peer's document, built in the peer's timed loop as it is here.
[[gnu::always_inline]] inline void BuildPeerStats(Document& stats, const CInventory* inventory) {
    // All nodes and copied strings come from the document's own pool. Nothing is freed singly; the
    // memory goes when the Document does, at the end of each timed pass.
    auto& a = stats.GetAllocator();
    stats.SetObject();
    // Passing the allocator to Value copies the text into the pool. The literal keys are only
    // referenced, which costs nothing and holds because literals live as long as the program.
    stats.AddMember(u"language", Value(u"en", a), a);
    stats.AddMember(u"coins", 0, a);
    stats.AddMember(u"karma", 0, a);
    stats.AddMember(u"gems", 0, a);
    // Writes one item with its six fields, for the inventory and the equipment alike. The slot is
    // passed in because it is the index in whichever list is being walked.
    auto record = [&](const CInvItem* item, uint32_t slot) {
        Value r(rapidjson::kObjectType);
        r.AddMember(u"itemId", item->GetId(), a);
        r.AddMember(u"dataId", item->GetDef()->id, a);
        // An item that reports no uses left is written as 1, so the field is not 0.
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
    // AddMember moves the list into the document and leaves the local null. The 200 records are
    // not copied, but the list must be full before this line.
    stats.AddMember(u"inventory", list, a);
    Value equipment(rapidjson::kArrayType), bags(rapidjson::kArrayType);
    // Empty equipment slots are left out, so a place in the array is not the slot number; the
    // record's own slot field tells it.
    for (uint32_t slot = 0; slot < VaraWeb::STATS_EQUIPMENT_SLOTS; ++slot)
        if (const CInvItem* item = inventory->GetEquippedItem(slot))
            equipment.PushBack(record(item, slot), a);
    for (uint32_t bag = 0; bag < inventory->GetBagSlotCount(); ++bag) {
        Value b(rapidjson::kObjectType);
        if (const CInvItem* item = inventory->GetBag(bag)) {
            b.AddMember(u"size", inventory->GetBagSize(bag), a);
            b.AddMember(u"dataId", item->GetDef()->id, a);
        }
        // Unlike the two item lists, an entry is pushed even for an empty bag slot, as an object
        // without members. The place in this array therefore is the bag number.
        bags.PushBack(b, a);
    }
    stats.AddMember(u"equipment", equipment, a);
    stats.AddMember(u"bags", bags, a);
    // The key is a pointer here and not a literal, so RapidJSON wants the explicit
    // GenericStringRef. It still copies nothing, which is right because the pointers lead to
    // literals.
    for (const char16_t* key : {u"earnedLevel", u"effectiveLevel", u"experience", u"profession"})
        stats.AddMember(rapidjson::GenericStringRef<char16_t>(key), 0, a);
    Value features(rapidjson::kObjectType);
    for (uint32_t id = 1; id <= VaraWeb::STATS_FEATURE_IDS; ++id) {
        char16_t name[8];
        unsigned n = 0;
        char16_t digits[8];
        // Digits come out lowest first, so they are turned round below: id 45 gives 5 then 4 in
        // digits, and 4 then 5 in name.
        for (uint32_t v = id; v; v /= 10)
            digits[n++] = static_cast<char16_t>(u'0' + v % 10);
        for (unsigned i = 0; i < n; ++i)
            name[i] = digits[n - 1 - i];
        Value f(rapidjson::kObjectType);
        f.AddMember(u"current", 0, a);
        f.AddMember(u"maximum", 0, a);
        // The name is copied into the pool with its length, as the buffer is used again for the
        // next id and carries no terminator.
        features.AddMember(Value(name, n, a), f, a);
    }
    stats.AddMember(u"features", features, a);
    stats.AddMember(u"sessionId", Value(u"00000000-0000-0000-0000-000000000000", a), a);
    stats.AddMember(u"pickupCoins", 0, a);
    stats.AddMember(u"pickupItems", Value(rapidjson::kArrayType), a);
    stats.AddMember(u"marketFee", 0, a);
    stats.AddMember(u"vip", Value(rapidjson::kObjectType), a);
    stats.AddMember(u"unlocks", Value(rapidjson::kObjectType), a);
}

// Keeps what the page would be given.
struct CKeepPromise final : IWebPromise {
    void Resolve(TwWebValue* value) override { kept = value; }
    void Reject(TwWebValue*) override {}
    TRef<TwWebValue> kept;
};

// Runs the real binding. It first calls it once, untimed, and compares the answer with the peer's
// document, then times the same call with the same arguments.
void GetStatsOwn(benchmark::State& state) {
    // A property context of its own: the stats read the controlled
    // character's levels, and other benchmarks of the program control
    // characters of theirs in the contexts they use.
    static PropContext* const s_props = PropContextCreate(0);
    // Scoped to the whole function, so the context is in use both for the checked call and for the
    // timed ones.
    const CBenchUseContext use(s_props);
    // A player's language, English, as the peer writes it.
    LanguageSetAvailable(LANGUAGE_USE_TEXT, 1u << 0);
    LanguageSet(0, LANGUAGE_USE_TEXT);
    CCharacterItems items;
    g_items = &items;
    // Declared outside the block below, so the bindings, which are given its address, are
    // destroyed before it.
    CBrowser browser;
    {
        VaraWeb::BrowserBindingsSources sources;
        // There is no currency manager, which matches the zeros the peer writes for coins, karma
        // and gems.
        sources.currencyMgr = []() -> CCurrencyMgr* { return nullptr; };
        sources.inventory = [] { return g_items->inventory.get(); };
        VaraWeb::CBrowserBindings bindings(&browser, sources);
        TRef<TwWebArray> args = TwWebNewArray();
        // This promise holds a reference, so the tree outlives Invoke and can be compared. It
        // stays alive through the timed loop too, beside the trees made there.
        TRef<CKeepPromise> keep(new CKeepPromise);
        browser.GetBinder()->Invoke(u"GetStats", args.Get(), keep.Get());
        Document peer;
        BuildPeerStats(peer, items.inventory.get());
        const std::string difference = BenchWebDifference(keep->kept.Get(), peer);
        // An empty string means the two documents agree. Otherwise the benchmark is reported as an
        // error that names the place, and no time is taken.
        if (!difference.empty()) {
            state.SkipWithError(("the two stats differ at " + difference).c_str());
            g_items = nullptr;
            return;
        }
        // The arguments and the promise are made once and used for every pass, so the loop pays
        // for the call alone.
        TRef<CPromise> promise(new CPromise);
        for (auto _ : state)
            browser.GetBinder()->Invoke(u"GetStats", args.Get(), promise.Get());
    }
    g_items = nullptr;
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

void GetStatsRapidjson(benchmark::State& state) {
    CCharacterItems items;
    const CInventory* inventory = items.inventory.get();
    for (auto _ : state) {
        // Made inside the loop so that setting up the pool and freeing it are timed with the
        // build, as the other side pays for its values' release.
        Document stats;
        BuildPeerStats(stats, inventory);
        benchmark::DoNotOptimize(stats.MemberCount());
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

// ---- The forced work, plainly ----

struct PlainObject;
struct PlainArray;
// A value owns what its kind points to: the string outright, or one reference on the array or
// object. It starts with one reference, which belongs to whoever made it.
struct PlainValue {
    uint32_t refs = 1;
    int kind = 0;  // 1 number, 2 string, 3 array, 4 object
    double number = 0;
    std::u16string* text = nullptr;
    PlainArray* array = nullptr;
    PlainObject* object = nullptr;
};
// A hash of 0 marks a free slot, and key and value mean nothing then. A used slot owns one
// reference on its value.
struct PlainSlot {
    // Leads either into the owning object's keys room or to a block of its own; Release tells them
    // apart by address.
    const char16_t* key;
    PlainValue* value;
    uint32_t hash;
};
struct PlainObject {
    PlainObject() {}  // the room for names is filled as names come
    uint32_t refs = 1;
    // The capacity must stay a power of two, because slot indexes are taken by masking with
    // capacity - 1. The slot array itself comes with the first Set, so an empty object has none.
    unsigned capacity = 8, count = 0;
    PlainSlot* slots = nullptr;
    // Counted in characters, terminators included. Slots point into the room below, so an object
    // must stay where it is while it has names.
    unsigned keyUsed = 0;
    char16_t keys[96];
};
struct PlainArray {
    uint32_t refs = 1;
    std::vector<PlainValue*> values;
};

// One free list per kind and size, as the pools are.
template <class T>
struct PlainPool {
    std::vector<T*> spare;
    // A spare block is built anew in place, so the defaults hold again: refs is 1, pointers are
    // null, the slot capacity is back to 8.
    T* New() {
        if (spare.empty())
            return new T;
        T* out = spare.back();
        spare.pop_back();
        return new (out) T;
    }
    // The destructor runs here, but the memory stays in the list. For a PlainArray this frees the
    // vector's buffer, so the next use has to reserve again.
    void Delete(T* object) {
        object->~T();
        spare.push_back(object);
    }
    // The spare objects were already destroyed in Delete, so only their raw memory is given back.
    // Objects still in use are not known here, so a tree must be released before its pool goes.
    ~PlainPool() {
        for (T* object : spare)
            ::operator delete(object);
    }
};
// Slot arrays by capacity (a power of two from 8), each size its own list.
struct PlainSlotPool {
    // Twelve lists cover capacities from 8 to 16384, which is 8 shifted left by 11.
    static constexpr unsigned SIZES = 12;
    std::vector<PlainSlot*> spare[SIZES];
    // Turns a capacity into its list: 8 gives 0, 16 gives 1, 32 gives 2.
    static unsigned Size(unsigned capacity) {
        unsigned c = 0;
        while ((8u << c) < capacity)
            ++c;
        return c;
    }
    PlainSlot* New(unsigned capacity) {
        std::vector<PlainSlot*>& list = spare[Size(capacity)];
        PlainSlot* out;
        if (list.empty()) {
            out = new PlainSlot[capacity];
        } else {
            out = list.back();
            list.pop_back();
        }
        // Clearing the hashes is enough to make all slots free. It is needed for both sources, as
        // a new array is uninitialised and a spare one still holds its last entries.
        for (unsigned i = 0; i < capacity; ++i)
            out[i].hash = 0;
        return out;
    }
    // The capacity must be the one the array was taken with; a larger one would file it where New
    // hands it out as bigger than it is.
    void Delete(PlainSlot* slots, unsigned capacity) { spare[Size(capacity)].push_back(slots); }
    ~PlainSlotPool() {
        for (auto& list : spare)
            for (PlainSlot* slots : list)
                delete[] slots;
    }
};

// The rule for references: what New, Number, Text and Wrap return carries one for the caller, and
// Set takes over the one on the value. Wrap adds its own to the array or object, so the caller
// still has to release the one it holds.
struct PlainTree {
    PlainPool<PlainValue> values;
    PlainPool<PlainObject> objects;
    PlainPool<PlainArray> arrays;
    PlainSlotPool slots;

    PlainValue* Number(double n) {
        PlainValue* v = values.New();
        v->kind = 1, v->number = n;
        return v;
    }
    // The string is a separate heap allocation that is not pooled; Release deletes it with the
    // value.
    PlainValue* Text(const char16_t* text) {
        PlainValue* v = values.New();
        v->kind = 2, v->text = new std::u16string(text);
        return v;
    }
    PlainValue* Wrap(PlainObject* object) {
        PlainValue* v = values.New();
        v->kind = 4, v->object = object;
        ++object->refs;
        return v;
    }
    PlainValue* Wrap(PlainArray* array) {
        PlainValue* v = values.New();
        v->kind = 3, v->array = array;
        ++array->refs;
        return v;
    }
    // Stops at the first difference or at the end of a, then compares once more. So "slot" against
    // "slots" fails: the terminator meets the last letter.
    static bool Same(const char16_t* a, const char16_t* b) {
        while (*a && *a == *b)
            ++a, ++b;
        return *a == *b;
    }
    // Replaces a hash of 0, since that would make a used slot look free. Every hash has to pass
    // through here before it is stored or compared.
    static uint32_t Home(uint32_t hash) { return hash ? hash : 0x3ADE68B1; }
    // Only for an object without slots yet, as it changes the capacity and moves nothing. For 6
    // names, 18 >= 16 doubles 8 to 16, and 18 >= 32 stops it; without this the sixth insert would
    // have to grow the table.
    void Reserve(PlainObject* o, unsigned count) {
        while (count * 3 >= o->capacity * 2)
            o->capacity *= 2;
    }
    void Grow(PlainObject* o) {
        PlainSlot* old = o->slots;
        const unsigned oldCapacity = o->capacity;
        o->capacity *= 2;
        o->slots = slots.New(o->capacity);
        // The stored hashes save hashing the names again, and the names are known to differ, so
        // each entry goes to the first free slot. The key pointers are copied as they are; no name
        // moves.
        for (unsigned i = 0; i < oldCapacity; ++i) {
            if (!old[i].hash)
                continue;
            unsigned j = old[i].hash & (o->capacity - 1);
            while (o->slots[j].hash)
                j = (j + 1) & (o->capacity - 1);
            o->slots[j] = old[i];
        }
        slots.Delete(old, oldCapacity);
    }
    // Takes over the caller's reference on value. The key must end in a terminator that length
    // leaves out, since both Same and the copy below read it.
    void Set(PlainObject* o, const char16_t* key, unsigned length, uint32_t hash, PlainValue* value) {
        hash = Home(hash);
        if (!o->slots)
            o->slots = slots.New(o->capacity);
        unsigned i = hash & (o->capacity - 1);
        // The probe always ends, because the growth rule leaves more than a third of the slots
        // free.
        for (; o->slots[i].hash; i = (i + 1) & (o->capacity - 1)) {
            // The hashes are compared first, so the text is read only when they agree.
            if (o->slots[i].hash == hash && Same(o->slots[i].key, key)) {
                // A name set twice keeps its slot, key and count; just the value changes, and the
                // old one loses its reference.
                Release(o->slots[i].value);
                o->slots[i].value = value;
                return;
            }
        }
        // Tested only after the search, so replacing a value never grows the table. At capacity 8
        // the sixth name does it: 5 * 3 + 3 = 18 >= 16.
        if (o->count * 3 + 3 >= o->capacity * 2) {
            Grow(o);
            // The index found before belongs to the old table, so a free slot is searched again.
            // No names are compared, as this one is known to be absent.
            for (i = hash & (o->capacity - 1); o->slots[i].hash; i = (i + 1) & (o->capacity - 1)) {
            }
        }
        char16_t* copy;
        // In the stats object the names up to "experience" use 89 characters. "profession" needs
        // 11 of the 7 left and gets its own block, while the later "vip" needs 4 and still fits.
        if (length + 1 <= 96 - o->keyUsed) {
            copy = o->keys + o->keyUsed;
            o->keyUsed += length + 1;
        } else {
            copy = new char16_t[length + 1];
        }
        // Two bytes a character, with the terminator, which Same relies on.
        std::memcpy(copy, key, (length + 1) * 2);
        o->slots[i] = {copy, value, hash};
        ++o->count;
    }
    // A name written in the program: measured and hashed once.
    struct Name {
        const char16_t* text;
        unsigned length;
        uint32_t hash;
    };
    static Name Named(const char16_t* text) { return {text, StrLen(text), StrHash(text)}; }
    void Set(PlainObject* o, const Name& name, PlainValue* value) { Set(o, name.text, name.length, name.hash, value); }
    void Set(PlainObject* o, const char16_t* key, PlainValue* value) {
        Set(o, key, StrLen(key), StrHash(key), value);
    }

    void Release(PlainObject* o) {
        if (--o->refs)
            return;
        // Counts down the used slots and not the capacity, so the walk stops at the last entry and
        // never touches the null slots of an empty object.
        for (unsigned i = 0, left = o->count; left; ++i) {
            if (!o->slots[i].hash)
                continue;
            --left;
            Release(o->slots[i].value);
            // A key outside the object's own room was allocated by Set and is deleted here; one
            // inside goes with the object.
            if (o->slots[i].key < o->keys || o->slots[i].key >= o->keys + 96)
                delete[] o->slots[i].key;
        }
        if (o->slots)
            slots.Delete(o->slots, o->capacity);
        objects.Delete(o);
    }
    void Release(PlainArray* a) {
        if (--a->refs)
            return;
        for (size_t i = a->values.size(); i-- > 0;)
            Release(a->values[i]);
        arrays.Delete(a);
    }
    // Dropping the last reference passes down through arrays and objects to their values, so
    // releasing the root gives back the whole tree.
    void Release(PlainValue* v) {
        if (--v->refs)
            return;
        if (v->kind == 2)
            delete v->text;
        else if (v->kind == 3)
            Release(v->array);
        else if (v->kind == 4)
            Release(v->object);
        values.Delete(v);
    }
};

// Builds the same keys and values as BuildPeerStats, in the same order, but under the rules of
// PlainTree.
void GetStatsForced(benchmark::State& state) {
    CCharacterItems items;
    const CInventory* inventory = items.inventory.get();
    // Outlives the loop, so the first pass fills the free lists and later passes take their blocks
    // from them.
    PlainTree tree;
    using Name = PlainTree::Name;
    static const Name itemId = PlainTree::Named(u"itemId"), dataId = PlainTree::Named(u"dataId"),
                      users = PlainTree::Named(u"users"), count = PlainTree::Named(u"count"),
                      slotName = PlainTree::Named(u"slot"), location = PlainTree::Named(u"location"),
                      size = PlainTree::Named(u"size"), current = PlainTree::Named(u"current"),
                      maximum = PlainTree::Named(u"maximum");
    auto record = [&](PlainArray* list, const CInvItem* item, uint32_t slot) {
        PlainObject* r = tree.objects.New();
        tree.Reserve(r, 6);
        tree.Set(r, itemId, tree.Number(item->GetId()));
        tree.Set(r, dataId, tree.Number(item->GetDef()->id));
        tree.Set(r, users, tree.Number(item->GetUsesLeft() ? item->GetUsesLeft() : 1));
        tree.Set(r, count, tree.Number(item->GetQuantity()));
        tree.Set(r, slotName, tree.Number(slot));
        tree.Set(r, location, tree.Number(item->GetLocationType()));
        // Wrap brings r to two references and the Release below back to one, so the value in the
        // list is its only owner.
        list->values.push_back(tree.Wrap(r));
        tree.Release(r);
    };
    auto array = [&] {
        PlainArray* a = tree.arrays.New();
        // Room for 64 is reserved for every array, even one that stays empty. The 200 inventory
        // records go past it, so that vector still grows.
        a->values.reserve(64);
        return a;
    };
    auto setArray = [&](PlainObject* o, const char16_t* key, PlainArray* a) {
        tree.Set(o, key, tree.Wrap(a));
        tree.Release(a);
    };
    auto setObject = [&](PlainObject* o, const char16_t* key, PlainObject* child) {
        tree.Set(o, key, tree.Wrap(child));
        tree.Release(child);
    };
    for (auto _ : state) {
        // The stats object gets no Reserve. Its 18 names take it from 8 slots to 16 at the sixth
        // and to 32 at the eleventh.
        PlainObject* stats = tree.objects.New();
        tree.Set(stats, u"language", tree.Text(u"en"));
        tree.Set(stats, u"coins", tree.Number(0));
        tree.Set(stats, u"karma", tree.Number(0));
        tree.Set(stats, u"gems", tree.Number(0));
        PlainArray* list = array();
        for (uint32_t slot = 0; slot < inventory->GetInventorySlotArrayCount(); ++slot)
            if (const CInvItem* item = inventory->GetInventorySlotItem(slot))
                record(list, item, slot);
        setArray(stats, u"inventory", list);
        PlainArray* equipment = array();
        PlainArray* bags = array();
        for (uint32_t slot = 0; slot < VaraWeb::STATS_EQUIPMENT_SLOTS; ++slot)
            if (const CInvItem* item = inventory->GetEquippedItem(slot))
                record(equipment, item, slot);
        for (uint32_t bag = 0; bag < inventory->GetBagSlotCount(); ++bag) {
            PlainObject* b = tree.objects.New();
            if (const CInvItem* item = inventory->GetBag(bag)) {
                tree.Set(b, size, tree.Number(inventory->GetBagSize(bag)));
                tree.Set(b, dataId, tree.Number(item->GetDef()->id));
            }
            // As in the peer, an empty bag slot still adds an object, here one that never takes a
            // slot array.
            bags->values.push_back(tree.Wrap(b));
            tree.Release(b);
        }
        setArray(stats, u"equipment", equipment);
        setArray(stats, u"bags", bags);
        for (const char16_t* key : {u"earnedLevel", u"effectiveLevel", u"experience", u"profession"})
            tree.Set(stats, key, tree.Number(0));
        PlainObject* features = tree.objects.New();
        for (uint32_t id = 1; id <= VaraWeb::STATS_FEATURE_IDS; ++id) {
            PlainObject* f = tree.objects.New();
            tree.Set(f, current, tree.Number(0));
            tree.Set(f, maximum, tree.Number(0));
            char16_t name[8];
            unsigned n = 0;
            // The digits are counted first, so the loop below can write them from the end without
            // a second buffer: for 45, n is 2, then 5 goes to name[1] and 4 to name[0].
            for (uint32_t v = id; v; v /= 10)
                ++n;
            name[n] = 0;
            for (uint32_t v = id, at = n; at-- > 0; v /= 10)
                name[at] = static_cast<char16_t>(u'0' + v % 10);
            // Set copies the name into features, so the buffer can be used again for the next id.
            setObject(features, name, f);
        }
        setObject(stats, u"features", features);
        tree.Set(stats, u"sessionId", tree.Text(u"00000000-0000-0000-0000-000000000000"));
        tree.Set(stats, u"pickupCoins", tree.Number(0));
        setArray(stats, u"pickupItems", array());
        tree.Set(stats, u"marketFee", tree.Number(0));
        setObject(stats, u"vip", tree.objects.New());
        setObject(stats, u"unlocks", tree.objects.New());
        // Has to come before the Release, which gives the object back to the pool.
        benchmark::DoNotOptimize(stats->count);
        tree.Release(stats);
    }
    state.SetItemsProcessed(state.iterations() * ITEMS);
}

}  // namespace

BENCHMARK(GetStatsOwn)->Name("WebUi/GetStats/Vl");
BENCHMARK(GetStatsRapidjson)->Name("WebUi/GetStats/Peer");
// The same function as the first entry, run again under a second name so that the forced peer has
// a partner to be set against.
BENCHMARK(GetStatsOwn)->Name("WebUi/GetStatsForced/Vl");
BENCHMARK(GetStatsForced)->Name("WebUi/GetStatsForced/Peer");
