// The task manager, its task regions and their sub-regions.

#include "Vara/Char/Cli/CharCliTask.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliLookups.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/Content.h"

namespace CharClient {

namespace TS = CharTaskSchema;

namespace {

// Stays null until TaskSetObjectiveQuery runs; GetSubRegionProgress tests it first and reports 0
// without it.
TaskObjectiveQuery s_objectiveQuery = nullptr;

// Replaces the whole bit set, so a bit missing from the words ends up clear. Word w holds bits w *
// 32 to w * 32 + 31.
void AssignWords(TBitArray* bits, const uint32_t* words, uint32_t count) {
    bits->ClearAll();
    for (uint32_t w = 0; w < count; ++w) {
        // Each pass takes the lowest set bit and word & (word - 1) then drops it. With words[1] =
        // 5 the passes set bits 32 and 34. The loop ends at zero, for which __builtin_ctz has no
        // defined result.
        for (uint32_t word = words[w]; word; word &= word - 1)
            bits->Set(w * 32 + static_cast<uint32_t>(__builtin_ctz(word)));
    }
}

const void* SubRegionDef(uint32_t id) { return ContentContext()->FindByDataId(TS::CONTENT_TYPE_SUB_REGION, id); }

}  // namespace

void TaskSetObjectiveQuery(TaskObjectiveQuery query) { s_objectiveQuery = query; }

// ---- CTaskSubRegion ----

CTaskSubRegion::CTaskSubRegion(const void* commonDef, uint32_t value, const char16_t* first, const char16_t* second,
                               const uint32_t* ids, uint32_t idCount)
    : m_first(first ? first : u""), m_second(second ? second : u""), m_value(value), m_commonDef(commonDef) {
    m_ids.Assign(ids, idCount);
}

uint32_t CTaskSubRegion::GetNameTextId() const { return ProgressContentU32(m_commonDef, TS::NAME_TEXT); }
uint32_t CTaskSubRegion::GetSubRegionDataId() const { return ProgressContentId(m_commonDef); }
uint32_t CTaskSubRegion::GetCommonValue() const { return ProgressContentU32(m_commonDef, TS::COMMON_VALUE); }

// ---- CTaskRegion ----

CTaskRegion::~CTaskRegion() {
    // Sent while the sub-regions still exist, so listeners can read them one last time. Each
    // listener has to unregister inside this callback, or the assert below fires.
    m_notifyList.Notify(&ITaskRegionNotify::OnTaskRegionDestroyed, this);
    ASSERTMSG(m_notifyList.IsEmpty(), "m_notifyList.IsEmpty()");
    for (CTaskSubRegion* subRegion : m_subRegions)
        MemDelete(subRegion);
}

CTaskSubRegion* CTaskRegion::GetSubRegion(unsigned index) const {
    ASSERTMSG(index < m_subRegions.Count(), "index < m_count");
    return m_subRegions[index];
}

// A linear scan. AddSubRegion refuses a second sub-region with the same data id, so the first
// match is the only one.
CTaskSubRegion* CTaskRegion::FindSubRegion(uint32_t dataId) const {
    for (CTaskSubRegion* subRegion : m_subRegions) {
        if (subRegion->GetSubRegionDataId() == dataId)
            return subRegion;
    }
    return nullptr;
}

void CTaskRegion::RegisterNotify(ITaskRegionNotify* notify) {
    if (!m_notifyList.IsRegistered(notify))
        m_notifyList.Add(notify);
}

void CTaskRegion::UnregisterNotify(ITaskRegionNotify* notify) { m_notifyList.Remove(notify); }

// The region owns the sub-region only when this returns true. After a refusal the caller still has
// to delete it, as CTaskMgr::AddSubRegion does.
bool CTaskRegion::AddSubRegion(CTaskSubRegion* subRegion) {
    DATA_CHECK(!FindSubRegion(subRegion->GetSubRegionDataId()), false,
               "task region %u: (*iter)->GetSubRegionDataId() != commonSubRegionDataId (%u)", m_regionId,
               subRegion->GetSubRegionDataId());
    m_subRegions.Add(subRegion);
    return true;
}

// The value is not used to find the sub-region; it is only handed on to the listeners. Returns
// false, with no notification, when the region does not hold the id.
bool CTaskRegion::RemoveSubRegion(uint32_t dataId, uint32_t value) {
    for (unsigned i = 0; i < m_subRegions.Count(); ++i) {
        CTaskSubRegion* subRegion = m_subRegions[i];
        if (subRegion->GetSubRegionDataId() != dataId)
            continue;
        // Listeners run before the delete, so the pointer they get is still valid and the
        // sub-region is still in the list. They must not keep it afterwards.
        m_notifyList.Notify(&ITaskRegionNotify::OnSubRegionRemoved, this, subRegion, value);
        MemDelete(subRegion);
        // Removing A from [A, B, C] gives [C, B], so indexes used with GetSubRegion do not survive
        // a removal. When the removed one is last, the slot is overwritten with itself and then
        // popped.
        m_subRegions[i] = m_subRegions.Top();
        m_subRegions.Pop();
        return true;
    }
    return false;
}

void CTaskRegion::SetActive(CTaskSubRegion* subRegion, bool active) {
    // Set before the notification, so a listener that calls IsActive gets the new state. Only this
    // sub-region's flag changes, and listeners are told even if it had that value already.
    subRegion->m_active = active;
    if (active)
        m_notifyList.Notify(&ITaskRegionNotify::OnSubRegionActivated, this, subRegion);
    else
        m_notifyList.Notify(&ITaskRegionNotify::OnSubRegionDeactivated, this, subRegion);
}

// ---- CTaskMgr ----

CTaskMgr::~CTaskMgr() {
    // Manager listeners are told first, while the regions can still be read. Deleting the regions
    // then sends each region's own OnTaskRegionDestroyed.
    m_notifyList.Notify(&ITaskMgrNotify::OnTaskMgrDestroyed, this);
    ClearTaskRegions();
}

CTaskRegion* CTaskMgr::GetTaskRegion(unsigned index) const {
    ASSERTMSG(index < m_regions.Count(), "index < m_count");
    return m_regions[index];
}

// A region counts as active simply by being in m_regions; there is no separate flag. Null means
// the region was not added or has been cleared.
CTaskRegion* CTaskMgr::GetActiveTaskRegion(uint32_t regionId) const {
    for (CTaskRegion* region : m_regions) {
        if (region->GetRegionId() == regionId)
            return region;
    }
    return nullptr;
}

// Searches region by region and stops at the first hit. On a miss *found is left untouched, so a
// caller that reads it must set it beforehand; it may also pass null when the region does not
// matter.
CTaskSubRegion* CTaskMgr::FindSubRegion(uint32_t dataId, CTaskRegion** found) const {
    for (CTaskRegion* region : m_regions) {
        if (CTaskSubRegion* subRegion = region->FindSubRegion(dataId)) {
            if (found)
                *found = region;
            return subRegion;
        }
    }
    return nullptr;
}

// An objective whose counter has no maximum has no share done: 0.
uint32_t CTaskMgr::GetSubRegionProgress(const void* subRegionCommonDef) const {
    ASSERTMSG(subRegionCommonDef, "subRegionCommonDef");
    const uint32_t index = ProgressContentId(subRegionCommonDef);
    // The completed bit is tested first because CompleteTask removes the sub-region, after which
    // there is no counter left to ask for.
    if (IsTaskCompleted(index))
        return 100;
    const CTaskSubRegion* subRegion = FindSubRegion(index, nullptr);
    uint32_t current = 0, maximum = 0;
    if (!subRegion || !s_objectiveQuery || !s_objectiveQuery(subRegion->GetSubRegionValue(), &current, &maximum))
        return 0;
    // The product is formed in 64 bits, since current * 100 passes 32 bits once current exceeds
    // about 42.9 million. The division rounds down: 3 of 8 gives 300 / 8 = 37.
    return maximum ? static_cast<uint32_t>(uint64_t{current} * 100 / maximum) : 0;
}

uint32_t CTaskMgr::GetSubRegionValue(const void* subRegionCommonDef) const {
    ASSERTMSG(subRegionCommonDef, "subRegionCommonDef");
    const CTaskSubRegion* subRegion = FindSubRegion(ProgressContentId(subRegionCommonDef), nullptr);
    return subRegion ? subRegion->GetSubRegionValue() : 0;
}

// False both for an id without a content record and for a record that no present region holds.
bool CTaskMgr::HasRegionForSubRegion(uint32_t id) const {
    const void* def = SubRegionDef(id);
    return def && FindSubRegion(ProgressContentId(def), nullptr);
}

void CTaskMgr::RegisterNotify(ITaskMgrNotify* notify) {
    if (!m_notifyList.IsRegistered(notify))
        m_notifyList.Add(notify);
}

void CTaskMgr::UnregisterNotify(ITaskMgrNotify* notify) { m_notifyList.Remove(notify); }

// The completed count is stored as given and not derived from the words, so the two can differ.
// Nothing is notified here.
void CTaskMgr::SetTaskState(uint32_t firstValue, uint32_t completedCount, const uint32_t* words, uint32_t count) {
    m_firstValue = firstValue;
    m_completedCount = completedCount;
    AssignWords(&m_completed, words, count);
}

void CTaskMgr::SetKnownSubRegions(const uint32_t* words, uint32_t count) { AssignWords(&m_known, words, count); }

// m_activeSubRegion is kept, so if the active sub-region is added again later, AddSubRegion marks
// it active again. Use ResetTaskRegions to forget it as well.
void CTaskMgr::ClearTaskRegions() {
    for (CTaskRegion* region : m_regions)
        MemDelete(region);
    m_regions.Clear();
}

void CTaskMgr::ResetTaskRegions() {
    // Dropped before the regions go, so a region listener that asks for the active sub-region
    // during the teardown gets null.
    m_activeSubRegion = nullptr;
    ClearTaskRegions();
}

bool CTaskMgr::AddTaskRegion(uint32_t regionId, uint32_t value) {
    DATA_CHECK(!GetActiveTaskRegion(regionId), false, "task: !GetActiveTaskRegion(regionId) (%u)", regionId);
    m_regions.Add(MemNew<CTaskRegion>(MemCategoryGetCharClient(), regionId, value));
    // Sent after the region is stored, so a listener can look it up by the id it receives.
    m_notifyList.Notify(&ITaskMgrNotify::OnTaskRegionAdded, this, regionId);
    return true;
}

bool CTaskMgr::AddSubRegion(uint32_t regionId, uint32_t value, const char16_t* first, const char16_t* second,
                            const uint32_t* ids, uint32_t idCount, uint32_t commonId) {
    // The region and the content record are both checked before anything is allocated, so these
    // refusals leave nothing to undo.
    CTaskRegion* region = GetActiveTaskRegion(regionId);
    DATA_CHECK(region, false, "task: activeTaskRegion (%u)", regionId);
    const void* def = SubRegionDef(commonId);
    DATA_CHECK(def, false, "task: m_subRegionCommonDef (%u)", commonId);
    CTaskSubRegion* subRegion =
        MemNew<CTaskSubRegion>(MemCategoryGetCharClient(), def, value, first, second, ids, idCount);
    // A duplicate is refused here. The new object is still ours then and is deleted before the
    // known bit or any listener is touched.
    if (!region->AddSubRegion(subRegion)) {
        MemDelete(subRegion);
        return false;
    }
    m_known.Set(commonId);
    // SetActiveSubRegion may have named this record before its sub-region existed in a region. The
    // flag is caught up here, so region listeners hear of the activation before manager listeners
    // hear of the addition.
    if (m_activeSubRegion && ProgressContentId(m_activeSubRegion) == commonId)
        region->SetActive(subRegion, true);
    m_notifyList.Notify(&ITaskMgrNotify::OnSubRegionAdded, this, regionId, commonId);
    return true;
}

bool CTaskMgr::CompleteTask(uint32_t regionId, uint32_t dataId, uint32_t value) {
    CTaskRegion* region = GetActiveTaskRegion(regionId);
    DATA_CHECK(region, false, "task: taskRegion (%u)", regionId);
    // The result is ignored on purpose of the flow: the task is completed even when the region
    // does not hold its sub-region. Region listeners are called from here, before the completed
    // bit is set, while OnTaskCompleted listeners below already see it.
    region->RemoveSubRegion(dataId, value);
    m_completed.Set(dataId);
    ++m_completedCount;
    m_notifyList.Notify(&ITaskMgrNotify::OnTaskCompleted, this, dataId);
    return true;
}

bool CTaskMgr::SetActiveSubRegion(uint32_t commonId) {
    const void* def = SubRegionDef(commonId);
    DATA_CHECK(def, false, "task: commonDef (%u)", commonId);
    CTaskRegion* region = nullptr;
    // The sub-region need not be in a region yet. The record is remembered either way, and
    // AddSubRegion applies the flag when the sub-region arrives.
    if (CTaskSubRegion* subRegion = FindSubRegion(commonId, &region))
        region->SetActive(subRegion, true);
    m_activeSubRegion = def;
    m_notifyList.Notify(&ITaskMgrNotify::OnSubRegionActivated, this, def);
    return true;
}

bool CTaskMgr::ClearActiveSubRegion(uint32_t commonId) {
    const void* def = SubRegionDef(commonId);
    DATA_CHECK(def, false, "task: commonDef (%u)", commonId);
    CTaskRegion* region = nullptr;
    if (CTaskSubRegion* subRegion = FindSubRegion(commonId, &region))
        region->SetActive(subRegion, false);
    // Only the record that is still current is dropped. After activating 7 and then 9, clearing 7
    // lowers the flag of 7 but leaves 9 as the active one.
    if (m_activeSubRegion == def)
        m_activeSubRegion = nullptr;
    m_notifyList.Notify(&ITaskMgrNotify::OnSubRegionDeactivated, this, def);
    return true;
}

void CTaskMgr::ResetRepeatableTasks() {
    // Clearing the current bit does not disturb the walk, because each search restarts one past
    // it. A negative index means that no set bit is left.
    for (int index = m_completed.FindNextSet(0); index >= 0;
         index = m_completed.FindNextSet(static_cast<unsigned>(index) + 1)) {
        const uint32_t task = static_cast<uint32_t>(index);
        const void* def = SubRegionDef(task);
        if (def && (ProgressContentU32(def, TS::FLAGS) & TS::FLAG_REPEATABLE)) {
            m_completed.Clear(task);
            if (m_completedCount)  // the server's count may be below its bits
                --m_completedCount;
        }
        m_notifyList.Notify(&ITaskMgrNotify::OnRepeatableTaskReset, this, task);
    }
}

// Stores nothing: it resolves both ids to objects and passes the value to the listeners. Both must
// exist, or the call is refused.
bool CTaskMgr::NotifySubRegion(uint32_t regionId, uint32_t dataId, uint32_t value) {
    CTaskRegion* region = GetActiveTaskRegion(regionId);
    DATA_CHECK(region, false, "task: taskRegion (%u)", regionId);
    CTaskSubRegion* subRegion = region->FindSubRegion(dataId);
    DATA_CHECK(subRegion, false, "task: subRegion (%u)", dataId);
    m_notifyList.Notify(&ITaskMgrNotify::OnSubRegionEvent, this, region, subRegion, value);
    return true;
}

namespace {

// The tasks of a layout map whose map counts them, each once.
void CountMapTasks(const CTaskMgr& tasks, const void* layoutMap, TBitArray* seen, uint32_t* completed,
                   uint32_t* total) {
    namespace ML = CharMapLayoutSchema;
    // A map whose definition lacks the counting flag returns early and adds nothing to either
    // count.
    const void* mapDef = ProgressContentSlot(layoutMap, ML::MAP_DEF, ML::MAP_DEF_BYTES);
    if (!(ProgressContentU32(mapDef, ML::MAP_FLAGS) & ML::MAP_FLAG_COUNTS_PROGRESS))
        return;
    const uint32_t count = ProgressContentU32(layoutMap, ML::MAP_TASK_COUNT);
    // Checked before the loop, so a map with a larger count than the list can hold contributes no
    // tasks at all, not a cut-off list.
    DATA_CHECK_VOID(count <= ML::LIST_MAX, "layout map: %u tasks", count);
    for (uint32_t i = 0; i < count; ++i) {
        const void* task = ProgressContentSlot(ProgressContentElement(layoutMap, ML::MAP_TASKS, i, 4), 0,
                                               ContentSchema::RECORD_HEADER_BYTES);
        // A bad entry is logged and skipped; the other tasks of the map still count.
        if (!DATA_CHECK_OK(task, "layout map: task %u outside the content", i))
            continue;
        const uint32_t index = ProgressContentId(task);
        // The set is shared by all the maps of one CountTasks call. A task listed by two maps adds
        // 1 to the total, and 1 to the completed count if it is done.
        if (seen->Test(index))
            continue;
        seen->Set(index);
        ++*total;
        if (tasks.IsTaskCompleted(index))
            ++*completed;
    }
}

}  // namespace

bool CTaskMgr::CountTasks(const void* layoutMap, uint32_t* completed, uint32_t* total) const {
    ASSERTMSG(completed && total, "completed");
    *completed = 0;
    *total = 0;
    // Lives for one call only, so repeated calls start afresh.
    TBitArray seen;
    if (layoutMap) {
        CountMapTasks(*this, layoutMap, &seen, completed, total);
    } else if (CContext* context = CharClientContext()) {
        // Without a client context this branch is not entered and both counts stay 0.
        const CContentLookups& lookups = context->GetLookups();
        unsigned cursor = 0;
        while (const void* map = lookups.IterateWorldLayoutMaps(&cursor))
            CountMapTasks(*this, map, &seen, completed, total);
    }
    // With nothing to count this is 0 == 0, hence true. A caller that shows completion should look
    // at the total too.
    return *completed == *total;
}

}  // namespace CharClient
