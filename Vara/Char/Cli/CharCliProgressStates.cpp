// The progression states that a player keeps for the progression contexts.

#include "Vara/Char/Cli/CharCliProgressStates.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace CharClient {

void CPvpMgr::SetState(uint32_t b, uint32_t a, uint32_t c) {
    m_state[0] = b;
    m_state[1] = a;
    m_state[2] = c;
}

void CPvpMgr::SetValues(const uint32_t (&values)[PVP_VALUES]) {
    for (unsigned i = 0; i < PVP_VALUES; ++i)
        m_values[i] = values[i];
}

bool CPvpMgr::SetWeaponUpgrade(uint32_t index, const void* record) {
    if (index >= PVP_WEAPON_UPGRADES)
        return false;
    m_upgrades[index] = record;
    return true;
}

void CSurveyMgr::Survey(uint32_t b, uint32_t a, const char16_t* text) {
    ++m_count;
    m_b = b;
    m_a = a;
    m_hasText = text && *text;
    m_text = m_hasText ? text : u"";
}

CRewardState::~CRewardState() {
    m_notifier.Notify(&IRewardStateNotify::OnRewardStateDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

CPvpMgr* CProgressStates::CreatePvpMgr() {
    if (!m_pvpMgr)
        m_pvpMgr = MemNew<CPvpMgr>(MemCategoryGetCharClient());
    return m_pvpMgr;
}

bool CProgressStates::DestroyPvpMgr() {
    if (!m_pvpMgr)
        return false;
    MemDelete(m_pvpMgr);
    m_pvpMgr = nullptr;
    return true;
}

}  // namespace CharClient
