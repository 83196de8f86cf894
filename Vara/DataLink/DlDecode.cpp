// Link codes read back into link objects.

#include "Vara/DataLink/DlDecode.h"

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Services/Base64/Base64.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/DataLink/DlApi.h"
#include "Vara/World/Item/ItemConst.h"

namespace {

using namespace ConstItem;

// These numbers select the kind of content record an id is looked up under; they are not the type
// bytes of link records. A recipe link has type byte 9, for example, but its id is looked up under
// 11, and a skin link's type byte 10 goes with 49.
constexpr uint32_t CONTENT_TYPE_RECIPE = 11;
constexpr uint32_t CONTENT_TYPE_OUTFIT = 36;
constexpr uint32_t CONTENT_TYPE_POI = 37;
constexpr uint32_t CONTENT_TYPE_SKIN = 49;
// Trait links (type byte 7) find their records under this type.
constexpr uint32_t CONTENT_TYPE_CONTENT = 60;
constexpr uint32_t CONTENT_TYPE_WVW_OBJECTIVE = 65;
// A skin's name text id (skins are laid out as items, with their name here).
constexpr uint32_t SKIN_NAME_TEXT = 60;
// The longest code read: a record bigger than this is no link of ours.
constexpr unsigned CODE_CHARS_MAX = 4096;

// Borrowed, not owned: the interface's destructor is protected, so the installer keeps the object
// alive until it sets another one or null. Null is a normal state, and each use tests for it.
IDataLinkTexts* s_texts = nullptr;

TextParam Literal(const char16_t* text) { return TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text)); }

TextCoded LiteralText(const char16_t* text) { return TextEncodeStrWithParams(DATA_LINK_TEXT_LITERAL, {Literal(text)}); }

// The record's own name (its name record's text) as a literal; empty when
// it has none.
TextCoded RecordName(const void* record) {
    // The name is reached in hops: the record's slot gives the arena offset of an 8-byte name
    // record, and that record holds the offset of the text. A miss at either hop ends in a null
    // name and so in an empty result.
    const uint32_t slot = ContentLoadSlot<uint8_t>(record, ContentSchema::RECORD_NAME).Offset();
    const uint8_t* nameRecord = ContentArenaRange(slot, 8);
    const char16_t* name = nameRecord ? ContentArenaText(BytesLoadLe32(nameRecord + ContentSchema::NAME_TEXT)) : nullptr;
    // The name is checked as a literal because it is placed inside coded text as a parameter.
    if (!name || !*name || !TextValidateLiteral(name))
        return TextCoded();
    return LiteralText(name);
}

// A text id held at the record's offset, as coded text; else its own name.
TextCoded NameText(const void* record, uint32_t offset) {
    // Id 0 stands for no text. Such a record, one whose id is not below the text limit, and a
    // caller passing CONTENT_NO_OFFSET all fall through to the record's own name.
    uint32_t textId = 0;
    if (offset != CONTENT_NO_OFFSET)
        std::memcpy(&textId, static_cast<const uint8_t*>(record) + offset, 4);
    if (textId && textId < TextGetMaxTextId())
        return TextEncodeStr(textId);
    return RecordName(record);
}

// Puts the name's length in front of it, so "Ann" becomes "<quote=3>Ann". The name must already
// have passed DataLinkIsValidUserName: with 72 characters, the 10 of "<quote=72>" and the
// terminator, 83 of the buffer's 104 places are used.
TextCoded QuotedLiteral(const char16_t* name) {
    char16_t buffer[DATA_LINK_USER_NAME_CHARS + 32];
    StrPrintf(buffer, static_cast<unsigned>(std::size(buffer)), u"<quote=%u>%s", StrLen(name), name);
    return LiteralText(buffer);
}

