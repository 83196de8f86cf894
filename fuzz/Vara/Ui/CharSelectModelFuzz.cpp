// Arbitrary bytes (0 to 512 of them) as a character's stored summary, and
// the character-select screens' character built from it: the decoder and
// the model agree (no character for a summary that does not decode), and
// the outfit's dressing over skins, dyes and channel modes the input
// gives wears only sound entries, in order, each at most once, while the
// entries it leaves off never end the process.
//
// Input: a byte pair (little-endian, at most 512) with the summary's
// length, the summary, then what the skin source answers: per outfit entry
// a flags byte (bit 0 found, 1 hidden, 2 armour part, 3 a piece, 4 an
// effect model, 5 its file present) and a byte of four 2-bit channel modes
// (mode 3 is one the composite does not know).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "fuzz/FuzzSeeds.h"

namespace {

using Bytes = std::vector<uint8_t>;

class CFuzzSource final : public ICharSelectDressSource {
public:
    const uint8_t* answers = nullptr;
    size_t size = 0;
    uint8_t At(size_t i) const { return i < size ? answers[i] : 0; }
    // Skins are found by entry: the id is the entry's number plus 1000.
    bool FindSkin(uint32_t skinId, CharSelectSkin* out) override {
        const uint32_t entry = skinId - 1000;
        const uint8_t flags = At(entry * 2);
        if (entry >= CHAR_SUMMARY_EQUIPMENT || !(flags & 1))
            return false;
        out->hidden = flags & 2;
        out->hasArmor = flags & 4;
        out->piece = flags & 8 ? Token64(0x100 + entry) : Token64();
        out->effectKind = flags & 16 ? CHAR_SELECT_EFFECT_KIND_MODEL : 0;
        out->effectModelFile = flags & 32 ? u"effect" : nullptr;
        return true;
    }
    bool FindDye(uint16_t dyeId, uint32_t material, CompositeColor* out) override {
        if (!dyeId || dyeId & 1 || material < 1 || material > 3)
            return false;
        *out = COMPOSITE_COLOR_NEUTRAL;
        out->hue = static_cast<float>(dyeId);
        return true;
    }
    unsigned ChannelMode(unsigned channel, Token64, Token64 piece) override {
        const uint32_t entry = static_cast<uint32_t>(piece.Bits() - 0x100);
        return At(entry * 2 + 1) >> (channel * 2) & 3;
    }
};

Bytes Summary(uint32_t skinBase) {
    CharSummaryFields fields{};
    fields.level = 10;
    fields.profession = 1;
    for (uint32_t e = 0; e < CHAR_SUMMARY_EQUIPMENT; ++e) {
        fields.skinIds[e] = skinBase ? skinBase + e : 0xFFFFFFFF;
        for (uint32_t c = 0; c < CHAR_SUMMARY_DYE_CHANNELS; ++c)
            fields.dyeIds[e][c] = static_cast<uint16_t>(2 + 2 * c + e);
    }
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    return Bytes(summary.bytes, summary.bytes + CHAR_SUMMARY_BYTES);
}

FuzzBytes Input(const Bytes& summary, const Bytes& answers) {
    FuzzBytes out;
    out.push_back(static_cast<uint8_t>(summary.size()));
    out.push_back(static_cast<uint8_t>(summary.size() >> 8));
    out.insert(out.end(), summary.begin(), summary.end());
    out.insert(out.end(), answers.begin(), answers.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Every entry worn; then each way an entry is left off.
        seeds.Add(Input(Summary(1000), Bytes{0x0D, 0x24, 0x0D, 0x00, 0x0D, 0x18, 0x0D, 0x24, 0x0D, 0x24, 0x0D, 0x24}));
        seeds.Add(Input(Summary(1000), Bytes{0x09, 0x00, 0x1D, 0x00, 0x0D, 0xC0, 0x0F, 0x00, 0x3D, 0x00, 0x25, 0x00}));
        seeds.Add(Input(Summary(0), Bytes{}));
        // The stored versions the character record reader knows, at their
        // lengths (the mission record's seeds), and one a byte short.
        const std::pair<uint8_t, uint32_t> versions[] = {{7, 153}, {8, 153}, {9, 153}, {10, 157}, {11, 159}, {11, 158}};
        for (const auto& [version, bytes] : versions) {
            Bytes record(bytes);
            record[0] = version;
            for (uint32_t i = 1; i < bytes; ++i)
                record[i] = static_cast<uint8_t>(i * 7);
            seeds.Add(Input(record, Bytes(12, 0x0D)));
        }
        seeds.Add(Input(Bytes(512, 0xFF), Bytes(12, 0xFF)));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharListEntry entry{};
    StrCopy(entry.name, u"Hero", NET_CHARACTER_NAME_CHARS);
    size_t at = 0;
    uint32_t length = 0;
    if (size >= 2) {
        length = std::min<uint32_t>(BytesLoadLe16(data), sizeof entry.data);
        at = 2;
    }
    length = static_cast<uint32_t>(std::min<size_t>(length, size - at));
    std::memcpy(entry.data, data + at, length);
    entry.dataBytes = length;
    at += length;
    CFuzzSource source;
    source.answers = data + at;
    source.size = size - at;

    CharSelectSummary summary;
    const bool valid = CharSelectDecodeSummary(entry, &summary);
    // Without the composite data no race can be composited: no character,
    // whether the summary decodes or not.
    CompositePlayer* composite = CharSelectCreateModel(nullptr, entry, (length & 1) != 0, &source);
    if (composite) {
        if (!valid)
            std::abort();
        composite->Release();
    }
    CharSelectDressPiece pieces[CHAR_SUMMARY_EQUIPMENT];
    const unsigned count = CharSelectPlanEquipment(summary, Token64("race"), &source, pieces);
    if (count > CHAR_SUMMARY_EQUIPMENT)
        std::abort();
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t e = pieces[i].entry;
        if (e >= CHAR_SUMMARY_EQUIPMENT || (i && e <= pieces[i - 1].entry) || summary.SkinId(e) & 0x80000000u)
            std::abort();
        CharSelectSkin skin;
        if (!source.FindSkin(summary.SkinId(e), &skin) || skin.hidden || !skin.hasArmor || skin.piece != pieces[i].piece ||
            (skin.effectKind == CHAR_SELECT_EFFECT_KIND_MODEL) != (pieces[i].effectModelFile != nullptr))
            std::abort();
        for (unsigned c = 0; c < CHAR_SUMMARY_DYE_CHANNELS && skin.piece.IsValid(); ++c) {
            CompositeColor dye;
            const bool dyed = source.FindDye(summary.DyeId(e, c), 1, &dye);
            if (dyed && source.ChannelMode(c, Token64(), skin.piece) > 2)
                std::abort();  // an unknown mode leaves the entry off
            const CompositeColor want = dyed ? dye : COMPOSITE_COLOR_NEUTRAL;
            if (pieces[i].colors.channel[c].hue != want.hue)
                std::abort();
        }
    }
    return 0;
}
