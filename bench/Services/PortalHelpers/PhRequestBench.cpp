// Building portal requests: the request helpers writing a channel join and a
// ladder query into the transport's message writer, against pugixml building
// the same document and writing it, unformatted, after the same request line
// and header. Each Vl/Peer pair gets its ratio printed after the run.

#include "Core/Platform/Common/Startup.h"
#include "Services/InetMsg/InetMsgOut.h"
#include "Services/PortalHelpers/PhChannel.h"
#include "Services/PortalHelpers/PhCommon.h"
#include "Services/PortalHelpers/PhLadder.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

// The same id in two forms: the request helpers take the Guid, while the pugixml side writes
// PH_BENCH_GT. The two must be changed together, or the sides stop building the same document. The
// first two bytes of the array form the fourth text group (0102) and the other six form the last
// (030405060708).
constexpr Guid PH_BENCH_G = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr char PH_BENCH_GT[] = "12345678-9ABC-DEF0-0102-030405060708";

// Held as a function-local static, so the startup runs on the first call of a benchmark function,
// outside its timed loop, and not again when the library calls that function with other iteration
// counts. Each function has a static of its own, so PhCommonStartup can run several times in one
// process.
struct PhBenchStart {
    PhBenchStart() { PhCommonStartup(); }
};

// pugixml's writer into a string, as a user would write one.
struct PhBenchWriter final : pugi::xml_writer {
    // Not owned. It must be set before the document is saved, and the string must outlive that
    // save.
    std::string* out;
    // Appends because pugixml may hand over the output in several chunks.
    void write(const void* data, size_t size) override { out->append(static_cast<const char*>(data), size); }
};

void JoinOwn(benchmark::State& state) {
    static PhBenchStart start;
    // The channel and the join are filled once, before the loop, so only building the message is
    // timed.
    PhChannelRef channel;
    channel.SetName(u"party-lobby");
    PhChannelJoin join;
    join.type = 4;
    join.user.SetName(u"Player Name");
    join.user.id = PH_BENCH_G;
    join.role = 4;
    join.text = "Let me in, please";
    join.force = true;
    for (auto _ : state) {
        // A fresh message for each pass, so its construction and destruction are timed too, as the
        // other side's string and document are.
        CInetMsgOut msg;
        PhChannelBuildJoin(&msg, channel, join);
        benchmark::DoNotOptimize(msg.TotalBytes());
    }
}

void JoinPugixml(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = "P /Channel/Join STS/1.0\r\nt:$party-lobby\r\n";
        pugi::xml_document doc;
        pugi::xml_node request = doc.append_child("Request");
        request.append_child("UserId").text().set(PH_BENCH_GT);
        request.append_child("UserName").text().set("Player Name");
        request.append_child("UserRole").text().set("member");
        request.append_child("Type").text().set("vl2:Party.Ui?");
        request.append_child("Text").text().set("Let me in, please");
        // A flag with no text: its presence is the value, and the raw format writes it as
        // <Force/>.
        request.append_child("Force");
        std::string body;
        PhBenchWriter writer;
        writer.out = &body;
        // Without format_no_declaration pugixml would put an XML declaration in front of the root,
        // and format_raw leaves out indents and line breaks.
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        // The length header stands before the body but counts its bytes, so the body has to be
        // written to a string of its own first.
        text += "l:" + std::to_string(body.size()) + "\r\n\r\n" + body;
        benchmark::DoNotOptimize(text.size());
    }
}

void LadderOwn(benchmark::State& state) {
    static PhBenchStart start;
    for (auto _ : state) {
        CInetMsgOut msg;
        // The request is given the message's address, so the message is declared first and is
        // destroyed last.
        CLadderRequest request(&msg, 7, PH_BENCH_G);
        for (unsigned i = 0; i < 8; ++i)
            request.m_groupFilters.Add(PH_BENCH_G);
        request.m_rankFilter = 3;
        request.AddPart(PH_BOARD_PART_RANK);
        request.AddPart(PH_BOARD_PART_NAME);
        request.SetPage(100, 50);
        request.Build();
        benchmark::DoNotOptimize(msg.TotalBytes());
    }
}

