/*
 * Hands out memory category ids on first use and keeps the tables that turn an id into a
 * descriptor and its counters. Access claims a descriptor's guard and calls Register, which fills
 * the registry and the allocator's StatsTable before raising their counts. Static categories find
 * their name, parent and counters by their position in one array, which is separate from the id
 * they get at run time. The visit functions rebuild the tree from parent pointers by scanning the
 * registered ids.
 */
#include "Core/Platform/Common/MemCategory.h"

#include <thread>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Linux/Exe/Error/ExeError.h"

namespace MemCategoryDetail {

constinit CMemCategoryRegistry s_registry;

}  // namespace MemCategoryDetail

// Starts with no id registered, so allocations take the full path until Register raises the count.
constinit MemDetail::StatsTable MemDetail::s_statsTable = {};
// Register tests only the registry's limit before writing to both tables, so their sizes must
// agree.
static_assert(MemDetail::StatsTable::ENTRIES == CMemCategoryRegistry::MEM_CATEGORIES);

using MemCategoryDetail::s_registry;

namespace {

// A category of the tree table: its name, parent and counters come from the
// table entry at its index.
struct MemCategoryEntry {
    const char16_t* name;
    // A category that names itself as parent is a top category.
    MemCategoryStatic parent;
};

// The order must match the MemCategoryStatic values, which also index the descriptors and the
// counters.
constexpr MemCategoryEntry s_tree[] = {
#define VL_MEM_CATEGORY_ENTRY(id, name, parent) {name, MEM_CATEGORY_STATIC_##parent},
    VL_MEM_CATEGORY_TREE(VL_MEM_CATEGORY_ENTRY)
#undef VL_MEM_CATEGORY_ENTRY
};
static_assert(MEM_CATEGORY_STATICS == 180, "the program defines 180 categories");

constinit MemStats s_treeStats[MEM_CATEGORY_STATICS];

class CMemCategoryStatic final : public MemCategory {
public:
    constexpr CMemCategoryStatic() = default;
    const char16_t* Name() const override { return s_tree[Index()].name; }
    MemCategory* Parent() const override;
    MemStats* Stats() const override { return &s_treeStats[Index()]; }

private:
    unsigned Index() const;
};

constinit CMemCategoryStatic s_treeDescriptors[MEM_CATEGORY_STATICS];

// Works only for elements of s_treeDescriptors: element 7 yields 7, whatever id it was registered
// under.
unsigned CMemCategoryStatic::Index() const { return static_cast<unsigned>(this - s_treeDescriptors); }

MemCategory* CMemCategoryStatic::Parent() const {
    const MemCategoryStatic parent = s_tree[Index()].parent;
    if (parent == Index())
        return nullptr;
    MemCategory* descriptor = &s_treeDescriptors[parent];
    // Registers the parent if needed, so that callers can use its id. Asking for a parent can
    // therefore make the registry grow.
    descriptor->Access();
    return descriptor;
}

}  // namespace

MemStats& MemStats::operator+=(const MemStats& other) {
    // One add moves both halves: {100 bytes, 2 blocks} plus {50, 1} gives {150, 3}.
    AtomicAdd64(&pair, AtomicLoadRelaxed(&other.pair));
    return *this;
}

const char16_t* MemCategory::Name() const { return u"INVALID"; }
MemCategory* MemCategory::Parent() const { return nullptr; }
// Null means that the category keeps no counters: its blocks go uncounted and MemCategoryVisit
// skips it together with its children.
MemStats* MemCategory::Stats() const { return nullptr; }

int MemCategory::Access() {
    // Pairs with the release store of GUARD_CONSTRUCTED, which makes the relaxed id load below
    // sufficient.
    uint32_t guard = m_guard.load(std::memory_order_acquire);
    if (guard & GUARD_CONSTRUCTED)
        return m_id.load(std::memory_order_relaxed);
    // Static categories are normally first touched by the start-up list on one
    // thread; a category first used later may be raced for, so the build is
    // claimed with a compare-exchange and losers wait for the winner.
    if (guard == 0 && m_guard.compare_exchange_strong(guard, GUARD_BUILDING, std::memory_order_acq_rel)) {
        // The id must be stored before the guard is raised, or a waiting thread could return an
        // unset id.
        m_id.store(s_registry.Register(this), std::memory_order_release);
        m_guard.store(GUARD_CONSTRUCTED, std::memory_order_release);
    } else {
        while (!(m_guard.load(std::memory_order_acquire) & GUARD_CONSTRUCTED))
            std::this_thread::yield();
    }
    return m_id.load(std::memory_order_acquire);
}

int CMemCategoryRegistry::Register(MemCategory* descriptor) {
    bool expected = false;
    while (!m_registering.compare_exchange_weak(expected, true, std::memory_order_acquire)) {
        // A failed exchange writes the value it saw, true, into expected; without this reset the
        // next try would match a flag that another thread holds.
        expected = false;
        std::this_thread::yield();
    }
    const int guid = m_headGUID.load(std::memory_order_relaxed);
    if (guid >= static_cast<int>(MEM_CATEGORIES)) {
        // Let go before the fatal report, so that a category first used on the error path does not
        // spin on a flag its own thread holds.
        m_registering.store(false, std::memory_order_release);
        // The static tree uses 180 ids; only video categories can run past the end.
        ErrorFatal(ERROR_TYPE_FATAL, "Too many memory categories", __FILE__, __LINE__, nullptr);
        return MEM_CATEGORY_INVALID;
    }
    m_categories[guid].store(descriptor, std::memory_order_relaxed);
    // Stats() runs while the flag is held, so an override must not register another category, or
    // it would spin here forever.
    AtomicStoreRelaxed(&MemDetail::s_statsTable.stats[guid], descriptor->Stats());
    // Raised only after the entry is written: a reader that acquires the new count also sees the
    // counters for that id. Ids are dense and are not given back.
    AtomicStoreRelease(&MemDetail::s_statsTable.registered, guid + 1);
    m_headGUID.store(guid + 1, std::memory_order_release);
    m_registering.store(false, std::memory_order_release);
    return guid;
}

