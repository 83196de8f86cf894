// The development context's flags, values and preference defaults.

#include "Vara/World/Development/DevContext.h"

namespace {
// Constant-initialised: it exists before anything that might read it runs.
constinit Development::CContext s_development;
}  // namespace

namespace Development {

void CContext::SetFlag(uint32_t flag, bool value) {
    if (GetFlag(flag) == value)
        return;
    const uint32_t bit = 1u << (flag % 32);
    m_flags = value ? (m_flags | bit) : (m_flags & ~bit);
    m_notifier.Notify(&IContextNotify::OnFlagChanged, flag, value);
}

void CContext::SetValue1(const uint32_t* value) { SetValue(&m_value1, *value); }
void CContext::SetValue2(uint32_t value) { SetValue(&m_value2, value); }
void CContext::SetValue3(uint32_t value) { SetValue(&m_value3, value); }

void CContext::SetValue(uint32_t* slot, uint32_t value) {
    if (*slot == value)
        return;
    *slot = value;
    PrefContextGet()->SetDirty(PREF_LOCATION_LOCAL, 0);
}

void CContext::ApplyDefaults() {
    m_flags |= DEFAULT_FLAGS;
    SetValue(&m_value1, DEFAULT_VALUE_1);
    SetValue(&m_value2, DEFAULT_VALUE_2);
    SetValue(&m_value3, DEFAULT_VALUE_3);
}

// The local location is where the defaults belong: the context keeps no
// chunk, so every import of it is a fresh start.
void CContext::OnPrefImport(EPrefLocation location, IPackFile*) {
    if (location == PREF_LOCATION_LOCAL)
        ApplyDefaults();
}

}  // namespace Development

Development::CContext* DevelopmentContext() { return &s_development; }
