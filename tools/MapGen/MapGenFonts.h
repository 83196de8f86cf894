#pragma once
// vl2-mapgen's interface font: DejaVu Serif at 18 pixels (the built-in font
// is DejaVu Sans), rasterised into glyph files of the basic Latin and
// Latin-1 ranges, and the font definition file naming them for the English
// texts at the base text scale; all written into DIR/content under the file
// ids the client opens (the definition's id, then one id per glyph file).

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Core/Basics/Language.h"
#include "Engine/Font/FontFile.h"
#include "Services/File3/FileId.h"
#include "Vara/Main/MainFonts.h"
#include "tools/FontGen/FontGenRaster.h"

constexpr uint32_t MAPGEN_FONT_FIRST_GLYPH_FILE_ID = 286900;
constexpr const char* MAPGEN_FONT_FACE = "DejaVu Serif";
constexpr uint32_t MAPGEN_FONT_PIXELS = 18;

inline bool MapGenWriteContentFile(const std::string& dir, uint32_t fileId, const void* bytes, size_t size) {
    const std::string path = dir + "/content/" + std::to_string(fileId);
    FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = size && out && std::fwrite(bytes, 1, size, out) == size;
    if (out)
        ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "vl2-mapgen: cannot write %s\n", path.c_str());
    return ok;
}

inline bool MapGenWriteFonts(const std::string& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir + "/content", error);
    bool ok = true;
    {
        CFontGen gen;
        if (!gen.Open(MAPGEN_FONT_FACE, MAPGEN_FONT_PIXELS))
            return false;
        FontFileEntry entry{};
        entry.language = LANGUAGE_ENGLISH;
        entry.extentX = static_cast<uint8_t>(gen.GetPixelSize());
        entry.extentY = static_cast<uint8_t>(gen.GetLineHeight());
        char16_t names[2][FILE_ID_PATH_CHARS] = {};
        for (unsigned slot = 0; slot < 2 && ok; ++slot) {
            std::vector<uint8_t> glyphs;
            gen.WriteRange(FONT_CHAR_RANGES[slot].firstChar, FONT_CHAR_RANGES[slot].termChar, &glyphs);
            const uint32_t fileId = MAPGEN_FONT_FIRST_GLYPH_FILE_ID + slot;
            ok = MapGenWriteContentFile(dir, fileId, glyphs.data(), glyphs.size());
            FileConvertIdToPath(fileId, 0, names[slot]);
            entry.filenames[slot].name = names[slot];
        }
        FontFileData data{1, &entry};
        IPackFile* pack = PackFileCreateEmpty(FONT_FILE_TYPE);
        TArray<uint8_t> bytes;
        pack->WriteChunk(FONT_FILE_TYPE, 0, FONT_FILE_DATA_V0, &data);
        ok = ok && pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
        pack->Release();
        ok = ok && MapGenWriteContentFile(dir, MAIN_FONT_DEFINITION_FILE_ID, bytes.Data(), bytes.Count());
    }
    // Done with fontconfig: its caches go, so that a leak check sees none.
    FcFini();
    return ok;
}
