// Arbitrary bytes as the font definition file, through Load and then
// GetFont for several names at several languages and scales. Whatever the
// bytes, the context must answer every name with a font and a height.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Engine/Font/FontContext.h"
#include "Engine/Font/FontFile.h"
#include "Engine/Gr/GrFont.h"
#include "Services/File3/File.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

const std::string& FilePath() {
    static const std::string path = [] {
        TestPlatformStartup();
        FileStartup();
        static char folder[] = "/dev/shm/vl-fuzz-font-XXXXXX";
        mkdtemp(folder);
        atexit([] { std::filesystem::remove_all(folder); });
        return std::string(folder) + "/fonts.pf";
    }();
    return path;
}

FuzzBytes FontFile(std::initializer_list<FontFileEntry> list) {
    std::vector<FontFileEntry> entries(list);
    FontFileData data{static_cast<uint32_t>(entries.size()), entries.data()};
    IPackFile* pack = PackFileCreateEmpty(FONT_FILE_TYPE);
    pack->WriteChunk(FONT_FILE_TYPE, 0, FONT_FILE_DATA_V0, &data);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_DEFAULT);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

// Seeds: a good file with two fonts at two levels, and one with a zero
// height and a duplicate.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FilePath();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FontFileEntry a{0, 0, 1, 1, 8, 16, {{u"Fonts/A.fnt"}}};
        FontFileEntry b{0, 1, 2, 0, 8, 20, {}};
        FontFileEntry zero{1, 0, 3, 0, 8, 0, {}};
        seeds.Add(FontFile({a, b}));
        seeds.Add(FontFile({zero, a, a}));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FilePath();
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::u16string wide(path.begin(), path.end());
    FontContext context;
    context.Load(wide.c_str());
    for (const int language : {0, 1, 7}) {
        for (const int scale : {-1, 0, 3}) {
            context.SetLanguage(language);
            context.SetScale(scale);
            context.GetScale();
            for (uint64_t name = 0; name < 4; ++name) {
                CGrFont* font = nullptr;
                float height = 0;
                context.GetFont(name, &font, &height, nullptr);
                if (!font || height <= 0)
                    __builtin_trap();
                GrFontRelease(font);
            }
        }
    }
    context.Shutdown();
    return 0;
}
