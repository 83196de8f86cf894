// The null device's scene, clears, copies and draws. Clears and copies move
// real bytes, so that what the program reads back (screenshots, depth
// copies) is what it asked for; draws check the bindings they are given,
// count, bring managed textures up to date and draw nothing.

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <utility>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"

namespace {

// Turns a 32-bit float into a 16-bit one by moving sign, exponent and mantissa into their narrower
// fields. 1.0f has the exponent field 127, which becomes 127 - 127 + 15 = 15, so the result is 15
// << 10 = 0x3C00.
uint16_t ToHalf(float value) {
    uint32_t bits;
    // Copying the bytes reads the float's bit pattern without breaking the aliasing rules, as a
    // pointer cast would.
    std::memcpy(&bits, &value, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000;
    // Takes off the bias of the 32-bit format (127) and adds that of the 16-bit one (15). It is
    // signed because small inputs go below zero.
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Values below the smallest normal half become a zero of the same sign. The colours passed in
    // lose nothing by it: the smallest nonzero one, 1/255, still has exponent 7 here.
    if (exponent <= 0)
        return static_cast<uint16_t>(sign);
    // Too large a value becomes infinity. Infinity and NaN inputs arrive here too, with their
    // mantissa dropped.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00);
    // The mantissa goes from 23 bits to 10 by dropping the low 13, so the result is cut toward
    // zero, not rounded.
    return static_cast<uint16_t>(sign | static_cast<uint32_t>(exponent) << 10 | mantissa >> 13);
}

// The bytes of one pixel of a colour clear; false for formats with no colour.
bool ColourBytes(D3DFORMAT format, uint32_t color, uint8_t* out, uint32_t* size) {
    // The clear colour is one word with alpha in the top byte, then red, green and blue. The
    // caller's out buffer needs room for 16 bytes, the widest format below.
    const uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const float fr = static_cast<float>(r) / 255.0f, fg = static_cast<float>(g) / 255.0f;
    const float fb = static_cast<float>(b) / 255.0f, fa = static_cast<float>(a) / 255.0f;
    uint32_t word = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        // The clear colour already has this layout. For X8R8G8B8 the alpha lands in the unused
        // byte.
        word = color;
        *size = 4;
        break;
    case D3DFMT_R5G6B5:
        // Each channel keeps its top bits. Red 255, green 128, blue 0 give 31 << 11 | 32 << 5 | 0
        // = 0xFC00.
        word = (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
        *size = 2;
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        // One bit of alpha is left, so 128 and above count as opaque and 127 and below as clear.
        word = (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
        *size = 2;
        break;
    case D3DFMT_A4R4G4B4:
        word = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
        *size = 2;
        break;
    case D3DFMT_A2B10G10R10:
        // Red sits in the low bits here, the reverse of the 8-bit formats. Scaling by 1023 / 255
        // maps 255 to the full 1023, which a plain shift left by 2 would miss (1020); 128 becomes
        // 513.
        word = (a >> 6) << 30 | (b * 1023 / 255) << 20 | (g * 1023 / 255) << 10 | r * 1023 / 255;
        *size = 4;
        break;
    case D3DFMT_G16R16:
        // Multiplying by 257 repeats the byte in both halves: 0x80 becomes 0x8080 and 255 becomes
        // 65535, so both ends of the range are exact.
        word = (g * 257) << 16 | r * 257;
        *size = 4;
        break;
    case D3DFMT_A16B16G16R16: {
        const uint16_t v[4] = {static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257),
                               static_cast<uint16_t>(b * 257), static_cast<uint16_t>(a * 257)};
        // Eight bytes do not fit the 32-bit word the other cases share, so this case copies and
        // returns by itself.
        std::memcpy(out, v, 8);
        *size = 8;
        return true;
    }
    case D3DFMT_R16F:
    case D3DFMT_G16R16F:
    case D3DFMT_A16B16G16R16F: {
        // Red comes first in memory, so the one- and two-channel formats are simply the first 2 or
        // 4 bytes of the same array.
        const uint16_t v[4] = {ToHalf(fr), ToHalf(fg), ToHalf(fb), ToHalf(fa)};
        *size = format == D3DFMT_R16F ? 2 : format == D3DFMT_G16R16F ? 4 : 8;
        std::memcpy(out, v, *size);
        return true;
    }
    case D3DFMT_R32F:
    case D3DFMT_G32R32F:
    case D3DFMT_A32B32G32R32F: {
        // Same prefix scheme as the half formats, with 4 bytes per channel: 4, 8 or 16 bytes are
        // taken.
        const float v[4] = {fr, fg, fb, fa};
        *size = format == D3DFMT_R32F ? 4 : format == D3DFMT_G32R32F ? 8 : 16;
        std::memcpy(out, v, *size);
        return true;
    }
    default:
        // size is left as it was; the caller must not use the pixel after a false result.
        return false;
    }
    // Copies the low bytes of the word for 2-byte formats, which relies on a little-endian host.
    std::memcpy(out, &word, *size);
    return true;
}

// The bits a depth clear writes into each pixel and the bits it keeps (the
// stencil of a depth-only clear, the depth of a stencil-only one, the unused
// byte of D24X8); false for formats with no depth.
bool DepthBits(D3DFORMAT format, float z, uint32_t stencil, bool writeDepth, bool writeStencil, uint32_t* value,
               uint32_t* keep) {
    // Keeps the conversions below inside their integer range. A NaN fails both comparisons and
    // passes through, so this depends on the range test in Clear.
    z = z < 0.0f ? 0.0f : z > 1.0f ? 1.0f : z;
    switch (format) {
    // Adding 0.5 rounds to the nearest step: z = 0.5 gives 32767.5 + 0.5 = 32768. Without a depth
    // write the value is 0 and all 16 bits are kept, so merging leaves the pixel as it was.
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        *value = writeDepth ? static_cast<uint32_t>(z * 65535.0f + 0.5f) : 0;
        *keep = writeDepth ? 0 : 0xFFFF;
        return true;
    // Depth lies in the top 24 bits and stencil in the low 8. Clearing to depth 1 and stencil 5
    // gives the value 0xFFFFFF05 with nothing kept; depth alone gives 0xFFFFFF00 and keeps 0xFF.
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_INTZ: {
        *value = 0;
        *keep = 0xFFFFFFFFu;
        // Each part that is written adds its bits to the value and takes the same bits out of
        // keep. The two masks therefore never overlap, which the merge functions need.
        if (writeDepth) {
            // In double: 16777215.5 rounds to 2^24 as a float, and a
            // depth of 1 would come out as 0 after the shift.
            *value |= static_cast<uint32_t>(static_cast<double>(z) * 16777215.0 + 0.5) << 8;
            *keep &= 0xFFu;
        }
        // D24X8 has no stencil, so its low byte stays in keep whatever the flags ask for.
        if (writeStencil && format != D3DFMT_D24X8) {
            *value |= stencil & 0xFF;
            *keep &= ~0xFFu;
        }
        return true;
    }
    default:
        return false;
    }
}

// Writes one pixel value over a run of pixels at what a memset of those
// bytes costs: a byte pattern through memset itself, a 4-byte pixel through
// the C library's 4-byte fill (wmemset, as fast as memset where the wide
// character is 4 bytes), other values through copies of a block of the
// pattern that stays in the first-level cache (the block's size is a
// multiple of every pixel size, 1 to 16 bytes).
void FillPixels(uint8_t* to, const uint8_t* pixel, uint32_t pixelBytes, size_t count) {
    const size_t total = count * pixelBytes;
    // Looks for pixels whose bytes are all equal, such as black with zero alpha, opaque white or
    // the 16-bit value 0x8080; those can use memset whatever the pixel size.
    bool sameBytes = true;
    for (uint32_t i = 1; i < pixelBytes; ++i)
        sameBytes = sameBytes && pixel[i] == pixel[0];
    if (sameBytes) {
        std::memset(to, pixel[0], total);
        return;
    }
    // Decided at compile time: where the wide character is 2 bytes, as on Windows, this branch is
    // dropped and 4-byte pixels take the block copy.
    if constexpr (sizeof(wchar_t) == 4 && alignof(wchar_t) <= 4) {
        // The address has to be tested at run time, because a row can start at any byte offset and
        // wmemset needs an aligned pointer.
        if (pixelBytes == 4 && reinterpret_cast<uintptr_t>(to) % alignof(wchar_t) == 0) {
            wchar_t value;
            std::memcpy(&value, pixel, sizeof value);
            // The count is in wide characters, which here means pixels and not bytes.
            std::wmemset(reinterpret_cast<wchar_t*>(to), value, count);
            return;
        }
    }
    constexpr size_t BLOCK = 4096;
    alignas(64) uint8_t block[BLOCK];
    // A short run fills only as much of the block as it will copy: 3 pixels of 8 bytes prepare 24
    // bytes and not 4096.
    const size_t first = total < BLOCK ? total : BLOCK;
    for (size_t at = 0; at < first; at += pixelBytes)
        std::memcpy(block + at, pixel, pixelBytes);
    size_t done = 0;
    // Whole blocks first, then the rest: a total of 10000 bytes takes two copies of 4096 and a
    // last one of 1808.
    for (; done + BLOCK <= total; done += BLOCK)
        std::memcpy(to + done, block, BLOCK);
    // The tail starts where a block would start, so the pattern is still in step with the pixels.
    // Its length is zero when the total is a multiple of the block.
    std::memcpy(to + done, block, total - done);
}

// A depth clear that keeps some bits of each pixel (the stencil of a
// depth-only clear): one read and one write of each word, 32 bytes at a
// step in two of the compiler's 16-byte vectors, the rest word by word.
using DepthWords = uint32_t __attribute__((vector_size(16)));

// Replaces each word by (word & keep) | value. value must have no bits inside keep, or the OR
// would change bits that should survive; DepthBits guarantees that.
void MergeDepthWords(uint8_t* to, uint32_t value, uint32_t keep, size_t count) {
    constexpr size_t PER_VECTOR = sizeof(DepthWords) / sizeof(uint32_t);
    const DepthWords values = {value, value, value, value};
    const DepthWords keeps = {keep, keep, keep, keep};
    size_t i = 0;
    // Eight words go through at each step, and the condition stops before a partial step: with 21
    // words the loop handles 16 and leaves 5 for the one below.
    for (; i + 2 * PER_VECTOR <= count; i += 2 * PER_VECTOR) {
        DepthWords a, b;
        // Loading and storing through memcpy puts no alignment demand on the row's address.
        std::memcpy(&a, to + i * sizeof(uint32_t), sizeof(a));
        std::memcpy(&b, to + (i + PER_VECTOR) * sizeof(uint32_t), sizeof(b));
        // With keep 0xFF and value 0x80000000, the word 0x12345678 becomes 0x80000078: new depth,
        // old stencil.
        a = (a & keeps) | values;
        b = (b & keeps) | values;
        std::memcpy(to + i * sizeof(uint32_t), &a, sizeof(a));
        std::memcpy(to + (i + PER_VECTOR) * sizeof(uint32_t), &b, sizeof(b));
    }
    // Continues from the same i, so nothing is written twice and a run shorter than eight words is
    // done here entirely.
    for (; i < count; ++i) {
        uint32_t word;
        std::memcpy(&word, to + i * sizeof(uint32_t), sizeof(word));
        word = (word & keep) | value;
        std::memcpy(to + i * sizeof(uint32_t), &word, sizeof(word));
    }
}

// The same for 16-bit depth (which has no other bits to keep: a clear that
// writes no depth there changes nothing).
void MergeDepthHalves(uint8_t* to, uint16_t value, uint16_t keep, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint16_t half;
        std::memcpy(&half, to + i * sizeof(half), sizeof(half));
        // The operands are promoted to int for the arithmetic, hence the cast back to 16 bits.
        half = static_cast<uint16_t>((half & keep) | value);
        std::memcpy(to + i * sizeof(half), &half, sizeof(half));
    }
}

// A rectangle with right and bottom exclusive, so the width is right - left. The fields are signed
// because callers may pass rectangles that begin left of or above the surface.
struct Region {
    int32_t left, top, right, bottom;
    // Also true for inverted rectangles, which is what Cut returns when two regions do not meet.
    bool Empty() const { return left >= right || top >= bottom; }
    bool operator==(const Region&) const = default;
    // Takes the larger left and top and the smaller right and bottom. Cutting 0..10 with 20..30
    // gives left 20 and right 10, which Empty reports.
    Region Cut(const Region& other) const {
        return Region{left > other.left ? left : other.left, top > other.top ? top : other.top,
                      right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
    }
};

// The result serves as the vertex count of plain draws and as the index count of indexed ones.
// Four triangles need 12 as a list and 6 as a strip or fan.
uint32_t VerticesOf(D3DPRIMITIVETYPE type, uint32_t primitives) {
    switch (type) {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    // An unknown type gives 0, which the draw calls turn into D3DERR_INVALIDCALL.
    default:
        return 0;
    }
}

// Bytes per vertex of a fixed-function vertex format.
uint32_t FvfStride(uint32_t fvf) {
    // Sums the parts a vertex of this format contains. Position, diffuse colour and one set of two
    // texture coordinates make 12 + 4 + 8 = 24 bytes.
    uint32_t size = 0;
    // The position kind is a number held in several bits, not a flag for each kind, so it must be
    // masked out and compared as a whole.
    switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
        size = 12;
        break;
    case D3DFVF_XYZRHW:
    case D3DFVF_XYZW:
        size = 16;
        break;
    default:
        // These formats add one to five 4-byte blend values to the position, and their codes go up
        // in steps of 2. For D3DFVF_XYZB3 the division gives 2, plus 1 makes 3, so the size is 12
        // + 12 = 24.
        if ((fvf & D3DFVF_POSITION_MASK) >= D3DFVF_XYZB1 && (fvf & D3DFVF_POSITION_MASK) <= D3DFVF_XYZB5)
            size = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) / 2 + 1);
        break;
    }
    // A normal is three floats; point size and the two colours take 4 bytes each.
    size += fvf & D3DFVF_NORMAL ? 12 : 0;
    size += fvf & D3DFVF_PSIZE ? 4 : 0;
    size += fvf & D3DFVF_DIFFUSE ? 4 : 0;
    size += fvf & D3DFVF_SPECULAR ? 4 : 0;
    const uint32_t sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    for (uint32_t i = 0; i < sets; ++i) {
        // Each set has its own two bits from bit 16 up, so set 1 is described by bits 18 and 19.
        const uint32_t code = (fvf >> (16 + 2 * i)) & 3;  // 0: 2 floats, 1: 3, 2: 4, 3: 1
        size += code == 0 ? 8 : code == 1 ? 12 : code == 2 ? 16 : 4;
    }
    return size;
}

