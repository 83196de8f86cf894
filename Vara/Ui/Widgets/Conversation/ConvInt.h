#pragma once
// What the conversation window's widgets share: the answer record they pass
// to each other, the answer values' ranges, how a conversation's option
// record reads as an answer, the server texts they show and the
// interface's sounds they play.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/World/Conversation/ConvCliConversation.h"

namespace CharClient {
class CPlayer;
}

namespace Ui {

// An answer, as the window, the answer list and the answers hand it on
// (13 words).
struct ConvResponseInfo {
    const char16_t* text;  // coded; null in records that only name an answer
    uint32_t id;
    const void* content;
    uint32_t frameId;  // 0 from the window; the answer's frame when it reports
    uint32_t icon;     // 0-26, 27 none
    uint32_t available;
    uint32_t karma;  // 0 none
    uint32_t kind;   // 0-8, 9 none
    uint32_t category;  // 0-9, 10 plain text
    uint32_t cost;
    uint32_t costType;  // 0 coin, 1 karma, 2 none
    uint32_t shared;
    uint32_t role;
};

constexpr uint32_t CONV_ICON_NONE = 27;
constexpr uint32_t CONV_ICONS = 27;
constexpr uint32_t CONV_KIND_NONE = 9;
constexpr uint32_t CONV_CATEGORY_PLAIN = 10;
constexpr uint32_t CONV_COST_COIN = 0, CONV_COST_KARMA = 1, CONV_COST_NONE = 2;
constexpr uint32_t CONV_ROLE_NONE = 4;

// The values an answer record must hold to be shown as the server meant
// it: an icon of the table (or none), a kind 0-9 and, with a cost, a cost
// type 0-2. False for anything else (the answer then shows without icon
// and cannot be pressed).
bool ConvResponseInfoValid(const ConvResponseInfo& info);
// The personality aspect of a kind (0-8): 0, 1 or 2; 3 for any other.
uint32_t ConvKindAspect(uint32_t kind);
// The art of an icon 0-26; 0 for none or out of range.
uint32_t ConvIconFile(uint32_t icon);

// An option of the conversation read as an answer (its stored shared
// flag and role included).
ConvResponseInfo ConvInfoFromOption(const ConvClient::ConvOption& option);
// The answer given for the line (the conversation's speech record).
ConvResponseInfo ConvInfoFromPrevious(const ConvClient::ConvOption& previous);

// What the window reads of a conversation's current line.
struct ConvLineView {
    uint32_t role, shared, available, cost, costType, speaker;
    bool currency;  // the conversation deals in karma and coin
    bool noText, noTimer, noClose;
};
ConvLineView ConvReadLine(const ConvClient::CConversation& conversation);
// Whether the answer given has a text to show: its first two characters,
// read as one 32-bit number, above 256.
bool ConvHasDisplayText(const ConvClient::ConvOption& option);

// A server text shown in a text control: coded text as it is, plain text
// as a literal; anything else leaves the control empty (logged).
void ConvSetServerText(uint32_t textFrame, const char16_t* text);
// The server text as a parameter of the kind (13-18: coded, filled as
// %str1%-%str6%); false when it is neither valid coded nor plain text.
bool ConvServerParam(uint32_t codedKind, const char16_t* text, TextParam* param);

// Frame calls on a child that may be missing (0): nothing then.
void ConvSend(uint32_t frameId, uint32_t msgId, void* in, void* out = nullptr);
void ConvShow(uint32_t frameId, bool show);
void ConvSetOpacity(uint32_t frameId, float opacity);
void ConvEnable(uint32_t frameId, bool enable);
// Places the child at its native size by the margin flags in the area,
// which shrinks by what the flags consume; an area that came out inverted
// (a window smaller than its insets) is taken as empty.
void ConvSetMargins(uint32_t frameId, uint32_t flags, Rect2f* area);

// A small value passed as a message's in-data.
inline void* ConvValue(uintptr_t value) { return reinterpret_cast<void*>(value); }

// The interface's sounds the conversation plays.
enum ConvSound : uint32_t {
    CONV_SOUND_CHOSEN = 5,
    CONV_SOUND_HOVER = 6,
    CONV_SOUND_LINE = 7,
    CONV_SOUND_ENDED = 8,
    CONV_SOUND_BOUND = 9,
};
void ConvPlaySound(uint32_t sound);

// The controlled player and what its wallet holds (0 without one).
CharClient::CPlayer* ConvControlledPlayer();
uint32_t ConvControlledAgentId();
bool ConvWalletAmount(uint32_t costType, uint32_t* amount);
// The currency ids of coin and karma (0: not configured).
uint32_t ConvCoinCurrency();
uint32_t ConvKarmaCurrency();

// A value from the server that the widgets refuse: one error line.
void ConvLogRefused(const char* what, uint32_t value);
// The lines logged so far (tests).
uint32_t ConvRefusedCount();

}  // namespace Ui