MemCategory* CMemCategoryRegistry::Get(int guid) const {
    const int m_headGUID = Count();
    // A bad id fails the assertion; if execution goes on, At still checks the range and returns
    // null.
    ASSERT(guid != MEM_CATEGORY_INVALID && guid < m_headGUID);
    return At(guid);
}

MemStats* CMemCategoryRegistry::ReportUnregistered(int guid) const {
    // Called only for its assertion; the null result makes the callers count nothing.
    Get(guid);
    return nullptr;
}

MemCategory* CMemCategoryRegistry::At(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_categories[index].load(std::memory_order_relaxed);
}

void MemCategoryCountAlloc(uint32_t bytes, int category) {
    if (MemStats* stats = s_registry.GetStats(category)) {
        stats->Add(bytes, 1);
    }
}

void MemCategoryCountFree(uint32_t bytes, int category) {
    if (MemStats* stats = s_registry.GetStats(category)) {
        // Widened to signed before negating, because a negated uint32_t would be a large positive
        // number. Freeing 16 bytes from {48, 2} leaves {32, 1}. Bytes and category must be those
        // charged at allocation.
        stats->Add(-static_cast<int64_t>(bytes), -1);
    }
}

void MemCategoryVisit(int id, IMemCategoryVisitor* visitor, unsigned depth) {
    MemCategory* descriptor = s_registry.Get(id);
    if (!descriptor)
        return;
    const MemStats* stats = descriptor->Stats();
    if (!stats)
        return;
    const MemCategory* parent = descriptor->Parent();
    visitor->Visit(descriptor->Name(), id, parent ? parent->Id() : MEM_CATEGORY_INVALID, stats, depth);
    // The count is read again on each pass because Parent() may register a category during the
    // walk; its new id lies at the end, so this loop still reaches it.
    for (int child = 0; child < s_registry.Count(); ++child) {
        MemCategory* candidate = s_registry.At(child);
        if (!candidate)
            break;
        // Compares descriptors, not ids. Every visited category scans all the ids, so a walk costs
        // about visited times registered.
        if (candidate->Parent() == descriptor)
            MemCategoryVisit(child, visitor, depth + 1);
    }
}

void MemCategoryVisitAll(IMemCategoryVisitor* visitor) {
    MemCategoryVisit(MemCategoryGetRoot(), visitor, 0);
    MemCategoryVisit(MemCategoryGetVRAM(), visitor, 0);
}

MemCategory* MemCategoryGetStatic(MemCategoryStatic category) {
    ASSERT(category < MEM_CATEGORY_STATICS);
    // The descriptor may not be registered yet; it has no valid id until Access is called.
    return &s_treeDescriptors[category];
}

// Every getter goes through Access, so a category missing from the start-up lists is registered by
// its first use.
#define VL_MEM_CATEGORY_DEFINE_GETTER(id, name, parent) \
    int MemCategoryGet##id() { return s_treeDescriptors[MEM_CATEGORY_STATIC_##id].Access(); }
VL_MEM_CATEGORY_TREE(VL_MEM_CATEGORY_DEFINE_GETTER)
#undef VL_MEM_CATEGORY_DEFINE_GETTER

void MemCategoryRegisterList(const MemCategoryStatic* list, unsigned count) {
    // List order decides the ids of categories not yet registered; one already registered keeps
    // its id, so overlapping lists do no harm.
    for (unsigned i = 0; i < count; ++i)
        MemCategoryGetStatic(list[i])->Access();
}

namespace {

#define VL_MEM_CATEGORY_LIST_ENTRY(id) MEM_CATEGORY_STATIC_##id,
constexpr MemCategoryStatic s_standardList[] = {VL_MEM_CATEGORY_STANDARD_LIST(VL_MEM_CATEGORY_LIST_ENTRY)};
constexpr MemCategoryStatic s_gameList[] = {VL_MEM_CATEGORY_GAME_LIST(VL_MEM_CATEGORY_LIST_ENTRY)};
#undef VL_MEM_CATEGORY_LIST_ENTRY
static_assert(sizeof(s_standardList) / sizeof(s_standardList[0]) == 125);
static_assert(sizeof(s_gameList) / sizeof(s_gameList[0]) == 39);

}  // namespace

void MemCategoryRegisterGameList() { MemCategoryRegisterList(s_gameList, sizeof(s_gameList) / sizeof(s_gameList[0])); }

// On an empty registry the first list entry gets id 0, the second 1 and so on; a category used
// earlier shifts them.
void MemStartup() { MemCategoryRegisterList(s_standardList, sizeof(s_standardList) / sizeof(s_standardList[0])); }
