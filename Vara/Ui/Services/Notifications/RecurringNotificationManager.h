#pragma once
// The recurring notifications the player has acted on: for each
// notification definition, the version last viewed, kept in the account's
// "noti" chunk. A notification is due again when its current version (the
// larger of the definition's and the server's, taken as 255 past what the
// stored byte holds) is above the one viewed; one never viewed is due when
// its current version is not 0. The interface
// starts it with the game and stops it with the game. Client context thread
// only.

#include <cstdint>

#include "Vara/Pref/Pref.h"

namespace Ui {

class CRecurringNotificationManager final : private IPrefNotify {
public:
    // Definition ids and versions are stored as bytes.
    static constexpr uint32_t STORED_MAX = 255;

    CRecurringNotificationManager() = default;
    CRecurringNotificationManager(const CRecurringNotificationManager&) = delete;
    CRecurringNotificationManager& operator=(const CRecurringNotificationManager&) = delete;

    void StartUp();
    void ShutDown();

    bool IsDue(uint32_t definitionId, uint32_t currentVersion) const;
    // The player acted on the notification at its current version.
    void Activate(uint32_t definitionId, uint32_t currentVersion);
    // The version viewed; false when the definition has none.
    bool GetLastViewed(uint32_t definitionId, uint32_t* version) const;
    unsigned Count() const;
    void Clear();

    void ImportPrefs(EPrefLocation location, IPackFile* pack);
    void ExportPrefs(EPrefLocation location, IPackFile* writer, CTempHeap* heap) const;

private:
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override { ImportPrefs(location, pack); }
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override {
        ExportPrefs(location, writer, heap);
    }
    void OnPrefCharacterData(const void*, uint32_t) override {}
    void Set(uint8_t id, uint8_t version);
    uint32_t Clamped(uint32_t version) const;

    uint8_t m_viewed[STORED_MAX + 1] = {};
    uint8_t m_tracked[(STORED_MAX + 1) / 8] = {};
    mutable bool m_clampLogged = false;
};

CRecurringNotificationManager* RecurringNotificationManagerGet();

}  // namespace Ui
