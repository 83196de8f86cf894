// The team colour records of the content's first pack (type 320): the three
// teams' colours under the Guids the interface looks them up by, and the
// PvP game's default colour, each a plain colour without a dye.
//   team 0  red    (200, 48, 40)
//   team 1  blue   (40, 96, 208)
//   team 2  green  (48, 168, 64)
//   PvP     grey   (128, 128, 128)

#include <cstring>

#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "Vara/Ui/UiConst.h"
#include "tools/DataGen/DataGen.h"

void DataGenFillTeamColors(CContentPackBuilder* pack) {
    constexpr uint8_t COLORS[UI_TEAMS][3] = {{200, 48, 40}, {40, 96, 208}, {48, 168, 64}, {128, 128, 128}};
    constexpr const char16_t* NAMES[UI_TEAMS] = {u"Teams.Red", u"Teams.Blue", u"Teams.Green", u"Teams.PvpDefault"};
    pack->SetStandardTypeInfo(Content::CONTENT_TYPE_TEAM_COLOR);
    for (uint32_t team = 0; team < UI_TEAMS; ++team) {
        Guid guid;
        std::memcpy(&guid, UI_TEAM_COLOR_GUID_WORDS[team], sizeof guid);
        const uint32_t entry = pack->AddStandardRecord(Content::CONTENT_TYPE_TEAM_COLOR, 0, &guid, team + 1, 0,
                                                       NAMES[team], nullptr, ContentSchema::TEAM_COLOR_BYTES);
        const uint8_t* rgb = COLORS[team];
        pack->SetU32(pack->RecordOffset(entry) + ContentSchema::TEAM_COLOR_RGB,
                     uint32_t{rgb[0]} | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]} << 16);
    }
}
