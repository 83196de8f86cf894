// The hint text that names the keys of its input actions, over any record
// content can make: any text id, no first action or one, any number of
// further ones (more than the six a hint shows, or a count without its
// list), and action ids the bindings know, do not know or that lie far out.
// The text is always a well-formed coded string; a record naming more than
// six actions shows six.
//
// Input: a text id, a flags byte (bit 0: a first action, bit 1: the list is
// given), the count of further actions, then one action id per action.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Vara/Ui/Services/Common/Common.h"
#include "Vara/World/Input/IbContext.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

class CReader {
public:
    CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t Word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    // Mostly ids the bindings hold (the screenshot keys and their
    // neighbours), sometimes any word.
    uint32_t Action() {
        const uint8_t pick = Byte();
        return pick < 200 ? pick : Word();
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // Text 700001, a first action (68) and one more (69).
        seeds.Add(FuzzBytes{0, 10, 174, 161, 3, 1, 68, 69});
        // Seven actions in all, one of them unknown.
        seeds.Add(FuzzBytes{0, 10, 174, 161, 3, 6, 68, 69, 70, 255, 0, 0, 255, 255, 102, 105, 106});
        // A count without its list.
        seeds.Add(FuzzBytes{0, 0, 0, 1, 1, 40, 68});
    });
    UiFuzzStartup();
    InputBinding::InputBindingContext()->ReloadActions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CReader reader(data, size);
    const uint32_t textId = reader.Word() % TEXT_MAX_TEXT_STRS;
    const uint8_t flags = reader.Byte();
    const uint32_t moreCount = reader.Byte() % 40;
    uint32_t first = reader.Action();
    std::vector<uint32_t> more(moreCount);
    for (uint32_t& id : more)
        id = reader.Action();
    Ui::UiInputActionText record;
    record.textId = textId;
    record.firstAction = flags & 1 ? &first : nullptr;
    record.moreActions = flags & 2 ? more.data() : nullptr;
    record.moreCount = moreCount;
    const TextCoded text = Ui::UiCommonFormatInputActionText(record);
    if (!text.words || !TextValidateCoded(text.words))
        __builtin_trap();
    return 0;
}
