#pragma once
// Text with live chat links: the coded text is decoded, every link code in
// it ("[&" then Base64 characters or "=", then "]") goes to the data-link
// decoder, and each code that decodes into an object becomes a coloured
// link that opens the object's tooltip on hover and acts on click. A code
// that does not decode, whose object is missing or whose display text is
// not valid coded text stays as its literal text: codes come from other
// players. Text after a "<quote>" marker is shown as quoted text.
//
// Client context thread only.

#include <cstdint>

#include "Core/Basics/MathTypes.h"
#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"

enum CtlDataLinkKind : uint32_t {
    CTL_DATA_LINK_ITEM = 2,
    CTL_DATA_LINK_NPC = 3,
    CTL_DATA_LINK_LOCATION = 4,
    CTL_DATA_LINK_PVP_GAME = 5,
    CTL_DATA_LINK_USER = 8,
    CTL_DATA_LINK_RECIPE = 9,
    CTL_DATA_LINK_SKIN = 10,
    CTL_DATA_LINK_OUTFIT = 11,
    CTL_DATA_LINK_OBJECTIVE = 12,
};

// What an item link (kind 2) names: content records, null for none.
struct CtlDataLinkItem {
    uint32_t count = 1;
    const void* itemDef = nullptr;
    const void* skinDef = nullptr;
    const void* upgradeDefs[2] = {};
};

// A decoded link: the decoder's object, owned by the control that shows it.
class CtlDataLinkObject {
public:
    virtual uint32_t Kind() const = 0;
    // Coded display text, or null.
    virtual const char16_t* DisplayText() const = 0;
    virtual uint32_t LinkColor() const = 0;
    // Kind 8: the user's 16-byte account id.
    virtual bool GetUserId(uint8_t id[16]) const {
        (void)id;
        return false;
    }
    // Kinds 5, 10 and 11: whether the PvP game, skin or outfit exists.
    virtual bool HasObject() const { return true; }
    // Kinds 4, 10, 11: the location, skin or outfit id; kind 12 the map id.
    virtual uint32_t ObjectId() const { return 0; }
    // Kind 2: the item, its skin and upgrades; false for other kinds.
    virtual bool GetItem(CtlDataLinkItem* item) const {
        (void)item;
        return false;
    }
    // Kinds 4 and 12: the map position; false (or FLT_MAX) when unknown.
    virtual bool GetPosition(Coord2f* pos) const {
        (void)pos;
        return false;
    }
    virtual void Release() = 0;

protected:
    virtual ~CtlDataLinkObject() = default;
};

struct ICtlDataLinkDecoder {
    // The object of a whole code ("[&...]", count characters), or null.
    virtual CtlDataLinkObject* Decode(const char16_t* code, uint32_t count) = 0;

protected:
    ~ICtlDataLinkDecoder() = default;
};
// Null (the start): no code decodes and every code stays literal.
void CtlDataLinkSetDecoder(ICtlDataLinkDecoder* decoder);
ICtlDataLinkDecoder* CtlDataLinkGetDecoder();

// What a click does for the kinds that need other panels: the item context
// menu (kind 2, right button), the PvP game (5), the skin and outfit
// dialogs (10, 11). Locations and objectives open the world map here.
struct ICtlDataLinkActions {
    virtual void Act(uint32_t frameId, const CtlDataLinkObject& object, uint32_t button) = 0;

protected:
    ~ICtlDataLinkActions() = default;
};
void CtlDataLinkSetActions(ICtlDataLinkActions* actions);

// Game-wide messages of the world map.
constexpr uint32_t CTL_MSG_WORLD_MAP_SHOW = 0x1000001B;
constexpr uint32_t CTL_MSG_WORLD_MAP_FOCUS = 0x1000001C;
struct CtlWorldMapFocus {
    uint32_t byLocation;  // 1: id is a location id; 0: id is a map id
    uint32_t id;
    float x, y;
    uint32_t zoom;
    uint32_t animate;
};

