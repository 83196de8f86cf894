// Arbitrary outside texts of the creation and collection readers: the first
// byte picks the reader (even: the collection store's text over four
// collections of every kind; odd: a preset look's appearance string, read
// as 16-bit characters). The store's counts stay within their bounds, its
// end lies inside the text, and a look that reads whole writes back to the
// same values.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/Collections/Array.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "Vara/World/Collection/CsCollection.h"
#include "fuzz/FuzzSeeds.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Only the addresses matter here: they give slots 1, 2 and 4 a non-null item, while slot 3 has
// none and is the case Collections tests.
const int ITEMS[3] = {};
const CsCollectionSlotDef SLOTS[] = {{1, &ITEMS[0]}, {2, &ITEMS[1]}, {3, nullptr}, {4, &ITEMS[2]}};
const CsCollectionDef DEFS[] = {
    {1, 0, 0, SLOTS, 4},
    {2, 0, CS_COLLECTION_FLAG_UNLIMITED | CS_COLLECTION_FLAG_FILLED, SLOTS, 4},
    {3, 0, CS_COLLECTION_FLAG_SINGLE, SLOTS, 4},
    {4, 0, CS_COLLECTION_FLAG_LOCKED | CS_COLLECTION_FLAG_FILLED, SLOTS, 4},
};

// DEFS is indexed by id minus one, so its rows must stay in id order. Id 0 and ids above 4 give
// null, as for an unknown collection.
const CsCollectionDef* Lookup(uint32_t id, void*) { return id >= 1 && id <= 4 ? &DEFS[id - 1] : nullptr; }

FuzzBytes Seed(uint8_t selector, const std::string& text) {
    FuzzBytes bytes = {selector};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Appearance values wrap to stay within a byte: index 51 would give 255 and index 52 gives 4.
std::string Look(unsigned values) {
    std::string text = "appearanceV0='";
    for (unsigned i = 0; i < values; ++i)
        text += (i ? "," : "") + std::to_string(i * 5 % 256);
    text += "' armorColorV0='";
    for (unsigned i = 0; i < 240; ++i)
        text += (i ? "," : "") + std::to_string(i % 7 * 1000);
    return text + "'";
}

void Collections(const char* text, size_t length) {
    // The count check below expects this 300 as its ceiling. One seed holds 70000, beyond both the
    // limit and a 16-bit count.
    CsCollection store(0, 300);
    const char* end = nullptr;
    store.ParseCollections(text, Lookup, nullptr, &end);
    // Stopping at text + length, on the terminator, is allowed.
    if (end < text || end > text + length)
        std::abort();
    for (const CsCollectionDef& def : DEFS)
        for (const CsCollectionSlotDef& slot : SLOTS) {
            const uint16_t count = store.GetCount(&def, slot.id);
            if (count > 300)
                std::abort();
            // With DEFS as it stands, this applies only to slot 3 of collections 1 and 3, because
            // 2 and 4 carry the filled flag.
            if (store.HasCollection(&def) && !slot.item && !(def.flags & CS_COLLECTION_FLAG_UNLIMITED) &&
                !(def.flags & CS_COLLECTION_FLAG_FILLED) && count)
                std::abort();  // a slot that takes no item never counts any
        }
}

// Parses, formats and parses again, then compares values rather than text, so the written form may
// be spelled differently from the input. Refused text ends the check early.
void Look(const std::u16string& text) {
    uint8_t appearance[CharCreate::CHAR_APPEARANCES];
    uint32_t colors[CHAR_EQUIP_SLOTS][CharCreate::CHAR_COLOR_SLOTS];
    if (!CharCreate::CharCreateParseAppearance(text.c_str(), appearance, colors))
        return;
    TArray<char16_t> written;
    CharCreate::CharCreateFormatAppearance(appearance, colors, &written);
    uint8_t again[CharCreate::CHAR_APPEARANCES];
    uint32_t againColors[CHAR_EQUIP_SLOTS][CharCreate::CHAR_COLOR_SLOTS];
    // The written text is passed without a length, so the formatter must terminate it. Separate
    // arrays keep a value missed by this second parse from being hidden by the first result.
    if (!CharCreate::CharCreateParseAppearance(written.Data(), again, againColors))
        std::abort();
    for (uint32_t i = 0; i < CharCreate::CHAR_APPEARANCES; ++i)
        if (again[i] != appearance[i])
            std::abort();
    for (uint32_t s = 0; s < CHAR_EQUIP_SLOTS; ++s)
        for (uint32_t c = 0; c < CharCreate::CHAR_COLOR_SLOTS; ++c)
            if (againColors[s][c] != colors[s][c])
                std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestPlatformStartup();
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        seeds.Add(Seed(0, "0"));
        seeds.Add(Seed(0, "1;5;0"));
        seeds.Add(Seed(0, "4;1;3;1;5;2;7;3;9;2;1;1;40;3;2;1;2;2;5;4;1;4;1"));
        seeds.Add(Seed(0, "2;1;2;1;70000;2;1;3;1;1;2"));
        seeds.Add(Seed(1, Look(45)));
        seeds.Add(Seed(1, Look(10)));
        // An empty list element, a doubled quote and only two colours.
        seeds.Add(Seed(1, "appearanceV0='1,,2'' armorColorV0='1,2'"));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x8000)
        return 0;
    if (data[0] % 2 == 0) {
        // The copy adds the terminator that the raw input lacks.
        std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        Collections(text.c_str(), text.size());
        return 0;
    }
    std::u16string text;
    // Each byte after the selector becomes one character, so only values 0 to 255 occur, and a
    // zero byte ends the text early for the parser.
    for (size_t i = 1; i < size; ++i)
        text += static_cast<char16_t>(data[i]);
    Look(text);
    return 0;
}
