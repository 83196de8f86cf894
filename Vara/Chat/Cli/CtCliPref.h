#pragma once
// The chat context's preference chunk 'chat' (account location, version 5):
// the option bits, filter level, text size, the selected tab, at most five
// tabs (target, pack channel mask, name, notify), the window size and the
// guild channel mappings. A stored field no tab or option can take (a name
// of 0 or over 16 characters, a level or size past 2, a target the client
// cannot send to) is defaulted and logged; a missing chunk gives the
// default tabs.

#include <cstdint>

#include "Vara/Pref/Pref.h"
#include "Vara/Pref/PrChunks.h"

namespace ChatClient {

class CContext;

// Reads a record at the current version into the context's tabs and
// options; false (the defaults kept) when the record is unusable.
bool ChatPrefApply(CContext* context, const PrefPackChat& record);

class CChatPref final : public IPrefNotify {
public:
    explicit CChatPref(CContext* context) : m_context(context) {}
    // With the preference context started; the context's Stop unregisters.
    void Register();
    void Unregister();
    // The tabs or options changed: written with the account's next export.
    void MarkDirty();

    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation location, IPackFile* writer, CTempHeap* heap) override;
    void OnPrefCharacterData(const void*, uint32_t) override {}

private:
    CContext* m_context;
    bool m_registered = false;
    bool m_importing = false;
};

}  // namespace ChatClient
