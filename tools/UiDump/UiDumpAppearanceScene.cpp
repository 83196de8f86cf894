// The appearance pages over the game server's hero.

#include "tools/UiDump/UiDumpAppearanceScene.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Core/Basics/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTex2d.h"
#include "Engine/Model/Fx/ModelFxPort.h"
#include "Engine/Model/Model.h"
#include "Engine/PostProc/PostProc.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Model/Scene/ModelScenePort.h"
#include "Services/JobManager/JobManager.h"
#include "Services/Token/Token.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/CpsInt.h"
#include "Vara/Composite/CpsLight.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Composite/Data/CpsTex.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/ChangeAppearance/AppearanceDialogs.h"
#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"
#include "Vara/Ui/Widgets/ChangeAppearance/NameChangeDialog.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "Vara/Ui/Widgets/NameCreator/NameCreator.h"
#include "Vara/World/Item/ItCliContext.h"
#include "Vara/World/Item/ItCliItem.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Peers/VaraGameProfessions.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/DataGen/DataGen.h"
#include "tools/MapGen/MapGenCharArt.h"

using namespace Content;

namespace UiAppearanceSceneFile {

// Picks the hero among the peer's characters. The agent's creation, the agent id and the messages
// all look it up by this number, so they speak of the same character.
constexpr uint32_t SCENE_PROFESSION = 1;
// Child codes under the root frame: the first for the states that open a dialog, the second for
// those that put the editor or the doll there by itself.
constexpr uint32_t APPEARANCE_DIALOG_CODE = 61, APPEARANCE_WIDGET_CODE = 62;
// These two items are made by UiAppearanceSceneInstall and kept in s_items, while the ticket below
// arrives by message and is looked up in the item context.
constexpr uint32_t SCENE_KIT_ITEM = 5041, SCENE_NAME_ITEM = 5040;
// The random-appearance ticket the server puts in the hero's bags (slot 0).
constexpr uint32_t SCENE_TICKET_ITEM = 5042;
constexpr Coord2f SCENE_CHANGE_SIZE{964, 700}, SCENE_RANDOM_SIZE{510, 670}, SCENE_NAME_SIZE{675, 314},
                  SCENE_EDITOR_SIZE{720, 700}, SCENE_DOLL_SIZE{420, 600};

// The look the server gives the hero: a male Grovak, height 9, face 2, skin
// tone 1, hair style 5 in colour 3, the rest plain.
std::string SceneLook() {
    // The string goes into message 149 as it stands, with no length before it, so both its size
    // and the order of its bytes matter. Bytes not set below keep the fill value 1, not 0.
    std::string look(45, '\x01');
    look[CHAR_APPEARANCE_INDEX_RACE] = 1;
    look[CHAR_APPEARANCE_INDEX_SEX] = 0;
    look[CHAR_APPEARANCE_INDEX_HEIGHT] = 9;
    // By the values named above, 12 is the face, 14 the skin tone, 16 the hair style and 18 its
    // colour. Bytes 13 and 17 are set to 0 because the fill would leave them at 1.
    look[12] = 2;
    look[14] = 1;
    look[13] = 0;
    look[16] = 5;
    look[17] = 0;
    look[18] = 3;
    return look;
}

// Three top-level groups: Body (framed: Height with the height slider and
// a shoulders slider, Build with a waist slider), Head (close-up: Face with
// its dolls and the skin tone), Hair (Style: the styles as dolls and their
// colour; Highlights: a second colour grid).
struct SceneConfig {
    // The members below point at one another, so a SceneConfig must stay where it was made: a
    // copy's pointers would still lead into the original. It is therefore held through s_config
    // and handed out by address.
    CharCreateConfigSlider height{15, 0, 0, 0.9f, 1.1f}, shoulders{10, 501, 502, 0, 1}, waist{10, 503, 504, 0, 1};
    // Only the sixth tone has 1 in its last field; it is the one the head state's caption gives as
    // offered only when changing.
    CharCreateConfigColor skin[6] = {{nullptr, 21, {240, 200, 170}, 0}, {nullptr, 22, {210, 160, 120}, 0},
                                     {nullptr, 23, {170, 120, 80}, 0},  {nullptr, 24, {120, 80, 50}, 0},
                                     {nullptr, 25, {90, 60, 40}, 0},    {nullptr, 26, {150, 190, 160}, 1}};
    CharCreateConfigColor hairColors[8] = {{nullptr, 31, {30, 25, 20}, 0},   {nullptr, 32, {90, 60, 30}, 0},
                                           {nullptr, 33, {160, 110, 50}, 0}, {nullptr, 34, {220, 190, 120}, 0},
                                           {nullptr, 35, {180, 60, 30}, 0},  {nullptr, 36, {200, 200, 200}, 0},
                                           {nullptr, 37, {60, 90, 200}, 1},  {nullptr, 38, {160, 40, 160}, 1}};
    // The counts are written by hand and must follow the arrays above, six tones and eight hair
    // colours.
    CharCreateConfigPalette skinPalette{{0, 0, 0}, skin, 6}, hairPalette{{0, 0, 0}, hairColors, 8};
    // The two numbers multiply to the palette's size: 6 by 1 for the six skin tones, 4 by 2 for
    // the eight hair colours.
    CharCreateConfigColorPicker skinPicker{&skinPalette, 6, 1}, hairPicker{&hairPalette, 4, 2};
    CharCreateConfigDollButton faceDolls{3, 1}, hairDolls{3, 2};
    // The control type must agree with the structure the pointer leads to, since the same field
    // takes a slider, a doll grid or a colour picker. The second number is the title's text id,
    // 601 being "Shoulders"; Height has 0 there.
    CharCreateConfigOption heightOptions[2] = {{24, 0, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, &height},
                                               {10, 601, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, &shoulders}};
    CharCreateConfigOption buildOptions[1] = {{11, 602, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, &waist}};
    CharCreateConfigOption faceOptions[2] = {{5, 603, CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON, &faceDolls},
                                             {6, 604, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, &skinPicker}};
    CharCreateConfigOption hairOptions[2] = {{8, 605, CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON, &hairDolls},
                                             {9, 606, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, &hairPicker}};
    // Shares the picker and the option number 9 with the colour grid of Style; the two differ only
    // in their titles, 606 and 607.
    CharCreateConfigOption highlightOptions[1] = {{9, 607, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, &hairPicker}};
    // A group holds either options or subgroups, with null for the other. These hold options; the
    // three top-level ones further down hold subgroups. The two text ids are the name and the
    // description, here 11 "Height" and 12 "How tall".
    CharCreateConfigGroup bodyGroups[2] = {{1, heightOptions, 2, nullptr, 11, 12, 0},
                                           {2, buildOptions, 1, nullptr, 13, 14, 0}};
    CharCreateConfigSubgroups bodySubs{CHAR_CREATE_SUBGROUPS_FLAG_FRAMED, bodyGroups, 2};
    // Face and Style are the two groups with the limited-change flag; Highlights and the Body
    // groups go without it.
    CharCreateConfigGroup headGroups[1] = {{3, faceOptions, 2, nullptr, 21, 22, CHAR_CREATE_GROUP_FLAG_LIMITED_CHANGE}};
    CharCreateConfigSubgroups headSubs{CHAR_CREATE_SUBGROUPS_FLAG_CLOSE_UP, headGroups, 1};
    CharCreateConfigGroup hairGroups[2] = {{4, hairOptions, 2, nullptr, 23, 24, CHAR_CREATE_GROUP_FLAG_LIMITED_CHANGE},
                                           {5, highlightOptions, 1, nullptr, 25, 26, 0}};
    CharCreateConfigSubgroups hairSubs{0, hairGroups, 2};
    // The order is relied on: UiAppearanceSceneBuild picks Head as groups[1] and Hair as
    // groups[2]. The numbers 6 to 8 continue those of the inner groups, so no number is used
    // twice.
    CharCreateConfigGroup groups[3] = {{6, nullptr, 0, &bodySubs, 1, 2, 0},
                                       {7, nullptr, 0, &headSubs, 3, 4, 0},
                                       {8, nullptr, 0, &hairSubs, 5, 6, 0}};
    CharCreateConfigToken faces[4] = {{10, 0, Token64("facea").Bits(), 0, 1}, {20, 0, Token64("faceb").Bits(), 1, 1},
                                      {30, 0, Token64("facec").Bits(), 2, 1}, {40, 0, Token64("faced").Bits(), 3, 1}};
    // The fourth field runs from 0 to 8, so the hero's hair style 5 has an entry here.
    CharCreateConfigToken hair[9] = {{10, 0, Token64("haira").Bits(), 0, 1}, {20, 0, Token64("hairb").Bits(), 1, 1},
                                     {30, 0, Token64("hairc").Bits(), 2, 1}, {40, 0, Token64("haird").Bits(), 3, 1},
                                     {50, 0, Token64("haire").Bits(), 4, 1}, {60, 0, Token64("hairf").Bits(), 5, 1},
                                     {70, 0, Token64("hairg").Bits(), 6, 1}, {80, 0, Token64("hairh").Bits(), 7, 1},
                                     {90, 0, Token64("hairi").Bits(), 8, 5}};
    // The array pointers and their counts pair up by position: faces with 4, hair with 9, and the
    // null places with 0. Adding a face or a hair style means changing its count too.
    CharCreateConfigDef def{groups, 3, {nullptr, nullptr, faces, hair, nullptr}, {0, 0, 4, 9, 0}, nullptr, 0};
};
// Filled and emptied by UiAppearanceSceneInstall. An open editor has pointers into it, so the
// pages must be gone before it is reset.
std::unique_ptr<SceneConfig> s_config;
// Both arguments are ignored, so each request gets the same configuration; it is null once the
// scene has been uninstalled.
const CharCreateConfigDef* SceneConfigSource(uint32_t, uint32_t) { return s_config ? &s_config->def : nullptr; }

// The outfit's dyeable garments: a coat of three channels and gloves of two.
constexpr uint64_t SCENE_DYE_COAT = 0xD0, SCENE_DYE_GLOVES = 0xA0;
// Knows just the two tokens that the host's GetDyeTargets lists. The zeros fill the unused
// channels: the coat has 3, 4 and 5, the gloves 6 and 7. For another token it returns false and
// leaves the output untouched.
bool SceneDyeData(Token64, uint64_t token, CharAppearanceDyeData* out) {
    switch (token) {
    case SCENE_DYE_COAT: *out = {12, {3, 4, 5, 0}}; return true;
    case SCENE_DYE_GLOVES: *out = {9, {6, 7, 0, 0}}; return true;
    default: return false;
    }
}
// The second field is the colour's id, which the host stores as a channel's dye; 43, the blue one,
// is what the coat's first channel starts with.
const CharCreateConfigColor SCENE_DYES[6] = {{nullptr, 41, {200, 30, 30}, 0},  {nullptr, 42, {30, 160, 60}, 0},
                                             {nullptr, 43, {40, 80, 200}, 0},  {nullptr, 44, {200, 160, 40}, 0},
                                             {nullptr, 45, {230, 230, 230}, 0}, {nullptr, 46, {40, 40, 40}, 0}};
const CharCreateConfigPalette SCENE_DYE_PALETTE{{0, 0, 0}, SCENE_DYES, 6};
const CharCreateConfigPalette* SceneDyePalette() { return &SCENE_DYE_PALETTE; }

// Creation's host of the editor in dye mode: the hero's look, its outfit's
// garments, the dyes chosen so far.
class CSceneCreateHost final : public ICharAppearanceOwner {
public:
    // Called before the editor is made, because the editor asks this host for its look and dyes.
    // Without a hero or its stats the earlier look stays, but the dyes are cleared in either case.
    void Take(const CharClient::CCharacter* hero) {
        const CharClient::CCoreStats* stats = hero ? hero->GetCoreStats() : nullptr;
        if (stats)
            std::memcpy(bytes, stats->GetAppearanceData(), CHAR_APPEARANCES);
        std::memset(dyes, 0, sizeof dyes);
        // The coat's first channel already cobalt.
        if (uint32_t slot = 0; CharAppearanceDyeEquipSlot(12, &slot) && slot < 8)
            dyes[slot][0] = 43;
    }
    uint32_t GetRace() override { return bytes[CHAR_APPEARANCE_INDEX_RACE]; }
    uint32_t GetSex() override { return bytes[CHAR_APPEARANCE_INDEX_SEX]; }
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) override { std::memcpy(out, bytes, CHAR_APPEARANCES); }
    // The held look with only the sex byte replaced, written to the caller's copy; the host's own
    // bytes do not change.
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) override {
        std::memcpy(out, bytes, CHAR_APPEARANCES);
        out[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(sex);
    }
    // Each token added here needs its case in SceneDyeData, which gives its channels.
    void GetDyeTargets(TArray<uint64_t>* out) override {
        out->Add(SCENE_DYE_COAT);
        out->Add(SCENE_DYE_GLOVES);
    }
    // Outside the 8 by 4 table the answer is 0, the same as for a channel without a dye.
    uint32_t GetDyeColor(uint32_t equipSlot, uint32_t colorSlot) override {
        return equipSlot < 8 && colorSlot < 4 ? dyes[equipSlot][colorSlot] : 0;
    }
    // The colour comes first here, before the two slots that GetDyeColor takes. A slot outside the
    // table is dropped.
    void SetDyeColor(uint32_t colorDataId, uint32_t equipSlot, uint32_t colorSlot) override {
        if (equipSlot < 8 && colorSlot < 4)
            dyes[equipSlot][colorSlot] = colorDataId;
    }
    // The requests with empty bodies concern a preview, a camera or a redraw; this host has no
    // figure of its own to apply them to.
    void SetDyePreview(bool) override {}
    void EnableDyePreviewToggle(bool) override {}
    void ResetPreviewOption(uint32_t) override {}
    void SetDyeMode(bool) override {}
    // Changes stay in the host until the next Take copies the hero's look over them; an index past
    // the look is ignored.
    void SetAppearanceValue(uint32_t index, uint8_t value) override {
        if (index < CHAR_APPEARANCES)
            bytes[index] = value;
    }
    void SetCloseUp(bool) override {}
    void Refresh() override {}

    uint8_t bytes[CHAR_APPEARANCES] = {};
    uint32_t dyes[8][4] = {};
};
// Static because the editor is given its address and must find it there for as long as the page
// lives.
CSceneCreateHost s_createHost;

