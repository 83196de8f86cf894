// A player's training contexts, packages and points, and the training
// requests.

#include "Vara/Char/Cli/CharCliTraining.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/StrGuid.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliRequest.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"

namespace TRS = CharTrainingSchema;

namespace CharClient {

namespace {

// Null stands for an index past the last level, which lets callers test the level and its range in
// one go.
const void* Level(const void* package, uint32_t index) {
    return index < ProgressContentCount(package, TRS::PACKAGE_LEVEL_COUNT)
               ? ProgressContentElement(package, TRS::PACKAGE_LEVELS, index, TRS::LEVEL_BYTES)
               : nullptr;
}

// Counts the levels from the first one on whose field is at most the limit, and stops at the first
// that exceeds it, even if a later one would fit. The result is therefore also the index of the
// first level not reached. With fields 5, 12, 20 and a limit of 12 it is 2.
uint32_t LeadingLevels(const void* package, uint32_t field, uint32_t within) {
    uint32_t levels = 0;
    for (uint32_t count = ProgressContentCount(package, TRS::PACKAGE_LEVEL_COUNT); levels < count; ++levels) {
        const void* level = Level(package, levels);
        if (!level || ProgressContentU32(level, field) > within)
            break;
    }
    return levels;
}

const void* PackageContext(const void* package) { return ProgressContentSlot(package, TRS::PACKAGE_CONTEXT, TRS::CONTEXT_BYTES); }
bool NoTraining(const void* package) { return ProgressContentU32(package, TRS::PACKAGE_FLAGS) & TRS::PACKAGE_FLAG_NO_TRAINING; }

}  // namespace

// Level costs are running totals, not prices per level: they are compared with all the points
// spent on the package.
uint32_t CharTrainingLevelsForPoints(const void* package, uint32_t points) {
    return LeadingLevels(package, TRS::LEVEL_COST, points);
}
// The same count against the unlock thresholds. A package thus has two level counts, one from
// points and one from its unlock value.
uint32_t CharTrainingLevelsForValue(const void* package, uint32_t value) {
    return LeadingLevels(package, TRS::LEVEL_UNLOCK, value);
}

CTrainingMgr::~CTrainingMgr() {
    // Listeners have to unregister during this callback, as the assert below demands an empty
    // list.
    Notify(&ITrainingMgrNotify::OnTrainingMgrDestroyed);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifyList.IsEmpty()");
}

// Null and listeners already registered are ignored, so registering twice still gives one call per
// event.
void CTrainingMgr::RegisterNotify(ITrainingMgrNotify* notify) {
    if (notify && !m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

const CTrainingMgr::ContextData* CTrainingMgr::FindContext(const void* context) const {
    for (const ContextData& data : m_contexts) {
        if (data.context == context)
            return &data;
    }
    return nullptr;
}

// Finds or creates. The reference points into m_contexts, so do not keep it across anything that
// may add a context, listener callbacks included. The const_cast only lifts the const that
// FindContext added.
CTrainingMgr::ContextData& CTrainingMgr::ContextFor(const void* context) {
    if (const ContextData* found = FindContext(context))
        return const_cast<ContextData&>(*found);
    m_contexts.Add(ContextData{context, 0, 0, nullptr});
    return m_contexts.Top();
}

const CTrainingMgr::PackageData* CTrainingMgr::FindPackage(const void* package) const {
    for (const PackageData& data : m_packages) {
        if (data.package == package)
            return &data;
    }
    return nullptr;
}

CTrainingMgr::PackageData& CTrainingMgr::PackageFor(const void* package) {
    if (const PackageData* found = FindPackage(package))
        return const_cast<PackageData&>(*found);
    // The levels are worked out even for zero points and a zero unlock value, because levels with
    // cost or threshold 0 are reached from the start.
    m_packages.Add(PackageData{package, 0, CharTrainingLevelsForValue(package, 0), CharTrainingLevelsForPoints(package, 0), 0});
    return m_packages.Top();
}

// Like the getters below, this reads without creating an entry; a context the manager has no entry
// for gives 0.
uint32_t CTrainingMgr::GetContextPointsEarned(const void* context) const {
    const ContextData* data = FindContext(context);
    return data ? data->earned : 0;
}
uint32_t CTrainingMgr::GetContextPointsSpent(const void* context) const {
    const ContextData* data = FindContext(context);
    return data ? data->spent : 0;
}
const void* CTrainingMgr::GetContextPackage(const void* context) const {
    const ContextData* data = FindContext(context);
    return data ? data->package : nullptr;
}
uint32_t CTrainingMgr::GetPackagePointsSpent(const void* package) const {
    const PackageData* data = FindPackage(package);
    return data ? data->spent : 0;
}
uint32_t CTrainingMgr::GetPackageUnlockValue(const void* package) const {
    const PackageData* data = FindPackage(package);
    return data ? data->unlock : 0;
}
// A package without an entry gives 0, and no free levels are worked out for it. The result doubles
// as the index of the next level to buy, which is how AnyPackageTrains uses it.
uint32_t CTrainingMgr::GetPackageLevelsByPoints(const void* package) const {
    const PackageData* data = FindPackage(package);
    return data ? data->byPoints : 0;
}
uint32_t CTrainingMgr::GetPackageLevelsByValue(const void* package) const {
    const PackageData* data = FindPackage(package);
    return data ? data->byValue : 0;
}

// Trained takes both halves: the unlock value reaches the level's threshold, and points have
// bought up to a level with at least that threshold. With thresholds 0, 10, 20, an unlock value of
// 15 and two levels bought, level 1 is trained and level 2 is not.
bool CTrainingMgr::IsLevelTrained(const void* package, uint32_t level) const {
    const PackageData* data = FindPackage(package);
    const void* asked = Level(package, level);
    if (!data || !data->byPoints || !asked)
        return false;
    const uint32_t threshold = ProgressContentU32(asked, TRS::LEVEL_UNLOCK);
    if (data->unlock < threshold)
        return false;
    // byPoints is at least 1 here, so the index does not wrap. Thresholds are compared, not
    // indexes, so levels that share a threshold count as trained together.
    return ProgressContentU32(Level(package, data->byPoints - 1), TRS::LEVEL_UNLOCK) >= threshold;
}

uint32_t CTrainingMgr::GetPointsNeededForLevel(const void* package, uint32_t level) const {
    const void* entry = Level(package, level);
    const uint32_t cost = ProgressContentU32(entry, TRS::LEVEL_COST), spent = GetPackagePointsSpent(package);
    // The cost is a running total, so only the rest is needed: cost 12 with 5 spent leaves 7. The
    // comparison keeps the unsigned subtraction from wrapping when more was spent.
    return cost > spent ? cost - spent : 0;
}

// Steps are tried in record order and the first untrained one wins; steps without a package are
// passed over. Both outputs are written in either case, as null and 0 when nothing is left.
bool CTrainingMgr::GetNextStep(const void* context, const void** package, uint32_t* level) const {
    for (uint32_t i = 0, count = ProgressContentCount(context, TRS::CONTEXT_STEP_COUNT); i < count; ++i) {
        const void* step = ProgressContentElement(context, TRS::CONTEXT_STEPS, i, TRS::STEP_BYTES);
        const void* stepPackage = ProgressContentSlot(step, TRS::STEP_PACKAGE, TRS::PACKAGE_BYTES);
        const uint32_t stepLevel = ProgressContentU32(step, TRS::STEP_LEVEL);
        if (stepPackage && !IsLevelTrained(stepPackage, stepLevel)) {
            *package = stepPackage;
            *level = stepLevel;
            return true;
        }
    }
    *package = nullptr;
    *level = 0;
    return false;
}

bool CTrainingMgr::HasTrainingPoint(const void* point) const {
    return point && m_points.Test(ProgressContentU32(point, TRS::POINT_BIT));
}

// True only when each step is trained, which includes a point that has no steps.
bool CTrainingMgr::IsTrainingPointComplete(const void* point) const {
    for (uint32_t i = 0, count = ProgressContentCount(point, TRS::POINT_STEP_COUNT); i < count; ++i) {
        const void* step = ProgressContentElement(point, TRS::POINT_STEPS, i, TRS::STEP_BYTES);
        if (!IsLevelTrained(ProgressContentSlot(step, TRS::STEP_PACKAGE, TRS::PACKAGE_BYTES),
                            ProgressContentU32(step, TRS::STEP_LEVEL)))
            return false;
    }
    return true;
}

// No prerequisite passes. A prerequisite the player has no progress entry for counts as unmet, the
// same as an incomplete one.
bool CTrainingMgr::PrereqMet(const void* package) const {
    const void* prereq = ProgressContentSlot(package, TRS::PACKAGE_PREREQ);
    if (!prereq)
        return true;
    const CProgress* progress = m_player->GetProgressMgr().FindByDef(prereq);
    return progress && progress->IsComplete();
}

// An untrained step of the context that comes before the package's first
// step keeps the package waiting.
bool CTrainingMgr::StepAllows(const void* package, const void* context) const {
    const void* nextPackage = nullptr;
    uint32_t nextLevel = 0;
    // Once all steps of the context are trained the order no longer holds anything back.
    if (!GetNextStep(context, &nextPackage, &nextLevel))
        return true;
    for (uint32_t i = 0, count = ProgressContentCount(context, TRS::CONTEXT_STEP_COUNT); i < count; ++i) {
        const void* step = ProgressContentElement(context, TRS::CONTEXT_STEPS, i, TRS::STEP_BYTES);
        const void* stepPackage = ProgressContentSlot(step, TRS::STEP_PACKAGE, TRS::PACKAGE_BYTES);
        // This test has to come before the next one, or a package whose own first step is the next
        // step would be refused. With steps A1, B1, A2 and only A1 trained, A and B are allowed,
        // while a package C without steps stops at B1 and has to wait.
        if (stepPackage == package)
            return true;  // the package's first step comes first
        if (stepPackage == nextPackage && ProgressContentU32(step, TRS::STEP_LEVEL) == nextLevel)
            return false;
    }
    return true;
}

bool CTrainingMgr::CanSelectPackage(const void* package, const void* context) const {
    if (!context)
        return false;
    // A null package asks to clear the context's selection, which needs no further checks.
    if (!package)
        return true;
    if (NoTraining(package) || PackageContext(package) != context || GetContextPackage(context) == package)
        return false;
    if (!PrereqMet(package))
        return false;
    if (const PackageData* data = FindPackage(package)) {
        // Nothing is left to work towards once points have bought all levels. This also keeps the
        // index in the next test within range.
        if (data->byPoints >= ProgressContentCount(package, TRS::PACKAGE_LEVEL_COUNT))
            return false;
        // Refused when the unlock value already covers the next level to buy. With thresholds 0,
        // 10, 20 and one level bought, an unlock value of 4 allows the selection and 10 does not.
        if (ProgressContentU32(Level(package, data->byPoints), TRS::LEVEL_UNLOCK) <= data->unlock)
            return false;
    }
    return StepAllows(package, context);
}

// Only sends the request; no state changes here. The context's package changes when
// SetContextPackage is called. A null package goes out as id 0.
bool CTrainingMgr::SelectPackage(const void* package, const void* context) {
    if (!CanSelectPackage(package, context))
        return false;
    CharRequestSend(CharMsgCli158{158, package ? ProgressContentId(package) : 0, ProgressContentId(context)});
    return true;
}

bool CTrainingMgr::CanTrainLevel(const void* package, uint32_t level) const {
    if (!package || NoTraining(package))
        return false;
    const void* context = PackageContext(package);
    const ContextData* contextData = FindContext(context);
    const uint32_t levels = ProgressContentCount(package, TRS::PACKAGE_LEVEL_COUNT);
    // The request carries the level in one byte, hence the UINT8_MAX limit. The context must have
    // an entry, since that is where the available points come from.
    if (!contextData || level >= levels || level > UINT8_MAX)
        return false;
    const uint32_t needed = GetPointsNeededForLevel(package, level);
    // Earned below spent is ruled out first, because the unsigned difference would otherwise wrap
    // to a huge number of free points. With 10 earned and 7 spent, 3 are free, so a level that
    // needs 4 is refused.
    if (contextData->earned < contextData->spent || contextData->earned - contextData->spent < needed)
        return false;
    if (const PackageData* data = FindPackage(package)) {
        // The unlock value has to be ahead of the points: with three levels unlocked and two
        // bought, index 2 can be next, while at two and two there is nothing to buy. The second
        // test keeps byPoints a valid index below.
        if (data->byValue <= data->byPoints || data->byPoints >= levels)
            return false;
        const void* next = Level(package, data->byPoints);
        const uint32_t cost = ProgressContentU32(next, TRS::LEVEL_COST);
        if ((cost > data->spent ? cost - data->spent : 0) != needed || level != data->byPoints)
            return false;  // only the next level trains
        if (ProgressContentU32(next, TRS::LEVEL_UNLOCK) < data->unlock)
            return false;
    } else if (!levels || ProgressContentU32(Level(package, 0), TRS::LEVEL_UNLOCK) != 0) {
        // A package without an entry has an unlock value of 0, so it passes only if its first
        // level has threshold 0.
        return false;
    }
    return StepAllows(package, context) && PrereqMet(package);
}

bool CTrainingMgr::TrainLevel(const void* package, uint32_t level) {
    if (!CanTrainLevel(package, level))
        return false;
    // The cast loses nothing, since CanTrainLevel refuses levels above UINT8_MAX.
    CharRequestSend(CharMsgCli159{159, ProgressContentId(package), static_cast<uint8_t>(level)});
    return true;
}

bool CTrainingMgr::AnyPackageTrains(const void* context, bool orSelect) const {
    if (!context)
        return false;
    uint32_t cursor = 0;
    // Walks all training packages in the content, as this class keeps no list by context, and
    // stops at the first that qualifies. The cheap context filter runs before the costlier checks.
    while (const void* package = ContentContext()->GetNext(CONTENT_TYPE_TRAINING_PACKAGE, &cursor)) {
        if (NoTraining(package) || PackageContext(package) != context)
            continue;
        if ((orSelect && CanSelectPackage(package, context)) || CanTrainLevel(package, GetPackageLevelsByPoints(package)))
            return true;
    }
    return false;
}

// Counts a package that can be selected as well as one whose next level can be bought; the method
// below counts only the latter.
bool CTrainingMgr::CanTrainInContext(const void* context) const { return AnyPackageTrains(context, true); }
bool CTrainingMgr::CanTrainLevelInContext(const void* context) const { return AnyPackageTrains(context, false); }

// Replaces the whole state. Rows are added without looking for duplicates, so the report should
// name each context and package once: lookups return the first match.
void CTrainingMgr::SetAll(const ContextReport* contexts, unsigned contextCount, const PackageReport* packages,
                          unsigned packageCount, const uint32_t* words, unsigned wordCount) {
    m_contexts.Clear();
    m_packages.Clear();
    m_points.ClearAll();
    m_total = 0;
    for (unsigned i = 0; i < contextCount; ++i) {
        m_contexts.Add(ContextData{contexts[i].context, contexts[i].earned, contexts[i].spent, contexts[i].package});
        // Contexts with this flag keep their own spent points but stay out of the total. Spent
        // points of 30 and 12 plus a flagged 5 give 42.
        if (!(ProgressContentU32(contexts[i].context, TRS::CONTEXT_FLAGS) & TRS::CONTEXT_FLAG_NOT_COUNTED))
            m_total += contexts[i].spent;
    }
    for (unsigned i = 0; i < packageCount; ++i) {
        const void* package = packages[i].package;
        // The report brings raw points and unlock values; both level counts are derived here, so
        // they match the content records in use.
        m_packages.Add(PackageData{package, packages[i].spent, CharTrainingLevelsForValue(package, packages[i].unlock),
                                   CharTrainingLevelsForPoints(package, packages[i].spent), packages[i].unlock});
    }
    for (unsigned w = 0; w < wordCount; ++w) {
        for (unsigned bit = 0; bit < 32; ++bit) {
            // Bit b of word w stands for point bit w * 32 + b, so bit 3 of words[1] sets 35.
            if (words[w] >> bit & 1)
                m_points.Set(w * 32 + bit);
        }
    }
    // One notification after everything is in place, so listeners do not see a half-filled state.
    Notify(&ITrainingMgrNotify::OnTrainingLoaded);
}

void CTrainingMgr::SetContextPackage(const void* context, const void* package) {
    ContextData& data = ContextFor(context);
    const void* previous = data.package;
    data.package = package;
    // Called only to make sure the package has an entry; the result is not needed.
    if (package)
        PackageFor(package);
    Notify(&ITrainingMgrNotify::OnContextPackageChanged, context, previous);
}

void CTrainingMgr::SetPackageUnlock(const void* package, uint32_t value) {
    PackageData& data = PackageFor(package);
    // Both old values are read before the change, because the notifications report what was there
    // before.
    const uint32_t level = data.Level(), previous = data.unlock;
    data.unlock = value;
    // byValue is derived from unlock and must be recomputed with each change to it, before Level()
    // is compared and listeners run.
    data.byValue = CharTrainingLevelsForValue(package, value);
    if (data.Level() != level)
        Notify(&ITrainingMgrNotify::OnPackageLevelChanged, package, level);
    Notify(&ITrainingMgrNotify::OnPackageUnlockChanged, package, previous);
}

// Returns null on success, else the name of the failed check. The context is tested before
// PackageFor can create an entry, so a refusal leaves the state as it was.
const char* CTrainingMgr::AddPackagePoints(const void* package, uint32_t points) {
    const void* context = PackageContext(package);
    if (!FindContext(context))
        return "contextData";
    PackageData& data = PackageFor(package);
    const uint32_t level = data.Level(), byPoints = data.byPoints;
    data.spent += points;
    // With costs 5, 12, 20, adding 7 to 5 spent points gives 12 and raises byPoints from 1 to 2.
    data.byPoints = CharTrainingLevelsForPoints(package, data.spent);
    if (data.byPoints != byPoints)
        Notify(&ITrainingMgrNotify::OnPackagePointsLevelChanged, package, byPoints);
    // Looked up afresh because the listeners just called may have changed m_packages, into which
    // data points.
    if (FindPackage(package)->Level() != level)
        Notify(&ITrainingMgrNotify::OnPackageLevelChanged, package, level);
    // The context's spent points rise only after the package notifications, so listeners to those
    // still read the old context value. The total in m_total is not touched; SetPointsTotal sets
    // it.
    ContextData& contextData = ContextFor(context);
    const uint32_t spent = contextData.spent;
    contextData.spent += points;
    Notify(&ITrainingMgrNotify::OnContextPointsSpentChanged, context, spent);
    return nullptr;
}

void CTrainingMgr::SetPointsTotal(uint32_t total) {
    const uint32_t previous = m_total;
    m_total = total;
    Notify(&ITrainingMgrNotify::OnPointsTotalChanged, previous);
}

void CTrainingMgr::AcquirePoint(const void* point) {
    m_points.Set(ProgressContentU32(point, TRS::POINT_BIT));
    // Below the highest level a new point is a hint at spending it.
    const CCharacter* character = m_player ? m_player->GetCharOwned() : nullptr;
    const CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    // Without an owned character or its stats only the hint is left out; the point is still
    // recorded and counted.
    if (stats && stats->GetLevel() < stats->GetMaxLevel(false)) {
        Guid hint;
        GuidFromStr(TRAINING_POINT_HINT_GUID, &hint);
        CharShowContentHint(hint, true);
    }
    const void* context = ProgressContentSlot(point, TRS::POINT_CONTEXT, TRS::CONTEXT_BYTES);
    // Creates the context's entry if this is its first point, which later lets CanTrainLevel and
    // AddPackagePoints find it.
    ContextData& data = ContextFor(context);
    const uint32_t previous = data.earned++;
    Notify(&ITrainingMgrNotify::OnTrainingPointAcquired, context, previous);
}

}  // namespace CharClient
