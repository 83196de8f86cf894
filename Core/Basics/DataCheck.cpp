#include "Core/Basics/DataCheck.h"

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"

namespace {

std::atomic<unsigned> s_failures{0};

}  // namespace

bool DataCheckFailedV(const char* sourcePath, unsigned line, const char* reason, FmtArgs args) {
    s_failures.fetch_add(1, std::memory_order_relaxed);
    char text[LOG_MAX_CHARS];
    StrPrintfV(text, sizeof(text), reason, args);
    LogPrintfAtA(LOG_ERROR, sourcePath, line, "Data check failed: %s", text);
    return false;
}

unsigned DataCheckGetFailures() { return s_failures.load(std::memory_order_relaxed); }