// The appearance kit and the name-change contract the pages are opened with.
std::unique_ptr<ItemClient::CItem> s_items[2];

// The ids up to 26 and from 501 to 607 are SceneConfig's own and the others are those the pages
// ask for. A new title or description in the configuration needs its row here, and %str1% and
// %num1% are the places the pages fill in.
constexpr UiAppearanceText APPEARANCE_SCENE_TEXTS[] = {
    {49787, u"%str1%"},
    {49780, u"%num1%"},
    {1, u"Body"},
    {2, u"Your figure"},
    {3, u"Head"},
    {4, u"Your face"},
    {5, u"Hair"},
    {6, u"Your hair"},
    {11, u"Height"},
    {12, u"How tall"},
    {13, u"Build"},
    {14, u"How broad"},
    {21, u"Face"},
    {22, u"Your features"},
    {23, u"Style"},
    {24, u"Cut and colour"},
    {25, u"Highlights"},
    {26, u"A second colour"},
    {607, u"Highlight colour"},
    {501, u"Narrow"},
    {502, u"Broad"},
    {503, u"Slim"},
    {504, u"Heavy"},
    {601, u"Shoulders"},
    {602, u"Waist"},
    {603, u"Face"},
    {604, u"Skin tone"},
    {605, u"Hair style"},
    {606, u"Hair colour"},
    {CHAR_APPEARANCE_TEXT_DYE_TITLE, u"Dyes"},
    {CHAR_APPEARANCE_TEXT_DYE_ENTRY, u"Dye the outfit"},
    {CHAR_APPEARANCE_TEXT_CHANGE_ONLY, u"Only when changing your look"},
    {48628, u"Primary"},
    {47173, u"Secondary"},
    {48180, u"Tertiary"},
    {CHAR_APPEARANCE_LIGHTING_TIP, u"Lighting"},
    {APPEARANCE_TEXT_CANCEL, u"Cancel"},
    {APPEARANCE_TEXT_OK, u"OK"},
    {APPEARANCE_TEXT_CONFIRM_TIP, u"Use the kit with this look"},
    {APPEARANCE_TEXT_STORE, u"Store"},
    {APPEARANCE_TEXT_TITLE_FULL, u"Appearance Change"},
    {APPEARANCE_TEXT_TITLE_LIMITED, u"Hair and Face Change"},
    {APPEARANCE_TEXT_QUESTION, u"Use %str1% to change your look?"},
    {APPEARANCE_TEXT_QUESTION_UNLIMITED, u"Use %str1%?"},
    {RANDOM_TEXT_TITLE, u"Random Appearance"},
    {RANDOM_TEXT_CONFIRM, u"Roll"},
    {RANDOM_TEXT_TITLE_2, u"Random Appearance"},
    {RANDOM_TEXT_CONFIRM_2, u"Roll"},
    {RANDOM_TEXT_STATUS, u"%num1% left"},
    {RANDOM_TEXT_QUESTION, u"Use %str1% for a random look?"},
    {RANDOM_TEXT_STORE, u"Store"},
    {APPEARANCE_TEXT_EQUIPMENT_ON, u"Show equipment"},
    {APPEARANCE_TEXT_EQUIPMENT_OFF, u"Hide equipment"},
    {APPEARANCE_TEXT_CLOSE_UP_ON, u"Close up"},
    {APPEARANCE_TEXT_CLOSE_UP_OFF, u"Full figure"},
    {NAME_CHANGE_TEXT_TITLE, u"Name Change"},
    {NAME_CHANGE_TEXT_CAPTION, u"Your character is now called"},
    {NAME_CHANGE_TEXT_PROMPT, u"Choose a new name"},
    {NAME_CHANGE_TEXT_CONFIRM, u"Rename"},
    {NAME_CHANGE_TEXT_QUESTION, u"Rename your character %str1%?"},
    // The name rules' rows, met and not met, and the name's availability.
    {48874, u"Three letters or more"},
    {48556, u"Three letters or more (not yet)"},
    {48382, u"Nineteen letters at most"},
    {47565, u"Nineteen letters at most (too long)"},
    {47958, u"Letters, spaces and apostrophes only"},
    {48983, u"Letters, spaces and apostrophes only (not so)"},
    {46326, u"Starts with a letter"},
    {47690, u"Starts with a letter (not so)"},
    {47653, u"No more than three of a letter in a row"},
    {46314, u"No more than three of a letter in a row (not so)"},
    {237374, u"The name is taken"},
    {237373, u"The name is free"},
    {237376, u"Checking the name"},
    {48890, u"Choose your name"},
    {49366, u"Name"},
};