// Logs the reason and returns the error in one step, so that a check can end with a single return.
// The text is used before the function returns and may lie on the caller's stack.
D3d9Result Refuse(const char* why) {
    LogPrintfA(LOG_ERROR, "null device: draw refused: %s", why);
    return D3DERR_INVALIDCALL;
}

}  // namespace

// Shows the pattern of the device calls in this code: open a CNullCall with the control, the lock
// and the call's identifier, start from Fault, check, do the work only while the result is D3D_OK,
// and leave through Done.
D3d9Result CNullDevice::BeginScene() {
    CNullCall call(Control(), Lock(), D3D9_NULL_BeginScene);
    D3d9Result result = call.Fault();
    // An open scene makes the call fail and stays open, so one EndScene still closes it.
    if (result == D3D_OK && m_inScene)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        m_inScene = true;
    return call.Done(result);
}

D3d9Result CNullDevice::EndScene() {
    CNullCall call(Control(), Lock(), D3D9_NULL_EndScene);
    D3d9Result result = call.Fault();
    // Mirrors BeginScene: without an open scene there is nothing to end, and the flag is not
    // touched.
    if (result == D3D_OK && !m_inScene)
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK)
        m_inScene = false;
    return call.Done(result);
}

void CNullDevice::ClearSurface(CNullSurface* surface, uint32_t count, const D3DRECT* rects, uint32_t flags,
                               uint32_t color, float z, uint32_t stencil) {
    NullImage& image = surface->Image();
    NullFormatInfo info;
    // Formats that are unknown, have no bytes or are stored in blocks are skipped silently,
    // because the code below addresses single pixels.
    if (!NullGetFormatInfo(image.format, &info) || !info.blockBytes || info.blockDim != 1)
        return;
    const D3DVIEWPORT9& vp = m_state.viewport;
    Region area{static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.x + vp.width),
                static_cast<int32_t>(vp.y + vp.height)};
    // Keeps the area inside the image. The caller's rectangles are later cut by this area, so they
    // cannot reach past the image's rows either.
    area = area.Cut(Region{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)});
    if (m_state.renderStates[D3DRS_SCISSORTESTENABLE])
        area = area.Cut(Region{m_state.scissor.left, m_state.scissor.top, m_state.scissor.right,
                               m_state.scissor.bottom});
    // Room for the widest colour format, four 32-bit floats.
    uint8_t pixel[16];
    uint32_t size = info.blockBytes;
    uint32_t keep = 0;  // bits of each pixel the clear keeps
    uint32_t depthValue = 0;
    if (!surface->IsDepth()) {
        // A pixel value larger than the format's own size would spill into the neighbouring pixel,
        // so such a mismatch writes nothing.
        if (!ColourBytes(image.format, color, pixel, &size) || size > info.blockBytes)
            return;
        // A value narrower than the pixel writes its first bytes only.
        if (size < info.blockBytes) {
            // For colour surfaces keep is just a marker: being nonzero selects the loop that
            // writes size bytes per pixel, and its bits are not used as a mask.
            keep = 1;
            std::memset(pixel + size, 0, sizeof(pixel) - size);
        }
    } else {
        // The merge loops exist for 2- and 4-byte pixels only, so a depth format of another size
        // is left untouched.
        if (!DepthBits(image.format, z, stencil, flags & D3DCLEAR_ZBUFFER, flags & D3DCLEAR_STENCIL, &depthValue,
                       &keep) ||
            (size != 2 && size != 4))
            return;
        if (size == 4) {
            // The byte kept is the same in every pixel: whole pixels are written.
            if (keep == 0xFFu && image.uniformLowByte >= 0) {
                // uniformLowByte holds the low byte shared by every pixel, or -1 when it is not
                // known. If it is 5, a depth-only clear to 1 turns 0xFFFFFF00 into 0xFFFFFF05 and
                // can use the plain fill, with no need to read the old pixels.
                depthValue |= static_cast<uint32_t>(image.uniformLowByte);
                keep = 0;
            }
            // What the low byte holds after this clear.
            if (!(keep & 0xFFu)) {
                const Region all{0, 0, static_cast<int32_t>(image.width), static_cast<int32_t>(image.height)};
                // The low byte is known for the entire image only if the clear covers it entirely,
                // so viewport and scissor must leave the full area.
                bool whole = area == all && !count;
                // Looks for one rectangle that covers the image alone. Several that cover it only
                // together are not recognised, which merely costs the faster path later.
                for (uint32_t r = 0; r < count && !whole && area == all; ++r)
                    whole = area.Cut(Region{rects[r].x1, rects[r].y1, rects[r].x2, rects[r].y2}) == all;
                const int32_t written = static_cast<int32_t>(depthValue & 0xFFu);
                // A full clear makes the new byte uniform. A partial clear with the same byte
                // changes nothing; with another byte it mixes two values, so the field becomes -1
                // and later depth-only clears merge again.
                if (whole)
                    image.uniformLowByte = written;
                else if (image.uniformLowByte != written)
                    image.uniformLowByte = -1;
            }
        }
        // Taking the low half as a 16-bit value first makes the 2-byte copy independent of the
        // host's byte order.
        const uint16_t low = static_cast<uint16_t>(depthValue);
        if (size == 2)
            std::memcpy(pixel, &low, 2);
        else
            std::memcpy(pixel, &depthValue, 4);
    }
    // With no rectangles the loop still runs once, for the whole area.
    for (uint32_t r = 0; r < (count ? count : 1); ++r) {
        const Region part = count ? area.Cut(Region{rects[r].x1, rects[r].y1, rects[r].x2, rects[r].y2}) : area;
        // Must come before the sizes are computed: a negative width or height would turn into a
        // huge size_t.
        if (part.Empty())
            continue;
        const size_t width = static_cast<size_t>(part.right - part.left);
        // Rows that span the image's whole pitch are one run.
        const bool oneRun = part.left == 0 && width * info.blockBytes == image.pitch;
        // A 64 pixel wide, 4-byte image with a pitch of 256 bytes has no gap between rows, so 32
        // full rows become one run of 2048 pixels.
        const size_t rows = oneRun ? 1 : static_cast<size_t>(part.bottom - part.top);
        const size_t run = oneRun ? width * static_cast<size_t>(part.bottom - part.top) : width;
        for (size_t y = 0; y < rows; ++y) {
            const uint32_t top = static_cast<uint32_t>(part.top) + static_cast<uint32_t>(y);
            // Rows are found by Offset, not by adding up run lengths, because the pitch may be
            // wider than the part being cleared.
            uint8_t* at = image.bytes.Data() + image.Offset(static_cast<uint32_t>(part.left), top, 0);
            if (!keep)
                FillPixels(at, pixel, size, run);
            else if (!surface->IsDepth())
                for (size_t x = 0; x < run; ++x)
                    std::memcpy(at + x * info.blockBytes, pixel, size);
            else if (size == 4)
                MergeDepthWords(at, depthValue, keep, run);
            else
                MergeDepthHalves(at, static_cast<uint16_t>(depthValue), static_cast<uint16_t>(keep), run);
        }
    }
}

