#pragma once

// A short list of ids kept in numbered slots held elsewhere (the interface
// context's, which follow the account): newest first, each id once, the
// empty slots (0) after the listed ones.

#include <cstdint>

namespace Ui {

struct UiSlotList {
    uint32_t (*get)(unsigned index);
    void (*set)(unsigned index, uint32_t id);
    unsigned slots;

    bool Contains(uint32_t id) const {
        for (unsigned i = 0; id && i < slots; ++i)
            if (get(i) == id)
                return true;
        return false;
    }
    // Lists id first. An id already listed (or 0) changes nothing and gives
    // false; else the ids move back one slot and *dropped is the one pushed
    // off the end (0: none).
    bool PushFront(uint32_t id, uint32_t* dropped) const {
        *dropped = 0;
        if (!id || Contains(id))
            return false;
        *dropped = get(slots - 1);
        for (unsigned i = slots - 1; i > 0; --i)
            set(i, get(i - 1));
        set(0, id);
        return true;
    }
    // Empties the slot and closes the gap behind it.
    void RemoveAt(unsigned index) const {
        for (unsigned i = index; i + 1 < slots; ++i)
            set(i, get(i + 1));
        set(slots - 1, 0);
    }
    // Removes every copy of id (a list stored by an older build may hold
    // two); false when it was not listed.
    bool Remove(uint32_t id) const {
        bool removed = false;
        for (unsigned i = 0; id && i < slots;) {
            if (get(i) == id) {
                RemoveAt(i);
                removed = true;
            } else {
                ++i;
            }
        }
        return removed;
    }
};

}  // namespace Ui
