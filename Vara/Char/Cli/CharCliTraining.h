#pragma once
// A player's training as the server reports it: per training context the
// points earned and spent and the selected package, per package the points
// spent and its unlock value, the acquired training points and the points
// total. It answers the hero panel's training pages (which level a package
// has reached, what the next step is, whether a package may be selected
// or a level trained) and sends those two requests only when the answer
// allows them; its state changes only with the server's messages 489-494.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Vara/Content/ContentSchema.h"

// Training contexts (type 57), packages (58) and points (59).
namespace CharTrainingSchema {
constexpr uint32_t CONTEXT_FLAGS = ContentSchema::RECORD_HEADER_BYTES;  // u32; bit 0: spent points stay out of the total
constexpr uint32_t CONTEXT_STEPS = CONTEXT_FLAGS + 4;                   // slot: step entries
constexpr uint32_t CONTEXT_STEP_COUNT = CONTEXT_STEPS + 4;              // u32
constexpr uint32_t CONTEXT_BYTES = CONTEXT_STEP_COUNT + 4;
constexpr uint32_t STEP_LEVEL = 0;    // u32 level index
constexpr uint32_t STEP_PACKAGE = 4;  // slot: package
constexpr uint32_t STEP_BYTES = 8;
constexpr uint32_t PACKAGE_CONTEXT = ContentSchema::RECORD_HEADER_BYTES;  // slot: context
constexpr uint32_t PACKAGE_PREREQ = PACKAGE_CONTEXT + 4;                  // slot: progress record
constexpr uint32_t PACKAGE_LEVELS = PACKAGE_PREREQ + 4;                   // slot: level entries
constexpr uint32_t PACKAGE_LEVEL_COUNT = PACKAGE_LEVELS + 4;              // u32
constexpr uint32_t PACKAGE_FLAGS = PACKAGE_LEVEL_COUNT + 4;               // u32; bit 2: takes no part
constexpr uint32_t PACKAGE_REWARD = PACKAGE_FLAGS + 4;                    // slot: reward definition (its chest)
constexpr uint32_t PACKAGE_BYTES = PACKAGE_REWARD + 4;
constexpr uint32_t LEVEL_COST = 0;    // u32 cumulative point cost
constexpr uint32_t LEVEL_UNLOCK = 4;  // u32 unlock threshold
constexpr uint32_t LEVEL_BYTES = 8;
constexpr uint32_t POINT_BIT = ContentSchema::RECORD_HEADER_BYTES;  // u32
constexpr uint32_t POINT_CONTEXT = POINT_BIT + 4;                   // slot: context
constexpr uint32_t POINT_STEPS = POINT_CONTEXT + 4;                 // slot: step entries (as a context's)
constexpr uint32_t POINT_STEP_COUNT = POINT_STEPS + 4;              // u32
constexpr uint32_t POINT_REWARD = POINT_STEP_COUNT + 4;             // slot: reward definition (its chest)
constexpr uint32_t POINT_BYTES = POINT_REWARD + 4;
constexpr uint32_t PACKAGE_FLAG_NO_TRAINING = 0x4;
constexpr uint32_t CONTEXT_FLAG_NOT_COUNTED = 0x1;
}  // namespace CharTrainingSchema

namespace CharClient {

class CPlayer;
class CTrainingMgr;

// The leading levels whose cost (or unlock threshold) is within the points
// (or the value).
uint32_t CharTrainingLevelsForPoints(const void* package, uint32_t points);
// The hint (content type 22) a new training point shows.
constexpr const char* TRAINING_POINT_HINT_GUID = "38254D37-9047-4825-ACB7-38EC7F910FF5";
uint32_t CharTrainingLevelsForValue(const void* package, uint32_t value);

class ITrainingMgrNotify {
public:
    virtual void OnTrainingPointAcquired(CTrainingMgr*, const void* context, uint32_t previousEarned) {
        (void)context, (void)previousEarned;
    }
    virtual void OnContextPackageChanged(CTrainingMgr*, const void* context, const void* previous) {
        (void)context, (void)previous;
    }
    virtual void OnContextPointsSpentChanged(CTrainingMgr*, const void* context, uint32_t previous) {
        (void)context, (void)previous;
    }
    virtual void OnPackageLevelChanged(CTrainingMgr*, const void* package, uint32_t previous) {
        (void)package, (void)previous;
    }
    virtual void OnPackageUnlockChanged(CTrainingMgr*, const void* package, uint32_t previous) {
        (void)package, (void)previous;
    }
    virtual void OnPackagePointsLevelChanged(CTrainingMgr*, const void* package, uint32_t previous) {
        (void)package, (void)previous;
    }
    virtual void OnTrainingLoaded(CTrainingMgr*) {}
    virtual void OnPointsTotalChanged(CTrainingMgr*, uint32_t previous) { (void)previous; }
    // Every listener unregisters here.
    virtual void OnTrainingMgrDestroyed(CTrainingMgr*) {}

protected:
    ~ITrainingMgrNotify() = default;
};

class CTrainingMgr {
public:
    explicit CTrainingMgr(CPlayer* player) : m_player(player) {}
    ~CTrainingMgr();
    CTrainingMgr(const CTrainingMgr&) = delete;
    CTrainingMgr& operator=(const CTrainingMgr&) = delete;

