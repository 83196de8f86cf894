// Arbitrary bytes as a movement history file: whatever the XML says (rows,
// names, map ids in any radix, history lines of any shape), the load ends
// with a report or a refusal, every segment it kept has its marker, and a
// clear leaves nothing behind.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Vara/World/Debug/DiCliContext.h"
#include "Vara/World/Debug/MoveHist.h"
#include "fuzz/Vara/World/WldFuzzFamily.h"

namespace {

WldFuzz::CFamily s_family;
std::u16string s_path;

void MakeSeeds(CFuzzSeeds& seeds) {
    seeds.Add(FuzzText("<Histories><Row><CharName>Hero</CharName><MapID>0</MapID><HistoryData>S\n100 0 0 0 0 0\n"
                       "110 1 10 0 0 3221225472\nC\n100 0 5 5 0 0\n</HistoryData></Row>"
                       "<Row><CharName>Hero</CharName><MapID>0x0</MapID><HistoryData>S\n111 0 1 1 1 0\n"
                       "</HistoryData></Row></Histories>"));
    seeds.Add(FuzzText("<Row><CharName>Hero</CharName><MapID>00</MapID><HistoryData>C\n1 0 -2147483648 0 0 0\n"
                       "2 0 -2147483648 0 0 0\n</HistoryData></Row>"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WldFuzz::StartFamily(&s_family, 562, 572);
    const std::string path = "/tmp/movehist-fuzz-" + std::to_string(getpid()) + ".xml";
    s_path.assign(path.begin(), path.end());
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(s_path.begin(), s_path.end());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    MoveHistCounts counts{};
    if (MovementHistoryLoad(s_path.c_str(), u"Hero", &counts)) {
        DebugInfoClient::CContext* di = DebugInfoClientContext();
        if (di->GetMovingShapeCount() != counts.segments[0] + counts.segments[1])
            std::abort();
        di->Advance(16);
    }
    MovementHistoryClearAll();
    DebugInfoClientContext()->Advance(0);
    if (MovementHistoryCount() || DebugInfoClientContext()->GetMovingShapeCount() ||
        DebugInfoClientContext()->GetTimedShapeCount())
        std::abort();
    std::remove(path.c_str());
    return 0;
}