// Steps the frames alone, 0.05 s each; the tween clock and the text lookups stand still. A count
// of 4 is 0.2 s and 12 is 0.6 s.
void SceneFrames(int count) {
    for (int i = 0; i < count; ++i)
        FrameUpdate(0.05f, 0, 0);
}

// The cast is unchecked, so the frame must be an editor's, or 0 for none.
CCharAppearance* EditorOf(uint32_t editorFrame) {
    return editorFrame ? static_cast<CCharAppearance*>(FrameGetInstance(editorFrame)) : nullptr;
}

// The settings panel's first control of the kind, null without one.
template <class T>
T* FirstControl(CCharAppearance* editor) {
    // Looks at eight option codes in the panel's order, so with several controls of the kind the
    // lowest code wins. Only the panel now shown is searched, which makes the chosen group matter.
    if (!editor || !editor->Settings())
        return nullptr;
    const uint32_t settings = editor->Settings()->m_frameId;
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; code < CHAR_APPEARANCE_FIRST_OPTION + 8; ++code)
        if (auto* control = dynamic_cast<T*>(
                static_cast<CtlInstanceBase*>(FrameGetInstance(FrameGetChild(FrameGetChild(settings, code),
                                                                             CHAR_APPEARANCE_OPTION_CONTROL)))))
            return control;
    return nullptr;
}

