#pragma once
// The image file decoding front: one decoder record and one resumable call
// for every image file (TTEX, DDS and the common formats).
//
// The caller sets in, inAvail, fileSize and platform, calls ImgDecodeInit,
// then ImgDecode as often as it likes, handing over the file's bytes in any
// pieces:
//   NEED_DATA  the input ran out; give more bytes and call again (all state
//              is kept, so the decode continues exactly where it stopped);
//   HEADER     type, dims, format and levels are known and bits is null:
//              allocate the image (ImgMemAlloc for 2D, ImgMemAllocCube or
//              ImgMemAllocVolume) and call again;
//   PROGRESS   a level is done; stop here or call again;
//   DONE       the image is complete;
//   ERROR      the file is corrupt; message names why.
// Every size in a file is checked before use: a damaged or hostile file
// gives ERROR, never an assertion or a write outside the caller's image.
// ImgDecodeFree ends every life, after an error too; the image stays the
// caller's.

#include <cstdint>

#include "Core/Collections/Array.h"

enum ImgDecodeResult : uint32_t {
    IMG_DECODE_NEED_DATA = 0,
    IMG_DECODE_DONE = 1,
    IMG_DECODE_HEADER = 2,
    IMG_DECODE_PROGRESS = 3,
    IMG_DECODE_ERROR = 4,
};

enum ImgType : uint32_t {
    IMG_TYPE_2D = 0,
    IMG_TYPE_VOLUME = 1,
    IMG_TYPE_CUBE = 2,
    IMG_TYPE_UNKNOWN = 3,
};

enum ImgFileType : int32_t {
    IMG_FILE_UNKNOWN = -1,
    IMG_FILE_TTEX = 0,
    IMG_FILE_DDS = 1,
    IMG_FILE_OTHER = 2,
};

// The byte order of a file: targets 5 and 6 are big-endian. This system
// reads and writes TARGET_PLATFORM_WIN32.
enum TargetPlatform : uint32_t {
    TARGET_PLATFORM_INVALID = 0,
    TARGET_PLATFORM_WIN32 = 1,
    TARGET_PLATFORM_MAX = 7,
};
inline bool ImgPlatformIsBigEndian(uint32_t platform) { return platform == 5 || platform == 6; }

// The largest image a file may describe: its whole chain in bytes.
constexpr uint64_t IMG_DECODE_MAX_BYTES = uint64_t{1} << 30;
// The most pixels of level 0 (times its faces or slices) a decoder takes
// unless its caller says otherwise: a 4096 x 4096 image, four times the
// largest art the content holds. A file's header alone can claim any size,
// so the bound is the caller's, not the file's.
constexpr uint64_t IMG_DECODE_DEFAULT_MAX_PIXELS = uint64_t{4096} * 4096;

// The resumable input reader's state.
struct ImgDecodeReader {
    uint64_t bits;          // unread bits at the top
    uint32_t bitCount;
    uint32_t pushback;      // bytes to read before `in`, lowest first
    uint32_t pushbackCount;
    uint32_t field;         // a fixed field being gathered
    uint32_t fieldFill;
    uint32_t byteWord;      // byte fields inside a bit stream
    uint32_t byteCount;
};

struct ImgDecoder {
    const uint8_t* in;
    uint32_t inAvail;
    uint32_t fileSize;
    uint32_t platform;
    uint32_t tiled;     // asks for another target's tiled layout: not built, must be 0
    uint32_t rowPitch;
    uint8_t* staging;
    // The output: the level slots of a 2D image, or the face or slice table
    // of a cube or volume image.
    void* bits;
    uint32_t consumed;
    uint32_t type;
    uint32_t width, height, depth;
    uint32_t format;
    // In: the most levels wanted (0: all); out: levels present or decoded.
    uint32_t levels;
    uint32_t flags;
    // In: the most pixels of level 0 times faces or slices (ImgDecodeInit
    // sets IMG_DECODE_DEFAULT_MAX_PIXELS); a larger file gives ERROR at its
    // header, before the caller allocates anything.
    uint64_t maxPixels;
    const char* message;
    void* detail;
    int32_t fileType;
    ImgDecodeReader reader;
    uint32_t blockWidth, blockHeight, blockBytes, blocksPerRow, bitsPerPixel;
    uint32_t level;
};

void ImgDecodeInit(ImgDecoder* decoder);
uint32_t ImgDecode(ImgDecoder* decoder);
void ImgDecodeFree(ImgDecoder* decoder);

// A reader of a common format over the whole file in memory (the readers
// themselves live with their formats).
struct ImgFileReader {
    bool (*recognise)(const uint8_t* bytes, uint32_t size, uint32_t* format, uint32_t* width, uint32_t* height,
                      uint32_t* levels);
    bool (*decode)(const uint8_t* bytes, uint32_t size, uint32_t format, uint32_t width, uint32_t height,
                   uint32_t levels, uint32_t platform, uint8_t* const* levelBits);
};
// Sets the common readers in the order they are tried. Start-up only.
void ImgDecodeSetFileReaders(const ImgFileReader* readers, unsigned count);

// --- TTEX and DDS writers ---------------------------------------------------

// Texture flags carried by TTEX and DDS files.
enum ImgTextureFlags : uint32_t {
    IMG_TEXTURE_FLAG_CUBE = 1,
    IMG_TEXTURE_FLAG_P = 2,
    IMG_TEXTURE_FLAG_U = 4,
    IMG_TEXTURE_FLAG_NO_AUTO_DOWNSIZE = 8,
    IMG_TEXTURE_FLAG_HAND_AUTHORED_MIPS = 0x10,
    IMG_TEXTURE_FLAG_T = 0x20,
};

// Appends a whole file to out. False for sides above 65535 or no levels
// (TTEX), or a paletted format (DDS).
bool ImgTtexWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,
                  unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t flags);
bool ImgDdsWrite(const uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height,
                 unsigned levelCount, TArray<uint8_t>* out, uint32_t platform, uint32_t flags);
// Whether a signature word (bits 1 and 2 are flags) is a TTEX kind code.
bool ImgTtexIsKind(uint32_t signature);
