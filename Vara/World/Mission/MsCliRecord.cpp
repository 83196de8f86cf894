// The character record reader: version checks and the upgrades from
// versions 7 to 10.

#include "Vara/World/Mission/MsCliRecord.h"

#include <cstring>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Crc/Crc.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Services/ItemDef.h"
#include "Vara/Services/VaraServices.h"

namespace {

// Sizes of the layouts by version, 0 for versions the reader refuses.
constexpr uint32_t RECORD_BYTES_BY_VERSION[MS_CHAR_RECORD_VERSION + 1] = {0, 0, 0, 0, 0, 0, 0, 153, 153, 153, 157,
                                                                          159};
constexpr uint32_t ITEM_ID_FLAG = 0x80000000;

uint32_t RecordWord(const void* record, uint32_t offset) {
    uint32_t word = 0;
    std::memcpy(&word, static_cast<const uint8_t*>(record) + offset, sizeof word);
    return word;
}

// Version 7 named the item a visual came from; the visual shows the
// default skin of that item when it is armour.
uint32_t SkinOfItem(uint32_t itemId) {
    const void* item = ContentContext()->GetItemDef(itemId & ~ITEM_ID_FLAG);
    if (!item || RecordWord(item, ContentSchema::ITEM_TYPE) != 0)
        return 0;
    const void* skin = ItemDefGetDefaultSkin(item, nullptr);
    return skin ? RecordWord(skin, ContentSchema::RECORD_DATA_ID) : 0;
}

void ConvertLegacyDyes(uint8_t* visual) {
    for (unsigned dye = 0; dye < 4; ++dye) {
        uint8_t* field = visual + 4 + 2 * dye;
        const uint32_t color = ArmorColorFromLegacyIndex(BytesLoadLe16(field));
        BytesStoreLe16(field, DATA_CHECK_OK(color <= 0xFFFF, "character record: dye %u", color)
                                  ? static_cast<uint16_t>(color)
                                  : 0);
    }
}

}  // namespace

uint32_t MissionCliCharacterRecordCrc(const uint8_t record[MS_CHAR_RECORD_BYTES]) {
    return CrcCompute(0, record, MS_CHAR_RECORD_CRC);
}

bool MissionCliReadCharacterRecord(uint32_t bytes, const void* data, uint8_t out[MS_CHAR_RECORD_BYTES]) {
    std::memset(out, 0, MS_CHAR_RECORD_BYTES);
    out[0] = MS_CHAR_RECORD_EMPTY;
    DATA_CHECK(bytes > 4 && data, false, "character record: %u bytes", bytes);
    const uint8_t version = *static_cast<const uint8_t*>(data);
    // Versions 0 to 6 are layouts no server sends any more: refused as an
    // unknown version is.
    DATA_CHECK(version <= MS_CHAR_RECORD_VERSION && RECORD_BYTES_BY_VERSION[version], false,
               "character record: version %u", version);
    DATA_CHECK(bytes == RECORD_BYTES_BY_VERSION[version], false, "character record: version %u in %u bytes", version,
               bytes);
    std::memcpy(out, data, bytes);
    if (version == MS_CHAR_RECORD_VERSION)
        return true;
    out[0] = MS_CHAR_RECORD_VERSION;
    for (unsigned i = 0; i < MS_CHAR_RECORD_VISUAL_COUNT && version <= 8; ++i) {
        uint8_t* visual = out + MS_CHAR_RECORD_VISUALS + i * MS_CHAR_RECORD_VISUAL_BYTES;
        if (version == 7)
            BytesStoreLe32(visual, SkinOfItem(BytesLoadLe32(visual)));
        ConvertLegacyDyes(visual);
    }
    // The fields later layouts added start empty; the old CRC goes with them.
    const uint32_t kept = version == 10 ? MS_CHAR_RECORD_V11_HALF : MS_CHAR_RECORD_V10_WORD;
    std::memset(out + kept, 0, MS_CHAR_RECORD_BYTES - kept);
    BytesStoreLe32(out + MS_CHAR_RECORD_CRC, MissionCliCharacterRecordCrc(out));
    return true;
}
