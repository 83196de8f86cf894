#pragma once
// The instance's closing notice (dialog 36, slot 51): one line naming the
// map the player will be returned to as the instance closes. The dialog
// manager opens it when the instance context reports the closing; it stays
// until the scene goes. No button, no timer. Client context thread only.
//
// Also here: the map a player leaving an instance returns to, which the
// removal dialog names as well.

#include <cstdint>

#include "Engine/Frame/Frame.h"

constexpr uint32_t DLG_INSTANCE_CLOSING_SLOT = 51;
constexpr uint32_t DLG_INSTANCE_CLOSING_DIALOG = 36;
constexpr uint32_t DLG_INSTANCE_CLOSING_TEXT = 49616;
// The configuration entry of the default map (content type 30, maps).
constexpr uint32_t DLG_INSTANCE_CONFIG_DEFAULT_MAP = 469;

// What the return map is read from; the defaults read no last public map
// (0), the content's maps and the configuration table. The game installs the
// mission context's last public map; tests install their own.
struct DlgInstanceReturnSources {
    // The mission's last public map id; 0 when there is none.
    uint32_t (*lastPublicMapId)() = nullptr;
    // The name text of a map id; map id 0 stands for the configured default
    // map. 0 when the content has no such map.
    uint32_t (*mapNameText)(uint32_t mapId) = nullptr;
};
void DlgInstanceSetReturnSources(const DlgInstanceReturnSources& sources);
// The return map's name text: the last public map's, else the configured
// default map's. 0 (logged) when the content has neither.
uint32_t DlgInstanceReturnMapNameText();
// The same without the log line, for callers that ask again and again.
uint32_t DlgInstanceFindReturnMapNameText();
// The name text of a map id (0: the configured default map); 0 when the
// content has no such map. The instance dialogs name maps through it.
uint32_t DlgInstanceMapNameText(uint32_t mapId);

void DlgInstanceClosingProc(const FrameMsgHeader* hdr, void* in, void* out);
