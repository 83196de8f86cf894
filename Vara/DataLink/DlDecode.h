#pragma once
// Link codes read back: the Base64 text of a link record (DlApi.h) becomes
// a link object that the chat controls ask for its display text and
// colour. Codes come from other players: a code that does not decode, an
// unknown type, a payload of the wrong size, a record the content database
// lacks or an item that may not be linked gives no object.
//
//   CDataLink* link = DataLinkDecode(u"AQEAAAA=");   // one reference
//   link->DisplayText(); link->Color();
//   link->Release();
//
// Texts of modules the client does not have yet (item names with their
// upgrades, points of interest, custom servers, WvW sectors) come through
// IDataLinkTexts; until one is installed the records' own names serve.
//
// Client context thread: names and records come from its content context.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"
#include "Engine/Text/TextFormat.h"

// Characters a user name may have; the link keeps it with its terminator.
constexpr unsigned DATA_LINK_USER_NAME_CHARS = 72;

// Texts of the links.
constexpr uint32_t DATA_LINK_TEXT_RECIPE = 48123;
constexpr uint32_t DATA_LINK_TEXT_NO_SERVER = 321680;
// Colours (ARGB) of the kinds that have a fixed one.
constexpr uint32_t DATA_LINK_COLOR_COINS = 0xFFF2C20D;
constexpr uint32_t DATA_LINK_COLOR_PLACE = 0xFFF8C56E;
constexpr uint32_t DATA_LINK_COLOR_SERVER = 0xFFB11414;
constexpr uint32_t DATA_LINK_COLOR_RECIPE = 0xFFEEB178;

struct DataLinkItem {
    uint32_t count;
    uint32_t itemId;
    // 0 for none; an upgrade id without a record counts as none.
    uint32_t skinId;
    uint32_t upgradeIds[2];
    // The records (null for none).
    const void* item;
    const void* skin;
    const void* upgrades[2];
};

struct DataLinkUser {
    Guid userId;
    char16_t name[DATA_LINK_USER_NAME_CHARS + 1];
};

class IDataLinkTexts {
public:
    // Each answers a coded text, or an empty one for the default.
    virtual TextCoded ItemName(const DataLinkItem& item) = 0;
    virtual TextCoded PoiName(uint32_t poiId, const void* poi) = 0;
    // Empty: the catalog has no entry for the server.
    virtual TextCoded ServerName(const Guid& serverId) = 0;
    virtual TextCoded ObjectiveSectorName(const void* objective, const void* map) = 0;

protected:
    ~IDataLinkTexts() = default;
};
// Null: the defaults (the records' own names).
void DataLinkSetTexts(IDataLinkTexts* texts);

class CDataLink {
public:
    CDataLink(const CDataLink&) = delete;
    CDataLink& operator=(const CDataLink&) = delete;

    void AddRef() { ++m_refs; }
    // At 0 the link frees itself.
    void Release();
    uint32_t RefCount() const { return m_refs; }

    // The record's type byte (DataLinkType, 0 to 12).
    uint32_t Kind() const { return m_kind; }
    // ARGB, 0 for none.
    uint32_t Color() const { return m_color; }
    // Coded text; valid while the link lives.
    TextCoded DisplayText() const { return TextCoded(m_display.Data()); }

    // The kind's values: a channel number (0), coin amount (1), a record id
    // (4, 6, 7, 9, 10, 11), the objective id (12; Id2 its map).
    uint32_t Id() const { return m_id; }
    uint32_t Id2() const { return m_id2; }
    const void* Record() const { return m_record; }
    // Kind 2 and kind 8, null for the others.
    const DataLinkItem* Item() const { return m_kind == 2 ? &m_item : nullptr; }
    const DataLinkUser* User() const { return m_kind == 8 ? &m_user : nullptr; }
    // Kind 5: the server's id.
    const Guid* Server() const { return m_kind == 5 ? &m_server : nullptr; }
    // Kind 3: the coded text.
    TextCoded Text() const { return m_kind == 3 ? TextCoded(m_text.Data()) : TextCoded(); }

private:
    friend CDataLink* DataLinkDecode(const char16_t* code);
    friend struct DataLinkBuilder;
    friend struct MemAccess;
    CDataLink() = default;
    ~CDataLink() = default;

    uint32_t m_refs = 0;
    uint32_t m_kind = 0;
    uint32_t m_color = 0;
    uint32_t m_id = 0;
    uint32_t m_id2 = 0;
    const void* m_record = nullptr;
    DataLinkItem m_item = {};
    DataLinkUser m_user = {};
    Guid m_server = {};
    TArray<char16_t> m_text;
    TArray<char16_t> m_display;
};

// The Base64 text of a record (no "[&" and "]"); null when it gives no link.
CDataLink* DataLinkDecode(const char16_t* code);
// Whether the text has "[" followed by "&".
bool DataLinkTextHasLink(const char16_t* text);
// A valid literal of 1 to 72 letters of the listed scripts, digits, spaces
// and dots.
bool DataLinkIsValidUserName(const char16_t* text);
// "[" + the coded name + "]" (each bracket text 49787); empty when the name
// is not valid coded text. The calling thread's scratch buffer.
TextCoded DataLinkWrap(TextCoded codedName);