// Checks first, then either hands the whole clear to the rasteriser or writes the host bytes
// itself. Bad arguments are refused on a lost device too.
D3d9Result CNullDevice::Clear(uint32_t count, const D3DRECT* rects, uint32_t flags, uint32_t color, float z,
                              uint32_t stencil) {
    CNullCall call(Control(), Lock(), D3D9_NULL_Clear);
    D3d9Result result = call.Fault();
    CNullSurface* depth = DepthSurface();
    // INTZ is the readable form of D24S8 and keeps its stencil bits.
    const bool hasStencil =
        depth && (depth->Image().format == D3DFMT_D24S8 || depth->Image().format == D3DFMT_INTZ);
    // Only the target, depth and stencil flags are accepted, and at least one is needed. Writing
    // the z test as a negated range also refuses NaN, for which both comparisons are false.
    if (result == D3D_OK && ((count && !rects) || (!count && rects) || !flags || (flags & ~7u) ||
                             ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth) ||
                             ((flags & D3DCLEAR_STENCIL) && !hasStencil) || !(z >= 0.0f && z <= 1.0f)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_lost && m_raster) {
        m_raster->Clear(count, rects, flags, color, z, stencil);
    } else if (result == D3D_OK && !m_lost) {
        if (flags & D3DCLEAR_TARGET) {
            // Each bound target is cleared with the same colour but cut to its own size, since
            // targets may differ in dimensions.
            for (uint32_t i = 0; i < D3D9_MAX_RENDER_TARGETS; ++i) {
                if (CNullSurface* surface = TargetSurface(i))
                    ClearSurface(surface, count, rects, flags, color, z, stencil);
            }
        }
        // Depth and stencil go in one call, so a clear of both writes each pixel once and has
        // nothing to keep.
        if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))
            ClearSurface(depth, count, rects, flags, color, z, stencil);
    }
    return call.Done(result, "%u, 0x%x, 0x%08x, %g, %u", count, flags, color, static_cast<double>(z), stencil);
}

