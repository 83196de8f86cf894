#pragma once
// File ids in paths. A path whose first two characters are both at least
// 0x100 names an archive file id, optionally followed by one stream
// character (0x100 plus the stream). These characters lie in the surrogate
// range and beyond: such names are never passed through a text converter.

#include <cstdint>

constexpr uint32_t FILE_ID_UNUSED = 0;
// The largest id whose two characters fit: both 0xFFFF.
constexpr uint32_t FILE_ID_MAX_ENCODABLE = 0xFE010000;
// Whether an art id names a file: a file id up to the encodable limit, or
// above it two packed name characters (each at least 0x100).
constexpr bool FileIdArtNameable(uint32_t id) { return id <= FILE_ID_MAX_ENCODABLE || (id & 0xFFFF) >= 0x100; }
// Characters of an encoded name with its terminator, at most.
constexpr unsigned FILE_ID_PATH_CHARS = 4;

// The file id a path encodes, or 0 (then *stream is 0 too). stream may be null.
uint32_t FileConvertPathToId(const char16_t* path, unsigned* stream);
// The same rule under the name the archive code uses.
inline uint32_t ExtractArchiveFileId(const char16_t* path, unsigned* stream) {
    return FileConvertPathToId(path, stream);
}
// Writes the name of (fileId, stream) into at least FILE_ID_PATH_CHARS
// characters. Id 0 is a fatal assertion.
void FileConvertIdToPath(uint32_t fileId, unsigned stream, char16_t* path);
// "0x%x" of an encoded id; any other path as it stands.
void FileGetDisplayName(const char16_t* path, unsigned chars, char16_t* buffer);
