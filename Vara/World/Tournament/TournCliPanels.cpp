// The custom-arena panels' texts and icons.

#include "Vara/World/Tournament/TournCliPanels.h"

#include "Vara/World/Tournament/TournCliSearch.h"

namespace TournamentClient {

namespace {

// The flags that have a text, in bit order; "no glory" shares "no stats"'s.
constexpr uint32_t FLAGS_IN_ORDER[] = {TOURN_MATCH_AUTOBALANCE,    TOURN_MATCH_LOCK_GEAR, TOURN_MATCH_LOCK_SKILLS,
                                       TOURN_MATCH_DISABLE_STATS,  TOURN_MATCH_READY_BUTTON, TOURN_MATCH_SPECTATORS,
                                       TOURN_MATCH_PASSWORD,       TOURN_MATCH_TOURN_COMMANDS,
                                       TOURN_MATCH_FORCE_RESPAWN};

// The flag's place in FLAGS_IN_ORDER, -1 for none.
int FlagIndex(uint32_t flag, bool glory) {
    // "No glory" has no place of its own in the array. It takes the place of "no stats" if the
    // caller asks for that, else it becomes 0 and finds nothing.
    if (flag == TOURN_MATCH_NO_GLORY)
        flag = glory ? uint32_t{TOURN_MATCH_DISABLE_STATS} : 0u;
    // The comparison is for equality, so two flags combined give -1, as 0 does.
    for (int i = 0; i < static_cast<int>(sizeof FLAGS_IN_ORDER / sizeof FLAGS_IN_ORDER[0]); ++i)
        if (flag && FLAGS_IN_ORDER[i] == flag)
            return i;
    return -1;
}

}  // namespace

uint32_t TournMatchFlagTextId(uint32_t flag) {
    const int index = FlagIndex(flag, true);
    // The ready button is at index 4, which gives 248484.
    return index < 0 ? 0 : TOURN_TEXT_FLAG_FIRST + static_cast<uint32_t>(index);
}

uint32_t TournMatchFlagShortTextId(uint32_t flag) {
    const int index = FlagIndex(flag, false);
    // The password is at index 6, which gives 248495.
    return index < 0 ? 0 : TOURN_TEXT_FLAG_SHORT_FIRST + static_cast<uint32_t>(index);
}

uint32_t TournMatchFlagIconFileId(uint32_t flag) {
    // Tournament commands still occupy index 7, so forced respawn keeps index 8 and icon 1202408.
    const int index = flag == TOURN_MATCH_TOURN_COMMANDS ? -1 : FlagIndex(flag, true);
    return index < 0 ? 0 : TOURN_ICON_FILE_FIRST + static_cast<uint32_t>(index);
}

// States 0 to 2 have texts; state 2 gives 248500.
uint32_t TournStateTextId(uint32_t state) { return state < 3 ? TOURN_TEXT_STATE_FIRST + state : 0; }

uint32_t TournStateDetailTextId(uint32_t state) { return state < 3 ? TOURN_TEXT_STATE_DETAIL_FIRST + state : 0; }

uint32_t TournListKindTextId(uint32_t kind) {
    return kind == 0 ? TOURN_TEXT_LIST_ADMINS : kind == 1 ? TOURN_TEXT_LIST_MEMBERS : 0;
}

// Numbers start at 1, which keeps 0 free for an unknown kind.
uint32_t TournListKindNumber(uint32_t kind) { return kind < 2 ? kind + 1 : 0; }

}  // namespace TournamentClient
