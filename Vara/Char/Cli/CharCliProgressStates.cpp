// The progression states that a player keeps for the progression contexts.

#include "Vara/Char/Cli/CharCliProgressStates.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace CharClient {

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

}  // namespace CharClient