// Tests one UTF-16 unit at a time. The surrogates (55296 to 57343) lie in none of the ranges, so
// characters that need two units are refused, as is punctuation such as "<", "[" or "_".
bool InRanges(char16_t c) {
    static constexpr uint16_t RANGES[][2] = {
        {65, 90},        {97, 122},       {192, 383},     {913, 1119},    {12353, 12436},
        {12449, 12542},  {12549, 12585},  {12593, 12686}, {19968, 40869}, {44032, 55203},
        {63744, 64106},  {65313, 65338},  {65345, 65370},
    };
    if ((c >= u'0' && c <= u'9') || c == u' ' || c == u'.')
        return true;
    for (const auto& range : RANGES) {
        if (c >= range[0] && c <= range[1])
            return true;
    }
    return false;
}

// Reads the payload front to back.
class CReader {
public:
    CReader(const uint8_t* data, unsigned bytes) : m_data(data), m_left(bytes) {}
    unsigned Left() const { return m_left; }
    bool U32(uint32_t* value) {
        if (m_left < 4)
            return false;
        *value = BytesLoadLe32(m_data);
        Skip(4);
        return true;
    }
    const uint8_t* Take(unsigned bytes) {
        if (m_left < bytes)
            return nullptr;
        const uint8_t* p = m_data;
        Skip(bytes);
        return p;
    }
    // A zero-terminated UTF-16 text that ends exactly at the payload's end.
    bool WideToEnd(TArray<char16_t>* out) {
        // The shortest text accepted here is a lone terminator, 2 bytes, which gives an empty
        // string; callers that need characters check for that themselves.
        if (m_left < 2 || m_left % 2)
            return false;
        const unsigned chars = m_left / 2;
        out->SetCount(chars);
        for (unsigned i = 0; i < chars; ++i)
            (*out)[i] = static_cast<char16_t>(BytesLoadLe16(m_data + 2 * i));
        Skip(m_left);
        // A zero before the last unit is refused, so the array's count is exactly the text's
        // length plus one. User() relies on this when it copies the name by count.
        for (unsigned i = 0; i + 1 < chars; ++i) {
            if (!(*out)[i])
                return false;
        }
        return (*out)[chars - 1] == 0;
    }

private:
    // Does no check of its own: m_left is unsigned and would wrap, so callers compare the size
    // first.
    void Skip(unsigned bytes) {
        m_data += bytes;
        m_left -= bytes;
    }

    const uint8_t* m_data;
    unsigned m_left;
};

// Null both when there is no content context and when the database lacks the id; callers treat the
// two alike.
const void* Find(uint32_t type, uint32_t id) {
    const Content::CContext* content = ContentContext();
    return content ? content->FindByDataId(type, id) : nullptr;
}

}  // namespace

void DataLinkSetTexts(IDataLinkTexts* texts) { s_texts = texts; }

// Fills one link from one payload. Build picks the reader for the type byte; that reader takes its
// fields from the payload, looks up records, sets the colour where the kind has one and stores the
// display text last. A reader that answers false may leave the link half filled, so DataLinkDecode
// deletes it then.
struct DataLinkBuilder {
    CDataLink* link;
    CReader in;

    void SetDisplay(TextCoded coded) {
        // The coded text is copied with its terminator, because the encoders' results sit in a
        // scratch buffer of the thread while the link must keep its text as long as it lives.
        const unsigned chars = coded.IsEmpty() ? 0 : StrLen(coded.words) + 1;
        link->m_display.SetCount(chars);
        if (chars)
            std::memcpy(link->m_display.Data(), coded.words, chars * 2);
    }
    // Wraps the name; false when it is no valid coded text.
    bool SetBracketed(TextCoded name) {
        // An empty name also ends here, so a kind whose name cannot be found gives no link at all.
        const TextCoded wrapped = DataLinkWrap(name);
        if (wrapped.IsEmpty())
            return false;
        SetDisplay(wrapped);
        return true;
    }
    bool ExactId(uint32_t type) {
        // With exactly 4 bytes left the read below cannot fail, which is why its result is not
        // tested. After a true answer m_record is not null.
        if (in.Left() != 4)
            return false;
        in.U32(&link->m_id);
        link->m_record = Find(type, link->m_id);
        return link->m_record != nullptr;
    }

