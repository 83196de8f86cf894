/*
 * Gives a whole ring one owner, following next until it returns to the start.
 */
#include "Services/OwnerRing/OwnerRing.h"

void COwnerRingLink::SetOwner(void* owner) {
    m_owner = owner;
    for (COwnerRingLink* link = m_next; link != this; link = link->m_next)
        link->m_owner = owner;
}
