// The saved dialog layouts: a rectangle kept relative to its nearest edge
// comes back at the same distance from that edge at other UI sizes, and the
// account chunk "dlog" is written and read back byte for byte through real
// packs, with the server's records taken with care (too many, degenerate,
// off screen, past 16 bits).

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Services/Packfile/Packfile.h"
#include "Services/TempHeap/TempHeap.h"
#include "Vara/Pref/PrChunks.h"
#include "Vara/Pref/PrInt.h"
#include "Vara/Ui/Services/Dialog/DialogManager.h"
#include "tests/Vara/World/Frame/WldTestSupport.h"

namespace {

using Ui::CDialogManager;
using Ui::DlmgLayout;

// The UI sizes of three screens at UI scales 1 and 1.5.
struct UiSize {
    float w, h;
};
std::vector<UiSize> DlogUiSizes() {
    std::vector<UiSize> sizes;
    for (const UiSize screen : {UiSize{1024, 768}, UiSize{1920, 1080}, UiSize{2560, 1440}})
        for (const float scale : {1.0f, 1.5f})
            sizes.push_back({screen.w / scale, screen.h / scale});
    return sizes;
}

// Rectangles near each edge and in the centre keep the distance to the
// edge they were stored against at every other UI size; at the size they
// were stored at they come back unchanged.
TEST(DialogLayouts, AnAnchoredEdgeKeepsItsDistanceAtEveryUiSize) {
    const std::vector<UiSize> sizes = DlogUiSizes();
    for (const UiSize from : sizes) {
        struct Case {
            Rect2f rect;
            uint32_t anchors;
        };
        const Case cases[] = {
            {{10, 20, 310, 420}, Ui::DLMG_ANCHOR_LEFT | Ui::DLMG_ANCHOR_BOTTOM},
            {{from.w - 330, from.h - 230, from.w - 30, from.h - 30}, Ui::DLMG_ANCHOR_RIGHT | Ui::DLMG_ANCHOR_TOP},
            // Centred exactly: kept from the centre in both axes.
            {{from.w / 2 - 150, from.h / 2 - 100, from.w / 2 + 150, from.h / 2 + 100}, 0},
        };
        for (const Case& c : cases) {
            DlmgLayout layout;
            Ui::DlmgRectToLayout(c.rect, from.w, from.h, &layout);
            EXPECT_EQ(layout.anchors, c.anchors) << from.w << "x" << from.h;
            Rect2f back;
            Ui::DlmgLayoutToRect(layout, from.w, from.h, &back);
            EXPECT_FLOAT_EQ(back.x0, c.rect.x0);
            EXPECT_FLOAT_EQ(back.y1, c.rect.y1);
            for (const UiSize to : sizes) {
                Rect2f moved;
                Ui::DlmgLayoutToRect(layout, to.w, to.h, &moved);
                EXPECT_FLOAT_EQ(moved.x1 - moved.x0, c.rect.x1 - c.rect.x0) << "the size stays";
                if (c.anchors & Ui::DLMG_ANCHOR_LEFT) {
                    EXPECT_FLOAT_EQ(moved.x0, c.rect.x0);
                } else if (c.anchors & Ui::DLMG_ANCHOR_RIGHT) {
                    EXPECT_FLOAT_EQ(to.w - moved.x1, from.w - c.rect.x1);
                } else {
                    EXPECT_FLOAT_EQ(moved.x0 + moved.x1 - to.w, c.rect.x0 + c.rect.x1 - from.w);
                }
                if (c.anchors & Ui::DLMG_ANCHOR_TOP) {
                    EXPECT_FLOAT_EQ(to.h - moved.y1, from.h - c.rect.y1);
                } else if (c.anchors & Ui::DLMG_ANCHOR_BOTTOM) {
                    EXPECT_FLOAT_EQ(moved.y0, c.rect.y0);
                }
            }
        }
    }
    // An unset layout is an inverted rectangle: the dialog's default place.
    Rect2f unset;
    Ui::DlmgLayoutToRect(Ui::DlmgUnsetLayout(1), 1024, 768, &unset);
    EXPECT_GT(unset.x0, unset.x1);
    EXPECT_EQ(Ui::DlmgUnsetLayout(1).placement, 1u);
    EXPECT_EQ(Ui::DlmgUnsetLayout(11).placement, 2u);
    EXPECT_EQ(Ui::DlmgLayoutDialog(17), Ui::DIALOGS);
    EXPECT_EQ(Ui::DlmgRecordLayout(17), Ui::DLMG_LAYOUT_NONE);
    // Stored values past 16 bits are held at the nearest one, not wrapped.
    EXPECT_EQ(Ui::DlmgStoredValue(40000.7f), 32767);
    EXPECT_EQ(Ui::DlmgStoredValue(-40000.0f), -32768);
    EXPECT_EQ(Ui::DlmgStoredValue(-12.9f), -12);
}

// The account pack as the preference context hands it to its owners.
std::vector<uint8_t> DlogPack(const std::vector<PrefPackDialogEntry>* entries) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    if (entries) {
        PrefPackDialog record{static_cast<uint32_t>(entries->size()),
                              const_cast<PrefPackDialogEntry*>(entries->data())};
        writer->WriteChunk(PREF_CHUNK_DIALOG, PREF_DIALOG_VERSION, PREF_PACK_DIALOG_V0, &record);
    }
    TArray<uint8_t> out;
    EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
    writer->Release();
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::vector<PrefPackDialogEntry> DlogEntries(const std::vector<uint8_t>& bytes) {
    std::vector<PrefPackDialogEntry> entries;
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    uint32_t size = 0;
    if (const void* chunk = pack ? pack->LockChunk(PREF_CHUNK_DIALOG, PREF_DIALOG_VERSION, &size) : nullptr) {
        PrefPackDialog record;
        std::memcpy(&record, chunk, sizeof record);
        entries.resize(record.entryCount);
        std::memcpy(entries.data(), record.entryArray, record.entryCount * sizeof(PrefPackDialogEntry));
        pack->UnlockChunk(PREF_CHUNK_DIALOG);
    }
    if (pack)
        pack->Release();
    return entries;
}

std::vector<uint8_t> DlogExported(CDialogManager* manager) {
    IPackFile* writer = PackFileCreateEmpty(PrefLocationFileType(PREF_LOCATION_ACCOUNT));
    CTempHeap heap(1024);
    manager->ExportLayouts(writer, &heap);
    TArray<uint8_t> out;
    EXPECT_TRUE(writer->WriteToBuffer(&out, PACK_BITNESS_32));
    writer->Release();
    return std::vector<uint8_t>(out.begin(), out.end());
}

void DlogImport(CDialogManager* manager, const std::vector<uint8_t>& bytes) {
    IPackFile* pack = PackFileCreate(0, static_cast<uint32_t>(bytes.size()), bytes.data());
    manager->ImportLayouts(pack);
    manager->ImportLayoutsDone();
    if (pack)
        pack->Release();
}

PrefPackDialogEntry DlogEntry(uint8_t flags, int16_t left, int16_t right, int16_t top, int16_t bottom) {
    return PrefPackDialogEntry{flags, static_cast<uint16_t>(left), static_cast<uint16_t>(right),
                               static_cast<uint16_t>(top), static_cast<uint16_t>(bottom)};
}

class DialogLayoutsChunkTest : public WorldContextTest {
protected:
    void SetUp() override {
        WorldContextTest::SetUp();
        PrefStartup();
    }
};

// Eighteen records, each a layout's, with the open bit only for the
// dialogs whose open state is kept: the hero dialog's (record 3), not the
// contacts' (record 1) though both are open. Record 17 is zeros. Read back
// and written again, the bytes are the same.
TEST_F(DialogLayoutsChunkTest, TheChunkIsWrittenAndReadBackByteForByte) {
    std::vector<PrefPackDialogEntry> stored(Ui::DLMG_RECORDS, DlogEntry(0, 0, -1, -1, 0));
    stored[0] = DlogEntry(Ui::DlmgFlagsToStored(Ui::DLMG_ANCHOR_LEFT | Ui::DLMG_ANCHOR_TOP), 12, 412, 30, 530);
    stored[1] = DlogEntry(1 | Ui::DlmgFlagsToStored(Ui::DLMG_ANCHOR_RIGHT), 300, 20, -100, 200);
    stored[3] = DlogEntry(1 | Ui::DlmgFlagsToStored(Ui::DLMG_ANCHOR_RIGHT | Ui::DLMG_ANCHOR_BOTTOM), 500, 10, 600, 40);
    stored[17] = DlogEntry(0, 0, 0, 0, 0);
    const std::vector<uint8_t> bytes = DlogPack(&stored);

    CDialogManager manager;
    DlogImport(&manager, bytes);
    EXPECT_TRUE(manager.IsDialogOpen(30)) << "the hero dialog was open";
    EXPECT_FALSE(manager.IsDialogOpen(9)) << "the contacts' open state is not kept";
    const DlmgLayout& hero = manager.GetLayout(4);
    EXPECT_EQ(hero.left, 500.0f);
    EXPECT_EQ(hero.anchors, Ui::DLMG_ANCHOR_RIGHT | Ui::DLMG_ANCHOR_BOTTOM);

    manager.HoldDialog(9);  // open now: still written without the bit
    const std::vector<PrefPackDialogEntry> written = DlogEntries(DlogExported(&manager));
    ASSERT_EQ(written.size(), Ui::DLMG_RECORDS);
    stored[1].flags &= ~1;
    EXPECT_EQ(std::memcmp(written.data(), stored.data(), written.size() * sizeof(PrefPackDialogEntry)), 0);
    EXPECT_EQ(DlogExported(&manager), DlogPack(&stored));
    manager.ReleaseDialog(9);
}

// A missing chunk leaves every layout unset; a record whose two values of
// an axis are equal is unset once the import ends, with the centred
// placement; records past the eighteenth are not read.
TEST_F(DialogLayoutsChunkTest, DegenerateRecordsAreResetAndExtraRecordsIgnored) {
    CDialogManager manager;
    DlogImport(&manager, DlogPack(nullptr));
    for (uint32_t layout = 0; layout < Ui::DLMG_LAYOUTS; ++layout)
        EXPECT_EQ(manager.GetLayout(layout).right, -1.0f) << layout;

    std::vector<PrefPackDialogEntry> stored(40, DlogEntry(Ui::DlmgFlagsToStored(Ui::DLMG_ANCHOR_LEFT), 10, 200, 10, 300));
    stored[1] = DlogEntry(0, 50, 50, 0, 100);    // contacts: left = right
    stored[5] = DlogEntry(0, 0, 100, 70, 70);    // loot: top = bottom
    DlogImport(&manager, DlogPack(&stored));
    EXPECT_EQ(manager.GetLayout(1).right, -1.0f);
    EXPECT_EQ(manager.GetLayoutPlacement(1), 0u) << "reset with the centred placement";
    EXPECT_EQ(manager.GetLayout(11).top, -1.0f);
    EXPECT_EQ(manager.GetLayout(4).right, 200.0f);
    const std::vector<PrefPackDialogEntry> written = DlogEntries(DlogExported(&manager));
    ASSERT_EQ(written.size(), Ui::DLMG_RECORDS);
    EXPECT_EQ(written[17].left, 0u);
    EXPECT_EQ(written[17].flags, 0u);
}

}  // namespace