    bool Channel() {
        const uint8_t* channel = in.Take(1);
        // The order matters: the pointer is tested before it is read, and the number is held below
        // CHAT_CHANNELS before the channel functions get it.
        if (!channel || in.Left() || *channel >= CHAT_CHANNELS || !ConstChatChannelCanClientSend(*channel))
            return false;
        link->m_id = *channel;
        link->m_color = ChatConstDisplayTypeColor(ChatConstChannelDisplayType(*channel));
        SetDisplay(TextEncodeStr(ChatConstChannelNameText(*channel)));
        return true;
    }

    // An amount has no record to look up, so 0 is accepted like other values.
    bool Coins() {
        if (!in.U32(&link->m_id))
            return false;
        const ItemConstCoins coins = ItemConstEncodeCoins(link->m_id);
        link->m_color = DATA_LINK_COLOR_COINS;
        SetDisplay(TextEncodeStrWithParams(coins.textId, {TextParam::Number(1, coins.tenThousands),
                                                          TextParam::Number(2, coins.hundreds),
                                                          TextParam::Number(3, coins.ones)}));
        return true;
    }

    // Turns the record's address into an arena offset so that the range check covers the field. A
    // field outside the arena reads as 0, just like a stored 0.
    static uint32_t Word(const void* record, uint32_t offset) {
        const uint8_t* field = ContentArenaRange(ContentArenaOffsetOf(record) + offset, 4);
        return field ? BytesLoadLe32(field) : 0;
    }
    // Follows a reference: the word at the slot is the arena offset of a data block, and the field
    // is read from there. For a field at 8 the block must have 12 readable bytes, otherwise the
    // answer is 0.
    static uint32_t DataWord(const void* record, uint32_t slot, uint32_t field) {
        const uint8_t* data = ContentArenaRange(Word(record, slot), field + 4);
        return data ? BytesLoadLe32(data + field) : 0;
    }
    // Whether the skin record dresses the item: the same item type, armour,
    // back item or weapon, with the same armour type and weight class or
    // weapon type.
    static bool SkinSuits(const void* itemRecord, const void* skinRecord) {
        using namespace ContentSchema;
        const uint32_t type = Word(itemRecord, ITEM_TYPE);
        // The types must agree first, since the layout of the data blocks compared below depends
        // on the type. Types other than armour, weapon and back item never match.
        if (Word(skinRecord, SKIN_TYPE) != type)
            return false;
        if (type == ITEM_TYPE_ARMOR)
            return DataWord(itemRecord, ITEM_TYPE_DATA, ARMOR_DATA_TYPE) ==
                       DataWord(skinRecord, SKIN_TYPE_DATA, ARMOR_DATA_TYPE) &&
                   DataWord(itemRecord, ITEM_TYPE_DATA, ARMOR_DATA_WEIGHT) ==
                       DataWord(skinRecord, SKIN_TYPE_DATA, ARMOR_DATA_WEIGHT);
        if (type == ITEM_TYPE_WEAPON)
            return DataWord(itemRecord, ITEM_TYPE_DATA, ITEM_DATA_WEAPON_TYPE) ==
                   DataWord(skinRecord, SKIN_TYPE_DATA, ITEM_DATA_WEAPON_TYPE);
        return type == ITEM_TYPE_BACK;
    }
    // Whether the text of the item link's parameter pair (field 3 to 7 in
    // flag order) exists: the item's name (bit 28), its description (27),
    // an upgrade's suffix (26) and the two upgrades' names (25, 24). The
    // item records keep no description or suffix texts of their own: those
    // pairs are taken when they come.
    static bool PairTextExists(unsigned field, const DataLinkItem& item) {
        switch (field) {
            case 3: return Word(item.item, ContentSchema::ITEM_NAME_TEXT) != 0;
            case 6: return item.upgrades[0] && Word(item.upgrades[0], ContentSchema::ITEM_NAME_TEXT) != 0;
            case 7: return item.upgrades[1] && Word(item.upgrades[1], ContentSchema::ITEM_NAME_TEXT) != 0;
            default: return true;
        }
    }
    // The rarity colour of a record laid out as an item; rarity 0's for a
    // record that carries none.
    static uint32_t RarityColor(const void* record) {
        ItemConstDef def;
        return ItemConstGetRarityColorByIndex(ItemConstReadDef(record, &def) ? def.rarity : 0, false);
    }

