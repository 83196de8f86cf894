#pragma once
// Memory categories: a tree of named nodes, each with a {bytes, blocks} counter
// pair for the live heap blocks charged to it. Ids are handed out in order of
// first use, from 0; a category registers the first time its getter is called.
// Counters change only with interlocked adds, so any thread may allocate.

#include <atomic>
#include <cstdint>

#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategoryList.h"

// A category descriptor. One static descriptor per category lives for the
// process; the id stays MEM_CATEGORY_INVALID until the descriptor registers.
class MemCategory {
public:
    constexpr MemCategory() = default;
    MemCategory(const MemCategory&) = delete;
    MemCategory& operator=(const MemCategory&) = delete;

    virtual const char16_t* Name() const;
    // The parent's descriptor (registering it when needed), or null for a top category.
    virtual MemCategory* Parent() const;
    // The counter pair, or null for a descriptor that keeps none.
    virtual MemStats* Stats() const;

    int Id() const { return m_id.load(std::memory_order_acquire); }
    bool IsConstructed() const { return m_guard.load(std::memory_order_acquire) & GUARD_CONSTRUCTED; }

    // Registers the descriptor once (the first caller wins; concurrent callers
    // wait for it) and returns its id.
    int Access();

protected:
    ~MemCategory() = default;

private:
    static constexpr uint32_t GUARD_CONSTRUCTED = 1;
    static constexpr uint32_t GUARD_BUILDING = 2;

    std::atomic<int> m_id{MEM_CATEGORY_INVALID};
    std::atomic<uint32_t> m_guard{0};
};

class CMemCategoryRegistry {
public:
    static constexpr unsigned MEM_CATEGORIES = 256;

    // Stores the descriptor at the next id and returns that id.
    int Register(MemCategory* descriptor);

    // The descriptor of a registered id; any other id is an assertion failure.
    MemCategory* Get(int guid) const;
    // The counter pair of a registered id (the allocation path).
    MemStats* GetStats(int guid) const {
        MemStats* stats;
        if (MemDetail::RegisteredStats(guid, &stats))
            return stats;
        return ReportUnregistered(guid);
    }
    // The descriptor at an index, or null (no assertion): for walks.
    MemCategory* At(int index) const;
    int Count() const { return m_headGUID.load(std::memory_order_acquire); }

    // Asserts on an id that is not registered; null.
    MemStats* ReportUnregistered(int guid) const;

    std::atomic<MemCategory*> m_categories[MEM_CATEGORIES]{};
    std::atomic<int> m_headGUID{0};
    std::atomic<bool> m_registering{false};
};

namespace MemCategoryDetail {
extern CMemCategoryRegistry s_registry;
}  // namespace MemCategoryDetail

inline CMemCategoryRegistry* MemCategoryRegistryGet() { return &MemCategoryDetail::s_registry; }

// Counting on the category itself (its ancestors are not touched).
void MemCategoryCountAlloc(uint32_t bytes, int category);
void MemCategoryCountFree(uint32_t bytes, int category);

class IMemCategoryVisitor {
public:
    virtual ~IMemCategoryVisitor() = default;
    virtual void Visit(const char16_t* name, int id, int parentId, const MemStats* stats, unsigned depth) = 0;
};

// Reports the category and, depth first in id order, every descendant.
// A category without counters is not reported and hides its children.
void MemCategoryVisit(int id, IMemCategoryVisitor* visitor, unsigned depth);
// Walks "Root" and then "VRAM".
void MemCategoryVisitAll(IMemCategoryVisitor* visitor);

// The getters, one per category of the tree: MemCategoryGetProgrammerData(),
// MemCategoryGetIO() for "I/O", ... Each returns the category's id.
#define VL_MEM_CATEGORY_DECLARE_GETTER(id, name, parent) int MemCategoryGet##id();
VL_MEM_CATEGORY_TREE(VL_MEM_CATEGORY_DECLARE_GETTER)
#undef VL_MEM_CATEGORY_DECLARE_GETTER

// The descriptor of a category of the tree, by its position in the tree table.
enum MemCategoryStatic : uint16_t {
#define VL_MEM_CATEGORY_ENUM(id, name, parent) MEM_CATEGORY_STATIC_##id,
    VL_MEM_CATEGORY_TREE(VL_MEM_CATEGORY_ENUM)
#undef VL_MEM_CATEGORY_ENUM
        MEM_CATEGORY_STATICS
};
MemCategory* MemCategoryGetStatic(MemCategoryStatic category);

// Registers a list of categories in order (categories already registered keep their id).
void MemCategoryRegisterList(const MemCategoryStatic* list, unsigned count);
// The game layer's list (registered by its own start-up).
void MemCategoryRegisterGameList();

// The memory module's start-up: registers the standard list in tree order.
void MemStartup();