void LadderPugixml(benchmark::State& state) {
    // Built once outside the loop, so joining the "$" prefix to the id is not timed.
    const std::string group = std::string("$") + PH_BENCH_GT;
    for (auto _ : state) {
        std::string text = std::string("P /Ladder/GetBoardInfo STS/1.0\r\nt:7$vl2cn:") + PH_BENCH_GT + "\r\n";
        pugi::xml_document doc;
        pugi::xml_node request = doc.append_child("Request");
        pugi::xml_node parts = request.append_child("Parts");
        parts.append_child("Rank");
        parts.append_child("Name");
        // The filters nest: an "And" holds an "Or" of eight group filters and, beside it, the rank
        // filter. A row would have to match one of the groups and also the rank.
        pugi::xml_node both = request.append_child("Filter");
        both.append_attribute("type").set_value("And");
        pugi::xml_node any = both.append_child("Filter");
        any.append_attribute("type").set_value("Or");
        for (unsigned i = 0; i < 8; ++i) {
            pugi::xml_node filter = any.append_child("Filter");
            filter.append_attribute("type").set_value("Group");
            filter.text().set(group.c_str());
        }
        pugi::xml_node rank = both.append_child("Filter");
        rank.append_attribute("type").set_value("Rank");
        rank.append_attribute("opereator").set_value("Equals");
        rank.text().set(3u);
        // The counterpart of SetPage(100, 50): offset 100, limit 50.
        pugi::xml_node chunk = request.append_child("Chunk");
        chunk.append_attribute("type").set_value("Page");
        chunk.append_child("Offset").text().set(100u);
        chunk.append_child("Limit").text().set(50u);
        std::string body;
        PhBenchWriter writer;
        writer.out = &body;
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        text += "l:" + std::to_string(body.size()) + "\r\n\r\n" + body;
        benchmark::DoNotOptimize(text.size());
    }
}

// The frame every request pays, whatever its body: the message writer with
// the request line, the target header, an empty "Request" element and the
// length header (what the transport's message type forces), against the
// same bytes appended to a string.
void FrameOwn(benchmark::State& state) {
    static PhBenchStart start;
    PhChannelRef channel;
    channel.SetName(u"party-lobby");
    for (auto _ : state) {
        CInetMsgOut msg;
        PhChannelSetRequestPath(&msg, PH_CHANNEL_JOIN);
        PhCommonWriteChannelTarget(&msg, channel);
        // Nothing is written between begin and end, which leaves the "Request" element empty.
        PhCommonBeginRequest(&msg);
        PhCommonEndRequest(&msg);
        benchmark::DoNotOptimize(msg.TotalBytes());
    }
}

void FramePugixml(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = "P /Channel/Join STS/1.0\r\nt:$party-lobby\r\n";
        pugi::xml_document doc;
        doc.append_child("Request");
        std::string body;
        PhBenchWriter writer;
        writer.out = &body;
        doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
        // The body here is <Request/>, 10 bytes, so the header reads "l:10".
        text += "l:" + std::to_string(body.size()) + "\r\n\r\n" + body;
        benchmark::DoNotOptimize(text.size());
    }
}

}  // namespace

// The two names of a pair differ only in the last part, Vl or Peer. The frame uses the same path
// and channel as ChannelJoin, so the difference between those results is roughly the cost of the
// join's body.
BENCHMARK(FrameOwn)->Name("PortalRequest/EmptyRequestFrame/Vl");
BENCHMARK(FramePugixml)->Name("PortalRequest/EmptyRequestFrame/Peer");
BENCHMARK(JoinOwn)->Name("PortalRequest/ChannelJoin/Vl");
BENCHMARK(JoinPugixml)->Name("PortalRequest/ChannelJoin/Peer");
BENCHMARK(LadderOwn)->Name("PortalRequest/LadderQuery/Vl");
BENCHMARK(LadderPugixml)->Name("PortalRequest/LadderQuery/Peer");