// Texts of the processed text.
constexpr uint32_t CTL_TEXT_EMPTY = 0xC27D;
constexpr uint32_t CTL_TEXT_LITERAL = 0xC27B;
constexpr uint32_t CTL_TEXT_LINK_PLAIN = 0x2B70E;    // not clickable
constexpr uint32_t CTL_TEXT_LINK_DEFAULT = 0x2B70C;  // clickable, the text's link colour
constexpr uint32_t CTL_TEXT_LINK_COLORED = 0x2B70D;  // clickable, the object's colour
constexpr uint32_t CTL_TEXT_PVP_GAME_TOOLTIP = 0x4F73F;

enum CtlTextDataLinkStyle : uint32_t {
    CTL_TEXT_DATA_LINK_STYLE_FILTERED = 0x200,  // the text passes the chat filter
};
enum CtlTextDataLinkChild : uint32_t {
    CTL_TEXT_DATA_LINK_CHILD_TEXT = 0,
    CTL_TEXT_DATA_LINK_CHILD_TOOLTIP = 1,
};
constexpr uint32_t CTL_TEXT_DATA_LINK_MSG_SET_TEXT = 95;
constexpr uint32_t CTL_TEXT_DATA_LINK_NOTIFY_CLICK = 3;  // value: the link index, data: the click

// A notification value has 32 bits: the object travels in the record.
struct CtlTextDataLinkClick {
    uint32_t linkIndex;
    uint32_t button;
    const CtlDataLinkObject* object;
};
// Create param (or null): a non-zero first word stops the control's own
// click notification.
struct CtlTextDataLinkParams {
    uint32_t noClickNotify;
};

struct CtlDataLinkRecord {
    uint32_t linkIndex;
    uint32_t color;
    bool clickable;
};

class ICtlTextDataLink {
public:
    virtual void SetText(const char16_t* codedText) = 0;
    virtual void SetFont(int32_t font) = 0;
    // False when the first link names a user and a later one an item, NPC
    // ... (kinds 0, 1, 3 or 8): such a text is not a plain user mention.
    virtual bool LinkCheck() const = 0;
    virtual uint32_t LinkCount() const = 0;
    virtual const CtlDataLinkObject* Link(uint32_t index) const = 0;

protected:
    ~ICtlTextDataLink() = default;
};

void CtlTextDataLinkProc(const FrameMsgHeader* hdr, void* in, void* out);
ICtlTextDataLink* CtlTextDataLinkGet(uint32_t frameId);
void CtlTextDataLinkSetText(uint32_t frameId, const char16_t* codedText);

// Whether a user may click the link.
bool CtlTextDataLinkIsClickable(const CtlDataLinkObject& object);
// Turns decoded text into the coded text the text child shows; decoded
// objects are added to links (in the order of their codes). textColor is
// the colour of links that cannot be clicked.
void CtlTextDataLinkProcess(const char16_t* decoded, uint32_t textColor, ICtlDataLinkDecoder* decoder,
                            TArray<CtlDataLinkObject*>* links, TArray<char16_t>* codedOut);
// Calls run(isCode, text, count) for each literal run and link code.
template <class F>
void CtlTextDataLinkTokenize(const char16_t* text, F run);

// The gallery's builder: a data-link text at the rect.
uint32_t CtlTextDataLinkBuildSample(uint32_t parentId, uint32_t childCode, const Rect2f& rect,
                                    const char16_t* codedText);

// ---- inline ----
inline bool CtlDataLinkCodeChar(char16_t c) {
    return c == u'=' || c == u'+' || c == u'/' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
           (c >= u'a' && c <= u'z');
}

template <class F>
void CtlTextDataLinkTokenize(const char16_t* text, F run) {
    const char16_t* literal = text;
    const char16_t* p = text;
    while (*p) {
        if (p[0] == u'[' && p[1] == u'&') {
            const char16_t* q = p + 2;
            while (CtlDataLinkCodeChar(*q))
                ++q;
            if (q > p + 2 && *q == u']') {
                if (p > literal)
                    run(false, literal, static_cast<uint32_t>(p - literal));
                run(true, p, static_cast<uint32_t>(q + 1 - p));
                p = literal = q + 1;
                continue;
            }
        }
        ++p;
    }
    if (p > literal)
        run(false, literal, static_cast<uint32_t>(p - literal));
}
