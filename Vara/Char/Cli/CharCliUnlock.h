#pragma once
// The unlock manager of a player: whether a content record is unlocked for
// the player, permanently (a progress definition complete for the account
// lifetime) or by quantity (uses left, the count of a counter), within the
// release window of its unlock. It listens to the player's progress records
// and tells IUnlockMgrNotify listeners when an unlock's progress changes.
//
// Unlock definition layout (content type 329): the common header, then the
// slots of the unlocked record, of the permanent progress definition and of
// the quantity progress definition (either may be absent, not both).

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliProgress.h"

namespace CharUnlockSchema {
constexpr uint32_t CONTENT_TYPE_UNLOCK = 329;
constexpr uint32_t CONTENT = ContentSchema::RECORD_HEADER_BYTES;  // slot: the unlocked record
constexpr uint32_t PERMANENT = CONTENT + 4;                        // slot: progress definition
constexpr uint32_t QUANTITY = PERMANENT + 4;                       // slot: progress definition
constexpr uint32_t RECORD_BYTES = QUANTITY + 4;
}  // namespace CharUnlockSchema

namespace CharClient {

class CUnlockMgr;

// What an unlock definition names.
struct UnlockRecords {
    const void* content;
    const void* permanent;
    const void* quantity;
};
// Reads the definition's records; false (logged) when it names no record or
// neither progress definition, which the content must not do.
bool UnlockReadDef(const void* def, UnlockRecords* out);

class IUnlockMgrNotify {
public:
    virtual void OnContentUnlocked(const void* content) { (void)content; }
    virtual void OnUnlockMgrDestroyed(CUnlockMgr* manager) { (void)manager; }
    virtual void OnUnlockProgressChanged(const void* content) { (void)content; }
    virtual void OnQuantityGained(const void* content, uint32_t gained, uint32_t quantity) {
        (void)content, (void)gained, (void)quantity;
    }

protected:
    ~IUnlockMgrNotify() = default;
};

class CUnlockMgr final : private IProgressNotify {
public:
    explicit CUnlockMgr(CProgressMgr* progress);
    ~CUnlockMgr();
    CUnlockMgr(const CUnlockMgr&) = delete;
    CUnlockMgr& operator=(const CUnlockMgr&) = delete;

    bool IsPermanentPending(const void* content) const;
    bool IsQuantityOnly(const void* content) const;
    bool IsUnlocked(const void* content) const;
    // Sends the use of an unlocked record (request 165); always false.
    bool UseUnlocked(const void* content) const;
    bool IsUnlockedAgain(const void* content) const { return IsUnlocked(content); }
    bool IsPermanentlyUnlocked(const void* content) const;
    bool HasUnlockRule(const void* content) const;
    bool HasQuantity(const void* content, bool skipPermanentCheck) const;
    bool HasQuantityDefault(const void* content) const { return HasQuantity(content, false); }
    uint32_t GetQuantity(const void* content, bool skipPermanentCheck) const;
    uint32_t GetQuantityDefault(const void* content) const { return GetQuantity(content, false); }
    bool HasPermanentDef(const void* content) const;
    bool HasQuantityDef(const void* content) const;
    bool HasEntry(const void* content) const { return Entry(content) != nullptr; }
    // Seconds until the window of an unlocked record ends; 0 otherwise.
    uint32_t GetWindowRemaining(const void* content) const;

    void AddNotify(IUnlockMgrNotify* notify);
    void RemoveNotify(IUnlockMgrNotify* notify);

private:
    using Unlock = UnlockRecords;

    void OnProgressLifetimeChanged(CProgress* record, uint32_t lifetime, uint32_t oldValue) override;
    void OnProgressChanged(CProgress* record) override;

    // The table maps the unlocked record and both progress definitions to
    // their unlock; it is read from the content on first use.
    const Unlock* Entry(const void* record) const;
    void BuildTable() const;
    bool IsReleased(const void* content) const;
    bool IsPermanent(const Unlock& unlock) const;
    uint32_t Quantity(const Unlock& unlock) const;

    CProgressMgr* m_progress;
    mutable bool m_built = false;
    mutable TArray<Unlock> m_unlocks;
    mutable TSortedArray<uint32_t> m_index;  // record offset in the content -> unlock index
    mutable Unlock m_found = {};             // the last unlock found through the context
    TTagList<IUnlockMgrNotify> m_notify;
};

}  // namespace CharClient