// Makes the dialog under the root, centres it and only then hands its page the item and the kind
// through the page's own operation. The first size is the screen's and the second the dialog's: on
// a screen 1024 wide, the change dialog's 964 leave it at x = 30.
uint32_t OpenDialog(FrameProc proc, uint64_t (*pageOp)(uint32_t, uint32_t, uint64_t, uint64_t), uint64_t item,
                    uint32_t kind, Coord2f size, Coord2f dims) {
    const uint32_t dialog = CtlDialogCreate(FrameGetRootId(), 0x1214, APPEARANCE_DIALOG_CODE, 0, proc, nullptr);
    FrameSetPosSize(dialog, Coord2f{(size.x - dims.x) / 2, (size.y - dims.y) / 2}, dims);
    pageOp(CtlDialogGetPageFrame(dialog), 1, item, kind);
    return dialog;
}

}  // namespace UiAppearanceSceneFile
using namespace UiAppearanceSceneFile;

const char* UiAppearanceStateName(UiAppearanceState state) {
    // Indexed by the state, so the names must keep the enumeration's order. UI_APPEARANCE_STATES
    // and anything above it give an empty string.
    static const char* const NAMES[] = {"look-body",       "look-head",          "look-hair",
                                        "look-dyes",       "look-dolls-scrolled", "look-paper-doll",
                                        "look-close-up",   "look-random",         "look-name-change"};
    return state < UI_APPEARANCE_STATES ? NAMES[state] : "";
}

