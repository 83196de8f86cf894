/*
 * Creates and destroys each thread's agent context and manages the data held by behaviour records.
 * AgentStartup registers the two context callbacks for the property slot, and AgentContextGet
 * reads that slot. Records take their number from the context and own a separate block when their
 * data is too large to sit inline.
 */
#include "Engine/Agent/AgApi.h"

#include "Core/Basics/Assert.h"
#include "Core/Common/Prop.h"
#include "Core/Platform/Common/Mem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Engine/Map/MapThunk.h"

#include <cstring>
#include <new>

namespace {

void* AgentCreateContext() {
    auto* context = static_cast<AgentContext*>(
        MemAlloc(1, sizeof(AgentContext), 0, true, __FILE__, __LINE__, AgentMemCategory()));
    AgentContextConstruct(context);
    if (PropContextIsClient())
        context->type = CONTEXT_TYPE_CLIENT;
    return context;
}

void AgentDestroyContext(void* object) {
    auto* context = static_cast<AgentContext*>(object);
    // A thread that ends inside a map leaves its world as a map exit would.
    context->world.Stop();
    // The context was built in place in raw memory, so its destructor is called by hand before the
    // memory is freed.
    context->~AgentContext();
    MemFree(context, __FILE__, __LINE__);
}

}  // namespace

int AgentMemCategory() { return MemCategoryGetAgent(); }

AgentContext* AgentContextConstruct(AgentContext* context) {
    ASSERT(context);
    new (context) AgentContext();
    context->factoryTable.SetAlloc(20);
    return context;
}

AgentContext* AgentContextGet() {
    PropContext* prop = PropContextGetSafe();
    return prop ? static_cast<AgentContext*>(prop->slots[PROP_SLOT_AGENT]) : nullptr;
}

void AgentStartup() {
    PropRegisterCreator(PROP_SLOT_AGENT, &AgentCreateContext);
    PropRegisterDestroyer(PROP_SLOT_AGENT, &AgentDestroyContext);
    // Starting a world asks the thread's map thunk for its scene.
    MapThunkStartup();
}

AgentBehavior::AgentBehavior() : size(0), data{}, extra{0, 0} {
    AgentContext* context = AgentContextGet();
    ASSERT(context);
    // Bit 31 is stripped before counting and put back for clients, so 0x80000005 is followed by
    // 0x80000006.
    context->sequence = (context->sequence & 0x7FFFFFFFu) + 1;
    if (context->type == CONTEXT_TYPE_CLIENT)
        context->sequence |= 0x80000000u;
    sequence = context->sequence;
}

// The copy keeps the source's number and does not draw a new one.
AgentBehavior::AgentBehavior(const AgentBehavior& source)
    : sequence(source.sequence), size(source.size), data{}, extra{source.extra[0], source.extra[1]} {
    if (size <= AGENT_BEHAVIOR_INLINE_BYTES) {
        std::memcpy(data.bytes, source.data.bytes, size);
        return;
    }
    data.block = static_cast<uint8_t*>(MemAlloc(1, size, 0, false, __FILE__, __LINE__, AgentMemCategory()));
    std::memcpy(data.block, source.data.block, size);
}

AgentBehavior::~AgentBehavior() {
    if (size > AGENT_BEHAVIOR_INLINE_BYTES)
        MemFree(data.block, __FILE__, __LINE__);
}

uint8_t* AgentBehavior::SetSize(uint32_t bytes) {
    ASSERT(bytes <= AGENT_BEHAVIOR_MAX_BYTES);
    // The old size tells whether data holds a pointer, so the block is freed before size changes.
    // Old contents are not kept: going from 20 bytes to 8 frees the block and returns zeroed
    // inline bytes.
    if (size > AGENT_BEHAVIOR_INLINE_BYTES)
        MemFree(data.block, __FILE__, __LINE__);
    size = bytes;
    if (bytes <= AGENT_BEHAVIOR_INLINE_BYTES) {
        std::memset(data.bytes, 0, sizeof data.bytes);
        return data.bytes;
    }
    data.block = static_cast<uint8_t*>(MemAlloc(1, bytes, 0, true, __FILE__, __LINE__, AgentMemCategory()));
    return data.block;
}
