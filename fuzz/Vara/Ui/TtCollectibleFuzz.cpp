// The collectible tooltips over random collectible records: name texts,
// rarities, icon slots and referred records (none, an item, the record
// itself, a record too short for an item, past the arena's end), any GUID (the default finisher's among
// them), and any answer of the game about unlocks, the store and charges;
// and an outfit link of any id without content. Each is created, measured,
// arranged, drawn and destroyed. Nothing stops the program.
//
// Input: records of 8 words (32 bytes): the member, the name text (an id
// of the text table, as the content's are), the
// rarity, the referred offset, the icon slot, a GUID word (0 or 1 picks
// the default finisher's), the game's answers and the charges.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlTextDataLink.h"
#include "Vara/Ui/Widgets/ToolTip/TtCollectible.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

constexpr size_t WORDS = 8, STEP = WORDS * 4;
constexpr uint32_t DEFAULT_FINISHER[4] = {0x9DED9262, 0x40F461FA, 0x30764294, 0x434A7D2F};

uint32_t Word(const uint8_t* s, size_t i) {
    uint32_t w;
    std::memcpy(&w, s + i * 4, 4);
    return w;
}

class CFuzzEnv final : public Ui::ITtCollectibleEnv {
public:
    uint32_t answers = 0, charges = 0;
    bool IsUnlocked(Ui::TtCollectibleKind, const void*) override { return answers & 1; }
    uint8_t StoreFlags(const void*) override { return static_cast<uint8_t>(answers >> 8); }
    Ui::TtFinisherCharges FinisherCharges(const void*) override {
        return {charges, (answers & 2) != 0, (answers & 4) != 0};
    }
};
CFuzzEnv s_env;

class COutfitLink final : public CtlDataLinkObject {
public:
    explicit COutfitLink(uint32_t id) : m_id(id) {}
    uint32_t Kind() const override { return CTL_DATA_LINK_OUTFIT; }
    const char16_t* DisplayText() const override { return u"[Outfit]"; }
    uint32_t LinkColor() const override { return 0xFFFFFFFF; }
    uint32_t ObjectId() const override { return m_id; }
    void Release() override {}

private:
    uint32_t m_id;
};

void Put(uint32_t at, uint32_t value) {
    if (uint8_t* field = ContentArenaRange(at, 4))
        BytesStoreLe32(field, value);
}

FuzzBytes Record(std::initializer_list<uint32_t> words) {
    FuzzBytes out(STEP, 0);
    size_t i = 0;
    for (uint32_t w : words)
        std::memcpy(out.data() + 4 * i++, &w, 4);
    return out;
}

const FrameProc PROCS[] = {Ui::TtOutfitProc, Ui::TtFinisherProc, Ui::TtGliderSkinProc, Ui::TtMailCarrierProc,
                               Ui::TtMinipetProc};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        FuzzBytes seed;
        for (const FuzzBytes& r : {Record({0, 950, 4, 0, 0, 2, 0x100, 0}), Record({1, 0, 0, 0, 0, 1, 0, 0}),
                                   Record({1, 0, 0, 0xFFFFFFF0, 0, 7, 0x402, 3}), Record({4, 951, 9, 8, 0, 3, 0x200, 0}),
                                   Record({2, 0, 0, 0, 12, 4, 1, 0}), Record({5, 0, 0, 0, 0, 0, 0, 0})})
            seed.insert(seed.end(), r.begin(), r.end());
        seeds.Add(seed);
    });
    UiFuzzStartup();
    if (!ContentArenaStartup())
        std::abort();
    Ui::TtCollectibleSetEnv(&s_env);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ContentSchema;
    const uint32_t parent = UiFuzzBegin();
    ContentArenaReset();
    // A short record near the start that a referred offset may land in.
    const uint32_t shortRecord = ContentArenaAlloc(RECORD_HEADER_BYTES);
    const uint32_t item = ContentArenaAlloc(ITEM_RECORD_BYTES);
    Put(item + RECORD_TYPE, 25);
    Put(item + ITEM_NAME_TEXT, 951);
    for (size_t at = 0; at + STEP <= size; at += STEP) {
        const uint8_t* s = data + at;
        const uint32_t member = Word(s, 0) % 6;
        s_env.answers = Word(s, 6);
        s_env.charges = Word(s, 7);
        uint32_t tip = 0;
        if (member == 5) {
            COutfitLink link(Word(s, 1));
            tip = FrameCreate(parent, 0, 2, Ui::TtOutfitLinkProc, &link);
        } else {
            const uint32_t record = ContentArenaAlloc(UNLOCK_RECORD_BYTES);
            Put(record + RECORD_TYPE, Word(s, 0) >> 8);
            // The content's text ids lie within the text table.
            Put(record + ITEM_NAME_TEXT, Word(s, 1) % TEXT_MAX_TEXT_STRS);
            Put(record + UNLOCK_RARITY, Word(s, 2));
            // The referred record: none, the short one, the record itself,
            // an item, or an offset past the arena's end.
            const uint32_t referred = Word(s, 3) % 5;
            const uint32_t slots[5] = {0, shortRecord, record, item, 0xFFFFFF00u | Word(s, 3)};
            Put(record + UNLOCK_REFERRED, slots[referred]);
            Put(record + UNLOCK_ICON_FILE, Word(s, 4));
            for (uint32_t i = 0; i < 4; ++i)
                Put(record + RECORD_GUID + 4 * i, Word(s, 5) < 2 ? DEFAULT_FINISHER[i] : Word(s, 5) + i);
            Ui::TtCollectibleParams params{ContentArenaRange(record, UNLOCK_RECORD_BYTES)};
            tip = FrameCreate(parent, 0, 2, PROCS[member], &params);
        }
        const Coord2f size = FrameMeasure(tip, Coord2f{static_cast<float>(Word(s, 2) % 600), SIZE_LIMIT});
        FrameSetPosSize(tip, Coord2f{10, 10}, size);
        FrameUpdate(0.016f, 0, 0);
        FrameDestroyIfValid(tip);
    }
    UiFuzzEnd();
    return 0;
}