const char* UiAppearanceStateCaption(UiAppearanceState state) {
    // In the states' order, like the names. The first caption is two literals that the language
    // joins because no comma parts them; a comma lost between two others would join them the same
    // way and shift all that follow.
    static const char* const CAPTIONS[] = {
        "the appearance kit used: the change dialog, Body spread on the arc, its height and shoulders sliders, the "
        "paper doll beside",
        "Head chosen: the close-up, its face dolls and the skin tones (the last only when changing)",
        "Hair chosen: the styles as dolls two columns wide (style 5 chosen) and the hair colours",
        "creation's editor in dye mode: the coat and the gloves on the arc, the coat's three channel grids",
        "the hair styles scrolled half a column",
        "the paper doll alone, full length",
        "the paper doll close up",
        "the random-appearance ticket used from the bags: the doll, one ticket left, Roll on, Store hidden",
        "the name-change contract used: Rowan typed, the server says it is free, Rename enabled",
    };
    return state < UI_APPEARANCE_STATES ? CAPTIONS[state] : "";
}

// Runs before the messages are fed, since they refer to the hero by this agent's id.
void UiAppearanceSceneAgents() {
    const GamePeerProfessionCharacter& hero = GamePlayPeerProfessionCharacter(SCENE_PROFESSION);
    // The shift binds before the or, so the top four bits hold 3 and the player's id fills the low
    // ones: player 5 would give 0x30000005.
    chartest::CreateChar(hero.agentId, 3u << 28 | hero.playerId);
}

uint32_t UiAppearanceSceneHeroAgent() { return GamePlayPeerProfessionCharacter(SCENE_PROFESSION).agentId; }

// The messages are joined into one string in the order the client is to read them. The character's
// own announcement comes first, as the rest name its agent; 721 gives the ticket's id with its
// content record before 202 refers to that id.
std::string UiAppearanceSceneMessages() {
    const GamePeerProfessionCharacter& hero = GamePlayPeerProfessionCharacter(SCENE_PROFESSION);
    // The look, then the hero's bags with one random-appearance ticket, as
    // the game server sends them.
    return GamePlayPeerProfessionMessages(hero, true, 0) +
           MsgPeerWriter(149).Packed(hero.agentId).Raw(SceneLook()).Bytes() +
           MsgPeerWriter(208).Packed(hero.agentId).Bytes() + MsgPeerWriter(209).Packed(hero.agentId).Bytes() +
           MsgPeerWriter(721).Packed(SCENE_TICKET_ITEM).Packed(CONTENT_SET_ITEM_RANDOM_APPEARANCE).Byte(0).Packed(1)
               .Byte(0).Bytes() +
           MsgPeerWriter(202).Packed(hero.agentId).Packed(SCENE_TICKET_ITEM).Byte(1).Packed(0).Bytes();
}

void UiAppearanceSceneFillContent(CContentPackBuilder* pack, uint32_t global) {
    // The kits' items, and the starter set with the dye colours the figures
    // are dressed in (their underlayers' among them).
    ContentSetFillItems(pack, global);
    // Goes into the same pack as the items, so one load brings in both.
    DataGenFillStarterSet(pack);
}

