#pragma once
// The party button's states on a page of 480 x 320 UI units, fed by the
// party popup's and the squad section's fact hooks in the game's place:
// the popup of a player in no party (invite and join on, leave off, no
// mentoring here) over the squad section that offers to create a squad;
// the popup of a player only invited (invite and join off); a squad's
// commander (the actions and the name field gone, his icon beside the
// section's title, the squad's size, join mode and options); the popup
// notice with a text long enough to wrap; a floating hint with its title,
// text, close button and background; the quick-launch row over its backdrop
// with every button of the gameplay view, and the row of a hero below every
// button's level, where the PvP button stays enabled for a player with PvP
// progress; and the movement hint, its text naming the movement keys of the
// default bindings and the overlay of the four keys over its picture.
// vl2-ui-dump --tray prints each state; the interface's GL goldens draw them.

#include <cstddef>
#include <cstdint>

enum UiTrayState : uint32_t {
    UI_TRAY_PARTY_ALONE,
    UI_TRAY_PARTY_INVITED,
    UI_TRAY_PARTY_COMMANDER,
    UI_TRAY_NOTICE,
    UI_TRAY_HINT,
    UI_TRAY_ROW_ALL,
    UI_TRAY_ROW_LEVEL,
    UI_TRAY_HINT_KEYS,
    UI_TRAY_STATES,
};

struct UiTrayText {
    uint32_t id;
    const char16_t* text;
};
// The strings of language 0 the states show.
const UiTrayText* UiTrayTexts(size_t* count);

class CContentPackBuilder;
// The content the squad section reads: the default commander icon, its
// marker drawn with the generated flare icon. The commander's state shows
// it at both sides of the section's title.
void UiTrayFillContent(CContentPackBuilder* pack, uint32_t global);

struct UiTrayScene {
    UiTrayState state = UI_TRAY_STATES;
    // The party button, the notice's dialog, the hint popup or the row's host.
    uint32_t frame = 0;
};

const char* UiTrayStateName(UiTrayState state);
const char* UiTrayStateCaption(UiTrayState state);
// Installs the state's facts and makes its frames under the root; the
// caller lets the frames run after it.
UiTrayScene UiTraySceneBuild(UiTrayState state);
void UiTraySceneDestroy(UiTrayScene* scene);
