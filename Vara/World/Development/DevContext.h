#pragma once
// The development context: the switchboard of developer display options.
// A word of numbered flags (agent debug floaters, debug shapes, camera and
// movement diagnostics and others), three developer values, and the
// listeners that show developer information. One static object for the
// process (DevelopmentContext); it takes part in the preferences: when
// the local preferences are imported it takes its defaults (flags 0, 2 and
// 9 set; values 0, 40 and 3000), as it keeps nothing of its own there.
// Client context thread only.

#include <cstdint>

#include "Services/TagList/TagList.h"
#include "Vara/Pref/Pref.h"

namespace Development {

constexpr uint32_t DEVELOPMENT_FLAG_AGENT_DEBUG_FLOATERS_ARE_SHOWN = 1;

// In slot order; every operation does nothing unless a listener overrides it.
class IContextNotify {
public:
    virtual void OnFlagChanged(uint32_t flag, bool value) { (void)flag, (void)value; }
    virtual void OnNotify1(uint32_t a, const void* b) { (void)a, (void)b; }
    virtual void OnNotify2(uint32_t a) { (void)a; }

protected:
    ~IContextNotify() = default;
};

class CContext final : private IPrefNotify {
public:
    static constexpr uint32_t DEFAULT_FLAGS = 1u << 0 | 1u << 2 | 1u << 9;
    static constexpr uint32_t DEFAULT_VALUE_1 = 0;
    static constexpr uint32_t DEFAULT_VALUE_2 = 40;
    static constexpr uint32_t DEFAULT_VALUE_3 = 3000;

    constexpr CContext() = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Joins and leaves the preferences (the view, when the game runtime
    // starts and stops).
    void StartUp() { PrefContextGet()->AddNotify(this); }
    void ShutDown() { PrefContextGet()->RemoveNotify(this); }

    // Flag numbers are taken modulo 32.
    bool GetFlag(uint32_t flag) const { return (m_flags >> (flag % 32) & 1) != 0; }
    // Tells the listeners when the flag changes.
    void SetFlag(uint32_t flag, bool value);
    uint32_t GetFlags() const { return m_flags; }
    // Each set marks the local preferences dirty when the value changes.
    void GetValue1(uint32_t* value) const { *value = m_value1; }
    void SetValue1(const uint32_t* value);
    uint32_t GetValue2() const { return m_value2; }
    void SetValue2(uint32_t value);
    uint32_t GetValue3() const { return m_value3; }
    void SetValue3(uint32_t value);
    void NotifyListeners1(uint32_t a, const void* b) { m_notifier.Notify(&IContextNotify::OnNotify1, a, b); }
    void NotifyListeners2(uint32_t a) { m_notifier.Notify(&IContextNotify::OnNotify2, a); }
    void AddNotify(IContextNotify* notify) {
        if (!m_notifier.IsRegistered(notify))
            m_notifier.Add(notify);
    }
    void RemoveNotify(IContextNotify* notify) { m_notifier.Remove(notify); }

    void ApplyDefaults();

private:
    void OnPrefImport(EPrefLocation location, IPackFile* pack) override;
    void OnPrefImportDone(EPrefLocation, uint32_t) override {}
    void OnPrefExport(EPrefLocation, IPackFile*, CTempHeap*) override {}
    void OnPrefCharacterData(const void*, uint32_t) override {}
    void SetValue(uint32_t* slot, uint32_t value);

    TTagList<IContextNotify> m_notifier;
    uint32_t m_flags = 0;
    uint32_t m_value1 = 0;
    uint32_t m_value2 = 0;
    uint32_t m_value3 = 0;
};

}  // namespace Development

Development::CContext* DevelopmentContext();
