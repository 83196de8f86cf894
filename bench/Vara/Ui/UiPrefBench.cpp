// The account chunk "uxac": the UI context importing a stored record (the
// chunk locked in its pack, every field through its table into the context)
// and exporting it again (packed into a new record written to a pack), against
// the floor that locks the same chunk, copies its bytes and writes the copy.
// The ratio is printed after the run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/UiContext.h"
#include "bench/Support/BenchPlatform.h"

namespace {

// A current-version account pack as the preference context hands it over.
struct AccountPack {
    std::vector<uint8_t> bytes;
    IPackFile* pack = nullptr;

    AccountPack() {
        BenchPlatformStartup();
        PrefRegisterClientChunks();
        uint32_t ids[12];
        for (uint32_t i = 0; i < 12; ++i)
            ids[i] = 1000 + i;
        PrefPackUxAccount record = {};
        record.flags = 0x0000'3FFF'5A5A'A5A5ull;
        record.cameraDistance = 30000;
        record.cameraRotation = 90;
        record.cameraShift = 25;
        record.guildRosterFilter = 0xAB;
        record.worldMapFilterBits = 0x3C;
        record.teamColorMode = 2;
        record.achievementCount = 12;
        record.achievements = ids;
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
        writer->WriteChunk(PREF_CHUNK_UX_ACCOUNT, PREF_UX_ACCOUNT_VERSION, PREF_PACK_UX_ACCOUNT_V12, &record);
        TArray<uint8_t> out;
        writer->WriteToBuffer(&out, PACK_BITNESS_32);
        writer->Release();
        bytes.assign(out.begin(), out.end());
        pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
        pack->Filter(1, PrefFindRegistration(PREF_LOCATION_ACCOUNT, PREF_CHUNK_UX_ACCOUNT), nullptr);
    }
};

AccountPack& Pack() {
    static AccountPack pack;
    return pack;
}

void ImportExport(benchmark::State& state) {
    IPackFile* pack = Pack().pack;
    UiReset();
    Ui::UiHooks hooks = {};
    hooks.setDirty = [](EPrefLocation, unsigned) {};
    Ui::UiSetHooks(hooks);
    Ui::CContext* ui = UiContextGet();
    CTempHeap heap(1024);
    for (auto _ : state) {
        ui->ImportLocation(PREF_LOCATION_ACCOUNT, pack);
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
        ui->ExportLocation(PREF_LOCATION_ACCOUNT, writer, &heap);
        writer->Release();
        heap.FreeAll();
    }
}

// The floor: the same chunk locked, its record and achievements copied, the
// copy written to a new pack.
void CopyBytes(benchmark::State& state) {
    IPackFile* pack = Pack().pack;
    CTempHeap heap(1024);
    for (auto _ : state) {
        uint32_t size = 0;
        const void* stored = pack->LockChunk(PREF_CHUNK_UX_ACCOUNT, PREF_UX_ACCOUNT_VERSION, &size);
        PrefPackUxAccount copy;
        std::memcpy(&copy, stored, sizeof copy);
        const uint32_t count = copy.achievementCount;
        auto* ids = static_cast<uint32_t*>(heap.Alloc(count * sizeof(uint32_t)));
        std::memcpy(ids, copy.achievements, count * sizeof(uint32_t));
        copy.achievements = ids;
        pack->UnlockChunk(PREF_CHUNK_UX_ACCOUNT);
        IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
        writer->WriteChunk(PREF_CHUNK_UX_ACCOUNT, PREF_UX_ACCOUNT_VERSION, PREF_PACK_UX_ACCOUNT_V12, &copy);
        writer->Release();
        heap.FreeAll();
        benchmark::DoNotOptimize(copy);
    }
}

}  // namespace

BENCHMARK(ImportExport)->Name("UiAccountChunk/VsCopyFloor/Vl");
BENCHMARK(CopyBytes)->Name("UiAccountChunk/VsCopyFloor/Peer");
