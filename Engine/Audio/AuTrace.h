#pragma once
// The audio engine's trace: start-up, reset, device and music texts. This
// program discards them; the calls stay so that every text is type-checked
// and a developer can route them to the log in one place.

#include "Core/Basics/StrFormat.h"

template <class... A>
inline void AuTraceText(const char* format, const A&... args) {
    (void)format;
    (void)sizeof...(args);
}

// A failed device call: "%s, %s: %s" with the operation, the call and the result.
inline void AuTraceDevice(const char* operation, const char* call, const char* result) {
    AuTraceText("%s, %s: %s", operation, call, result);
}

// The trace name of an effect type.
const char* AuDspTypeName(int type);
