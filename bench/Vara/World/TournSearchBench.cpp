// Reading a custom-server search answer of 200 servers: the program's reader
// (its XML parser and the packed records it hands on) against a pugixml parse
// that walks the same elements and converts the same values into plain
// records. The pair's ratio is printed after the run.

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Protocols/TrnSrch/TrnSrch.h"
#include "Services/RapidXml/XParser.h"
#include "Vara/World/Tournament/TournCliSearch.h"

namespace {

// Times reading one fixed search answer of 200 servers by two routes. Answer() builds the XML
// once, taking its ids from BenchGuid, and each round copies it into a scratch buffer and parses
// the copy. ReadOwn passes the tree to TournSearchPack and adds up the counts that reach
// CountRecord, so no records are kept. ReadPugixml walks its own tree and fills a vector of
// PugiServer, whose arrays are indexed by the name tables at the top of that function.
std::string BenchGuid(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n + 1, n);
    return text;
}

// 200 servers, each with its configuration, two maps and its four lists.
const std::string& Answer() {
    static std::string text;
    if (!text.empty())
        return text;
    text = "<Reply><Tournaments>";
    for (unsigned s = 0; s < 200; ++s) {
        text += "<Tournament Id='" + BenchGuid(s) + "' Name='Arena " + std::to_string(s) + "' State='Active'>" +
                "<Config CurrMapId='12' CurrPlayers='8' MinPlayers='2' ReservedSlots='1' RespawnTime='20' "
                "ScoreLimit='500' TeamSize='5' TimeLimit='15' RespawnType='1' Desc='Weekly arena night' OwnerId='" +
                BenchGuid(9000 + s) + "' ChargeTimeRemaining='7000' Password='1' Spectators='1' Autobalance='0'>" +
                "<Maps><Map>3</Map><Map>4</Map></Maps><GloryEnabled/></Config>";
        // These three lists hold the same four ids within a server: server 7 has 70 to 73 in each.
        // With the one guild that makes 13 entries a server, 2,600 in all.
        for (const char* list : {"Admins", "Banned", "Members"}) {
            text += std::string("<") + list + ">";
            for (unsigned e = 0; e < 4; ++e)
                text += "<Player Id='" + BenchGuid(s * 10 + e) + "' Time='130706293'/>";
            text += std::string("</") + list + ">";
        }
        text += "<Guilds><Guild Id='" + BenchGuid(s) + "'/></Guilds></Tournament>";
    }
    text += "</Tournaments></Reply>";
    return text;
}

// The user pointer must be the address of a uint64_t, as ReadOwn passes; only the last argument is
// added to it.
void CountRecord(void* user, uint32_t, const void*, uint32_t, const uint8_t*, uint32_t count) {
    *static_cast<uint64_t*>(user) += count;
}

