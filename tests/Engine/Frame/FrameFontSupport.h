#pragma once
// The fonts frame tests draw with: one font definition file, written with
// the pack writer and loaded into the font context once per test program.
// Font 0 is the built-in font at 16 units; font 1 has 18 x 21 cells and the
// same 6 x 10 block for every glyph of ASCII, general punctuation, CJK
// punctuation and the first ideographs.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Engine/Font/FontContext.h"
#include "Engine/Font/FontFile.h"
#include "Engine/Gr/Fnt/FntRange.h"
#include "Engine/Gr/Fnt/FntRle.h"
#include "Services/File3/File.h"
#include "tests/Support/TestTempFolder.h"

inline constexpr uint64_t FRAME_TEST_FONT_BUILTIN = 0;
inline constexpr uint64_t FRAME_TEST_FONT_MONO = 1;
inline constexpr float FRAME_TEST_MONO_LINE = 21;

inline void FrameTestLoadFonts() {
    static std::string s_folder;
    if (!s_folder.empty())
        return;
    FileStartup();
    s_folder = TestMakeTempFolder("vl-frame-fonts");
    ASSERT_FALSE(s_folder.empty());

    // One glyph file per character range: a block glyph for count characters.
    std::vector<std::u16string> paths;
    auto glyphFile = [&](const char* name, uint32_t count) -> const char16_t* {
        const std::vector<uint8_t> pixels(6 * 10, 255);
        std::vector<uint8_t> data;
        for (uint32_t i = 0; i < count; ++i) {
            data.push_back(FNT_RECORD_GLYPH);
            FntRleEncode(pixels.data(), 6, 10, 5, &data);
        }
        const std::string path = s_folder + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        paths.emplace_back(path.begin(), path.end());
        return paths.back().c_str();
    };
    paths.reserve(4);

    FontFileEntry entries[2] = {};
    entries[0].name = FRAME_TEST_FONT_BUILTIN;
    entries[0].extentX = 8;
    entries[0].extentY = 16;
    entries[1].name = FRAME_TEST_FONT_MONO;
    entries[1].extentX = 18;
    entries[1].extentY = static_cast<uint8_t>(FRAME_TEST_MONO_LINE);
    entries[1].filenames[0].name = glyphFile("ascii.fnt", 0x7F - 0x21);
    entries[1].filenames[4].name = glyphFile("punct.fnt", 0x10);
    entries[1].filenames[5].name = glyphFile("cjkpunct.fnt", 0x20);
    entries[1].filenames[10].name = glyphFile("ideo.fnt", 0x20);
    FontFileData data{2, entries};
    IPackFile* pack = PackFileCreateEmpty(FONT_FILE_TYPE);
    pack->WriteChunk(FONT_FILE_TYPE, 0, FONT_FILE_DATA_V0, &data);
    TArray<uint8_t> bytes;
    ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT));
    pack->Release();
    const std::string path = s_folder + "/fonts.pf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    ASSERT_TRUE(FontContextGet()->Load(std::u16string(path.begin(), path.end()).c_str()));
    std::atexit([] {
        FontContextGet()->Shutdown();
        std::filesystem::remove_all(s_folder);
    });
}
