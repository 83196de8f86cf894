// The key-binding chunk's version 0 and its upgrade.

#include "Vara/Pref/PrInputBinding.h"

#include <cstddef>
#include <cstring>

#include "Services/TempHeap/TempHeap.h"

// The size of 8 is the array's 32-bit count and 32-bit pointer.
constexpr PackFieldDef PREF_PACK_INPUT_BINDING_V0[] = {
    PackFieldRef(PACK_FIELD_ARRAY, "actions", PREF_PACK_INPUT_BINDING_ACTION),
    PackFieldEnd("PrefPackInputBinding", 8),
};
PACK_SCHEMA_CHECK(PrefPackInputBindingV0, PREF_PACK_INPUT_BINDING_V0);

void PrefInputBindingUpgrade1(void*, const void* oldData, void* newData, CTempHeap* heap) {
    // Both records lie in pack memory at any address: their fields are
    // copied through locals, never referenced in place.
    const auto* old = static_cast<const uint8_t*>(oldData);
    uint32_t count = 0;
    const PrefPackInputBindingAction* oldActions = nullptr;
    std::memcpy(&count, old + offsetof(PrefPackInputBindingV0, actionCount), sizeof count);
    std::memcpy(&oldActions, old + offsetof(PrefPackInputBindingV0, actions), sizeof oldActions);
    PrefPackInputBindingAction* actions = nullptr;
    // A count without an array, or an array with a count of 0, is stored as count 0 and null, so a
    // reader that trusts the count does not follow a null pointer.
    if (count && oldActions) {
        const size_t bytes = size_t{count} * sizeof(PrefPackInputBindingAction);
        actions = static_cast<PrefPackInputBindingAction*>(heap->Alloc(bytes));
        // The actions are copied to the heap, so the new record does not depend on the old one's
        // memory, but does depend on the heap staying alive.
        std::memcpy(actions, oldActions, bytes);
    } else {
        count = 0;
    }
    // The constant goes through a local because memcpy needs an address; exactly one byte is
    // written.
    const uint8_t lastAction = PREF_INPUT_BINDING_V0_LAST_ACTION;
    auto* data = static_cast<uint8_t*>(newData);
    std::memcpy(data + offsetof(PrefPackInputBinding, actionCount), &count, sizeof count);
    std::memcpy(data + offsetof(PrefPackInputBinding, actions), &actions, sizeof actions);
    std::memcpy(data + offsetof(PrefPackInputBinding, lastAction), &lastAction, sizeof lastAction);
}