    bool Item() {
        DataLinkItem& item = link->m_item;
        const uint8_t* count = in.Take(1);
        uint32_t word = 0;
        if (!count || !in.U32(&word))
            return false;
        item.count = *count;
        // The word holds the item id in its low 24 bits and the flags in the high 8. 0xC0000064
        // gives item 100 with flags 0xC0, so a skin id and the first upgrade id follow, 4 bytes
        // each.
        item.itemId = word & 0xFFFFFF;
        const uint32_t flags = word >> 24;
        item.item = Find(Content::CONTENT_TYPE_ITEM, item.itemId);
        ItemConstDef def;
        if (!item.item || !ItemConstReadDef(item.item, &def) || ItemConstIsWeaponType17Or18(def))
            return false;
        // The optional fields, bit 7 of the flags (bit 31 of the word) first:
        // a field missing wholly at the end is absent, a partial one refuses.
        // The three ids come first; a parameter pair is there only when the
        // text it applies to is (the item's name, the upgrades' names).
        uint32_t* ids[] = {&item.skinId, &item.upgradeIds[0], &item.upgradeIds[1]};
        for (unsigned i = 0; i < 8; ++i) {
            // All three ids have been read by this step, and the pairs that follow depend on
            // whether the upgrades' records exist, so they are looked up now.
            if (i == 3) {
                for (unsigned u = 0; u < 2; ++u) {
                    item.upgrades[u] =
                        item.upgradeIds[u] ? Find(Content::CONTENT_TYPE_ITEM, item.upgradeIds[u]) : nullptr;
                }
            }
            if (!(flags & (0x80u >> i)))
                continue;
            // Skips the flag without consuming bytes; whatever comes next in the payload belongs
            // to a later field.
            if (i >= 3 && !PairTextExists(i, item))
                continue;
            if (!in.Left())
                break;
            const uint8_t* field = in.Take(i < 3 ? 4 : 8);
            if (!field)
                return false;
            // Parameter pairs are read only to move past their 8 bytes; their values are not kept.
            if (i < 3)
                *ids[i] = BytesLoadLe32(field);
        }
        if (in.Left())
            return false;
        // A skin that is unknown or does not suit the item refuses the whole link, whereas an
        // unknown upgrade is merely dropped below.
        if (item.skinId) {
            item.skin = Find(CONTENT_TYPE_SKIN, item.skinId);
            if (!item.skin || !SkinSuits(item.item, item.skin))
                return false;
        }
        // Repeated because the loop above can stop before its step 3, when the payload ends early,
        // and to clear the ids of upgrades that have no record.
        for (unsigned i = 0; i < 2; ++i) {
            item.upgrades[i] = item.upgradeIds[i] ? Find(Content::CONTENT_TYPE_ITEM, item.upgradeIds[i]) : nullptr;
            if (!item.upgrades[i])
                item.upgradeIds[i] = 0;
        }
        link->m_record = item.item;
        link->m_color = ItemConstGetRarityColor(def, false);
        TextCoded name = s_texts ? s_texts->ItemName(item) : TextCoded();
        // The default name takes the skin and the first upgrade into account, but not the second.
        if (name.IsEmpty())
            name = ContentItemName(item.item, item.skin, nullptr, item.upgrades[0]);
        return SetBracketed(name);
    }

    bool Text() {
        // WideToEnd must come first: it fills m_text and guarantees the terminator that the
        // validation and the display copy depend on.
        if (!in.WideToEnd(&link->m_text) || !TextValidateCoded(link->m_text.Data()))
            return false;
        SetDisplay(TextCoded(link->m_text.Data()));
        return true;
    }

