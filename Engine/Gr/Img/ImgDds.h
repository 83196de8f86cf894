#pragma once
// The DDS layout as this system reads and writes it: the 4-byte magic, the
// 124-byte header with its 32-byte pixel format, level data from byte 128.
// Internal to the image library.

#include <cstdint>

constexpr uint32_t DdsFourcc(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t DDS_MAGIC = DdsFourcc('D', 'D', 'S', ' ');
constexpr uint32_t DDS_HEADER_BYTES_TOTAL = 128;

// Field offsets from the start of the file.
enum DdsOffset : unsigned {
    DDS_OFFSET_HEADER_SIZE = 4,
    DDS_OFFSET_FLAGS = 8,
    DDS_OFFSET_HEIGHT = 12,
    DDS_OFFSET_WIDTH = 16,
    DDS_OFFSET_PITCH = 20,
    DDS_OFFSET_DEPTH = 24,
    DDS_OFFSET_MIP_COUNT = 28,
    DDS_OFFSET_PF_SIZE = 76,
    DDS_OFFSET_PF_FLAGS = 80,
    DDS_OFFSET_FOURCC = 84,
    DDS_OFFSET_BIT_COUNT = 88,
    DDS_OFFSET_R_MASK = 92,
    DDS_OFFSET_G_MASK = 96,
    DDS_OFFSET_B_MASK = 100,
    DDS_OFFSET_A_MASK = 104,
    DDS_OFFSET_CAPS = 108,
    DDS_OFFSET_CAPS2 = 112,
};

constexpr uint32_t DDS_HEADER_REQUIRED = 0x1006;  // height, width, pixel format
constexpr uint32_t DDS_FLAG_PITCH = 0x8;
constexpr uint32_t DDS_FLAG_MIP_COUNT = 0x20000;
constexpr uint32_t DDS_FLAG_LINEAR_SIZE = 0x80000;
// Header flags 0x1000000 to 0x8000000 carry the texture flags 4 to 0x20.
constexpr uint32_t DDS_FLAG_TEXTURE_FIRST = 0x1000000;

constexpr uint32_t DDS_PF_ALPHA = 0x1;
constexpr uint32_t DDS_PF_ALPHA_ONLY = 0x2;
constexpr uint32_t DDS_PF_FOURCC = 0x4;
constexpr uint32_t DDS_PF_RGB = 0x40;
constexpr uint32_t DDS_PF_LUMINANCE = 0x20000;
constexpr uint32_t DDS_PF_DUDV = 0x80000;

constexpr uint32_t DDS_CAPS_TEXTURE = 0x1000;
constexpr uint32_t DDS_CAPS_MIPMAP = 0x400008;
constexpr uint32_t DDS_CAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDS_CAPS2_ALL_FACES = 0xfc00;
constexpr uint32_t DDS_CAPS2_VOLUME = 0x200000;
