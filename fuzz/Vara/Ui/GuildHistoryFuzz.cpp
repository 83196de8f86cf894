// Arbitrary guild history entries as a guild page's history log reads them:
// every entry, whatever its text, becomes a record (or null) that writes as
// JSON, with no portal model behind it (every user unknown).
//
// Input: the list type (a byte, taken modulo the seven lists), the time
// (four bytes, little-endian) and the entry's text (the rest, cut at its
// first zero).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Engine/TolmWeb/TwWebJson.h"
#include "Vara/Guild/GldHistory.h"
#include "Vara/Ui/Services/WebUi/Modules/WuModuleGuildHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const uint32_t list = data[0] % Guild::GUILD_HISTORY_LIST_TYPES;
    uint32_t time = 0;
    std::memcpy(&time, data + 1, 4);
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
    Guild::HistoryEventRecord record;
    record.time = time;
    record.changeId = time ^ 0x5A5A5A5A;
    record.text = text.c_str();
    const GuildClient::CHistoryEvent event(list, record);
    const TRef<TwWebValue> value = Ui::WebUiGuildHistoryRecord(&event, nullptr);
    TString<char> json;
    TwWebWriteJson(value.Get(), &json);
    if (!json.Count())
        __builtin_trap();
    return 0;
}
