#pragma once
// Checks on bytes that come from outside the program: files, archives and
// peers. A failed check logs what was wrong (as an "Error" line with the
// source place; a repeat from the same place within ten seconds is dropped)
// and makes the caller fail, in one statement:
//
//   DATA_CHECK(count <= bytesLeft / 12, false, "manifest: %u records in %u bytes", count, bytesLeft);
//   DATA_CHECK_VOID(header.magic == MAGIC, "record: bad magic %08x", header.magic);
//   if (!DATA_CHECK_OK(id < idCount, "broadphase: id %u past %u", id, idCount))
//       continue;
//
// Damaged or hostile input thereby gives a clear line in the log and a failed
// load, never an assertion. Assertions (Assert.h) stay for the program's own
// invariants and its callers' misuse.

#include "Core/Basics/StrFormat.h"

// Logs the failed check; always false. The reason is UTF-8.
bool DataCheckFailedV(const char* sourcePath, unsigned line, const char* reason, FmtArgs args);

template <class... A>
inline bool DataCheckFailed(const char* sourcePath, unsigned line, const char* reason, const A&... args) {
    return DataCheckFailedV(sourcePath, line, reason, TFmtPack<A...>(args...));
}

// Checks failed since start-up, in every thread; for tests and diagnostics.
unsigned DataCheckGetFailures();

// Returns failValue from the calling function when cond is false.
#define DATA_CHECK(cond, failValue, ...)                                   \
    do {                                                                   \
        if (!(cond)) [[unlikely]] {                                        \
            (void)DataCheckFailed(__FILE__, __LINE__, __VA_ARGS__);        \
            return failValue;                                              \
        }                                                                  \
    } while (0)

// Returns from a function without a value when cond is false.
#define DATA_CHECK_VOID(cond, ...)                                         \
    do {                                                                   \
        if (!(cond)) [[unlikely]] {                                        \
            (void)DataCheckFailed(__FILE__, __LINE__, __VA_ARGS__);        \
            return;                                                        \
        }                                                                  \
    } while (0)

// The value of cond; logs when it is false. For loops that skip a bad record
// and for callers that must clean up before failing.
#define DATA_CHECK_OK(cond, ...) \
    (static_cast<bool>(cond) || DataCheckFailed(__FILE__, __LINE__, __VA_ARGS__))
