// The progression states that a player keeps for the progression contexts.

#include "Vara/Char/Cli/CharCliProgressStates.h"

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"

namespace CharClient {

CRewardState::~CRewardState() {
    m_notifier.Notify(&IRewardStateNotify::OnRewardStateDestroyed, this);
    ASSERTMSG(m_notifier.IsEmpty(), "m_notifier.IsEmpty()");
}

}  // namespace CharClient
