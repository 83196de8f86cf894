#pragma once
// The dye manager: the one service behind the hero panel's dye pages, the
// dye-unlock alert and the item previews. It keeps the dye session (active
// between Activate and Deactivate, only with a preview composite of the
// character attached), the current dye that painting applies, the erase
// mode (painting restores the skin's own dye) and a second page flag
// exclusive with it, the dye list mode, the player's 8 favourite dyes and
// the marks of dyes unlocked during the session. It sends nothing to the
// server. Client context thread only.

#include <cstdint>

#include "Core/Collections/BitArray.h"
#include "Services/TagList/TagList.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Ui/Services/DyeManager/DmFavorites.h"
#include "Vara/Ui/Services/DyeManager/DmLayout.h"

namespace Ui {

class IDyeManagerNotify {
public:
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    virtual void OnPairEvent(uint32_t a, uint32_t b) { (void)a, (void)b; }
    virtual void OnValueEvent(uint32_t value) { (void)value; }
    virtual void OnDyeUnlockChanged(uint32_t dyeId) { (void)dyeId; }
    virtual void OnDyeUnlocked(const void* dye) { (void)dye; }
    virtual void OnEraseModeSet() {}
    virtual void OnEraseModeCleared() {}
    virtual void OnCurrentDyeChanged(const void* newDye, const void* oldDye) { (void)newDye, (void)oldDye; }
    virtual void OnViewFlagBChanged(bool on) { (void)on; }
    virtual void OnDyeListModeChanged(uint32_t mode) { (void)mode; }
    virtual void OnPageEvent(uint32_t value) { (void)value; }
    virtual void OnEquipSlotDyesRead(uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnEquipSlotCleared(uint32_t equipSlot) { (void)equipSlot; }
    virtual void OnDyeManagerShutdown() {}

protected:
    ~IDyeManagerNotify() = default;
};

class CDyeManager final : private CharClient::IDyeMgrNotify {
public:
    static constexpr uint32_t FLAG_INITIALIZED = 0x1;
    static constexpr uint32_t FLAG_ACTIVE = 0x2;
    static constexpr uint32_t FLAG_ERASE_MODE = 0x4;
    static constexpr uint32_t FLAG_VIEW_B = 0x8;
    static constexpr uint32_t FLAG_DYES_REGD = 0x10;

    CDyeManager() = default;
    ~CDyeManager() = default;
    CDyeManager(const CDyeManager&) = delete;
    CDyeManager& operator=(const CDyeManager&) = delete;

    CDyeFavorites& GetFavorites() { return m_favorites; }
    const CDyeFavorites& GetFavorites() const { return m_favorites; }
    CDyeLayout& GetLayout() { return m_layout; }
    const CDyeLayout& GetLayout() const { return m_layout; }
    // The player's unlocked dyes in the collection's order, the default dye left out.
    unsigned GetUnlockedDyes(const void** out, unsigned max) const;
    const void* GetCurrentDye() const { return m_currentDye; }
    // The character's preview composite of the session (the caller keeps it).
    void* GetPreviewComposite() const { return m_composite; }
    uint32_t GetPageValue() const { return m_pageValue; }
    uint32_t GetDyeListMode() const { return m_listMode; }
    bool IsEraseMode() const { return m_flags & FLAG_ERASE_MODE; }
    bool IsViewFlagB() const { return m_flags & FLAG_VIEW_B; }
    bool IsActive() const { return m_flags & FLAG_ACTIVE; }
    bool IsInitialized() const { return m_flags & FLAG_INITIALIZED; }
    // False without the player (logged).
    bool IsDyeUnlocked(const void* dye) const;
    bool IsDyeNew(const void* dye) const;

    void Activate();
    void Deactivate();
    void SetEraseMode();
    void ClearEraseMode();
    // Always clears the erase mode and flag B and tells, even for the same dye.
    void SetCurrentDye(const void* dye);
    void SetViewFlagB(bool on);
    void BroadcastPageEvent(uint32_t value);
    void SetDyeListMode(uint32_t mode);
    void ClearDyeNew(const void* dye);
    // Detaching the composite ends the session; the caller keeps it alive
    // while it is attached.
    void SetPreviewComposite(void* composite);
    void BroadcastPairEvent(uint32_t a, uint32_t b);
    void BroadcastValueEvent(uint32_t value);
    void SetPageValue(uint32_t value) { m_pageValue = value; }
    void SetLayoutMode(uint32_t mode) { m_layout.SetMode(mode); }
    // With a composite attached and changes of that part, the layout's apply or revert.
    void ApplyArmorIfChanged();
    void ApplyOutfitIfChanged();
    void ApplyWardrobeSkinIfChanged();
    void RevertIfChanged();
    // Where the session reads the character (the controlled character's
    // inventory, items and wardrobe when none is set).
    void SetLayoutSource(IDyeLayoutSource* source) { m_source = source; }
    // The layout's word that an equipment slot's dyes were read or cleared.
    void NotifyEquipSlot(uint32_t equipSlot, bool read);
    // The enter-game and leave-game steps.
    void Initialize();
    void Shutdown();
    void ClearAllNew() { m_newDyes = TBitArray(); }
    void AddNotify(IDyeManagerNotify* notify);
    void RemoveNotify(IDyeManagerNotify* notify);

private:
    // CharClient::IDyeMgrNotify
    void OnDyeRemoved(uint32_t dyeId) override;
    void OnDyeUnlocked(uint32_t dyeId) override;
    void OnDyeMgrDestroyed(CharClient::CDyeMgr* manager) override;

    CDyeFavorites m_favorites;
    CDyeLayout m_layout;
    IDyeLayoutSource* m_source = nullptr;
    TTagList<IDyeManagerNotify> m_notify;
    uint32_t m_flags = 0;
    const void* m_currentDye = nullptr;
    uint32_t m_listMode = 2;
    void* m_composite = nullptr;
    uint32_t m_pageValue = 0;
    TBitArray m_newDyes;
    CharClient::CDyeMgr* m_dyeMgr = nullptr;
};

CDyeManager* DyeManagerGet();

}  // namespace Ui