    uint32_t GetPointsTotal() const { return m_total; }
    uint32_t GetContextPointsEarned(const void* context) const;
    uint32_t GetContextPointsSpent(const void* context) const;
    const void* GetContextPackage(const void* context) const;
    uint32_t GetPackagePointsSpent(const void* package) const;
    uint32_t GetPackageUnlockValue(const void* package) const;
    uint32_t GetPackageLevelsByPoints(const void* package) const;
    uint32_t GetPackageLevelsByValue(const void* package) const;
    bool IsLevelTrained(const void* package, uint32_t level) const;
    uint32_t GetPointsNeededForLevel(const void* package, uint32_t level) const;
    // The context's first untrained step; false when every step is trained.
    bool GetNextStep(const void* context, const void** package, uint32_t* level) const;
    bool HasTrainingPoint(const void* point) const;
    bool IsTrainingPointComplete(const void* point) const;
    // Whether some package of the context that takes part in training may
    // be selected there or trained to its next level; the second asks only
    // the training of the next level.
    bool CanTrainInContext(const void* context) const;
    bool CanTrainLevelInContext(const void* context) const;

    // Null clears the context's selection.
    bool CanSelectPackage(const void* package, const void* context) const;
    bool SelectPackage(const void* package, const void* context);
    bool CanTrainLevel(const void* package, uint32_t level) const;
    bool TrainLevel(const void* package, uint32_t level);

    void RegisterNotify(ITrainingMgrNotify* notify);
    void UnregisterNotify(ITrainingMgrNotify* notify) { m_notifier.Remove(notify); }

    // ---- The server's messages: the failed check, null when applied ----
    struct ContextReport {
        const void* context;
        uint32_t earned, spent;
        const void* package;
    };
    struct PackageReport {
        const void* package;
        uint32_t spent, unlock;
    };
    void SetAll(const ContextReport* contexts, unsigned contextCount, const PackageReport* packages,
                unsigned packageCount, const uint32_t* words, unsigned wordCount);  // 494
    void SetContextPackage(const void* context, const void* package);              // 489
    void SetPackageUnlock(const void* package, uint32_t value);                     // 490
    const char* AddPackagePoints(const void* package, uint32_t points);             // 491
    void SetPointsTotal(uint32_t total);                                            // 492
    void AcquirePoint(const void* point);                                           // 493

private:
    struct ContextData {
        const void* context;
        uint32_t earned, spent;
        const void* package;
    };
    struct PackageData {
        const void* package;
        uint32_t spent, byValue, byPoints, unlock;
        uint32_t Level() const { return byValue < byPoints ? byValue : byPoints; }
    };
    template <class M, class... A>
    void Notify(M method, A... args) {
        m_notifier.Notify(method, this, args...);
    }
    const ContextData* FindContext(const void* context) const;
    ContextData& ContextFor(const void* context);
    const PackageData* FindPackage(const void* package) const;
    PackageData& PackageFor(const void* package);
    bool PrereqMet(const void* package) const;
    bool StepAllows(const void* package, const void* context) const;
    bool AnyPackageTrains(const void* context, bool orSelect) const;

    CPlayer* m_player;
    TTagList<ITrainingMgrNotify> m_notifier;
    TArray<ContextData> m_contexts{16};
    TArray<PackageData> m_packages{12};
    TBitArray m_points{64};
    uint32_t m_total = 0;
};

}  // namespace CharClient
