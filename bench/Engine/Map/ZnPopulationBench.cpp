// Ground cover. Population: the 16 chunks of a 6144-unit map with the
// tests' two zones (tiled grass, here over the whole map, and single
// bushes) placed and batched from scratch per iteration on four job-manager
// workers, against the same on one worker. Rows: every row of an encoded 512 x 512 zone
// read through the zone's row reader, against copying the same rows from
// raw bytes (what storing the coverage bytes unencoded would cost), and
// against a bare run decoder doing only what the encoding needs (no range
// checks), the floor of the format.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Core/Platform/Common/Thread.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Engine/Map/Zones/ZnTestSupport.h"

namespace {

void StartWorkers(unsigned threads) {
    static bool started = [] {
        ExeThreadStartup();
        MapRegisterModules(nullptr, 0);
        return true;
    }();
    (void)started;
    if (JmGetThreadCount() == threads)
        return;
    if (JmGetThreadCount())
        JmShutdown();
    JmSetupData setup;
    JmGetDefaultSetup(&setup);
    setup.jobThreads = threads;
    JmStartup(&setup);
}

void Populate(benchmark::State& state, unsigned threads) {
    StartWorkers(threads);
    zntest::ZoneChunk chunk = zntest::Meadow();
    // Grass over the whole map, in patches.
    zntest::ZoneDesc& grass = chunk.zones[0];
    grass.rect[0] = grass.rect[1] = 0;
    grass.rect[2] = grass.rect[3] = 128;
    grass.encode = true;
    grass.bytes.resize(128 * 128);
    for (size_t i = 0; i < grass.bytes.size(); ++i)
        grass.bytes[i] = (i / 128 + i % 128 / 8) % 3 ? zntest::Byte(0, i % 2, true) : 0;
    CMap* map = zntest::LoadMap(zntest::WriteZoneMap(&chunk));
    MapZoneContext* zones = zntest::Zones(map);
    zntest::Frame(map, 3000, 3000);  // zones in view
    MapZoneChunkMgr& chunks = zones->Chunks();
    unsigned instances = 0;
    for (auto _ : state) {
        chunks.SetWindow({0, 0, 0, 0});
        chunks.SetWindow({0, 0, 6144, 6144});
        chunks.PopulateChunks(zones->ZonesInView(), true);
        state.PauseTiming();
        instances = zones->Models().PendingCount();
        state.ResumeTiming();
    }
    state.counters["requests"] = instances;
    MapDestroy(map);
    state.SetItemsProcessed(int64_t(state.iterations()) * 16);
}

void ZonePopulation_Vl(benchmark::State& state) { Populate(state, 4); }
void ZonePopulation_Peer(benchmark::State& state) { Populate(state, 1); }

struct Rows {
    static constexpr uint32_t SIZE = 512;
    std::vector<uint8_t> raw = std::vector<uint8_t>(SIZE * SIZE);
    TArray<uint8_t> runs;
    TArray<PackMapZoneEncodingDataV22> rows;
    MapZone zone;
    std::vector<uint8_t> out = std::vector<uint8_t>(SIZE);

