// A damaged script file started and driven by random requests: the first
// bytes are the requests (two bytes each: what, and an argument byte), the
// rest is the script file. Every request a game or a built-in can make is
// among them, with names of the file and names it lacks, and numbers that
// include NaN, infinities and huge values.

#include <cmath>
#include <limits>

#include "fuzz/Engine/Audio/AuScriptFuzz.h"
#include "fuzz/FuzzSeeds.h"

namespace {

using Audio::CScript;

// Splits each input into a request count, that many request pairs and a script file, registers the
// file as s.amx and plays it. Request then turns each pair into one call on the script, taking its
// name from this table and its numbers from Number. The clock is updated after each request, and
// the engine's scripts are cleared once the input is done. The last entry is the invalid token, so
// requests also arrive without a usable name.
constexpr Token64 NAMES[] = {Token64("m"), Token64("n"), Token64("h"), Token64("i"),
                             Token64("z"), Token64("k"), Token64("s"), TOKEN64_INVALID};

float Number(uint8_t b) {
    // Bytes 0 to 7 pick a special value, and the rest give steps of a sixteenth: 8 gives 0, 24
    // gives 1 and 255 gives 15.4375.
    constexpr float SPECIAL[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, -1.0f, 0.0f, 300.0f};
    return b < 8 ? SPECIAL[b] : static_cast<float>(b - 8) / 16.0f;
}

void Request(CScript* s, uint8_t what, uint8_t arg) {
    // One byte chooses both name and number, so they are tied: 3 gives the token "i" with 1e30,
    // while 42 gives "h" with 2.125.
    const Token64 name = NAMES[arg % 8];
    const float x = Number(arg);
    unsigned timed = 0;
    unsigned states = 0;
    switch (what % 24) {
        case 0: s->Play(); break;
        case 1: s->Stop(); break;
        case 2: s->StopFade(x); break;
        case 3: s->Pause(); break;
        case 4: s->Resume(); break;
        case 5: s->PlayHandler(name); break;
        case 6: s->PlayMetaSound(name); break;
        case 7: s->PlayMetaSoundEx(name, x, x, x); break;
        case 8: s->PlayMetaSoundFile(name, arg); break;
        case 9: s->PlayInstrument(name, x, x); break;
        case 10: s->PlayNote(arg, x); break;
        case 11: s->StopNote(arg); break;
        case 12: s->PlayRandomInstrument(name, x); break;
        case 13: s->SetCue(name, x, (arg & 1) != 0); break;
        case 14: s->SetScale(x); break;
        case 15: s->SetInheritedVolume(x, x); break;
        case 16: s->SetScriptPropertyNumber(name, x); break;
        case 17: s->StopMetaSound(name); break;
        case 18: s->CacheMetaSound(name); break;
        case 19: s->UnCacheMetaSound(name); break;
        // The XOR gives a second number from the same byte: 0x55 passes 4.8125 as x and NaN here.
        // The two counters start at zero for each request, so no trigger progress carries over.
        case 20: s->FireTriggerKey(&timed, &states, name, x, Number(arg ^ 0x55), 0.0f); break;
        case 21: s->SetMetaSoundLoopCue(name, name, x); break;
        case 22: s->CancelLoopingMetaSound(name); break;
        default: Audio::AuScriptsUpdate(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes seed = {8, 0, 0, 0, 5, 2, 6, 0, 23, 0, 13, 12, 23, 0, 9, 40};
        const std::vector<uint8_t> file = AuFuzz::SeedScript();
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.Add(seed);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    AuFuzz::ScriptEngine();
    // The count is cut to the bytes that exist: a first byte of 8 in an input of 10 bytes gives 9,
    // not 16. The loop below then runs four whole pairs and ignores the odd byte, and the script
    // file is empty.
    const size_t requests = data[0] * 2u < size - 1 ? data[0] * 2u : size - 1;
    AuFuzz::Files()[u"s.amx"] = std::vector<uint8_t>(data + 1 + requests, data + size);
    AuFuzz::Files()[u"sub.amx"] = AuFuzz::SeedScript();
    CScript* s = Audio::AudioPlayScript(u"s.amx", nullptr, 0);
    // A file that gives no script skips the requests, but the engine is still cleared below.
    if (s) {
        Audio::AuScriptsUpdate();
        for (size_t i = 0; i + 1 < requests; i += 2) {
            Request(s, data[1 + i], data[2 + i]);
            AuTimeUpdate();
        }
        Audio::AuScriptsUpdate();
        s->Release();
    }
    AuFuzz::ScriptEngineClear();
    return 0;
}
