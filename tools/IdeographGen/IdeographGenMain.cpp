// Writes the ideograph class table as C++ source, to stdout or to the file
// named by the first argument:  VlIdeographGen Services/VaraLib/IdeographTable.cpp

#include "IdeographClassify.h"
#include "IdeographSource.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    static uint8_t table[IDEOGRAPH_GEN_COUNT];
    if (!IdeographGenClassify(table))
        return 1;
    const std::string text = IdeographGenSource(table);
    FILE* out = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out != stdout)
        return (std::fclose(out) == 0 && ok) ? 0 : 1;
    return ok ? 0 : 1;
}
