// The portal model against a plain standard-container model of the same
// data: applying the membership events of a thousand-member channel (the
// packed records the glue posts, unpacked and applied), and a sweep of ten
// thousand users that nothing holds any more. Both sides unpack the same
// records; the peer keeps users in std::unordered_map and members in
// std::vector, with no listeners, watches or exclusive places.
//
// The floor pairs measure the same runs of the model against a peer that
// does the work the model's objects force on it and the plain map skips: a
// user is a record of the model user's size built with its defaults (names
// of 72 characters, the alias, the two game-data blocks), its membership list
// is allocated sixteen records at a time, a channel keeps member records that
// point back into the users' lists, the sweep first collects the users it may
// delete and then removes each from its table, and emptying the model takes
// every user out of its channels before freeing it.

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

// The peers read the same records: `apply(event, record)` for each channel
// record that unpacks.
template <class F>
void ForEachChannel(const std::vector<Record>& records, MsgBlockHeap* buffer, F&& apply) {
    for (const Record& r : records) {
        PlEventUnpacked event;
        if (!PlEventUnpack(r.kind, r.payload.data(), static_cast<uint32_t>(r.payload.size()), buffer, &event))
            continue;
        if (r.kind == PL_EVENT_CHANNEL)
            apply(event, *static_cast<const PlEvChannel*>(event.record));
    }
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
        ForEachChannel(records, &buffer, [&](const PlEventUnpacked& event, const PlEvChannel& record) {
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
        });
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

// ---- The floor peer ----

struct FloorChannel;
struct FloorMembership {
    FloorChannel* channel;
    uint32_t role;
    bool stale;
    unsigned memberIndex;
};
struct FloorUser {
    explicit FloorUser(const Guid& userId) : id(userId) { memberships.reserve(16); }
    Guid id;
    std::vector<FloorMembership> memberships;
    // The rest of a model user: names, alias, game data, presence words.
    uint8_t record[sizeof(CUser) - sizeof(Guid) - sizeof(std::vector<FloorMembership>)] = {};
};
struct FloorMember {
    FloorUser* user;
    uint32_t data;
    bool stale;
    void* appData;
};
struct FloorChannel {
    uint32_t type = 0;
    std::vector<FloorMember> members;
};
struct FloorModel {
    std::unordered_map<Guid, FloorUser*, GuidHash, GuidEqual> users;
    std::unordered_map<std::u16string, FloorChannel> channels;
    MsgBlockHeap buffer;

    ~FloorModel() {
        std::vector<FloorUser*> all;
        for (auto& entry : users)
            all.push_back(entry.second);
        for (FloorUser* user : all)
            Destroy(user);
    }
    void Leave(FloorUser* user, FloorChannel* channel) {
        for (size_t i = 0; i < user->memberships.size(); ++i) {
            if (user->memberships[i].channel != channel)
                continue;
            const unsigned index = user->memberships[i].memberIndex;
            channel->members[index] = channel->members.back();
            channel->members.pop_back();
            if (index < channel->members.size()) {
                FloorUser* moved = channel->members[index].user;
                for (auto& membership : moved->memberships) {
                    if (membership.channel == channel)
                        membership.memberIndex = index;
                }
            }
            user->memberships[i] = user->memberships.back();
            user->memberships.pop_back();
            return;
        }
    }
    void Destroy(FloorUser* user) {
        while (!user->memberships.empty())
            Leave(user, user->memberships.back().channel);
        users.erase(user->id);
        delete user;
    }
    void Apply(const std::vector<Record>& records) {
        ForEachChannel(records, &buffer, [&](const PlEventUnpacked& event, const PlEvChannel& record) {
            FloorChannel& channel = channels[event.channelName];
            channel.type = record.channelType;
            for (auto& member : channel.members)
                member.stale = true;
            for (unsigned i = 0; i < record.memberCount; ++i) {
                const PlChannelMember& member = record.members[i];
                FloorUser*& user = users[member.userId];
                if (!user)
                    user = new FloorUser(member.userId);
                bool found = false;
                for (auto& membership : user->memberships) {
                    if (membership.channel == &channel) {
                        found = true;
                        membership.stale = false;
                        channel.members[membership.memberIndex].stale = false;
                    }
                }
                if (!found) {
                    channel.members.push_back({user, 0, false, nullptr});
                    user->memberships.push_back(
                        {&channel, member.role, false, static_cast<unsigned>(channel.members.size() - 1)});
                }
            }
            // A full list: the members it no longer names leave.
            for (size_t i = channel.members.size(); i-- > 0;) {
                if (i < channel.members.size() && channel.members[i].stale)
                    Leave(channel.members[i].user, &channel);
            }
        });
    }
    void Sweep() {
        std::vector<FloorUser*> deletable;
        for (auto& entry : users) {
            if (entry.second->memberships.empty())
                deletable.push_back(entry.second);
        }
        for (FloorUser* user : deletable)
            Destroy(user);
    }
};

void ChannelMembership_Floor(benchmark::State& state) {
    const auto records = ChannelRecords("party", 1000, 1000);
    for (auto _ : state) {
        FloorModel model;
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

void SweepUsers_Floor(benchmark::State& state) {
    const auto records = SweepSetup();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<FloorModel>();
        model->Apply(records);
        state.ResumeTiming();
        model->Sweep();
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
BENCHMARK(ChannelMembership_Vl)->Name("Portal/ChannelMembershipFloor/Vl");
BENCHMARK(ChannelMembership_Floor)->Name("Portal/ChannelMembershipFloor/Peer");
BENCHMARK(SweepUsers_Vl)->Name("Portal/SweepUsersFloor/Vl");
BENCHMARK(SweepUsers_Floor)->Name("Portal/SweepUsersFloor/Peer");

}  // namespace