    Rows() {
        // Patches of ground cover: runs of 4 to 40 cells.
        std::mt19937 random(62);
        for (size_t i = 0; i < raw.size();) {
            const size_t run = 4 + random() % 37;
            const uint8_t value = random() % 3 ? zntest::Byte(random() % 3, random() % 4, random() % 2) : 0;
            for (size_t k = 0; k < run && i < raw.size(); ++k)
                raw[i++] = value;
        }
        MapZoneEncodeRows(raw.data(), SIZE, SIZE, &runs, &rows);
        PackMapZoneV22 record = {};
        const uint32_t rect[4] = {0, 0, SIZE, SIZE};
        std::memcpy(record.vertRect, rect, sizeof(rect));
        record.flagsCount = runs.Count();
        record.flags = runs.Data();
        record.encodeDataCount = rows.Count();
        record.encodeData = rows.Data();
        record.broadId = 1;
        zone.Fill(record, 1, {0, 0, 0, 0});
    }
};

void ZoneRows_Vl(benchmark::State& state) {
    Rows rows;
    for (auto _ : state) {
        for (uint32_t r = 0; r < Rows::SIZE; ++r) {
            rows.zone.ReadRow(r, 0, Rows::SIZE, rows.out.data());
            benchmark::DoNotOptimize(rows.out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Rows::SIZE * Rows::SIZE);
}

void ZoneRows_Peer(benchmark::State& state) {
    Rows rows;
    for (auto _ : state) {
        for (uint32_t r = 0; r < Rows::SIZE; ++r) {
            std::memcpy(rows.out.data(), rows.raw.data() + size_t{r} * Rows::SIZE, Rows::SIZE);
            benchmark::DoNotOptimize(rows.out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Rows::SIZE * Rows::SIZE);
}

void ZoneRowsFloor_Vl(benchmark::State& state) { ZoneRows_Vl(state); }

// What the encoding forces and nothing more: from the row's first run, fill
// each run's cells until the row is full.
void ZoneRowsFloor_Peer(benchmark::State& state) {
    Rows rows;
    for (auto _ : state) {
        for (uint32_t r = 0; r < Rows::SIZE; ++r) {
            const uint8_t* run = rows.runs.Data() + 2 * size_t{rows.rows[r].index};
            uint8_t* out = rows.out.data();
            uint32_t n = Rows::SIZE;
            uint32_t count = run[0] - rows.rows[r].offset;
            for (;;) {
                const uint32_t k = count < n ? count : n;
                std::memset(out, run[1], k);
                out += k;
                n -= k;
                if (!n)
                    break;
                run += 2;
                count = run[0];
            }
            benchmark::DoNotOptimize(rows.out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Rows::SIZE * Rows::SIZE);
}

// The ground cover's frame over a populated window (the 16 chunks of the
// population pair, in the 21 x 21 ring's slots), the camera moving a few
// units a frame: every slot's batches step their fades and take the new
// camera distance. Against the same calls made straight over the slots'
// batches (the work the update cannot leave out, written plainly).
struct UpdateRig {
    CMap* map = nullptr;
    MapZoneContext* zones = nullptr;
    UpdateRig() {
        StartWorkers(1);
        zntest::ZoneChunk chunk = zntest::Meadow();
        zntest::ZoneDesc& grass = chunk.zones[0];
        grass.rect[0] = grass.rect[1] = 0;
        grass.rect[2] = grass.rect[3] = 128;
        grass.encode = true;
        grass.bytes.resize(128 * 128);
        for (size_t i = 0; i < grass.bytes.size(); ++i)
            grass.bytes[i] = (i / 128 + i % 128 / 8) % 3 ? zntest::Byte(0, i % 2, true) : 0;
        map = zntest::LoadMap(zntest::WriteZoneMap(&chunk));
        zones = zntest::Zones(map);
        zntest::Frame(map, 3000, 3000);
        MapZoneChunkMgr& chunks = zones->Chunks();
        chunks.SetWindow({0, 0, 6144, 6144});
        chunks.PopulateChunks(zones->ZonesInView(), true);
    }
    ~UpdateRig() { MapDestroy(map); }
};

void ZoneUpdate_Vl(benchmark::State& state) {
    UpdateRig rig;
    MapZoneChunkMgr& chunks = rig.zones->Chunks();
    float x = 3000;
    for (auto _ : state) {
        x = x < 3200 ? x + 3 : 3000;
        chunks.UpdateCamera(0.016f, {x, 3000, -100}, false);
    }
}

void ZoneUpdate_Peer(benchmark::State& state) {
    UpdateRig rig;
    MapZoneChunkMgr& chunks = rig.zones->Chunks();
    const MapRect rect = rig.map->GetMapRect();
    float x = 3000;
    for (auto _ : state) {
        x = x < 3200 ? x + 3 : 3000;
        const Coord3f camera = {x, 3000, -100};
        for (unsigned i = 0; i < MAP_ZONE_SLOTS; ++i) {
            MapZoneChunk& slot = chunks.Slot(i);
            for (MapZoneModel* batch : slot.batches)
                batch->StepFade(0.016f);
            if (slot.cx < 0)
                continue;
            const float cx = static_cast<float>(slot.cx) * MAP_ZONE_CHUNK_UNITS + rect.x0 + MAP_ZONE_CHUNK_UNITS / 2;
            const float cy = static_cast<float>(slot.cy) * MAP_ZONE_CHUNK_UNITS + rect.y0 + MAP_ZONE_CHUNK_UNITS / 2;
            const float d = (camera.x - cx) * (camera.x - cx) + (camera.y - cy) * (camera.y - cy);
            for (MapZoneModel* batch : slot.batches)
                batch->SetDistance(camera, d, std::fabs(d - slot.lastDistance), true);
        }
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(ZoneUpdate_Vl)->Name("ZoneUpdate/Vl");
BENCHMARK(ZoneUpdate_Peer)->Name("ZoneUpdate/Peer");
BENCHMARK(ZonePopulation_Vl)->Name("ZonePopulation/Vl")->UseRealTime();
BENCHMARK(ZonePopulation_Peer)->Name("ZonePopulation/Peer")->UseRealTime();
BENCHMARK(ZoneRows_Vl)->Name("ZoneRows/Vl");
BENCHMARK(ZoneRows_Peer)->Name("ZoneRows/Peer");
BENCHMARK(ZoneRowsFloor_Vl)->Name("ZoneRowsFloor/Vl");
BENCHMARK(ZoneRowsFloor_Peer)->Name("ZoneRowsFloor/Peer");
