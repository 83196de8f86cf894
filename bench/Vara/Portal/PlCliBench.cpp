// The portal model against a plain standard-container model of the same
// data: applying the membership events of a thousand-member channel (the
// packed records the glue posts, unpacked and applied), and a sweep of ten
// thousand users that nothing holds any more. Both sides unpack the same
// records; the peer keeps users in std::unordered_map and members in
// std::vector, with no listeners, watches or exclusive places.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Services/Msg/MsgPack.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/Portal.h"
#include "bench/Support/BenchPlatform.h"

namespace {

using namespace PortalClient;

struct Record {
    uint32_t kind;
    std::vector<uint8_t> payload;
};

void Collect(void* user, uint32_t kind, const void* arg, uint32_t argBytes, const uint8_t* bytes, uint32_t count) {
    TArray<uint8_t> payload;
    PlEventMakePayload(arg, argBytes, bytes, count, &payload);
    static_cast<std::vector<Record>*>(user)->push_back(
        {kind, std::vector<uint8_t>(payload.Data(), payload.Data() + payload.Count())});
}

std::string Id(unsigned n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-0000-0000-%012X", n, n);
    return text;
}

// The records of one channel event: the channel (49) and its end (50).
std::vector<Record> ChannelRecords(const std::string& name, unsigned firstUser, unsigned members) {
    BenchPlatformStartup();
    PortalModelStartup();
    std::string xml = "<Event><Channel>" + name + "</Channel><Type>grp:Member</Type><NewBeginning/><Members>";
    for (unsigned i = 0; i < members; ++i)
        xml += "<User><UserId>" + Id(firstUser + i) + "</UserId><UserName>m" + std::to_string(i) +
               "</UserName><Role>member</Role></User>";
    xml += "</Members></Event>";
    XParser parser(1 << 20, 1 << 20);
    TArray<uint8_t> buffer;
    CTempHeap heap(1 << 16);
    std::vector<Record> records;
    PlEventPackChannel(parser.Parse(xml.data()), &buffer, &heap, 0, &Collect, &records);
    return records;
}

void Apply(CContext* context, const std::vector<Record>& records) {
    for (const Record& r : records)
        context->OnPortalNetEvent(r.kind, r.payload.data(), static_cast<uint32_t>(r.payload.size()));
}

// ---- The standard-container model ----

struct GuidHash {
    size_t operator()(const Guid& id) const {
        uint64_t a, b;
        std::memcpy(&a, &id, 8);
        std::memcpy(&b, reinterpret_cast<const uint8_t*>(&id) + 8, 8);
        return a * 0x9E3779B97F4A7C15ull ^ b;
    }
};
struct GuidEqual {
    bool operator()(const Guid& a, const Guid& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};
struct StdChannel;
struct StdUser {
    std::u16string name;
    std::vector<std::pair<StdChannel*, uint32_t>> channels;
};
struct StdChannel {
    uint32_t type = 0;
    std::vector<StdUser*> members;
};
struct StdModel {
    std::unordered_map<Guid, StdUser, GuidHash, GuidEqual> users;
    std::unordered_map<std::u16string, StdChannel> channels;
    MsgBlockHeap buffer;

    void Apply(const std::vector<Record>& records) {
        for (const Record& r : records) {
            PlEventUnpacked event;
            if (!PlEventUnpack(r.kind, r.payload.data(), static_cast<uint32_t>(r.payload.size()), &buffer, &event))
                continue;
            if (r.kind != PL_EVENT_CHANNEL)
                continue;
            const auto& record = *static_cast<const PlEvChannel*>(event.record);
            StdChannel& channel = channels[event.channelName];
            channel.type = record.channelType;
            for (unsigned i = 0; i < record.memberCount; ++i) {
                const PlChannelMember& member = record.members[i];
                StdUser& user = users[member.userId];
                if (user.name.empty())
                    user.name = member.userName;
                bool found = false;
                for (const auto& membership : user.channels)
                    found = found || membership.first == &channel;
                if (!found) {
                    channel.members.push_back(&user);
                    user.channels.push_back({&channel, member.role});
                }
            }
        }
    }
};

void ChannelMembership_Vl(benchmark::State& state) {
    const auto records = ChannelRecords("party", 1000, 1000);
    for (auto _ : state) {
        CContext context{ContextHooks{}};
        Apply(&context, records);
        benchmark::DoNotOptimize(context.UserCount());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void ChannelMembership_Peer(benchmark::State& state) {
    const auto records = ChannelRecords("party", 1000, 1000);
    for (auto _ : state) {
        StdModel model;
        model.Apply(records);
        benchmark::DoNotOptimize(model.users.size());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

// Ten channels of a thousand, then each named again with no members: ten
// thousand users that only the sweep removes.
std::vector<Record> SweepSetup() {
    std::vector<Record> records;
    for (unsigned c = 0; c < 10; ++c) {
        const std::string name = "room" + std::to_string(c);
        for (Record& r : ChannelRecords(name, 100000 + c * 1000, 1000))
            records.push_back(std::move(r));
    }
    for (unsigned c = 0; c < 10; ++c) {
        for (Record& r : ChannelRecords("room" + std::to_string(c), 0, 0))
            records.push_back(std::move(r));
    }
    return records;
}

void SweepUsers_Vl(benchmark::State& state) {
    const auto records = SweepSetup();
    for (auto _ : state) {
        state.PauseTiming();
        auto context = std::make_unique<CContext>(ContextHooks{});
        Apply(context.get(), records);
        state.ResumeTiming();
        context->Sweep();
        benchmark::DoNotOptimize(context->UserCount());
        state.counters["left"] = context->UserCount();
        state.PauseTiming();
        context.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

void SweepUsers_Peer(benchmark::State& state) {
    const auto records = SweepSetup();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<StdModel>();
        model->Apply(records);
        // The peer's picture after the empty lists: no memberships left.
        for (auto& entry : model->users)
            entry.second.channels.clear();
        state.ResumeTiming();
        std::erase_if(model->users, [](const auto& entry) { return entry.second.channels.empty(); });
        benchmark::DoNotOptimize(model->users.size());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

BENCHMARK(ChannelMembership_Vl)->Name("Portal/ChannelMembership/Vl");
BENCHMARK(ChannelMembership_Peer)->Name("Portal/ChannelMembership/Peer");
BENCHMARK(SweepUsers_Vl)->Name("Portal/SweepUsers/Vl");
BENCHMARK(SweepUsers_Peer)->Name("Portal/SweepUsers/Peer");

}  // namespace
