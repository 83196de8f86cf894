// The common image files: the reader order, the writer table by extension
// and the output helpers the writers share.

#include "Engine/Gr/Img/ImgFile.h"

#include <cstring>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Startup.h"
#include "Engine/Gr/Img/ImgFileInt.h"
#include "Engine/Gr/Img/ImgFmt.h"
#include "Engine/Gr/Img/Ttex/ImgTtexCommon.h"

// Ties file extensions to writers and supplies the ordered reader table that start-up hands to the
// decoder. Each writer entry pairs its function with a test of the formats it accepts, so a caller
// can look up a writer and check the format before writing. Output grows through one function that
// enforces the size limit.
uint8_t* ImgFileGrow(TArray<uint8_t>* out, uint64_t bytes) {
    const uint64_t at = out->Count();
    // Testing bytes alone first keeps a huge count from wrapping the sum. On refusal the array is
    // unchanged.
    if (bytes > IMG_FILE_MAX_BYTES || at + bytes > IMG_FILE_MAX_BYTES)
        return nullptr;
    out->SetCount(static_cast<unsigned>(at + bytes));
    uint8_t* p = out->Data() + at;
    // Bytes a writer leaves unset, such as padding, are therefore 0.
    std::memset(p, 0, static_cast<size_t>(bytes));
    return p;
}

// The source must not lie inside out, because growing may move its storage before the copy.
bool ImgFileAppend(TArray<uint8_t>* out, const void* bytes, uint64_t count) {
    uint8_t* p = ImgFileGrow(out, count);
    if (!p)
        return false;
    if (count)
        std::memcpy(p, bytes, static_cast<size_t>(count));
    return true;
}

bool ImgFileIsSingleLevel(unsigned levelCount, uint32_t width, uint32_t height) {
    return levelCount == 1 && width && height;
}

namespace {

constinit bool s_readersSet = false;

// The order of trial, where the first match wins. TGA has no signature at its start, so placed
// earlier its test could claim another format's file.
constexpr ImgFileReader s_readers[] = {
    {ImgBmpRecognise, ImgBmpDecode},   {ImgDcxRecognise, ImgDcxDecode}, {ImgGifRecognise, ImgGifDecode},
    {ImgJpegRecognise, ImgJpegDecode}, {ImgPcxRecognise, ImgPcxDecode}, {ImgPngRecognise, ImgPngDecode},
    {ImgPsdRecognise, ImgPsdDecode},   {ImgTiffRecognise, ImgTiffDecode}, {ImgTgaRecognise, ImgTgaDecode},
};

template <uint32_t... Formats>
bool OneOf(uint32_t format) {
    return ((format == Formats) || ...);
}

// P_8 is refused even if it has a TTEX code.
bool AcceptsTtex(uint32_t format) { return format != GR_FORMAT_P_8 && TtexCodeFromFormat(format) != 0; }
bool AcceptsUnpaletted(uint32_t format) { return !(ImgFmtClassify(format) & IMG_FMT_PALETTED); }

// A pointer to one OneOf instance, usable directly as a table entry's format test.
constexpr auto ACCEPTS_BMP = OneOf<GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888, GR_FORMAT_RGB_565, GR_FORMAT_RGB_555,
                                   GR_FORMAT_RG_1616, GR_FORMAT_RG_1616F, GR_FORMAT_RG_3232F, GR_FORMAT_P_8>;
constexpr auto ACCEPTS_PCX = OneOf<GR_FORMAT_RGB_888, GR_FORMAT_L_8>;
constexpr auto ACCEPTS_JPEG = OneOf<GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888>;
constexpr auto ACCEPTS_PNG = OneOf<GR_FORMAT_ARGB_8888, GR_FORMAT_XRGB_8888, GR_FORMAT_RGB_888>;
constexpr auto ACCEPTS_PSD = OneOf<GR_FORMAT_ARGB_8888, GR_FORMAT_RGB_888, GR_FORMAT_L_8>;
constexpr auto ACCEPTS_TGA = OneOf<GR_FORMAT_ARGB_8888, GR_FORMAT_ARGB_1555, GR_FORMAT_RGB_888, GR_FORMAT_RGB_555,
                                   GR_FORMAT_L_8, GR_FORMAT_A_8>;

// An extension needs its own row even when it shares a writer: "jpeg" and "tiff" have none and
// find nothing.
constexpr ImgFileWriter s_writers[] = {
    {"ttex", ImgTtexWrite, AcceptsTtex},
    {"tttx", ImgTtexWrite, AcceptsTtex},
    {"bmp", ImgBmpWrite, ACCEPTS_BMP},
    {"rle", ImgBmpWriteRle, ACCEPTS_BMP},
    {"dcx", ImgDcxWrite, ACCEPTS_PCX},
    {"dds", ImgDdsWrite, AcceptsUnpaletted},
    {"jpg", ImgJpegWrite, ACCEPTS_JPEG},
    {"jps", ImgJpegWrite, ACCEPTS_JPEG},
    {"gif", ImgGifWrite, OneOf<GR_FORMAT_RGB_888>},
    {"pcx", ImgPcxWrite, ACCEPTS_PCX},
    {"png", ImgPngWrite, ACCEPTS_PNG},
    {"psd", ImgPsdWrite, ACCEPTS_PSD},
    {"raw", ImgRawWrite, AcceptsUnpaletted},
    {"tif", ImgTiffWrite, OneOf<GR_FORMAT_R_32F>},
    {"tga", ImgTgaWrite, ACCEPTS_TGA},
};

}  // namespace

// The name is compared whole, so it must come without its dot. The result points into a static
// table and is not to be freed.
const ImgFileWriter* ImgFileFindWriter(const char* extension) {
    for (const ImgFileWriter& w : s_writers) {
        if (StrCmpI(w.extension, extension) == 0)
            return &w;
    }
    return nullptr;
}

const ImgFileReader* ImgFileGetReaders(unsigned* count) {
    *count = sizeof s_readers / sizeof s_readers[0];
    return s_readers;
}

// Repeated calls do nothing. The first must come before start-up is sealed, which
// ImgDecodeSetFileReaders asserts.
void ImgFileStartup() {
    if (s_readersSet)
        return;
    unsigned count;
    const ImgFileReader* readers = ImgFileGetReaders(&count);
    ImgDecodeSetFileReaders(readers, count);
    s_readersSet = true;
    // Clearing the flag at exit lets a later start-up register the readers again.
    StartupRegisterExit([] { s_readersSet = false; });
}
