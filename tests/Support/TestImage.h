#pragma once
// What a player sees, read back for a test: a window's pixels as the X
// server holds them (through xwd), a window canvas of the program's own, and
// small PNG goldens, compared at a tolerance. Set VL_UPDATE_GOLDENS=1 to
// write the goldens a test compares with instead of comparing; a mismatch
// writes the picture it saw next to the golden's name in the test's folder.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct TestImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top-down

    const uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
    // Each square of factor x factor pixels averaged into one (rounded), so
    // that a golden of a whole window stays small; the rows and columns
    // past the last whole square are left out.
    TestImage Downscale(int factor) const {
        TestImage out;
        if (factor < 1)
            return out;
        out.width = width / factor;
        out.height = height / factor;
        out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
        const int area = factor * factor;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < factor; ++dy)
                        for (int dx = 0; dx < factor; ++dx)
                            sum += At(x * factor + dx, y * factor + dy)[c];
                    out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
                        static_cast<uint8_t>((sum + area / 2) / area);
                }
        return out;
    }
    TestImage Crop(int left, int top, int cropWidth, int cropHeight) const {
        TestImage out;
        if (left < 0 || top < 0 || left + cropWidth > width || top + cropHeight > height)
            return out;
        out.width = cropWidth;
        out.height = cropHeight;
        for (int y = 0; y < cropHeight; ++y)
            out.rgb.insert(out.rgb.end(), At(left, top + y), At(left, top + y) + cropWidth * 3);
        return out;
    }
};

// A canvas of 3 bytes a pixel, blue first (the windows layer's).
inline TestImage TestImageFromBgr(const uint8_t* bgr, int width, int height) {
    TestImage out;
    out.width = width;
    out.height = height;
    out.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; bgr && i < out.rgb.size(); i += 3) {
        out.rgb[i] = bgr[i + 2];
        out.rgb[i + 1] = bgr[i + 1];
        out.rgb[i + 2] = bgr[i];
    }
    return out;
}

// The window's pixels as the X server of DISPLAY holds them: xwd's dump of
// a 24- or 32-bit ZPixmap. False when xwd fails or writes something else.
inline bool TestCaptureWindow(const std::string& window, TestImage* out) {
    std::vector<uint8_t> dump;
    if (FILE* pipe = popen(("xwd -silent -id " + window + " 2>/dev/null").c_str(), "r")) {
        uint8_t buffer[65536];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            dump.insert(dump.end(), buffer, buffer + got);
        pclose(pipe);
    }
    auto field = [&](size_t index) -> uint32_t {  // the header's big-endian words
        const size_t at = index * 4;
        return at + 4 > dump.size() ? 0
                                    : uint32_t{dump[at]} << 24 | uint32_t{dump[at + 1]} << 16 |
                                          uint32_t{dump[at + 2]} << 8 | dump[at + 3];
    };
    const uint32_t headerBytes = field(0), format = field(2), width = field(4), height = field(5),
                   byteOrder = field(7), bitsPerPixel = field(11), lineBytes = field(12), redMask = field(14),
                   greenMask = field(15), blueMask = field(16), colours = field(19);
    if (dump.size() < 100 || format != 2 || bitsPerPixel != 32 || width > 8192 || height > 8192)
        return false;
    const size_t pixels = size_t{headerBytes} + size_t{colours} * 12;
    if (pixels + size_t{lineBytes} * height > dump.size() || lineBytes < width * 4)
        return false;
    auto channel = [](uint32_t value, uint32_t mask) {
        if (!mask)
            return uint8_t{0};
        while (!(mask & 1)) {
            mask >>= 1;
            value >>= 1;
        }
        return static_cast<uint8_t>(value & mask);
    };
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->rgb.clear();
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = dump.data() + pixels + size_t{y} * lineBytes + size_t{x} * 4;
            const uint32_t value = byteOrder ? uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]
                                             : uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            out->rgb.push_back(channel(value, redMask));
            out->rgb.push_back(channel(value, greenMask));
            out->rgb.push_back(channel(value, blueMask));
        }
    }
    return true;
}

inline bool TestWritePng(const std::string& path, const TestImage& image) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

inline bool TestReadPng(const std::string& path, TestImage* out) {
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    out->width = static_cast<int>(png.width);
    out->height = static_cast<int>(png.height);
    out->rgb.assign(PNG_IMAGE_SIZE(png), 0);
    return png_image_finish_read(&png, nullptr, out->rgb.data(), 0, nullptr) != 0;
}

// The share of pixels with a channel more than tolerance apart; 1 when the
// sizes differ.
inline double TestImageDifference(const TestImage& a, const TestImage& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty())
        return 1.0;
    size_t off = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c)
            differs = differs || std::abs(int{a.rgb[i + c]} - int{b.rgb[i + c]}) > tolerance;
        off += differs;
    }
    return static_cast<double>(off) / static_cast<double>(a.rgb.size() / 3);
}

// The picture matches the golden PNG: at most maxShare of its pixels have a
// channel more than tolerance apart (text drawn by another build of the
// font library moves a few edge pixels). On a mismatch the picture is
// written to actualPath.
inline testing::AssertionResult TestMatchesGolden(const TestImage& image, const std::string& golden, int tolerance,
                                                  double maxShare, const std::string& actualPath) {
    const char* update = std::getenv("VL_UPDATE_GOLDENS");
    if (update && *update && *update != '0')
        return TestWritePng(golden, image) ? testing::AssertionSuccess()
                                           : testing::AssertionFailure() << "cannot write " << golden;
    TestImage expected;
    if (!TestReadPng(golden, &expected))
        return testing::AssertionFailure() << "cannot read the golden " << golden;
    const double share = TestImageDifference(image, expected, tolerance);
    if (share <= maxShare)
        return testing::AssertionSuccess();
    TestWritePng(actualPath, image);
    return testing::AssertionFailure() << share * 100 << "% of the pixels differ from " << golden
                                       << " (the picture seen: " << actualPath << ")";
}
