/*
 * Gives a character view its animator: an installed maker is asked first, and the view gets a
 * CAvCharAnimator when there is no maker or its Create returns null.
 */
#include "Vara/AgentView/AvAnimSeam.h"

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/AgentView/AvCharAnimator.h"

namespace AgentView {

namespace {

IAvCharAnimatorMaker* s_animatorMaker = nullptr;

}  // namespace

void AvSetCharAnimatorMaker(IAvCharAnimatorMaker* maker) { s_animatorMaker = maker; }

IAvCharAnimator* AvCreateCharAnimator(CAvCharacter* view) {
    if (s_animatorMaker)
        if (IAvCharAnimator* animator = s_animatorMaker->Create(view))
            return animator;
    return MemNew<CAvCharAnimator>(MemCategoryGetAgentView(), view);
}

}  // namespace AgentView
