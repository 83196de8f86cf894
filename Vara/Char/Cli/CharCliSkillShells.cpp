// The profession mechanic: stored values.

#include "Vara/Char/Cli/CharCliSkillShells.h"

#include <cstring>

#include "Core/Basics/Assert.h"

namespace CharClient {

CProfession::CProfession(uint32_t kind, const uint8_t* legends, uint32_t legendCount) : m_kind(kind) {
    ASSERT(kind < CHAR_PROFESSION_KINDS);
    ASSERTMSG(!legends || legendCount == CHAR_PROFESSION_LEGENDS, "legendCount == arrsize(m_legends)");
    if (legends)
        std::memcpy(m_legends, legends, sizeof m_legends);
}

CProfession::~CProfession() {
    m_notifier.Notify(&IProfessionNotify::OnProfessionDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

void CProfession::AddNotify(IProfessionNotify* notify) {
    ASSERTMSG(notify, "handler");
    if (!m_notifier.IsRegistered(notify))
        m_notifier.Add(notify);
}

void CProfession::SetLegends(const uint8_t (&legends)[CHAR_PROFESSION_LEGENDS]) {
    std::memcpy(m_legends, legends, sizeof m_legends);
}

bool CProfession::SetState(uint32_t state) {
    if (state >= CHAR_PROFESSION_STATES)
        return false;
    m_state = state;
    return true;
}

}  // namespace CharClient
