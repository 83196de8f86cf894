#pragma once
// The guild's content records as the content database holds them: the
// permission records (type 19), the upgrade records (type 21) and the
// collections a guild keeps (type 7), read once
// into the tables the guild code asks through IGuildContent. The guild
// context loads them when the game is joined; a source a test or tool binds
// with GldSetContent comes first.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Core/Collections/Dictionary.h"
#include "Vara/Guild/GldContent.h"

namespace GuildClient {

class CContentTables final : public IGuildContent {
public:
    // Reads the records of the calling thread's content context; a record
    // whose fields lie outside the content or whose lists are too long is
    // skipped with a data-check line. False when no guild record was read.
    bool Load();
    bool IsLoaded() const { return m_loaded; }

    unsigned PermissionCount() const override { return m_permissions.Count(); }
    const PermissionDef* PermissionAt(unsigned index) const override;
    const PermissionDef* PermissionByBit(uint32_t bit) const override;
    const UpgradeDef* FindUpgrade(uint32_t id) const override;
    unsigned UpgradeCount() const override { return m_upgrades.Count(); }
    const UpgradeDef* UpgradeAt(unsigned index) const override;
    const CollectionDef* FindCollection(uint32_t id) const override;
    const ProgressDef* FindProgress(uint32_t id) const override { return m_progress.Get(id); }
    const GuildSettings* GetSettings() const override { return m_hasSettings ? &m_settings : nullptr; }
    bool FindMissionOp(uint32_t id, Guid* outGuid) const override;
    bool FindMissionTarget(uint32_t id, Guid* outGuid) const override;

    CContentTables() = default;
    ~CContentTables();
    CContentTables(const CContentTables&) = delete;
    CContentTables& operator=(const CContentTables&) = delete;

private:
    void LoadCollections();
    void ClearCollections();

    TArray<PermissionDef> m_permissions;
    TArray<UpgradeDef> m_upgrades;
    TDictionary<uint32_t, unsigned> m_permissionByBit{8};
    TDictionary<uint32_t, unsigned> m_upgradeById{8};
    // The guild's collections by data id (each kept where it was made: the
    // guilds' collection stores point at them).
    TDictionary<uint32_t, CollectionDef*> m_collections{8};
    TDictionary<uint32_t, ProgressDef> m_progress{8};
    GuildSettings m_settings;
    bool m_hasSettings = false;
    bool m_loaded = false;
};

}  // namespace GuildClient
