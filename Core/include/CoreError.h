#pragma once
// The support library's error values. An error is "ok" when its code and its
// category are both 0. Operations take the caller's error value and do
// nothing (answering 0) while it holds an error: errors stick until the caller
// clears them, so a run of calls needs one check at its end.

#include <cstdint>

// A category is four characters stored as bytes ("file" keeps 'f' first).
constexpr uint32_t CoreErrorCategory(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t CORE_ERROR_GENERIC = 0;
constexpr uint32_t CORE_ERROR_FILE = CoreErrorCategory('f', 'i', 'l', 'e');
constexpr uint32_t CORE_ERROR_IO_BUFFER = CoreErrorCategory('i', 'o', 'b', 'f');

enum CoreGenericError : int32_t {
    CORE_ERROR_OK = 0,
    CORE_ERROR_END_OF_STREAM = 1,
    CORE_ERROR_UNKNOWN = 2,
};

enum CoreFileError : int32_t {
    CORE_FILE_NOT_FOUND,
    CORE_FILE_ALREADY_EXISTS,
    CORE_FILE_CLOSED,
    CORE_FILE_ACCESS_DENIED,
    CORE_FILE_ALREADY_OPEN,
    CORE_FILE_TOO_MANY_OPEN,
    CORE_FILE_OPEN_FAILED,
    CORE_FILE_LOCKED,
    CORE_FILE_READ_FAILED,
    CORE_FILE_OUT_OF_SPACE,
    CORE_FILE_WRITE_FAILED,
    CORE_FILE_SEEK_FAILED,
    CORE_FILE_TELL_FAILED,
    CORE_FILE_DELETE_FAILED,
    CORE_FILE_SIZE_FAILED,
    CORE_FILE_NAME_TOO_LONG,
    CORE_FILE_GET_CWD_FAILED,
    CORE_FILE_SET_CWD_FAILED,
    CORE_FILE_MKDIR_FAILED,
    CORE_FILE_RMDIR_FAILED,
    CORE_FILE_ERRORS
};

enum CoreIoBufferError : int32_t {
    CORE_IO_BUFFER_FULL,
    CORE_IO_BUFFER_STALLED,
    CORE_IO_BUFFER_UNREAD_FAILED,
    CORE_IO_BUFFER_ERRORS
};

struct CoreError {
    int32_t code = 0;
    uint32_t category = CORE_ERROR_GENERIC;
    const char* text = nullptr;  // the table's text, null while ok
};
static_assert(sizeof(CoreError) == 16);

inline bool CoreErrorIsOk(const CoreError& error) { return error.code == 0 && error.category == CORE_ERROR_GENERIC; }
inline void CoreErrorClear(CoreError* error) { *error = CoreError{}; }

// Stores the code and its text ("unknown error -- please update code" for a
// code the table lacks).
void CoreErrorSet(CoreError* error, uint32_t category, int32_t code);
// The text of an error value: "OK: no error" while ok.
const char* CoreErrorGetText(const CoreError& error);
// "generic" for the generic category, "unknown error" for any other.
const char* CoreErrorGetCategoryName(uint32_t category);
