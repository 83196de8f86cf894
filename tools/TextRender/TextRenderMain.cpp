// vl2-text-render: draws a line of text as the client does and writes it as
// a PNG, with the glyph page beside it.
//
//   vl2-text-render TEXT [--height PIXELS] --out PICTURE.png [--page PAGE.png]
//
// TEXT is UTF-8. The page picture defaults to PICTURE-page.png. The quads
// the text model hands the 2D renderer are printed, one line each, then the
// draw batches the 2D renderer submits for them.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "tools/TextRender/TextRenderCompose.h"

namespace {

// Turns a UTF-8 line into two PNG pictures, the composed text and glyph page 0, with a printed
// trace on standard output. main checks its arguments, opens the device, makes a font of the asked
// height, composes the text and then reads the page. A second pass over the same text records the
// draw batches. The font needs the open device, so the device closes after the font is released,
// and on a failed font too.
std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow and which of its own bits count. For E2 82 AC,
        // extra is 2 and cp starts at 0x02, then grows to 0x82 and to 0x20AC.
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        uint32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        for (int k = 1; k <= extra && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<size_t>(extra) + 1;
        // A code point past 16 bits becomes one '?', so no surrogate pairs reach the text model.
        out.push_back(cp < 0x10000 ? static_cast<char16_t>(cp) : u'?');
    }
    return out;
}

bool WritePng(const std::string& path, const TextRenderImage& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are tightly packed, width times three bytes
    // here.
    if (png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr))
        return true;
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    std::string out;
    std::string pagePath;
    uint32_t height = 24;
    // A bad argument, a second TEXT included, empties out and ends the loop, so the check below
    // prints the usage.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--height" && i + 1 < argc)
            height = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--page" && i + 1 < argc)
            pagePath = argv[++i];
        else if (text.empty() && arg.rfind("--", 0) != 0)
            text = arg;
        else
            out.clear(), i = argc;
    }
    if (text.empty() || out.empty() || height < 6 || height > 250) {
        std::fprintf(stderr, "usage: vl2-text-render TEXT [--height PIXELS] --out PICTURE.png [--page PAGE.png]\n");
        return 2;
    }
    // Both "a.png" and "a" give "a-page.png".
    if (pagePath.empty())
        pagePath = out.substr(0, out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0 ? out.size() - 4 : out.size()) +
                   "-page.png";
    CGrDevice* device = TextRenderOpenDevice();
    if (!device) {
        std::fputs("no device: the glyph pages cannot be made\n", stderr);
        return 1;
    }
    CGrFont* font = TextRenderMakeFont(height);
    if (!font) {
        TextRenderCloseDevice(device);
        return 1;
    }
    TextRenderImage picture;
    std::string draws;
    TextRenderCompose(font, FromUtf8(text), static_cast<float>(height), &picture, &draws);
    TextRenderImage page;
    TextRenderPage(0, &page);
    std::fputs(draws.c_str(), stdout);
    std::string batches;
    TextRenderRecordDraws(font, FromUtf8(text), static_cast<float>(height), &batches);
    std::fputs(batches.c_str(), stdout);
    std::printf("%ux%u picture, %u glyph page(s)\n", picture.width, picture.height, GrFontGetPageCount());
    // A failed picture skips the page and makes the exit status 1.
    const bool ok = WritePng(out, picture) && WritePng(pagePath, page);
    GrFontRelease(font);
    TextRenderCloseDevice(device);
    return ok ? 0 : 1;
}
