#pragma once
// The task manager of a player: which tasks are completed, which task
// sub-regions are known, the task regions the game server made active
// around the player with their sub-regions, and the one active sub-region.
// The server fills it (messages 473-483); panels and markers read it and
// listen through ITaskMgrNotify, and each region through ITaskRegionNotify.
//
// A task sub-region record (content type 55) is also the task record: its
// data id is the task's content index. Layout: the common header, then its
// flags (0x8: the task repeats), its name text id and a common value.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Vara/Content/ContentSchema.h"

namespace CharTaskSchema {
constexpr uint32_t CONTENT_TYPE_SUB_REGION = 55;
constexpr uint32_t FLAGS = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t NAME_TEXT = FLAGS + 4;                      // u32 text id
constexpr uint32_t COMMON_VALUE = NAME_TEXT + 4;               // u32
constexpr uint32_t RECORD_BYTES = COMMON_VALUE + 4;
constexpr uint32_t FLAG_REPEATABLE = 0x8;
}  // namespace CharTaskSchema

namespace CharClient {

class CTaskMgr;
class CTaskRegion;
class CTaskSubRegion;

class ITaskMgrNotify {
public:
    virtual void OnSubRegionEvent(CTaskMgr*, CTaskRegion*, CTaskSubRegion*, uint32_t value) { (void)value; }
    virtual void OnTaskCompleted(CTaskMgr*, uint32_t dataId) { (void)dataId; }
    virtual void OnRepeatableTaskReset(CTaskMgr*, uint32_t index) { (void)index; }
    virtual void OnSubRegionActivated(CTaskMgr*, const void* record) { (void)record; }
    virtual void OnSubRegionDeactivated(CTaskMgr*, const void* record) { (void)record; }
    virtual void OnSubRegionAdded(CTaskMgr*, uint32_t regionId, uint32_t commonId) { (void)regionId, (void)commonId; }
    virtual void OnTaskReserved(CTaskMgr*) {}
    virtual void OnTaskRegionAdded(CTaskMgr*, uint32_t regionId) { (void)regionId; }
    virtual void OnTaskMgrDestroyed(CTaskMgr*) {}

protected:
    ~ITaskMgrNotify() = default;
};

class ITaskRegionNotify {
public:
    // The region goes away: listeners unregister here.
    virtual void OnTaskRegionDestroyed(CTaskRegion*) {}
    virtual void OnSubRegionRemoved(CTaskRegion*, CTaskSubRegion*, uint32_t value) { (void)value; }
    virtual void OnSubRegionActivated(CTaskRegion*, CTaskSubRegion*) {}
    virtual void OnSubRegionDeactivated(CTaskRegion*, CTaskSubRegion*) {}

protected:
    ~ITaskRegionNotify() = default;
};

// Asks the objective context for the counter of an objective; false when
// there is none. The world contexts install it.
using TaskObjectiveQuery = bool (*)(uint32_t objectiveId, uint32_t* current, uint32_t* maximum);
void TaskSetObjectiveQuery(TaskObjectiveQuery query);

class CTaskSubRegion {
public:
    CTaskSubRegion(const void* commonDef, uint32_t value, const char16_t* first, const char16_t* second,
                   const uint32_t* ids, uint32_t idCount);

    bool IsActive() const { return m_active; }
    uint32_t GetNameTextId() const;
    const char16_t* GetFirstName() const { return m_first.Str(); }
    const char16_t* GetSecondName() const { return m_second.Str(); }
    uint32_t GetSubRegionValue() const { return m_value; }
    uint32_t GetSubRegionDataId() const;
    uint32_t GetCommonValue() const;
    const void* GetCommonDef() const { return m_commonDef; }
    const TArray<uint32_t>& GetIds() const { return m_ids; }

private:
    friend class CTaskRegion;

    TString<char16_t> m_first;
    TString<char16_t> m_second;
    TArray<uint32_t> m_ids;
    bool m_active = false;
    uint32_t m_value;
    const void* m_commonDef;
};

class CTaskRegion {
public:
    CTaskRegion(uint32_t regionId, uint32_t value) : m_regionId(regionId), m_value(value) {}
    ~CTaskRegion();
    CTaskRegion(const CTaskRegion&) = delete;
    CTaskRegion& operator=(const CTaskRegion&) = delete;