// Switching on makes the objects before the sources that hand them out are set; switching off
// clears the sources first and frees the objects last, so no source is left giving out something
// already freed. The pages must be destroyed before it is switched off.
void UiAppearanceSceneInstall(bool on) {
    if (on) {
        s_config = std::make_unique<SceneConfig>();
        // The place in the array is what UiAppearanceSceneBuild asks for: 0 is the kit, 1 the
        // name-change contract.
        s_items[0] = std::make_unique<ItemClient::CItem>(SCENE_KIT_ITEM, nullptr);
        s_items[1] = std::make_unique<ItemClient::CItem>(SCENE_NAME_ITEM, nullptr);
    }
    CharAppearanceSetConfigSource(on ? SceneConfigSource : nullptr);
    CharAppearanceSetDyeDataSource(on ? SceneDyeData : nullptr);
    CharAppearanceSetDyePaletteSource(on ? SceneDyePalette : nullptr);
    // Nothing leaves the page: a use or a check is only what the page did.
    AppearanceDialogSenders senders;
    senders.useAppearance = [](uint32_t, const uint8_t*) {};
    senders.useRandom = [](uint32_t) {};
    // A default-made set of senders replaces the scene's when it is switched off.
    AppearanceDialogSetSenders(on ? senders : AppearanceDialogSenders{});
    NameChangeSenders names;
    names.checkName = [](uint32_t, const char16_t*) {};
    // Nothing is sent, yet the page gets true back for its rename.
    names.renameWithItem = [](uint32_t, const char16_t*) { return true; };
    NameChangeDialogSetSenders(on ? names : NameChangeSenders{});
    if (!on) {
        for (auto& item : s_items)
            item.reset();
        s_config.reset();
    }
}

const UiAppearanceText* UiAppearanceSceneTexts(unsigned* count) {
    *count = sizeof APPEARANCE_SCENE_TEXTS / sizeof APPEARANCE_SCENE_TEXTS[0];
    // The table is constant and static, so the pointer stays good for the whole run.
    return APPEARANCE_SCENE_TEXTS;
}