    bool Poi() {
        if (!ExactId(CONTENT_TYPE_POI))
            return false;
        link->m_color = DATA_LINK_COLOR_PLACE;
        // The installed texts are asked first and the record's own name is the fallback; if both
        // are empty, SetBracketed refuses the link.
        TextCoded name = s_texts ? s_texts->PoiName(link->m_id, link->m_record) : TextCoded();
        return SetBracketed(name.IsEmpty() ? RecordName(link->m_record) : name);
    }

    bool Server() {
        const uint8_t* id = in.Take(16);
        if (!id || in.Left())
            return false;
        std::memcpy(&link->m_server, id, 16);
        link->m_color = DATA_LINK_COLOR_SERVER;
        TextCoded name = s_texts ? s_texts->ServerName(link->m_server) : TextCoded();
        // The id is not looked up in the content database, so a server without a name still makes
        // a link, shown with the fixed text.
        return SetBracketed(name.IsEmpty() ? TextEncodeStr(DATA_LINK_TEXT_NO_SERVER) : name);
    }

    bool Named(uint32_t type, uint32_t color) {
        if (!ExactId(type))
            return false;
        link->m_color = color;
        return SetBracketed(NameText(link->m_record, CONTENT_NO_OFFSET));
    }

    bool User() {
        const uint8_t* id = in.Take(16);
        TArray<char16_t> name;
        // The name check limits the text to 72 characters. Only with that limit does the copy
        // below, terminator included, fit the 73 places of m_user.name.
        if (!id || !in.WideToEnd(&name) || !DataLinkIsValidUserName(name.Data()))
            return false;
        std::memcpy(&link->m_user.userId, id, 16);
        std::memcpy(link->m_user.name, name.Data(), name.Count() * 2);
        SetDisplay(QuotedLiteral(link->m_user.name));
        return true;
    }

    bool Recipe() {
        if (!ExactId(CONTENT_TYPE_RECIPE))
            return false;
        link->m_color = DATA_LINK_COLOR_RECIPE;
        TextCoded name = NameText(link->m_record, ContentSchema::RECIPE_NAME_TEXT);
        // A recipe with neither a name text nor a name of its own is shown under the name of the
        // item it makes.
        if (name.IsEmpty()) {
            const void* output = ContentArenaRange(
                ContentLoadSlot<uint8_t>(link->m_record, ContentSchema::RECIPE_OUTPUT).Offset(),
                ContentSchema::ITEM_RECORD_BYTES);
            if (output)
                name = NameText(output, ContentSchema::ITEM_NAME_TEXT);
        }
        // Checked here because the name goes in as a parameter of another text; SetBracketed sees
        // only the finished whole.
        if (name.IsEmpty() || !TextValidateCoded(name.words))
            return false;
        return SetBracketed(TextEncodeStrWithParams(DATA_LINK_TEXT_RECIPE, {TextParam::Coded(13, name)}));
    }

    bool Skin() {
        if (!ExactId(CONTENT_TYPE_SKIN))
            return false;
        link->m_color = RarityColor(link->m_record);
        return SetBracketed(NameText(link->m_record, SKIN_NAME_TEXT));
    }

    bool Outfit() {
        if (!ExactId(CONTENT_TYPE_OUTFIT))
            return false;
        link->m_color = RarityColor(link->m_record);
        return SetBracketed(NameText(link->m_record, CONTENT_NO_OFFSET));
    }

    bool Objective() {
        if (!in.U32(&link->m_id) || !in.U32(&link->m_id2))
            return false;
        // Both ids must have records, but the link keeps only the objective's; the map's serves to
        // ask for the sector name.
        link->m_record = Find(CONTENT_TYPE_WVW_OBJECTIVE, link->m_id);
        const void* map = Find(Content::CONTENT_TYPE_MAP, link->m_id2);
        if (!link->m_record || !map)
            return false;
        link->m_color = DATA_LINK_COLOR_PLACE;
        TextCoded name = s_texts ? s_texts->ObjectiveSectorName(link->m_record, map) : TextCoded();
        return SetBracketed(name.IsEmpty() ? RecordName(link->m_record) : name);
    }

