// Arbitrary bytes through the settings store's reader; what it reads must
// write out and read back to the same text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Core/Platform/Common/RegistryInt.h"
#include "fuzz/FuzzSeeds.h"

namespace {

void AddValue(RegKeyData* key, const char16_t* name, const char16_t* text) {
    RegValueData& value = key->values.New();
    value.name = name;
    value.type = REG_TYPE_STRING;
    value.text = text;
}

void AddValue(RegKeyData* key, const char16_t* name, uint32_t number) {
    RegValueData& value = key->values.New();
    value.name = name;
    value.type = REG_TYPE_DWORD;
    value.number = number;
}

// The seeds are made by the writer itself, so they follow its format if that changes. The bytes go
// by the text's length, without a terminator.
FuzzBytes Formatted(const RegData& data) {
    TString<char> text;
    RegFormat(data, &text);
    return FuzzBytes(text.Str(), text.Str() + text.Length());
}

}  // namespace

// Seeds: the writer's text of a game's settings (paths, numbers, the default
// value), of texts with every escape and characters beyond ASCII, and of
// nested keys without values.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        RegData game;
        RegKeyData& top = game.keys.New();
        top.path = u"Software\\Tolmerin\\Vorlane 2";
        AddValue(&top, u"Path", u"/home/ann/Games/Vorlane 2/Vl2China");
        AddValue(&top, u"Territory", 3u);
        AddValue(&top, u"", u"the key's default value");
        RegKeyData& more = game.keys.New();
        more.path = u"Software\\Tolmerin\\Vorlane 2\\Launcher";
        AddValue(&more, u"Width", 0xFFFFFFFFu);
        // The suffix matters: 0u matches the uint32_t overload exactly, while a plain 0 could
        // equally become a null text pointer and the call would be ambiguous.
        AddValue(&more, u"Height", 0u);
        seeds.Add(Formatted(game));

        RegData escapes;
        RegKeyData& key = escapes.keys.New();
        key.path = u"Software\\Test";
        // The text ends in a backslash, so an escape also meets the end of the value.
        AddValue(&key, u"quote \"and\" back\\slash", u"line\nfeed\rreturn\ttab \"q\" \\");
        // The last character lies beyond the 16-bit range and takes two char16_t units, so the
        // seed also covers surrogate pairs.
        AddValue(&key, u"\u00e9t\u00e9", u"\u4e2d\u6587 \U0001F600");
        AddValue(&key, u"empty", u"");
        seeds.Add(Formatted(escapes));

        RegData nested;
        for (const char16_t* path : {u"A", u"A\\B", u"A\\B\\C", u"Z"})
            nested.keys.New().path = path;
        // Index 3 is the key Z. The three nested ones before it stay without values.
        AddValue(&nested.keys[3], u"n", 42u);
        seeds.Add(Formatted(nested));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RegData parsed;
    // Refusing the input is a valid outcome. The checks below apply to what the reader accepted.
    if (!RegParse(reinterpret_cast<const char*>(data), size, &parsed))
        return 0;
    TString<char> first;
    RegFormat(parsed, &first);
    RegData again;
    // Text that the writer made from accepted data must be accepted again.
    if (!RegParse(first.Str(), first.Length(), &again))
        abort();
    TString<char> second;
    RegFormat(again, &second);
    // Compares the two written texts and not the input, which may spell the same data differently.
    // The lengths come first, so memcmp stays within both texts.
    if (first.Length() != second.Length() || std::memcmp(first.Str(), second.Str(), first.Length()) != 0)
        abort();
    return 0;
}
