#pragma once
// The guild tooltip (TtGuildProc): the guild's crest beside four boxes of
// facts under its name. Made through the tooltip control with a
// TtGuildRecord that the host fills from the guild it shows, read at
// creation only:
//
//   TtGuildRecord guild{...};
//   CtlTooltipCreate(parent, code, CtlTooltipContent{0, TtGuildProc, &guild});
//
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Vara/Emblem/EmContext.h"

namespace Ui {

// What the tooltip shows of a guild; coded texts may be empty.
struct TtGuildRecord {
    EmblemRecord emblem;       // the crest
    bool hasEmblem = false;    // without one, the crest's placeholder
    TextCoded name, tag;       // the name line
    const char16_t* leader = nullptr;  // a plain name (box 2), empty for none
    uint32_t members = 0;      // box 4
    uint64_t influence = 0;    // box 3; 2^32 or more shows no number
    TextCoded motd;            // box 1
};

enum TtGuildChild : uint32_t {
    TT_GUILD_CHILD_CREST = 0,
    TT_GUILD_CHILD_MOTD = 1,
    TT_GUILD_CHILD_LEADER = 2,
    TT_GUILD_CHILD_INFLUENCE = 3,
    TT_GUILD_CHILD_MEMBERS = 4,
    TT_GUILD_CHILD_NAME = 5,
};

constexpr uint32_t TT_GUILD_TEXT_NAME = 49027, TT_GUILD_TEXT_LEADER = 49023, TT_GUILD_TEXT_MEMBERS = 48937,
                   TT_GUILD_TEXT_INFLUENCE = 48855, TT_GUILD_TEXT_MOTD = 46814, TT_GUILD_TEXT_NONE = 49800;
constexpr float TT_GUILD_CREST_SIZE = 100, TT_GUILD_GAP = 5, TT_GUILD_MOTD_WIDTH = 350;

void TtGuildProc(const FrameMsgHeader* hdr, void* in, void* out);

}  // namespace Ui
