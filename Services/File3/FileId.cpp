/*
 * Packs a file id and stream number into a string of two or three characters and unpacks it again,
 * so that an id can be passed where a path is taken. Its characters are all 0x100 or above, which
 * tells it from an ordinary path. Decoding gives 0 for anything else, and the display name is then
 * the path itself.
 */
#include "Services/File3/FileId.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"

namespace {

constexpr uint32_t FILE_ID_CHAR_BASE = 0x100;
constexpr uint32_t FILE_ID_CHAR_RANGE = 0xFF00;  // values of one character: 0x100 to 0xFFFF

}  // namespace

uint32_t FileConvertPathToId(const char16_t* path, unsigned* stream) {
    if (stream)
        *stream = 0;
    // The tests run left to right, so a string of no or one character is not read past its
    // terminator.
    if (!path || path[0] < FILE_ID_CHAR_BASE || path[1] < FILE_ID_CHAR_BASE)
        return FILE_ID_UNUSED;
    unsigned found = 0;
    if (path[2]) {
        if (path[2] < FILE_ID_CHAR_BASE || path[3])
            return FILE_ID_UNUSED;
        found = (path[2] - FILE_ID_CHAR_BASE) & 0xFF;
    }
    if (stream)
        *stream = found;
    // Never 0: the smallest pair (0x100, 0x100) is id 1.
    return static_cast<uint32_t>(path[0]) + static_cast<uint32_t>(path[1]) * FILE_ID_CHAR_RANGE -
           (FILE_ID_CHAR_RANGE * FILE_ID_CHAR_BASE + 0xFF);
}

void FileConvertIdToPath(uint32_t fileId, unsigned stream, char16_t* path) {
    path[0] = 0;
    ASSERTFMT(fileId != FILE_ID_UNUSED, "Found bad file ID for %S", path);
    ASSERT(fileId <= FILE_ID_MAX_ENCODABLE);
    ASSERT(stream <= 0xFF);
    const uint32_t index = fileId - 1;
    // Id 65281 has index 65280, giving 0x100 here and 0x101 in the next character; decoding that
    // pair yields 65281 again.
    path[0] = static_cast<char16_t>(index % FILE_ID_CHAR_RANGE + FILE_ID_CHAR_BASE);
    path[1] = static_cast<char16_t>(index / FILE_ID_CHAR_RANGE + FILE_ID_CHAR_BASE);
    if (stream) {
        path[2] = static_cast<char16_t>(stream + FILE_ID_CHAR_BASE);
        path[3] = 0;
    } else {
        path[2] = 0;
    }
}

void FileGetDisplayName(const char16_t* path, unsigned chars, char16_t* buffer) {
    const uint32_t fileId = FileConvertPathToId(path, nullptr);
    if (fileId)
        StrPrintf(buffer, chars, u"0x%x", fileId);
    else
        StrCopy(buffer, path, chars);
}
