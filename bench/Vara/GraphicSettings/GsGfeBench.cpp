// Reading the vendor's game-settings file into the registered options: the
// settings object's reader against pugixml doing the same walk (parse,
// resolution, every OPTION's Type, Name and Value looked up by name and
// parsed by type). The ratio is printed after the run (below 1: ours is
// faster).

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Vara/GraphicSettings/GsGfe.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// The settings object writes a sample document once, and both benchmarks then read that text back
// into their options. Each timed pass starts by copying the text afresh, since both readers are
// handed a writable buffer, so both sides pay for the same copy. The name lists feed both sides,
// but the starting values are typed in twice, in Register and in ReadPugixml, and have to be kept
// alike.
constexpr GfeEnumValue LEVELS[] = {{"lowest", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"highest", 4}};
constexpr const char* ENUMS[] = {"animation", "antiAliasing", "environment", "lodDistance", "postProc",
                                 "reflections", "sampling", "shaders", "shadows", "textureDetail",
                                 "charModelLimit", "charModelQuality", "frameLimit", "screenMode"};
constexpr const char* BOOLS[] = {"bestTextureFiltering", "depthBlur", "effectLod", "highResCharacter",
                                 "verticalSync"};

// The file the settings write, with every value the tool may change.
void Register(CGfeSettings* gfe) {
    // The 5 is the number of LEVELS, and 2 is the value of medium there; the peer's enum options
    // start at index 2 as well.
    for (const char* name : ENUMS)
        gfe->RegisterEnum(name, LEVELS, 5, 2);
    gfe->RegisterFloat("gamma", 0.5f, 3.5f, 1.0f);
    for (const char* name : BOOLS)
        gfe->RegisterBool(name, true);
    gfe->SetResolution(1920, 1080);
    gfe->SetRefreshRate(144);
}

// Built at the first call, which both benchmarks make before their loops, and then kept. The byte
// array comes with a count, so text is filled by length and needs no terminator in the bytes.
const std::string& Document() {
    static std::string text;
    if (text.empty()) {
        CGfeSettings gfe;
        gfe.Application().displayName = "Vorlane 2";
        gfe.Application().execCmd = "/opt/vl2/Vl2 -windowed";
        Register(&gfe);
        TArray<uint8_t> bytes;
        gfe.BuildText(&bytes);
        text.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    }
    return text;
}

void ReadOwn(benchmark::State& state) {
    BenchPlatformStartup();
    const std::string& text = Document();
    // One byte more than the text, for the terminator that c_str() supplies and the copy takes
    // along.
    std::vector<char> copy(text.size() + 1);
    CGfeSettings gfe;
    Register(&gfe);
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        benchmark::DoNotOptimize(gfe.ReadText(copy.data()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// The same options kept as a user of pugixml would: by name, typed.
struct PeerOption {
    std::string name;
    std::vector<std::string> names;
    uint32_t index;
    // Holds a Float as it is and a Bool as 0 or 1; an Enum uses index instead.
    float value;
};

void ReadPugixml(benchmark::State& state) {
    const std::string& text = Document();
    std::vector<char> copy(text.size() + 1);
    std::vector<PeerOption> options;
    for (const char* name : ENUMS)
        options.push_back({name, {"lowest", "low", "medium", "high", "highest"}, 2, 0});
    options.push_back({"gamma", {}, 0, 1.0f});
    for (const char* name : BOOLS)
        options.push_back({name, {}, 0, 1});
    uint32_t resolution[3] = {};
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        pugi::xml_document doc;
        // pugixml parses inside this buffer and its nodes point into it, so the buffer must
        // outlive doc and needs the original text again before the next parse.
        doc.load_buffer_inplace(copy.data(), text.size());
        // A missing child gives an empty node whose own lookups come back empty too, so the chain
        // needs no checks.
        const pugi::xml_node settings = doc.document_element().child("GAMESETTINGS");
        const pugi::xml_node res = settings.child("RESOLUTION");
        // as_uint returns its argument when the attribute is missing, so a gap in the file keeps
        // the last value.
        resolution[0] = res.attribute("Width").as_uint(resolution[0]);
        resolution[1] = res.attribute("Height").as_uint(resolution[1]);
        resolution[2] = res.attribute("RefreshRate").as_uint(resolution[2]);
        for (const pugi::xml_node option : settings.children("OPTION")) {
            const char* type = option.attribute("Type").value();
            const char* name = option.attribute("Name").value();
            const char* value = option.attribute("Value").value();
            for (PeerOption& peer : options) {
                if (peer.name != name)
                    continue;
                if (std::strcmp(type, "Enum") == 0) {
                    // An unknown level name matches nothing and leaves index as it was.
                    for (uint32_t i = 0; i < peer.names.size(); ++i) {
                        if (peer.names[i] == value)
                            peer.index = i;
                    }
                } else if (std::strcmp(type, "Float") == 0) {
                    peer.value = std::strtof(value, nullptr);
                } else if (std::strcmp(type, "Bool") == 0) {
                    peer.value = std::strcmp(value, "true") == 0;
                }
            }
        }
        benchmark::DoNotOptimize(options.data());
        benchmark::DoNotOptimize(resolution);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

}  // namespace

BENCHMARK(ReadOwn)->Name("GfeRead/VsPugixml/Vl");
BENCHMARK(ReadPugixml)->Name("GfeRead/VsPugixml/Peer");
