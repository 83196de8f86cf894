#pragma once
// A link that objects embed to form a ring whose members all point at one
// owner. Following next from any link comes back to it; a lone link is a
// ring of one. The users link and unlink members themselves (a graphics
// buffer heads a ring of the objects that use it and, when destroyed, sets
// the owner of the rest to null before taking its own link out).

class COwnerRingLink {
public:
    COwnerRingLink() = default;
    COwnerRingLink(const COwnerRingLink&) = delete;
    COwnerRingLink& operator=(const COwnerRingLink&) = delete;

    // Stores owner in this link and every other link of its ring.
    void SetOwner(void* owner);

    // A ring of one with no owner.
    void MakeRingOfOne() {
        m_prev = m_next = this;
        m_owner = nullptr;
    }
    // Takes this link out of its ring and links it before other, taking
    // other's owner.
    void InsertBefore(COwnerRingLink* other) {
        Unlink();
        m_prev = other->m_prev;
        m_next = other;
        other->m_prev->m_next = this;
        other->m_prev = this;
        m_owner = other->m_owner;
    }
    // Takes this link out, leaving it a ring of one (its owner kept).
    void Unlink() {
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        m_prev = m_next = this;
    }

    void* GetOwner() const { return m_owner; }
    COwnerRingLink* Next() const { return m_next; }
    COwnerRingLink* Prev() const { return m_prev; }

private:
    COwnerRingLink* m_prev = this;
    COwnerRingLink* m_next = this;
    void* m_owner = nullptr;
};