D3d9Result CNullDevice::StretchRect(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                                    const D3d9Rect* destRect, D3DTEXTUREFILTERTYPE filter) {
    CNullCall call(Control(), Lock(), D3D9_NULL_StretchRect);
    D3d9Result result = call.Fault();
    // Either result can be null, so both are tested before use, here and in the later expressions.
    CNullSurface* from = NullExact<CNullSurface>(source);
    CNullSurface* to = NullExact<CNullSurface>(dest);
    NullFormatInfo info{};
    // INTZ is the readable form of D24S8: depth copies go between the two.
    const auto depthKind = [](D3DFORMAT format) { return format == D3DFMT_INTZ ? D3DFMT_D24S8 : format; };
    // Pixels are copied as raw bytes with no conversion, which is why the formats must match.
    const bool sameFormat = from && to &&
                            (from->Image().format == to->Image().format ||
                             (from->IsDepth() && to->IsDepth() &&
                              depthKind(from->Image().format) == depthKind(to->Image().format)));
    // The null tests come first because the rest of the condition dereferences both surfaces. info
    // is filled only if the evaluation gets as far as NullGetFormatInfo.
    if (result == D3D_OK &&
        (!from || !to || from == to || from->m_pool != D3DPOOL_DEFAULT || to->m_pool != D3DPOOL_DEFAULT ||
         !sameFormat || to->m_multiSample != D3DMULTISAMPLE_NONE ||
         (to->m_container && !to->IsRenderTarget()) || from->IsDepth() != to->IsDepth() ||
         !NullGetFormatInfo(from->Image().format, &info) || filter > D3DTEXF_LINEAR))
        result = D3DERR_INVALIDCALL;
    const Region fromAll = from ? Region{0, 0, static_cast<int32_t>(from->Image().width),
                                         static_cast<int32_t>(from->Image().height)}
                                : Region{};
    const Region toAll = to ? Region{0, 0, static_cast<int32_t>(to->Image().width),
                                     static_cast<int32_t>(to->Image().height)}
                            : Region{};
    const Region a = sourceRect ? Region{sourceRect->left, sourceRect->top, sourceRect->right, sourceRect->bottom}
                                : fromAll;
    const Region b = destRect ? Region{destRect->left, destRect->top, destRect->right, destRect->bottom} : toAll;
    // Cutting a rectangle by its surface leaves it unchanged only if it lies inside. This is what
    // keeps the pixel offsets below within the image bytes.
    if (result == D3D_OK && (a.Empty() || b.Empty() || a.Cut(fromAll).left != a.left || a.Cut(fromAll).top != a.top ||
                             a.Cut(fromAll).right != a.right || a.Cut(fromAll).bottom != a.bottom ||
                             b.Cut(toAll).left != b.left || b.Cut(toAll).top != b.top ||
                             b.Cut(toAll).right != b.right || b.Cut(toAll).bottom != b.bottom))
        result = D3DERR_INVALIDCALL;
    // Depth copies and compressed copies go whole surface to whole surface, without scaling.
    const bool whole = !sourceRect && !destRect && fromAll.right == toAll.right && fromAll.bottom == toAll.bottom;
    // A rectangle given explicitly counts as not whole, even if it spans the entire surface.
    if (result == D3D_OK && (from->IsDepth() || info.blockDim != 1) && (!whole || m_inScene))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_lost && m_raster) {
        // The rasteriser receives the resolved rectangles, so it need not handle null ones.
        m_raster->StretchRect(from, D3d9Rect{a.left, a.top, a.right, a.bottom}, to,
                              D3d9Rect{b.left, b.top, b.right, b.bottom}, filter);
    } else if (result == D3D_OK && info.blockBytes && !m_lost) {
        NullImage& src = from->Image();
        NullImage& dst = to->Image();
        // Equal sizes and formats allow a single copy of all bytes, and what is known about the
        // low byte moves with them.
        if (whole) {
            std::memcpy(dst.bytes.Data(), src.bytes.Data(), dst.bytes.Count());
            dst.uniformLowByte = src.uniformLowByte;
        } else {
            // Only part of the image may be overwritten, or pixels may be picked from elsewhere,
            // so the low byte can no longer be taken as uniform.
            dst.uniformLowByte = -1;
            const int32_t w = b.right - b.left, h = b.bottom - b.top;
            const int32_t sw = a.right - a.left, sh = a.bottom - a.top;
            for (int32_t y = 0; y < h; ++y) {
                // Picks the source row by scaling and rounding down: from 480 rows to 240, row 100
                // reads row 200. The 64-bit product cannot overflow. Each destination pixel takes
                // one source pixel, whatever the filter.
                const int32_t sy = a.top + static_cast<int32_t>((int64_t{y} * sh) / h);
                for (int32_t x = 0; x < w; ++x) {
                    const int32_t sx = a.left + static_cast<int32_t>((int64_t{x} * sw) / w);
                    // One block is one pixel here, since block-compressed formats get this far
                    // only as whole copies.
                    std::memcpy(dst.bytes.Data() + dst.Offset(static_cast<uint32_t>(b.left + x),
                                                              static_cast<uint32_t>(b.top + y), 0),
                                src.bytes.Data() + src.Offset(static_cast<uint32_t>(sx), static_cast<uint32_t>(sy), 0),
                                info.blockBytes);
                }
            }
        }
    }
    return call.Done(result, "%s, %s, %s, %s, %u", NullNameOf{source}, sourceRect ? "rect" : "null", NullNameOf{dest},
                     destRect ? "rect" : "null", filter);
}

