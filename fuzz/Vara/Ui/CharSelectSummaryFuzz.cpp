// Arbitrary bytes (0 to 512 of them) as the stored summary of a character
// in the account's list, and the character list and information panel
// built over three such characters, and the awards panel told of each. The
// decoder answers true only for a current record within every bound whose
// checksum matches its bytes, and answers the same twice; the list makes a
// cell for every character, selectable whatever its summary, the panel
// shows its name, and the awards build again for each, their WvW rank
// (taken from the input) defined or not.
//
// Input: three summaries one after the other, each prefixed by its length
// (a byte pair, little-endian, at most 512).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Services/Crc/Crc.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectAwards.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectInfo.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectList.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Summary(uint8_t level, uint8_t profession, uint32_t disciplines) {
    CharSummaryFields fields{};
    fields.level = level;
    fields.profession = profession;
    fields.disciplines = disciplines;
    for (uint32_t& skin : fields.skinIds)
        skin = 0xFFFFFFFF;
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    return Bytes(summary.bytes, summary.bytes + CHAR_SUMMARY_BYTES);
}

FuzzBytes Input(const std::vector<Bytes>& summaries) {
    FuzzBytes out;
    for (const Bytes& s : summaries) {
        out.push_back(static_cast<uint8_t>(s.size()));
        out.push_back(static_cast<uint8_t>(s.size() >> 8));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

void Check(const CharListEntry& entry) {
    CharSelectSummary out, again;
    const bool valid = CharSelectDecodeSummary(entry, &out);
    if (valid != CharSelectDecodeSummary(entry, &again) || std::memcmp(out.bytes, again.bytes, sizeof out.bytes))
        std::abort();
    if (!valid)
        return;
    if (out.Version() != CHAR_SUMMARY_VERSION || out.Level() > 80 || out.Race() >= CHAR_RACES ||
        out.Sex() >= CHAR_SEXES || out.Profession() < 1 || out.Profession() > 9 ||
        out.Appearance()[CHAR_APPEARANCE_BODY] > 15 ||
        BytesLoadLe32(out.bytes + CHAR_SUMMARY_AT_CHECKSUM) != CrcCompute(0, out.bytes, CHAR_SUMMARY_AT_CHECKSUM))
        std::abort();
}

class CAccount final : public ICharSelectListNotify {
public:
    std::vector<CharListEntry> entries;
    unsigned selections = 0;
    void OnSelectionChanged(const CharListEntry*) override { ++selections; }
    void OnItemActivated(bool, CharSelectItem*) override {}
    bool GetListEntry(unsigned index, CharListEntry* out) override {
        if (index >= entries.size())
            return false;
        *out = entries[index];
        return true;
    }
    uint32_t AccountValue(uint32_t id) override { return id == CHAR_SELECT_LIST_VALUE_RESERVED ? 1 : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        Bytes damaged = Summary(80, 9, 0xFFFFFFFF);
        damaged[CHAR_SUMMARY_AT_LEVEL] = 81;
        Bytes v10 = Summary(12, 2, 0x2);
        v10.resize(157);
        v10[0] = 10;
        seeds.Add(Input({Summary(10, 1, 0), Summary(80, 9, 0x2AAAA), damaged}));
        seeds.Add(Input({v10, Bytes(), Bytes(4, 11)}));
        seeds.Add(Input({Bytes(153, 9), Bytes(512, 0xFF), Summary(0, 0, 0)}));
        // The stored versions the character record reader knows, at their
        // lengths (the mission record's seeds), and one a byte short.
        const std::pair<uint8_t, uint32_t> versions[] = {{7, 153}, {8, 153}, {9, 153}, {10, 157}, {11, 159}, {11, 158}};
        std::vector<Bytes> records;
        for (const auto& [version, bytes] : versions) {
            Bytes record(bytes);
            record[0] = version;
            for (uint32_t i = 1; i < bytes; ++i)
                record[i] = static_cast<uint8_t>(i * 7);
            records.push_back(record);
        }
        seeds.Add(Input({records[0], records[1], records[2]}));
        seeds.Add(Input({records[3], records[4], records[5]}));
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CAccount account;
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        CharListEntry entry{};
        StrCopy(entry.name, i == 0 ? u"Hero" : i == 1 ? u"Ilsa" : u"Tamsin", NET_CHARACTER_NAME_CHARS);
        uint32_t length = 0;
        if (at + 2 <= size) {
            length = std::min<uint32_t>(BytesLoadLe16(data + at), sizeof entry.data);
            at += 2;
        }
        length = static_cast<uint32_t>(std::min<size_t>(length, size - std::min(at, size)));
        std::memcpy(entry.data, data + at, length);
        at += length;
        entry.dataBytes = length;
        Check(entry);
        account.entries.push_back(entry);
    }
    const uint32_t parent = UiFuzzBegin();
    const uint32_t frame = FrameCreate(parent, 0x10, 11, CharSelectListProc, static_cast<ICharSelectListNotify*>(&account));
    FrameSetPosSize(frame, Coord2f{0, 0}, Coord2f{1024, 200});
    auto* list = static_cast<CharSelectList*>(FrameGetInstance(frame));
    list->Rebuild();
    FrameUpdate(0.016f, 0, 0);
    if (list->CharacterCount() != 3 || list->SlotCount() != 5 || list->SelectedIndex() != 0)
        std::abort();
    // The awards' WvW rank is the first byte of the input: defined when odd.
    static uint8_t s_wvw = 0;
    s_wvw = size ? data[0] : 0;
    static const CharSelectAwardRanks ranks = {[](uint32_t rank) { return rank < 20 ? 7001u : 0u; },
                                               [](uint32_t rank, uint32_t* name) {
                                                   *name = 7101;
                                                   return (rank & 1) != 0;
                                               }};
    CharSelectAwardsSetRanks(&ranks);
    CharSelectAwardsSetSource(
        [](CharSelectAwardValues* out) {
            *out = CharSelectAwardValues{s_wvw * 100u, s_wvw, s_wvw / 2u, s_wvw, s_wvw % 4u, (s_wvw & 2) != 0};
            return true;
        },
        [] { return u"Tamsin.4821"; });
    const uint32_t awardsFrame = FrameCreate(parent, 0x10, 1, CharSelectAwardsProc, &account.entries[0]);
    FrameSetPosSize(awardsFrame, Coord2f{600, 0}, Coord2f{376, 500});
    auto* awards = static_cast<CharSelectAwards*>(FrameGetInstance(awardsFrame));
    const uint32_t info = FrameCreate(parent, 0x10, 10, CharSelectInfoProc, nullptr);
    FrameSetPosSize(info, Coord2f{0, 300}, Coord2f{400, 300});
    for (uint32_t i = 0; i < 3; ++i) {
        if (!list->SelectByName(account.entries[i].name) || list->SelectedIndex() != static_cast<int32_t>(i))
            std::abort();
        static_cast<CharSelectInfo*>(FrameGetInstance(info))->SetCharacter(&account.entries[i]);
        if (!FrameIsShown(FrameGetChild(info, CHAR_SELECT_INFO_NAME)))
            std::abort();
        awards->SetCharacter(&account.entries[i]);
        FrameUpdate(0.016f, 0, 0);
        // Every row stands again after the rebuild.
        for (uint32_t code = CHAR_SELECT_AWARDS_FIRST_ROW; code < CHAR_SELECT_AWARDS_FIRST_ROW + 6; ++code)
            if (!FrameGetChild(awardsFrame, code))
                std::abort();
    }
    CharSelectAwardsSetRanks(nullptr);
    CharSelectAwardsSetSource(nullptr, nullptr);
    UiFuzzEnd();
    return 0;
}
