#pragma once
// The looking-for-group tab (its contacts-dialog page, 900 x 500 UI units)
// over a group-finding context fed in-process: three reasons in two
// categories, the first chosen; four groups advertise it (the player's own
// party, a friend's, a guild mate's and a stranger's), and the own party's
// row is first. The portal is a stand-in that records the requests.
// vl2-ui-dump --lfg prints it; the interface's GL golden draws it. The
// content is UiLfgFillContent's, the texts UI_LFG_TEXTS.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CContentPackBuilder;

struct UiLfgText {
    uint32_t id;
    const char16_t* text;
};
extern const UiLfgText UI_LFG_TEXTS[];
extern const size_t UI_LFG_TEXT_COUNT;

void UiLfgFillContent(CContentPackBuilder* pack, uint32_t global);

// The group-finding context's slot; before the property context is made.
void UiLfgSceneStartup();

struct UiLfgScene {
    uint32_t dialog = 0;
    uint32_t tab = 0;
};
// The dialog at (20, 20) with the tab, the first reason chosen and the
// listings indexed; the caller's updates then reveal them (the context's
// half-second wait, then a row every tenth of a second).
bool UiLfgSceneBuild(UiLfgScene* scene);
// Once a frame with the seconds: the context's clock.
void UiLfgSceneAdvance(float seconds);
// The advertise button's dialog.
void UiLfgSceneOpenPost(const UiLfgScene& scene);
// The report menu of the row at the position.
void UiLfgSceneOpenRowMenu(const UiLfgScene& scene, uint32_t position);
// The pointer over the row at the position, or over the reason's row of
// the list on the left: the row's tooltip (after the caller's updates).
void UiLfgSceneHoverRow(const UiLfgScene& scene, uint32_t position);
void UiLfgSceneHoverReason(const UiLfgScene& scene, unsigned reasonIndex);
// The pointer over the band of the category's section (its tooltip), and
// a click on it (the section opens or closes).
void UiLfgSceneHoverCategory(const UiLfgScene& scene, uint32_t category);
void UiLfgSceneClickCategory(const UiLfgScene& scene, uint32_t category);
void UiLfgSceneDestroy(UiLfgScene* scene);
// The requests the stand-in portal got.
const std::vector<std::string>& UiLfgSceneRequests();