D3d9Result CNullDevice::UpdateSurface(IDirect3DSurface9* source, const D3d9Rect* sourceRect, IDirect3DSurface9* dest,
                                      const D3d9Point* destPoint) {
    CNullCall call(Control(), Lock(), D3D9_NULL_UpdateSurface);
    D3d9Result result = call.Fault();
    CNullSurface* from = NullExact<CNullSurface>(source);
    CNullSurface* to = NullExact<CNullSurface>(dest);
    NullFormatInfo info{};
    // The source must be in system memory and the destination in the default pool, neither depth
    // nor multisampled.
    if (result == D3D_OK && (!from || !to || from->m_pool != D3DPOOL_SYSTEMMEM || to->m_pool != D3DPOOL_DEFAULT ||
                             from->Image().format != to->Image().format || to->IsDepth() ||
                             to->m_multiSample != D3DMULTISAMPLE_NONE ||
                             !NullGetFormatInfo(from->Image().format, &info) || !info.blockBytes))
        result = D3DERR_INVALIDCALL;
    Region a{};
    int32_t px = 0, py = 0;
    // The images may be touched only once the checks above have shown that both surfaces exist.
    if (result == D3D_OK) {
        const NullImage& src = from->Image();
        a = sourceRect ? Region{sourceRect->left, sourceRect->top, sourceRect->right, sourceRect->bottom}
                       : Region{0, 0, static_cast<int32_t>(src.width), static_cast<int32_t>(src.height)};
        px = destPoint ? destPoint->x : 0;
        py = destPoint ? destPoint->y : 0;
        // 64-bit sizes make px + w and py + h wide sums, so a large destination point cannot wrap
        // round and pass the bounds test.
        const int64_t w = a.right - a.left, h = a.bottom - a.top;
        const int32_t dim = static_cast<int32_t>(info.blockDim);
        // Left, top and the destination point must lie on block boundaries: with 4x4 blocks, 4 is
        // accepted and 2 refused. Right and bottom are free, so that an image whose size is no
        // multiple of 4 can be copied to its edge.
        if (a.Empty() || a.left < 0 || a.top < 0 || a.right > static_cast<int32_t>(src.width) ||
            a.bottom > static_cast<int32_t>(src.height) || px < 0 || py < 0 ||
            px + w > to->Image().width || py + h > to->Image().height || a.left % dim || a.top % dim ||
            px % dim || py % dim)
            result = D3DERR_INVALIDCALL;
    }
    if (result == D3D_OK) {
        NullImage& src = from->Image();
        NullImage& dst = to->Image();
        // The copy lands in the host bytes, which must first hold what the GPU drew.
        if (m_raster && dst.hostStale)
            m_raster->Pull(to);
        // From here on the host bytes are the newer copy. The flag is set whether or not a
        // rasteriser exists.
        dst.gpuStale = true;
        const uint32_t dim = info.blockDim;
        // Rounds a partial last block up: 10 pixels in blocks of 4 at 8 bytes are (10 + 3) / 4 = 3
        // blocks, or 24 bytes.
        const uint32_t rowBytes = ((static_cast<uint32_t>(a.right - a.left) + dim - 1) / dim) * info.blockBytes;
        // y counts pixel rows but moves by a block's height, so each copy transfers one row of
        // blocks.
        for (int32_t y = 0; y < a.bottom - a.top; y += static_cast<int32_t>(dim)) {
            std::memcpy(
                dst.bytes.Data() + dst.Offset(static_cast<uint32_t>(px), static_cast<uint32_t>(py + y), 0),
                src.bytes.Data() + src.Offset(static_cast<uint32_t>(a.left), static_cast<uint32_t>(a.top + y), 0),
                rowBytes);
        }
    }
    return call.Done(result, "%s, %s, %s, %s", NullNameOf{source}, sourceRect ? "rect" : "null", NullNameOf{dest},
                     destPoint ? "point" : "null");
}