// Each case sets the frame that UiAppearanceSceneDestroy will remove, and the editor and doll
// frames where the page has them; the settling and the printing go by these. An id left at 0 means
// the state has none. Expects UiAppearanceSceneInstall(true) beforehand.
UiAppearanceScene UiAppearanceSceneBuild(UiAppearanceState state, CharClient::CCharacter* hero, Coord2f size) {
    UiAppearanceScene scene;
    scene.state = state;
    // The page operations take the item as a 64-bit number that carries its address, so s_items
    // has to outlive the page.
    const auto item = [](uint32_t i) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s_items[i].get())); };
    switch (state) {
    case UI_APPEARANCE_EDITOR_BODY:
    case UI_APPEARANCE_EDITOR_HEAD:
    case UI_APPEARANCE_EDITOR_HAIR:
    case UI_APPEARANCE_DOLLS_SCROLLED: {
        scene.frame = OpenDialog(ChangeAppearanceDialogProc, ChangeAppearanceDialogPageOp, item(0), APPEARANCE_KIND_FULL,
                                 size, SCENE_CHANGE_SIZE);
        // The editor and the doll are children of the dialog's page, not of the dialog.
        const uint32_t page = CtlDialogGetPageFrame(scene.frame);
        scene.editor = FrameGetChild(page, CHANGE_APPEARANCE_CHILD_EDITOR);
        scene.doll = FrameGetChild(page, CHANGE_APPEARANCE_CHILD_DOLL);
        CCharAppearance* editor = EditorOf(scene.editor);
        SceneFrames(4);
        // Body is left as the dialog opened it; Head takes group 1, and both hair states take
        // group 2. The pointer must lead into the configuration that the editor was given, not
        // into an equal copy.
        if (editor && s_config && state != UI_APPEARANCE_EDITOR_BODY)
            editor->SelectGroup(&s_config->groups[state == UI_APPEARANCE_EDITOR_HEAD ? 1 : 2]);
        if (state == UI_APPEARANCE_DOLLS_SCROLLED) {
            // The Body panel shown before holds only sliders, so the doll grid is looked for after
            // four more frames, once the choice of Hair has had time to reach the panel.
            SceneFrames(4);
            if (auto* grid = FirstControl<CCharAppearanceDollButtons>(editor))
                grid->SetScrollNow(0.5f);
        }
        break;
    }
    case UI_APPEARANCE_EDITOR_DYE: {
        // The host takes the hero's look first, since the editor made next is given this host as
        // its owner.
        s_createHost.Take(hero);
        CCharAppearance* editor = CtlInstanceCreateChild<CCharAppearance>(
            FrameGetRootId(), 0x110, APPEARANCE_WIDGET_CODE, static_cast<ICharAppearanceOwner*>(&s_createHost));
        // The scene then keeps frame 0, for which the dump prints that nothing opened.
        if (!editor)
            break;
        // The editor is the whole page here, so both ids name one frame and destroying the first
        // is enough.
        scene.frame = scene.editor = editor->m_frameId;
        FrameSetPosSize(scene.frame, Coord2f{(size.x - SCENE_EDITOR_SIZE.x) / 2, (size.y - SCENE_EDITOR_SIZE.y) / 2},
                        SCENE_EDITOR_SIZE);
        editor->Init(CHAR_APPEARANCE_MODE_CREATE);
        SceneFrames(4);
        editor->SelectDyeTarget(0);  // the dye entry
        break;
    }
    case UI_APPEARANCE_DOLL_FULL:
    case UI_APPEARANCE_DOLL_CLOSE_UP: {
        // As with the editor alone, the doll is both the page and the part that is inspected.
        scene.frame = scene.doll = FrameCreate(FrameGetRootId(), 0, APPEARANCE_WIDGET_CODE, CaPaperDollProc, nullptr);
        FrameSetPosSize(scene.frame, Coord2f{(size.x - SCENE_DOLL_SIZE.x) / 2, (size.y - SCENE_DOLL_SIZE.y) / 2},
                        SCENE_DOLL_SIZE);
        if (CaPaperDoll* doll = CaPaperDollGet(scene.doll)) {
            doll->SetCharacter(hero, true, true);
            doll->SetCloseUp(state == UI_APPEARANCE_DOLL_CLOSE_UP);
        }
        break;
    }
    case UI_APPEARANCE_RANDOM: {
        // The ticket in the hero's bags used, as the inventory uses it.
        const ItemClient::CContext* items = ItemClient::ItemClientContext();
        // Found by the id the messages gave it, so the client must have been fed them. Without the
        // context, or without the item, the dialog is opened with item 0.
        ItemClient::CItem* ticket = items ? items->GetItem(SCENE_TICKET_ITEM) : nullptr;
        scene.frame = OpenDialog(RandomAppearanceDialogProc, RandomAppearanceDialogPageOp,
                                 static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ticket)), APPEARANCE_KIND_RANDOM,
                                 size, SCENE_RANDOM_SIZE);
        scene.doll = FrameGetChild(CtlDialogGetPageFrame(scene.frame), RANDOM_APPEARANCE_CHILD_DOLL);
        break;
    }
    case UI_APPEARANCE_NAME_CHANGE: {
        scene.frame = OpenDialog(NameChangeDialogProc, NameChangeDialogPageOp, item(1), 4, size, SCENE_NAME_SIZE);
        const uint32_t page = CtlDialogGetPageFrame(scene.frame);
        // The player types the name into the entry.
        const uint32_t edit = FrameGetChild(
            FrameGetChild(FrameGetChild(page, NAME_CHANGE_CHILD_ENTRY), Ui::NAME_CREATOR_ENTRY_CHILD_EDIT),
            CTL_EDIT_BOX_CHILD_EDIT);
        // One character message for each letter and one frame after it, so the entry takes the
        // five letters over 0.25 s as it would from a keyboard.
        for (const char16_t* c = u"Rowan"; *c; ++c) {
            FrameKeyRecord key{*c, 0, 0, 0};
            if (edit)
                FrameMsgSend(FrameFromId(edit), FRAME_MSG_CHAR, &key, nullptr);
            SceneFrames(1);
        }
        // The quiet half second, the check, the server's answer.
        SceneFrames(12);
        // The twelve frames just run make 0.6 s, a little over the quiet half second, so the
        // answer comes after the page's check and not before it. The braces zero the fields that
        // are not set here.
        NetNameChangeResult answer{};
        answer.value = NET_GAMENAME_TYPE_CHAR;
        StrCopy(answer.name, u"Rowan", 32);
        (void)NameChangeDialogOnNetEvent(NET_EVENT_NAME_CHANGE, &answer, sizeof answer);
        break;
    }
    // Not a state but their number; listed so that the switch names it, and the scene returned is
    // one without a frame.
    case UI_APPEARANCE_STATES: break;
    }
    return scene;
}

// The reset puts the ids back to their defaults, so a second call on the same scene finds no frame
// and does nothing.
void UiAppearanceSceneDestroy(UiAppearanceScene* scene) {
    if (scene->frame)
        FrameDestroyIfValid(scene->frame);
    *scene = UiAppearanceScene{};
}

namespace UiAppearanceSceneFile {

// True only between a start that succeeded and the stop; the settling and the stopping do nothing
// without it.
bool s_characters = false;
// Whether the post-processing was started here, so that the stop shuts down only what this scene
// began.
bool s_postProcess = false;
// Whether the figures started the job threads (the content's archive may
// have started them first).
bool s_jobs = false;

// Whether every doll button shown under the frame has drawn its look and
// every paper doll's composite has loaded.
bool SceneDollsDrawn(uint32_t frameId) {
    // A hidden frame counts as drawn together with all beneath it; otherwise a button that is not
    // on display could hold up the wait until its deadline.
    if (!FrameIsVisible(frameId))
        return true;
    if (FrameHasClass(frameId, CtlInstanceProcOf<CCharAppearanceDollButton>())) {
        const auto* doll = static_cast<const CCharAppearanceDollButton*>(FrameGetInstance(frameId));
        // Both tests are needed: a state of 0 does not show that anything was drawn, and the count
        // tells whether it was at least once.
        if (doll->RenderState() != 0 || doll->Renders() == 0)
            return false;
    }
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        if (!SceneDollsDrawn(child))
            return false;
    return true;
}

}  // namespace UiAppearanceSceneFile