    // The cases cover all 13 types, 0 to 12, and DataLinkDecode turns away higher ones beforehand.
    // A new type needs a case here as well as a larger DATA_LINK_TYPES.
    bool Build(uint8_t type) {
        switch (type) {
            case DATA_LINK_CHANNEL: return Channel();
            case DATA_LINK_COINS: return Coins();
            case DATA_LINK_ITEM: return Item();
            case DATA_LINK_NAME: return Text();
            case DATA_LINK_POI: return Poi();
            case DATA_LINK_PVP_GAME: return Server();
            case DATA_LINK_SKILL: return Named(Content::CONTENT_TYPE_SKILL, DATA_LINK_COLOR_PLACE);
            case DATA_LINK_TRAIT: return Named(CONTENT_TYPE_CONTENT, DATA_LINK_COLOR_PLACE);
            case DATA_LINK_USER: return User();
            case DATA_LINK_RECIPE: return Recipe();
            case DATA_LINK_SKIN: return Skin();
            case DATA_LINK_OUTFIT: return Outfit();
            case DATA_LINK_MARKER: return Objective();
            default: return false;
        }
    }
};

void CDataLink::Release() {
    ASSERT(m_refs);
    // The count is a plain integer, so references must not be taken and dropped on several threads
    // at once. The caller's pointer is dead after the last release.
    if (--m_refs == 0)
        MemDelete(this);
}

CDataLink* DataLinkDecode(const char16_t* code) {
    if (!code)
        return nullptr;
    const unsigned chars = StrLen(code);
    // Checked before decoding, as the stack buffer below is sized for exactly this many
    // characters.
    if (chars > CODE_CHARS_MAX)
        return nullptr;
    uint8_t bytes[Base64DecodeSize(CODE_CHARS_MAX)];
    const unsigned count = Base64Decode(chars, code, sizeof bytes, bytes);
    // A record needs its type byte and at least one byte of payload. "AQEAAAA=" decodes to 01 01
    // 00 00 00: type 1 with the amount 1.
    if (count < 2 || bytes[0] >= DATA_LINK_TYPES)
        return nullptr;
    CDataLink* link = MemNew<CDataLink>(MemCategoryGetText());
    link->m_kind = bytes[0];
    DataLinkBuilder builder{link, CReader(bytes + 1, count - 1)};
    if (!builder.Build(bytes[0])) {
        // Deleted directly: the reference count is still 0 here, and Release asserts that it is
        // not.
        MemDelete(link);
        return nullptr;
    }
    link->m_refs = 1;
    return link;
}

bool DataLinkTextHasLink(const char16_t* text) {
    if (!text)
        return false;
    // Looks for the opening pair only; neither a closing "]" nor the code itself is checked.
    // Reading text[1] stays inside the string, since text[0] is then "[" and at worst the
    // terminator follows.
    for (; *text; ++text) {
        if (text[0] == u'[' && text[1] == u'&')
            return true;
    }
    return false;
}

bool DataLinkIsValidUserName(const char16_t* text) {
    if (!text || !*text || !TextValidateLiteral(text))
        return false;
    unsigned chars = 0;
    for (; *text; ++text) {
        // The count is raised before the comparison, so 72 characters pass and the 73rd refuses.
        // User() sizes its copy on this limit.
        if (++chars > DATA_LINK_USER_NAME_CHARS || !InRanges(*text))
            return false;
    }
    return true;
}

TextCoded DataLinkWrap(TextCoded codedName) {
    if (codedName.IsEmpty() || !TextValidateCoded(codedName.words))
        return TextCoded();
    TextCoded coded = TextEncodeStrWithParams(DATA_LINK_TEXT_LITERAL, {Literal(u"[")});
    coded = TextAppendCoded(coded, codedName);
    return TextAppendStrWithParams(coded, DATA_LINK_TEXT_LITERAL, {Literal(u"]")});
}