D3d9Result CNullDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* dest) {
    CNullCall call(Control(), Lock(), D3D9_NULL_GetRenderTargetData);
    D3d9Result result = call.Fault();
    CNullSurface* from = NullExact<CNullSurface>(renderTarget);
    CNullSurface* to = NullExact<CNullSurface>(dest);
    // Size and format must be equal because the data goes across in one copy, without scaling or
    // conversion.
    if (result == D3D_OK &&
        (!from || !to || !from->IsRenderTarget() || from->m_multiSample != D3DMULTISAMPLE_NONE ||
         to->m_pool != D3DPOOL_SYSTEMMEM || from->Image().format != to->Image().format ||
         from->Image().width != to->Image().width || from->Image().height != to->Image().height))
        result = D3DERR_INVALIDCALL;
    // Tested after the arguments, so a bad call reports D3DERR_INVALIDCALL even on a lost device.
    if (result == D3D_OK && m_lost)
        result = D3DERR_DEVICELOST;
    if (result == D3D_OK) {
        // If the newest pixels are with the rasteriser, they are fetched into the host bytes
        // first; otherwise the caller would read an older picture.
        if (m_raster && from->Image().hostStale)
            m_raster->Pull(from);
        std::memcpy(to->Image().bytes.Data(), from->Image().bytes.Data(), to->Image().bytes.Count());
    }
    return call.Done(result, "%s, %s", NullNameOf{renderTarget}, NullNameOf{dest});
}

// --- draws ------------------------------------------------------------------------------------

D3d9Result CNullDevice::CheckDraw(uint32_t vertexStart, uint32_t vertexCount, bool userPointer) {
    // The checks change no state, so after a refusal the caller can correct the binding and draw
    // again.
    if (!m_inScene)
        return Refuse("outside BeginScene and EndScene");
    if (!m_renderTargets[0])
        return Refuse("no render target 0");
    // The FVF matters only without a declaration; if both are present, the declaration is what the
    // rest of this function uses.
    CNullVertexDecl* decl = NullExact<CNullVertexDecl>(m_state.declaration);
    if (!decl && !m_state.fvf)
        return Refuse("neither a vertex declaration nor an FVF");
    CNullShaderBase* vs = NullExact<CNullVertexShader>(m_state.vertexShader);
    CNullShaderBase* ps = NullExact<CNullPixelShader>(m_state.pixelShader);
    const bool vs3 = vs && vs->m_info.profile == D3D9_PROFILE_VS_3_0;
    const bool ps3 = ps && ps->m_info.profile == D3D9_PROFILE_PS_3_0;
    // A missing shader counts as not being model 3, so a 3.0 vertex shader without a pixel shader
    // is refused, while two older ones or none at all pass.
    if (vs3 != ps3 && (vs3 || ps3))
        return Refuse("shader model 3 vertex and pixel shaders go together");
    // Shader inputs link to declaration elements by usage and usage index.
    if (vs && decl) {
        // An input packs the usage above a 4-bit index: usage 5 with index 1 is 0x51. Stream 0xFF
        // marks the end entry of a declaration and feeds nothing.
        for (uint8_t input : vs->m_inputs) {
            bool fed = false;
            for (const D3DVERTEXELEMENT9& element : decl->m_elements)
                fed = fed || (element.stream != 0xFF && (element.usage << 4 | element.usageIndex) == input);
            if (!fed) {
                char why[96];
                StrPrintf(why, sizeof(why), "vertex shader input (usage %u, index %u) is in no declaration element",
                          input >> 4, input & 15u);
                return Refuse(why);
            }
        }
    }
    // Covers every bound texture, whether or not a shader samples it, and comes before the early
    // return so that user-memory draws are checked as well.
    for (IDirect3DBaseTexture9* texture : m_state.textures) {
        CNullTextureBase* null = NullTextureOf(texture);
        if (null && null->m_lockedLevels)
            return Refuse("a bound texture is locked");
    }
    // Vertices from user memory do not come from streams, which is why those callers pass 0 for
    // start and count.
    if (userPointer)
        return D3D_OK;
    // Masks off the flag bits: a frequency of D3DSTREAMSOURCE_INDEXEDDATA | 10 means 10 instances.
    const uint32_t instances =
        (m_state.streams[0].frequency & D3DSTREAMSOURCE_INDEXEDDATA) ? m_state.streams[0].frequency & 0x3FFFFFFF : 1;
    // One bit per stream. With an FVF the value 1 selects stream 0 only, and streams the
    // declaration does not read may stay unbound.
    const uint16_t streams = decl ? decl->m_streams : 1;
    for (uint32_t s = 0; s < D3D9_MAX_STREAMS; ++s) {
        if (!(streams >> s & 1))
            continue;
        const NullStream& stream = m_state.streams[s];
        CNullBufferBase* buffer = NullExact<CNullVertexBuffer>(stream.buffer);
        if (!buffer)
            return Refuse("a stream the declaration reads has no buffer");
        if (buffer->m_locked)
            return Refuse("a vertex buffer is locked");
        // The stride may be larger than the elements need, for instance when the buffer holds
        // extra data, but not smaller.
        const uint32_t need = decl ? decl->m_streamStride[s] : FvfStride(m_state.fvf);
        if (stream.stride < need)
            return Refuse("a stream's stride is smaller than its elements");
        // A per-instance stream is read once per instance from its offset, so the draw's first
        // vertex plays no part in its range.
        const bool perInstance = (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA) != 0;
        const uint64_t first = perInstance ? 0 : vertexStart;
        const uint64_t count = perInstance ? instances : vertexCount;
        // Computed in 64 bits so that a large start or count cannot wrap. Start 10, 90 vertices
        // and stride 32 at offset 0 end at byte 3200, which the buffer must hold.
        const uint64_t end = stream.offset + (first + count) * stream.stride;
        if (count && (end > buffer->m_length || first * stream.stride + stream.offset + need > buffer->m_length))
            return Refuse("vertices past the end of a stream's buffer");
    }
    return D3D_OK;
}