// Serves the generated files, loads the composite data, then starts the job threads, the model
// systems and the scene passes. It returns false when already started or when the files could not
// be made, in both cases before any of these systems is touched.
bool UiAppearanceSceneCharactersStart(UiAppearanceServe serve) {
    if (s_characters)
        return false;
    // The characters' materials, textures, skeletons and animations, as
    // vl2-mapgen writes them into the generated content.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vl2-ui-dump-chars-" + std::to_string(getpid()));
    // The result is looked at only after the folder has been read and removed, so the temporary
    // files go away on failure too. The process id in the folder's name keeps two runs at once
    // apart.
    const bool written = MapGenWriteCharArt(folder.string());
    std::error_code error;
    // With the error code, a missing folder gives an empty loop instead of an exception. Each
    // file's name is its id in digits: a file called 1234 is served as 1234.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "content", error)) {
        std::ifstream file(entry.path(), std::ios::binary);
        serve(static_cast<uint32_t>(std::stoul(entry.path().filename().string())),
              std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    std::filesystem::remove_all(folder, error);
    std::vector<ContentSetFile> files;
    if (!written || !ContentSetCompositeFiles(&files))
        return false;
    for (const ContentSetFile& file : files) {
        // The composite data is loaded directly from its bytes and then served like the other
        // files; if its image is refused, the start ends here.
        if (file.baseId == COMPOSITE_DATA_FILE_ID &&
            !CompositeDataLoadImage(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())))
            return false;
        serve(file.baseId, file.bytes);
    }
    // Asked before starting, because the content's archive may already have threads running. The
    // answer is kept so that the stop leaves threads it did not start alone.
    s_jobs = JmGetThreadCount() == 0;
    if (s_jobs) {
        JmSetupData jobs;
        JmGetDefaultSetup(&jobs);
        // Two threads in place of the default number; the other settings stay as they were given.
        jobs.jobThreads = 2;
        JmStartup(&jobs);
    }
    ModelSceneInstall();
    // The model effects carry the looks' material constants.
    ModelFxInstall();
    ModelStartup();
    // The scene passes the figures are drawn through, as the game starts them.
    s_postProcess = !PostProcIsInitialized();
    if (s_postProcess)
        PostProcInit(false);
    // Outside the world the figures are lit as their art was made.
    CpsLightUseBaked();
    // Set last, so the settling and the stop act only on a start that got all the way through.
    s_characters = true;
    return true;
}

// Undoes the start in reverse: scene passes, composites, models, effects, model scene, threads,
// and the composite data at the very end. The flags are cleared on the way, so the figures can be
// started again afterwards.
void UiAppearanceSceneCharactersStop() {
    if (!s_characters)
        return;
    s_characters = false;
    // The animation work is brought into step before the systems it belongs to are shut down.
    ModelAnimFrameSync();
    if (s_postProcess)
        PostProcShutdown();
    s_postProcess = false;
    CompositePoolShutdown();
    ModelShutdown();
    ModelFxUninstall();
    ModelSceneUninstall();
    if (s_jobs)
        JmShutdown();
    s_jobs = false;
    CompositeDataUnload();
}

// Runs loading rounds until the page's figures are complete or the milliseconds are used up, and
// returns whether they are complete. Without started figures, or without a frame, there is nothing
// to wait for and the answer is true.
bool UiAppearanceSceneCharactersSettle(const UiAppearanceScene& scene, void (*deliver)(), uint32_t ms) {
    if (!s_characters || !scene.frame)
        return true;
    const auto loaded = [&] {
        // A page without a paper doll, or a doll without a composite, is not waited for; the doll
        // buttons are asked in either case.
        const CaPaperDoll* doll = CaPaperDollGet(scene.doll);
        return SceneDollsDrawn(scene.frame) && (!doll || !doll->Composite() || doll->Composite()->IsReady());
    };
    // Measured on the steady clock, so setting the system's time neither shortens nor stretches
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The models' frames advance in these rounds (their poses are made
    // only then) but their animations all but stand: what the page shows
    // once loaded does not depend on how long the loads took.
    for (int i = 0; i < 4 || (!loaded() && std::chrono::steady_clock::now() < deadline); ++i) {
        // The first four rounds always run, even with 0 ms or with everything loaded, and without
        // a pause. From the fifth on, each round first yields a millisecond to the loading
        // threads.
        if (i >= 4)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The order follows a figure's way to the screen: files delivered, then composites,
        // textures and materials advanced, then the models, and last the frames that draw them.
        deliver();
        CompositeAdvance();
        GrTex2dAdvance();
        GrMaterialAdvanceLoads();
        // The frame step is 0.05 but the animation step a millionth, so even a thousand rounds add
        // up to only 0.001 of animation.
        ModelUpdate(0, 0.05f, 1e-6f);
        GrModelUpdatePendingMaterials();
        ModelAnimFrameSync();
        // A step of no length: the page redraws its dolls, but its own springs and fades do not
        // move on while loading.
        FrameUpdate(0, 0, 0);
    }
    // Asked once more, so a load that finished in the last round counts although the deadline has
    // passed.
    return loaded();
}
