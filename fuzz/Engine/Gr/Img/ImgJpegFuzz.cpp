// JPEG files through libjpeg-turbo: the start marker kept.

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "fuzz/Engine/Gr/Img/ImgFuzzDecode.h"
#include "fuzz/Engine/Gr/Img/ImgFuzzSeeds.h"

namespace {

// A progressive 16 x 16 file from libjpeg-turbo whose frame claims side x
// side: at 14000 a few hundred bytes that once cost the decoder almost 2 GB.
// (At 4096, the largest frame the default bound lets through, every run
// would allocate its whole image: too slow a seed.)
FuzzBytes HugeProgressive(unsigned side) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = cinfo.image_height = 16;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char row[16 * 3];
    for (unsigned y = 0; y < 16; ++y) {
        for (unsigned x = 0; x < sizeof row; ++x)
            row[x] = static_cast<unsigned char>(x * 7 + y * 13);
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    FuzzBytes file(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    for (size_t at = 2; at + 9 < file.size(); ++at) {
        if (file[at] == 0xff && file[at + 1] == 0xc2) {
            file[at + 5] = file[at + 7] = static_cast<uint8_t>(side >> 8);
            file[at + 6] = file[at + 8] = static_cast<uint8_t>(side & 0xff);
            break;
        }
    }
    return file;
}

}  // namespace

// Seeds: the JPEG writer's files.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        ImgFuzzStart();
        ImgFuzzAddWritten(seeds, {ImgJpegRecognise, ImgJpegDecode}, ImgJpegWrite,
                          {{GR_FORMAT_XRGB_8888, {16, 16}, 1, true},
                           {GR_FORMAT_RGB_888, {9, 5}, 1, false}});
        seeds.Add(HugeProgressive(14000));
        // A baseline file cut in its scan data.
        ImgFuzzAddClaim(seeds, ImgJpegWrite, {GR_FORMAT_XRGB_8888, {64, 64}, 1, false}, 700, [](uint8_t*, size_t) {});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImgFuzzStart();
    const uint8_t front[] = {0xff, 0xd8};
    ImgFuzzReader({ImgJpegRecognise, ImgJpegDecode}, data, size, front, sizeof front);
    return 0;
}
