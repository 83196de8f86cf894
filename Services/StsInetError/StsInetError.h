#pragma once
// Error records of the platform service and its transport: a code, the
// server and module that raised it, a line and a text. They travel packed,
// as an XML element "Error", are kept per thread as the thread's last error,
// and are logged with a filter that holds back repeats.

#include "Core/Basics/StrFormat.h"

#include <cstdint>

class CXBuilderBase;
class IXmlNode;

// The packed form: four 16-bit values.
struct StsErrorPacked {
    int16_t code;
    uint16_t server;
    uint16_t module;
    int16_t line;
};
static_assert(sizeof(StsErrorPacked) == 8);

struct StsError {
    uint32_t code = 0;
    uint32_t server = 0;
    uint32_t module = 0;
    uint32_t line = 0;
    const char* text = nullptr;

    StsError() = default;
    explicit StsError(uint32_t errorCode) : code(errorCode) {}
    StsError(uint32_t errorCode, uint32_t errorModule, uint32_t errorLine, const char* errorText)
        : code(errorCode), module(errorModule), line(errorLine), text(errorText) {}
    // Widens each value with its signedness; the text is null.
    explicit StsError(const StsErrorPacked& packed);
    // A copy with another text.
    StsError(const StsError& other, const char* replacementText)
        : code(other.code), server(other.server), module(other.module), line(other.line), text(replacementText) {}
};

// Reads the attributes code, server, module, line (missing numbers 0) and
// text (missing: null) of the element; the text points into its document.
bool StsErrorReadXml(StsError* error, const IXmlNode* element);
// The same from the child element "Error"; when there is none the record is
// zeroed and the result is false.
bool StsErrorReadXmlChild(StsError* error, const IXmlNode* parent);
// Writes the record as a child element "Error", or as attributes of the
// element being written; values of 0 and a null text are left out.
void StsErrorWriteXml(CXBuilderBase* writer, const StsError& error, bool asChildElement);

// Stores the record as the calling thread's last error, its text the
// formatted message or, without a format, a copy of its own text. The
// stored record stays valid until the thread's next call.
const StsError* StsErrorSetLastV(const StsError& error, const char* format, FmtArgs args);
template <class... A>
const StsError* StsErrorSetLast(const StsError& error, const char* format, const A&... args) {
    return StsErrorSetLastV(error, format, TFmtPack<A...>(args...));
}
// The calling thread's last error, or null.
const StsError* StsErrorGetLast();

// Logs "%u (%u:%u:%u): %s" (code, server, module, line, text) at the severity,
// the text being the formatted message or the record's own. A message seen
// among the last 100 (text compared without its {...} stretches, plus the
// four numbers) is held back while less than a minute has passed since the
// last message went through.
void StsErrorLogV(int severity, const StsError& error, const char* format, FmtArgs args);
template <class... A>
void StsErrorLog(int severity, const StsError& error, const char* format, const A&... args) {
    StsErrorLogV(severity, error, format, TFmtPack<A...>(args...));
}

// Builds the per-thread store and the repeat filter; their teardown frees every thread's record.
void StsInetErrorStartup();