void ReadOwn(benchmark::State& state) {
    TrnSrchStartup();
    const std::string& text = Answer();
    std::vector<char> copy(text.size() + 1);
    XParser parser;
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        const IXmlNode* body = parser.ClearAndParse(copy.data());
        uint64_t bytes = 0;
        TournSearchPack(body, 7, &CountRecord, &bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

// The same values into plain records, with pugixml.
struct PugiEntry {
    Guid id;
    uint64_t time;
};
struct PugiServer {
    Guid id, owner;
    // The 65 is also the size given to both StrConvertUtf8ToWide calls, so the three have to
    // change together.
    char16_t name[65], description[65];
    uint32_t state, flags, numbers[9];
    uint64_t charge;
    std::vector<uint32_t> maps;
    std::vector<PugiEntry> lists[4];
};

Guid PugiGuid(const pugi::xml_attribute& attribute) {
    Guid id = {};
    // Text that GuidFromStr refuses gives an all-zero id; clearing again drops anything a failed
    // read may have written.
    if (!GuidFromStr(attribute.as_string(), &id))
        id = {};
    return id;
}

void ReadPugixml(benchmark::State& state) {
    // A name's place here is its index in PugiServer::numbers, so both have nine entries.
    static const char* const NUMBERS[] = {"CurrMapId",   "CurrPlayers", "MinPlayers", "ReservedSlots", "RespawnTime",
                                          "RespawnType", "ScoreLimit",  "TeamSize",   "TimeLimit"};
    // A name's place here is its bit in the flags passed to TournSearchFlagsToMatch, so the order
    // matters. This answer sets Password (bit 4) and Spectators (bit 6), which makes 0x50.
    static const char* const FLAGS[] = {"Autobalance", "LockGear",    "LockSkills",    "DisableStats", "Password",
                                        "ReadyButton", "Spectators", "TournCommands", "ForceRespawn"};
    static const char* const LISTS[][2] = {{"Admins", "Player"}, {"Banned", "Player"}, {"Guilds", "Guild"},
                                           {"Members", "Player"}};
    const std::string& text = Answer();
    std::vector<char> copy(text.size() + 1);
    std::vector<PugiServer> servers;
    for (auto _ : state) {
        std::memcpy(copy.data(), text.c_str(), copy.size());
        pugi::xml_document doc;
        doc.load_buffer_inplace(copy.data(), text.size());
        // Keeps the vector's own storage for the next round but destroys the servers, so their map
        // and entry vectors are allocated anew each time.
        servers.clear();
        for (pugi::xml_node t : doc.document_element().child("Tournaments").children("Tournament")) {
            // The reference holds only until the next emplace_back, which may move the servers, so
            // it must not be kept past this pass.
            PugiServer& s = servers.emplace_back();
            s.id = PugiGuid(t.attribute("Id"));
            StrConvertUtf8ToWide(s.name, t.attribute("Name").as_string(), 65);
            const std::string stateName = t.attribute("State").as_string();
            // Anything but the two known words, a missing attribute included, becomes 2.
            s.state = stateName == "Active" ? 0 : stateName == "Inactive" ? 1 : 2;
            // A missing child gives a null pugixml node whose attributes read as their defaults,
            // so the lines below need no test for it.
            const pugi::xml_node config = t.child("Config");
            for (unsigned i = 0; i < 9; ++i)
                s.numbers[i] = config.attribute(NUMBERS[i]).as_uint();
            StrConvertUtf8ToWide(s.description, config.attribute("Desc").as_string(), 65);
            s.owner = PugiGuid(config.attribute("OwnerId"));
            s.charge = config.attribute("ChargeTimeRemaining").as_ullong();
            s.flags = 0;
            for (unsigned i = 0; i < 9; ++i)
                if (config.attribute(FLAGS[i]).as_int())
                    s.flags |= 1u << i;
            // The glory flag is inverted: it is set when the element is absent. It is added after
            // the translation because it is already a match flag. Each server here has the
            // element, so it stays clear.
            s.flags = TournSearchFlagsToMatch(s.flags) | (config.child("GloryEnabled") ? 0u : uint32_t{TOURN_MATCH_NO_GLORY});
            for (pugi::xml_node map : config.child("Maps").children("Map"))
                s.maps.push_back(map.text().as_uint());
            // The index into LISTS is also the index into s.lists, which puts guilds third.
            // Entries past 50 are walked but not stored; with at most four here, none is dropped.
            // Guild entries carry no Time and get 0.
            for (unsigned l = 0; l < 4; ++l)
                for (pugi::xml_node e : t.child(LISTS[l][0]).children(LISTS[l][1]))
                    if (s.lists[l].size() < 50)
                        s.lists[l].push_back({PugiGuid(e.attribute("Id")), e.attribute("Time").as_ullong()});
        }
        benchmark::DoNotOptimize(servers.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}

}  // namespace

BENCHMARK(ReadOwn)->Name("TournSearch/Read200Servers/Vl");
BENCHMARK(ReadPugixml)->Name("TournSearch/Read200Servers/Peer");
