#pragma once
// The audio engine's trace: start-up, reset, device and music texts. This
// program discards them; the calls stay so that every text is type-checked
// and a developer can route them to the log in one place.
//
// Reports about damaged or refused input (a waveform failing its CRC, a
// dropped buss command, a refused playlist name) go to the program's log as
// "Error" lines with their source place instead, through AU_LOG; a repeat of
// the same text from the same place within ten seconds is dropped there.

#include "Core/Basics/StrFormat.h"
#include "Core/Platform/Common/Log.h"

#define AU_LOG(...) LogPrintfAtA(LOG_ERROR, __FILE__, __LINE__, __VA_ARGS__)

// The arguments go by value, as to printf: fields of packed records are
// passed straight in.
template <class... A>
inline void AuTraceText(const char* format, A... args) {
    (void)format;
    (void)sizeof...(args);
}

// A failed device call: "%s, %s: %s" with the operation, the call and the result.
inline void AuTraceDevice(const char* operation, const char* call, const char* result) {
    AuTraceText("%s, %s: %s", operation, call, result);
}

// The trace name of an effect type.
const char* AuDspTypeName(int type);