void CNullDevice::NoteDraw(uint32_t vertexStart, uint32_t vertexCount, uint32_t indexStart, uint32_t indexCount) {
    CNullVertexDecl* decl = NullExact<CNullVertexDecl>(m_state.declaration);
    // Selects streams as CheckDraw does, so only buffers this draw reads are noted.
    const uint16_t streams = decl ? decl->m_streams : 1;
    for (uint32_t s = 0; s < D3D9_MAX_STREAMS; ++s) {
        const NullStream& stream = m_state.streams[s];
        CNullBufferBase* buffer = NullExact<CNullVertexBuffer>(stream.buffer);
        if (!(streams >> s & 1) || !buffer)
            continue;
        // For per-instance data the rest of the buffer from the offset is noted, not an exact
        // range.
        if (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA)
            buffer->NoteDrawn(stream.offset, buffer->m_length);
        else
            buffer->NoteDrawn(stream.offset + vertexStart * stream.stride,
                              stream.offset + (vertexStart + vertexCount) * stream.stride);
    }
    // Zero means a draw without indices, where no index buffer needs to be bound.
    if (indexCount) {
        CNullIndexBuffer* indices = NullExact<CNullIndexBuffer>(m_state.indices);
        // Turns index numbers into byte positions: 36 indices of 16 bits starting at 6 cover bytes
        // 12 to 84.
        const uint32_t size = indices->m_format == D3DFMT_INDEX32 ? 4 : 2;
        indices->NoteDrawn(indexStart * size, (indexStart + indexCount) * size);
    }
}

uint32_t CNullDevice::Instances() const {
    const uint32_t frequency = m_state.streams[0].frequency;
    const uint32_t count = (frequency & D3DSTREAMSOURCE_INDEXEDDATA) ? frequency & 0x3FFFFFFF : 1;
    // A stored count of zero still draws one instance.
    return count ? count : 1;
}

void CNullDevice::UploadBoundTextures() {
    // Empty slots give null and are skipped.
    for (IDirect3DBaseTexture9* texture : m_state.textures) {
        if (CNullTextureBase* null = NullTextureOf(texture))
            null->Upload();
    }
}

D3d9Result CNullDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t startVertex, uint32_t primitiveCount) {
    CNullCall call(Control(), Lock(), D3D9_NULL_DrawPrimitive);
    D3d9Result result = call.Fault();
    const uint32_t vertices = VerticesOf(type, primitiveCount);
    // A zero from VerticesOf stands for an unknown type or an empty list, and both are refused.
    if (result == D3D_OK && (!vertices || primitiveCount > Settings().caps.maxPrimitiveCount))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_lost)
        result = CheckDraw(startVertex, vertices, false);
    // The result is tested again because CheckDraw may have replaced it. Textures are brought up
    // to date before the rasteriser reads them.
    if (result == D3D_OK && !m_lost) {
        UploadBoundTextures();
        NoteDraw(startVertex, vertices, 0, 0);
        if (m_raster) {
            NullDrawDesc draw{};
            draw.type = type;
            draw.primitiveCount = primitiveCount;
            draw.elementCount = vertices;
            draw.startVertex = startVertex;
            draw.instances = Instances();
            // The rasteriser's own result becomes the result of the call.
            result = m_raster->Draw(draw);
        }
    }
    return call.Done(result, "%u, %u, %u", type, startVertex, primitiveCount);
}

