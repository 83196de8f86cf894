#pragma once
// Controls pass single values (a child code, a flag, a position) as the
// message's in-data pointer itself.

#include <cstdint>

inline void* CtlMsgValue(int64_t value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
inline int32_t CtlMsgInt(const void* in) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(in)); }
inline uint32_t CtlMsgUnsigned(const void* in) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in)); }
