// Arbitrary wide command lines through the parser with a table of every
// kind of argument, including positional ones and callbacks.

#include "Services/Cmd/Cmd.h"
#include "fuzz/FuzzSeeds.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr CmdDef DEFS[] = {
    {CMD_TYPE_FLAG, u"log", 1},
    {CMD_TYPE_FLAG, u"nosound", 2},
    {CMD_TYPE_FLAG | CMD_FLAG_DEFAULT_ON, u"nomusic", 3},
    {CMD_TYPE_STRING, u"dat", 4},
    {CMD_TYPE_UNSIGNED, u"fps", 5},
    {CMD_TYPE_FLOAT, u"scale", 6},
    {CMD_TYPE_INT | CMD_FLAG_CASE_SENSITIVE, u"Offset", 7},
    {CMD_POS_REQUIRED | CMD_TYPE_STRING, nullptr, 8},
    {CMD_POS_OPTIONAL | CMD_TYPE_INT, nullptr, 9},
};

void OnError(const char16_t*, uint32_t, const char16_t*, const char16_t*, void*) {}
void OnRest(const char16_t*, void*) {}
uint32_t OnExtra(const char16_t* token, void*) { return token[0] & 1; }

}  // namespace

// Seeds: command lines that give every kind of argument of the table.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(FuzzWide(u"first -log -fps:60 -scale=1.5 -dat \"C:\\Game Data\\Vl2.dat\" -Offset:-3 7 rest"));
        seeds.Add(FuzzWide(u"-nomusic -nosound -fps 4294967295 -scale -1e9 -sca 2 \"quoted \\\" arg\" -unknown"));
        seeds.Add(FuzzWide(u"/log /dat:x.dat positional"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char16_t> line(size / 2 + 1, 0);
    std::memcpy(line.data(), data, size / 2 * 2);
    // Response files are not read here: the file system stays out of the fuzzing.
    for (char16_t& ch : line) {
        if (ch == '@')
            ch = '!';
    }
    CCmdParser* parser = nullptr;
    CmdCreate(sizeof(DEFS) / sizeof(DEFS[0]), DEFS, &parser);
    parser->Parse(OnRest, OnExtra, OnError, line.data(), nullptr);
    parser->GetString(4u);
    parser->GetFloat(u"sca");
    parser->Release();
    return 0;
}
