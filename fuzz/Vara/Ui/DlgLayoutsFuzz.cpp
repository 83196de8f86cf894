// Feeds arbitrary bytes to the preference context as the login server's
// account data, which holds the dialog manager's saved layouts ("dlog"):
// validated, opened, read by the dialog manager. After every import no
// layout is degenerate, every layout's rectangle is finite, and what the
// manager writes it reads back to the same bytes.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Engine/Event/Evt.h"
#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Services/TimeEvent/TimeEvent.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Pref/Pref.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "fuzz/FuzzSeeds.h"

namespace {

// The getAccountData callback reads the current input through these two. The bytes belong to the
// fuzzer and last only for one LLVMFuzzerTestOneInput call, so nothing may ask for account data
// outside it.
const uint8_t* s_input = nullptr;
uint32_t s_inputBytes = 0;

std::vector<uint8_t> Written(Ui::CDialogManager* manager) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    CTempHeap heap(1024);
    manager->ExportLayouts(writer, &heap);
    TArray<uint8_t> bytes;
    // A failed write must stop the run here: two failures in a row could leave two empty results,
    // which would compare as equal.
    if (!writer->WriteToBuffer(&bytes, PACK_BITNESS_32))
        abort();
    writer->Release();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

FuzzBytes SeedPack(const PrefPackDialog& record) {
    IPackFile* pack = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    const PackPrefCore core = {62094};
    pack->WriteChunk(PREF_CHUNK_CORE, PREF_CORE_VERSION, PACK_PREF_CORE_V0, &core);
    pack->WriteChunk(PREF_CHUNK_DIALOG, PREF_DIALOG_VERSION, PREF_PACK_DIALOG_V0, &record);
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_ACCOUNT, &count);
    pack->Strip(nullptr, nullptr, count, registrations);
    TArray<uint8_t> bytes;
    pack->WriteToBuffer(&bytes, PACK_BITNESS_32);
    pack->Release();
    return FuzzBytes(bytes.begin(), bytes.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    PackfileStartup();
    TimeEventStartup();
    EvtStartup();
    EvtContext* events = EvtContextCreate(0, 0, [](EvtArgs&, const void*) {}, 0, nullptr, nullptr, nullptr);
    EvtRunFrame(events, 0, TIME_FILETIME_2001 + 1);
    PrefReset();
    PrefServices services = {};
    // Captures nothing and reads the statics when called, so one installation at startup serves
    // each later input.
    services.getAccountData = [](TArray<uint8_t>* data) { data->Assign(s_input, s_inputBytes); };
    PrefSetServices(services);
    Ui::DialogManagerGet()->StartUp();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Eighteen records: anchored, centred, open, degenerate, extreme.
        PrefPackDialogEntry entries[Ui::DLMG_RECORDS] = {};
        // Record 4, for example, becomes 12, 40, 304, 24, 428.
        for (uint32_t i = 0; i < Ui::DLMG_RECORDS; ++i)
            entries[i] = {static_cast<uint8_t>(i * 3), static_cast<uint16_t>(10 * i), static_cast<uint16_t>(300 + i),
                          static_cast<uint16_t>(20 + i), static_cast<uint16_t>(400 + 7 * i)};
        // Edge values of 16 bits: read as signed, the first three would be -32768, 32767 and -1.
        entries[2] = {0x1F, 0x8000, 0x7FFF, 0xFFFF, 0};
        // Degenerate by its equal second and third values, where the loop had put 50 and 305.
        entries[5] = {0, 50, 50, 0, 100};
        seeds.Add(SeedPack(PrefPackDialog{Ui::DLMG_RECORDS, entries}));
        // A count below the full one, over the same array: it still takes in the extreme record 2
        // but stops before the degenerate record 5.
        seeds.Add(SeedPack(PrefPackDialog{3, entries}));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The length is kept in 32 bits, so a larger size would be cut short by the cast below.
    if (size > 0xFFFFFFFFu)
        return 0;
    s_input = data;
    s_inputBytes = static_cast<uint32_t>(size);
    CPrefContext* context = PrefContextGet();
    // Pulls the input in through getAccountData, so both statics must be set by now. The result is
    // not looked at: the checks below have to hold for rejected input too.
    context->ImportAccount();
    Ui::CDialogManager* manager = Ui::DialogManagerGet();
    for (uint32_t layout = 0; layout < Ui::DLMG_LAYOUTS; ++layout) {
        const Ui::DlmgLayout& record = manager->GetLayout(layout);
        if (Ui::DlmgIsDegenerate(record) || !std::isfinite(record.left) || !std::isfinite(record.top))
            abort();
        Rect2f rect;
        // Finite fields can still give a rectangle that is not, so the conversion is checked
        // separately, on a 1024 by 768 area.
        Ui::DlmgLayoutToRect(record, 1024, 768, &rect);
        if (!std::isfinite(rect.x0) || !std::isfinite(rect.y1))
            abort();
    }
    // Written, read back and written again: the same bytes.
    const std::vector<uint8_t> first = Written(manager);
    // Goes straight to the manager and not through the context.
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(first.size()), first.data());
    manager->ImportLayouts(pack);
    manager->ImportLayoutsDone();
    if (pack)
        pack->Release();
    // Compared with the first export, not with the input, whose bytes need not survive an import
    // unchanged.
    if (Written(manager) != first)
        abort();
    // Pairs with ImportAccount above, before the next input uses the same context.
    context->AccountLeave();
    return 0;
}