D3d9Result CNullDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int32_t baseVertexIndex, uint32_t minIndex,
                                             uint32_t numVertices, uint32_t startIndex, uint32_t primitiveCount) {
    CNullCall call(Control(), Lock(), D3D9_NULL_DrawIndexedPrimitive);
    D3d9Result result = call.Fault();
    const uint32_t indices = VerticesOf(type, primitiveCount);
    CNullIndexBuffer* indexBuffer = NullExact<CNullIndexBuffer>(m_state.indices);
    // The base may be negative as long as the sum is not: base -4 with minIndex 4 starts at vertex
    // 0, while base -5 gives -1 and is refused. The 64-bit sum keeps the sign visible.
    const int64_t firstVertex = int64_t{baseVertexIndex} + minIndex;
    if (result == D3D_OK && (!indices || !numVertices || firstVertex < 0))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_lost) {
        const uint32_t size = indexBuffer && indexBuffer->m_format == D3DFMT_INDEX32 ? 4 : 2;
        // The null test stands first, so the format and length of a missing buffer are never read.
        // The sum is 64-bit, so a large startIndex cannot wrap past the length test.
        if (!indexBuffer || indexBuffer->m_locked || (uint64_t{startIndex} + indices) * size > indexBuffer->m_length) {
            result = Refuse("no index buffer, a locked one, or indices past its end");
        }
    }
    if (result == D3D_OK && !m_lost)
        result = CheckDraw(static_cast<uint32_t>(firstVertex), numVertices, false);
    if (result == D3D_OK && !m_lost) {
        UploadBoundTextures();
        NoteDraw(static_cast<uint32_t>(firstVertex), numVertices, startIndex, indices);
        if (m_raster) {
            NullDrawDesc draw{};
            draw.type = type;
            draw.primitiveCount = primitiveCount;
            // For an indexed draw the element count is the number of indices, not the number of
            // vertices.
            draw.elementCount = indices;
            draw.indexed = true;
            draw.baseVertex = baseVertexIndex;
            draw.startIndex = startIndex;
            draw.minIndex = minIndex;
            draw.numVertices = numVertices;
            draw.instances = Instances();
            result = m_raster->Draw(draw);
        }
    }
    return call.Done(result, "%u, %i, %u, %u, %u, %u", type, baseVertexIndex, minIndex, numVertices, startIndex,
                     primitiveCount);
}

D3d9Result CNullDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t primitiveCount, const void* vertexData,
                                        uint32_t vertexStride) {
    CNullCall call(Control(), Lock(), D3D9_NULL_DrawPrimitiveUP);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!VerticesOf(type, primitiveCount) || !vertexData || !vertexStride))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_lost)
        result = CheckDraw(0, 0, true);
    // The rasteriser gets the caller's pointers directly, so they need to stay valid during this
    // call.
    if (result == D3D_OK && !m_lost && m_raster) {
        UploadBoundTextures();
        NullDrawDesc draw{};
        draw.type = type;
        draw.primitiveCount = primitiveCount;
        draw.elementCount = VerticesOf(type, primitiveCount);
        draw.userVertices = vertexData;
        draw.userStride = vertexStride;
        draw.instances = 1;
        result = m_raster->Draw(draw);
    }
    if (result == D3D_OK) {
        // Outside the rasteriser's branch, so textures are also brought up to date when there is
        // no rasteriser.
        UploadBoundTextures();
        // As on Direct3D 9, a draw from user memory leaves stream 0 unset.
        NullStream& stream = m_state.streams[0];
        // The slot is emptied before the release, so the state never points at a buffer whose last
        // reference may just have gone. The stream's frequency is left alone.
        if (stream.buffer)
            std::exchange(stream.buffer, nullptr)->Release();
        stream.offset = stream.stride = 0;
    }
    return call.Done(result, "%u, %u, %u", type, primitiveCount, vertexStride);
}

D3d9Result CNullDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, uint32_t minVertexIndex, uint32_t numVertices,
                                               uint32_t primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                               const void* vertexData, uint32_t vertexStride) {
    CNullCall call(Control(), Lock(), D3D9_NULL_DrawIndexedPrimitiveUP);
    D3d9Result result = call.Fault();
    if (result == D3D_OK && (!VerticesOf(type, primitiveCount) || !indexData || !vertexData || !vertexStride ||
                             !numVertices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)))
        result = D3DERR_INVALIDCALL;
    if (result == D3D_OK && !m_lost) {
        // Every index must name one of the vertices the caller handed over.
        const uint32_t count = VerticesOf(type, primitiveCount);
        // Stops at the first index out of range, so one bad draw logs one refusal.
        for (uint32_t i = 0; i < count && result == D3D_OK; ++i) {
            uint32_t index;
            if (indexFormat == D3DFMT_INDEX16) {
                uint16_t small;
                // Copying bytes lets the caller's index data start at any address.
                std::memcpy(&small, static_cast<const uint8_t*>(indexData) + 2 * i, 2);
                index = small;
            } else {
                std::memcpy(&index, static_cast<const uint8_t*>(indexData) + 4 * i, 4);
            }
            // The first comparison guards the subtraction against going below zero, and
            // subtracting avoids a sum that could overflow. With minimum 100 and 4 vertices, 100
            // to 103 are accepted.
            if (index < minVertexIndex || index - minVertexIndex >= numVertices) {
                result = Refuse("an index outside the vertices handed over");
            }
        }
    }
    if (result == D3D_OK && !m_lost)
        result = CheckDraw(0, 0, true);
    if (result == D3D_OK && !m_lost && m_raster) {
        UploadBoundTextures();
        NullDrawDesc draw{};
        draw.type = type;
        draw.primitiveCount = primitiveCount;
        draw.elementCount = VerticesOf(type, primitiveCount);
        draw.indexed = true;
        // The rasteriser learns which range the indices fall in; the loop above has confirmed it
        // for every index.
        draw.minIndex = minVertexIndex;
        draw.numVertices = numVertices;
        draw.userVertices = vertexData;
        draw.userStride = vertexStride;
        draw.userIndices = indexData;
        draw.userIndexFormat = indexFormat;
        draw.instances = 1;
        result = m_raster->Draw(draw);
    }
    if (result == D3D_OK) {
        UploadBoundTextures();
        NullStream& stream = m_state.streams[0];
        if (stream.buffer)
            std::exchange(stream.buffer, nullptr)->Release();
        stream.offset = stream.stride = 0;
        // This draw drops the index buffer as well, so a following DrawIndexedPrimitive is refused
        // until SetIndices binds one again.
        if (m_state.indices)
            std::exchange(m_state.indices, nullptr)->Release();
    }
    return call.Done(result, "%u, %u, %u, %u, %u, %u", type, minVertexIndex, numVertices, primitiveCount, indexFormat,
                     vertexStride);
}
