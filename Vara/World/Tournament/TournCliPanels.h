#pragma once
// What the custom-arena panels show of a server beside the context's own
// records: a text and an icon per match flag, texts of the server states
// and of the two member lists the panels offer, and the three records the
// panels fill and read themselves (the context keeps them).

#include <cstdint>

#include "Core/Collections/Array.h"

namespace TournamentClient {

// A match flag's text (TOURN_MATCH_*): its own for each flag, one shared by
// "no stats" and "no glory"; 0 for a value that is no single flag. The
// short family has none for "no glory".
uint32_t TournMatchFlagTextId(uint32_t flag);
uint32_t TournMatchFlagShortTextId(uint32_t flag);
// A match flag's icon (a file id); "no stats" and "no glory" share one,
// tournament commands have none (0).
uint32_t TournMatchFlagIconFileId(uint32_t flag);
// A server state's text (TOURN_STATE_*), as a list shows it and as its
// details show it; 0 for another state.
uint32_t TournStateTextId(uint32_t state);
uint32_t TournStateDetailTextId(uint32_t state);
// The member lists the panels offer: 0 the administrators, 1 the members.
// Their texts and the context's list numbers (0 for another kind).
uint32_t TournListKindTextId(uint32_t kind);
uint32_t TournListKindNumber(uint32_t kind);

// A record a panel fills and reads: two lists, two counters and its mode
// (2 until the panel sets one).
struct TournPanelRecord {
    static constexpr uint32_t MODE_INITIAL = 2;
    TArray<uint32_t> first;
    TArray<uint32_t> second;
    uint32_t counters[2] = {};
    uint32_t mode = MODE_INITIAL;
};
constexpr unsigned TOURN_PANEL_RECORDS = 3;

// The texts' ids.
constexpr uint32_t TOURN_TEXT_FLAG_FIRST = 248480;        // 9 texts: the flags in bit order, shared ones once
constexpr uint32_t TOURN_TEXT_FLAG_SHORT_FIRST = 248489;  // 9 texts
constexpr uint32_t TOURN_TEXT_STATE_FIRST = 248498;       // 3 texts
constexpr uint32_t TOURN_TEXT_STATE_DETAIL_FIRST = 248501;  // 3 texts
constexpr uint32_t TOURN_TEXT_LIST_ADMINS = 248504;
constexpr uint32_t TOURN_TEXT_LIST_MEMBERS = 248505;
// The flags' icons: one file a flag (the shared one once), in bit order.
constexpr uint32_t TOURN_ICON_FILE_FIRST = 1202400;

}  // namespace TournamentClient
