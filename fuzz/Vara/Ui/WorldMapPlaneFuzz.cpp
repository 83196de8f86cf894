// A world-map zoom plane over arbitrary page tables and views: image sizes
// on and off the 512 grid, pages present or missing, loading or loaded,
// images ready or not, views anywhere (non-finite, huge, inverted), frame
// times of any sign, areas marked dirty and chunk limits of any size, the
// plane active or not, interior overlays of any page bounds and scale
// added, removed and cleared, and interior modes. Nothing may reach an assertion; every chunk lies
// inside the grid with an opacity in [0, 1], and the wanted range inside
// the chunk counts.
//
// Input: the image's width and height (words), its second layer's shift,
// the chunk limit, then steps of one opcode byte each with its operands.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "Vara/Ui/Services/WorldMapRenderer/WorldMapItemImagePaged.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

using namespace Ui::WorldMap;

// The pages the input says, each loaded once asked for a second time.
struct PageTable {
    bool ready = true;
    std::set<uint32_t> missing;
    std::set<uint32_t> asked;
};
PageTable s_table;

class CFuzzImage final : public IWmPlaneImage {
public:
    bool IsReady() override { return s_table.ready; }
    bool HasPage(uint32_t, Coord2u page) override { return !s_table.missing.count((page.y << 16) ^ page.x); }
    bool RequestPage(uint32_t, Coord2u page) override { return !s_table.asked.insert((page.y << 16) ^ page.x).second; }
    GrTexture* GetPage(uint32_t, Coord2u page) override {
        // Compared, never used.
        return reinterpret_cast<GrTexture*>(uintptr_t(((page.y << 16) ^ page.x) + 1) * 16);
    }
    void Release() override { delete this; }
};

// An interior's image: the pages the input bounds, of any order or size.
class CFuzzOverlay final : public IWmPlaneImage {
public:
    CFuzzOverlay(Coord2u first, Coord2u last) : m_first(first), m_last(last) {}
    bool IsReady() override { return s_table.ready; }
    bool HasPage(uint32_t, Coord2u page) override {
        return page.x >= m_first.x && page.x <= m_last.x && page.y >= m_first.y && page.y <= m_last.y;
    }
    bool RequestPage(uint32_t, Coord2u) override { return true; }
    GrTexture* GetPage(uint32_t, Coord2u) override { return reinterpret_cast<GrTexture*>(uintptr_t(0x40)); }
    bool GetPageBounds(uint32_t, Coord2u* first, Coord2u* last) override {
        *first = m_first, *last = m_last;
        return true;
    }
    void Release() override { delete this; }

private:
    Coord2u m_first, m_last;
};

IWmPlaneImage* Open(uint32_t fileId) { return fileId == 2 ? nullptr : new CFuzzImage; }

ViewRect ReadRect(CFuzzReader& in) { return {in.Float(), in.Float(), in.Float(), in.Float()}; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A 2048 image, a half-size second layer, limit 64; a view inside
        // chunk (1, 1) advanced active, then a dirty area and a frame.
        seeds.Add({0, 8, 0, 0, 0, 8, 0, 0, 1, 64, 0,    0, 0, 0x16, 0x44, 0, 0, 0x16, 0x44, 0, 0, 0x2f, 0x44, 0,
                   0, 0x2f, 0x44, 1, 0x89, 0x88, 0x08, 0x3d, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x44, 0, 0,
                   0x80, 0x44, 1, 0x89, 0x88, 0x08, 0x3d, 1});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x2000)
        return 0;
    CFuzzReader in(data, size);
    s_table = {};
    WorldMapCoverage coverage;
    const Coord2u reference{in.Word() % 70000, in.Word() % 70000};
    const uint32_t shift = in.Byte() % 3;
    coverage.Reset(reference, 512);
    CWorldMapPlane plane(int32_t(in.Byte() % 5) - 1, &coverage);
    const WmPlaneImageDesc descs[2] = {{1, 0, reference}, {uint32_t(in.Byte() % 3), 1, {reference.x >> shift, reference.y >> shift}}};
    plane.SetImages(descs, 1 + (descs[1].fileId != 0), {float(reference.x), float(reference.y)}, Open);
    plane.SetChunkLimit(in.Byte());
    ViewRect view{0, 0, 0, 0};
    TArray<WmChunkDraw> draws;
    uint32_t lastOverlay = 0;
    for (unsigned steps = 0; in.More() && steps < 200; ++steps) {
        switch (in.Byte() % 9) {
        case 0: view = ReadRect(in); break;
        case 1: {
            const float seconds = in.Float();
            plane.Advance(seconds, view, view, in.Byte() & 1);
            break;
        }
        case 2: s_table.missing.insert(in.Word() & 0xFFFFF); break;
        case 3: plane.MarkDirty(ReadRect(in)); break;
        case 4: s_table.ready = !s_table.ready; break;
        case 5: coverage.SetCovered(in.Byte() % 4, {int32_t(in.Byte()), int32_t(in.Byte())}, in.Byte() & 1); break;
        case 6: {
            const Coord2u first{in.Word(), in.Word()}, last{in.Word(), in.Word()};
            const float scale = in.Float();
            lastOverlay = plane.AddOverlay(new CFuzzOverlay(first, last), in.Byte(), scale);
            break;
        }
        case 7:
            if (in.Byte() & 1)
                plane.ClearOverlays();
            else
                plane.RemoveOverlay(lastOverlay - (in.Byte() & 3));
            break;
        case 8: plane.SetInteriorMode(in.Byte()); break;
        }
        const Coord2i count = plane.GetChunkCount();
        const int32_t* range = plane.GetWantedRange();
        if (range[0] < 0 || range[1] < 0 || range[2] > count.x || range[3] > count.y || range[0] > range[2] ||
            range[1] > range[3]) {
            std::fprintf(stderr, "range %d %d %d %d of %d x %d\n", range[0], range[1], range[2], range[3], count.x, count.y);
            std::abort();
        }
        draws.Clear();
        plane.GetDraws(&draws);
        for (const WmChunkDraw& d : draws)
            if (d.chunk.x < 0 || d.chunk.y < 0 || d.chunk.x >= count.x || d.chunk.y >= count.y ||
                !(d.opacity >= 0.0f && d.opacity <= 1.0f)) {
                std::fprintf(stderr, "chunk %d %d of %d x %d at %f\n", d.chunk.x, d.chunk.y, count.x, count.y, double(d.opacity));
                std::abort();
            }
        (void)plane.IsBusy();
    }
    return 0;
}