    uint32_t GetRegionId() const { return m_regionId; }
    CTaskSubRegion* GetSubRegion(unsigned index) const;
    unsigned GetSubRegionCount() const { return m_subRegions.Count(); }
    uint32_t GetRegionValue() const { return m_value; }
    CTaskSubRegion* FindSubRegion(uint32_t dataId) const;
    // Appends unless registered.
    void RegisterNotify(ITaskRegionNotify* notify);
    void UnregisterNotify(ITaskRegionNotify* notify);

private:
    friend class CTaskMgr;

    bool AddSubRegion(CTaskSubRegion* subRegion);
    // The last sub-region takes the removed one's place.
    bool RemoveSubRegion(uint32_t dataId, uint32_t value);
    void SetActive(CTaskSubRegion* subRegion, bool active);

    TTagList<ITaskRegionNotify> m_notifyList;
    uint32_t m_regionId;
    uint32_t m_value;
    TArray<CTaskSubRegion*> m_subRegions;
};

class CTaskMgr {
public:
    CTaskMgr() = default;
    ~CTaskMgr();
    CTaskMgr(const CTaskMgr&) = delete;
    CTaskMgr& operator=(const CTaskMgr&) = delete;

    unsigned GetTaskRegionCount() const { return m_regions.Count(); }
    uint32_t GetCompletedCount() const { return m_completedCount; }
    const void* GetActiveSubRegionDef() const { return m_activeSubRegion; }
    CTaskRegion* GetTaskRegion(unsigned index) const;
    CTaskRegion* GetActiveTaskRegion(uint32_t regionId) const;
    // Percent done: 100 for a completed task, else the objective counter of
    // the sub-region's value; 0 without a sub-region, objective or maximum.
    uint32_t GetSubRegionProgress(const void* subRegionCommonDef) const;
    uint32_t GetFirstValue() const { return m_firstValue; }
    bool IsTaskCompleted(uint32_t index) const { return m_completed.Test(index); }
    bool IsSubRegionKnown(uint32_t index) const { return m_known.Test(index); }
    uint32_t GetSubRegionValue(const void* subRegionCommonDef) const;
    bool HasRegionForSubRegion(uint32_t id) const;
    // Tasks of a layout map, or of every layout map of the world set (null),
    // each counted once; true when all are completed.
    bool CountTasks(const void* layoutMap, uint32_t* completed, uint32_t* total) const;
    void RegisterNotify(ITaskMgrNotify* notify);
    void UnregisterNotify(ITaskMgrNotify* notify);

    // ---- Server updates; false: refused (logged), nothing changed ----
    void SetTaskState(uint32_t firstValue, uint32_t completedCount, const uint32_t* words, uint32_t count);
    void SetKnownSubRegions(const uint32_t* words, uint32_t count);
    void ClearTaskRegions();
    void ResetTaskRegions();
    bool AddTaskRegion(uint32_t regionId, uint32_t value);
    bool AddSubRegion(uint32_t regionId, uint32_t value, const char16_t* first, const char16_t* second,
                      const uint32_t* ids, uint32_t idCount, uint32_t commonId);
    bool CompleteTask(uint32_t regionId, uint32_t dataId, uint32_t value);
    bool SetActiveSubRegion(uint32_t commonId);
    bool ClearActiveSubRegion(uint32_t commonId);
    void ResetRepeatableTasks();
    bool NotifySubRegion(uint32_t regionId, uint32_t dataId, uint32_t value);

private:
    CTaskSubRegion* FindSubRegion(uint32_t dataId, CTaskRegion** region) const;

    TArray<CTaskRegion*> m_regions;
    TBitArray m_completed;
    uint32_t m_completedCount = 0;
    TBitArray m_known;
    const void* m_activeSubRegion = nullptr;
    TTagList<ITaskMgrNotify> m_notifyList;
    uint32_t m_firstValue = 0;
};

}  // namespace CharClient
