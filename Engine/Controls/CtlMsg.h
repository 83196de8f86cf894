#pragma once
// What the controls' frame procedures share: single values (a child code, a
// flag, a position) passed as the message's in-data pointer itself, the
// controller object kept in the class's param slot, and the class query
// answer of a control built on another.

#include <cstdint>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Frame/Frame.h"

inline void* CtlMsgValue(int64_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
inline int32_t CtlMsgInt(const void* in) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(in)); }
inline uint32_t CtlMsgUnsigned(const void* in) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)); }

// On FRAME_MSG_CREATE: a new controller in the class's slot (asserts that
// the slot is empty).
template <class T>
T* CtlMsgCreateObject(const FrameMsgHeader* hdr) {
    ASSERTMSG(!*hdr->param, "!*hdr.param");
    T* obj = MemNew<T>(MemCategoryGetUI());
    *hdr->param = obj;
    return obj;
}

// On FRAME_MSG_DESTROY: frees the slot's controller, if any.
template <class T>
void CtlMsgDestroyObject(const FrameMsgHeader* hdr) {
    MemDelete(static_cast<T*>(*hdr->param));
    *hdr->param = nullptr;
}

// Answers FRAME_MSG_CLASS_QUERY with the class the control builds on.
inline void CtlMsgAnswerBase(void* in, FrameProc base) {
    auto* query = static_cast<FrameClassQuery*>(in);
    *query->baseProc = base;
    *query->baseFlags = 0;
    *query->baseParam = nullptr;
}
