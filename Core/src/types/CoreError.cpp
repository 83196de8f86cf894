/*
 * Turns an error's category and code into a fixed English text. The category picks a table and the
 * code is the index into it; a category or code without an entry gets the generic unknown text.
 * CoreErrorSet stores the result in the error itself. The texts are string literals, so nobody
 * frees them and they stay valid for the whole run.
 */
#include "Core/include/CoreError.h"

namespace {

constexpr const char* s_genericTexts[] = {
    "OK: no error",
    "end of file/stream",
    "unknown error -- please update code",
};

// The position is the error code, so the order must match the CORE_FILE codes. A missing text
// would leave a null pointer at the end, which Lookup would return.
constexpr const char* s_fileTexts[CORE_FILE_ERRORS] = {
    "file: not found",
    "file: already exists",
    "file: closed",
    "file: access denied",
    "file: already open",
    "file: too many files open",
    "file: open failed",
    "file: file locked",
    "file: read failed",
    "file: out of space",
    "file: write failed",
    "file: seek failed",
    "file: tell failed",
    "file: delete failed",
    "file: size failed",
    "file: name too long",
    "file: failed to get current working directory",
    "file: failed to set current working directory",
    "file: failed to create directory",
    "file: failed to remove directory",
};

constexpr const char* s_ioBufferTexts[CORE_IO_BUFFER_ERRORS] = {
    "io buffer: full",
    "io buffer: stalled on read",
    "io buffer: unread failed",
};

// N comes from the table's type, so the bound follows its size. Negative codes are refused before
// the cast, which would turn them into large numbers.
template <unsigned N>
const char* Lookup(const char* const (&table)[N], int32_t code) {
    return code >= 0 && static_cast<unsigned>(code) < N ? table[code] : s_genericTexts[CORE_ERROR_UNKNOWN];
}

}  // namespace

void CoreErrorSet(CoreError* error, uint32_t category, int32_t code) {
    error->code = code;
    error->category = category;
    // Stays null for an error that is OK, and does not keep the text of an earlier failure.
    error->text = nullptr;
    if (!CoreErrorIsOk(*error))
        error->text = CoreErrorGetText(*error);
}

const char* CoreErrorGetText(const CoreError& error) {
    switch (error.category) {
        case CORE_ERROR_GENERIC:
            return Lookup(s_genericTexts, error.code);
        case CORE_ERROR_FILE:
            return Lookup(s_fileTexts, error.code);
        case CORE_ERROR_IO_BUFFER:
            return Lookup(s_ioBufferTexts, error.code);
        default:
            return s_genericTexts[CORE_ERROR_UNKNOWN];
    }
}

const char* CoreErrorGetCategoryName(uint32_t category) {
    return category == CORE_ERROR_GENERIC ? "generic" : "unknown error";
}
