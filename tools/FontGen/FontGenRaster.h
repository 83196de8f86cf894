#pragma once
// Rasterises the characters of a TrueType face (found by fontconfig) with
// FreeType into the client's glyph records: one record per character, the
// glyph's column 0 at the pen origin and its rows placed in a line cell whose
// row 0 is the ascender.

#include <cstdint>
#include <string>
#include <vector>

struct FontGenGlyph {
    bool present = false;
    uint32_t width = 0;   // cell columns: the advance, widened to hold the ink
    uint32_t height = 0;  // ink rows
    uint32_t top = 0;     // row of the first ink row in the line cell
    uint32_t inkLeft = 0;  // column of FreeType's bitmap in the cell
    std::vector<uint8_t> coverage;  // width x height
};

class CFontGen {
public:
    ~CFontGen();
    // Finds the face with fontconfig (pattern like "DejaVu Sans") and sets
    // the pixel size; false with a message on stderr when either fails.
    bool Open(const std::string& pattern, uint32_t pixelSize);
    const std::string& GetPath() const { return m_path; }
    uint32_t GetPixelSize() const { return m_pixelSize; }
    uint32_t GetLineHeight() const { return m_lineHeight; }
    uint32_t GetAscender() const { return m_ascender; }

    // The character's glyph; not present when the face has none or no ink.
    FontGenGlyph Rasterise(uint32_t ch);
    // The records of [first, termChar), appended to out.
    void WriteRange(uint32_t first, uint32_t termChar, std::vector<uint8_t>* out);

private:
    void Close();

    void* m_library = nullptr;
    void* m_face = nullptr;
    std::string m_path;
    uint32_t m_pixelSize = 0;
    uint32_t m_lineHeight = 0;
    uint32_t m_ascender = 0;
};

// The file name of a range of a generated font: "XXXX-YYYY.fnr" with the
// first character and termChar in hexadecimal.
std::string FontGenRangeName(uint32_t first, uint32_t termChar);
