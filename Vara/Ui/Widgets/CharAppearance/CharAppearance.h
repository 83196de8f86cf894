#pragma once
// The appearance editor: the option groups of the character's race and sex
// as buttons along an arc at the left (the chosen group's sub-groups spread
// out beside its header), and a settings panel to the right that shows the
// chosen sub-group's controls: sliders, colour grids and doll-button grids.
// The editor keeps no appearance of its own: it reads the race, sex and
// appearance bytes from its host and writes every change back at once.
//
// The host makes the editor a child frame (CharAppearanceProc, the host's
// ICharAppearanceOwner as the create parameter's first word under
// FRAME_STYLE_INSTANCE_PRESET) and calls Init once with the mode.
//
// Client context thread only.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"

enum ECharAppearanceMode : uint32_t {
    CHAR_APPEARANCE_MODE_CREATE = 0,
    CHAR_APPEARANCE_MODE_CHANGE = 1,
    CHAR_APPEARANCE_MODE_CHANGE_LIMITED = 2,
    CHAR_APPEARANCE_MODES = 3,
};

constexpr uint32_t CHAR_APPEARANCES = CHAR_APPEARANCE_BYTES;
constexpr uint32_t CHAR_APPEARANCE_INDEX_RACE = 27;
constexpr uint32_t CHAR_APPEARANCE_INDEX_HEIGHT = 28;
constexpr uint32_t CHAR_APPEARANCE_INDEX_SEX = 29;
constexpr uint32_t CHAR_APPEARANCE_NO_SECOND = 45;
constexpr uint32_t CHAR_APPEARANCE_HEIGHT_ADJUSTMENT = 24;
// The preview toggles beside an editor (character creation and the
// appearance dialogs): the outfit preview, the lighting and the close-up,
// each off and on, each normal and hovered; the lighting's tooltip.
constexpr uint32_t CHAR_APPEARANCE_OUTFIT_ART[2][2] = {{197058, 197059}, {197060, 197061}};
constexpr uint32_t CHAR_APPEARANCE_LIGHTING_ART[2][2] = {{197063, 197064}, {197065, 197066}};
constexpr uint32_t CHAR_APPEARANCE_CLOSE_UP_ART[2][2] = {{197067, 197068}, {197069, 197070}};
constexpr uint32_t CHAR_APPEARANCE_LIGHTING_TIP = 179697;

// Children of the editor, of a group panel and of the settings panel.
constexpr uint32_t CHAR_APPEARANCE_CHILD_SETTINGS = 0;
constexpr uint32_t CHAR_APPEARANCE_CHILD_DYE = 1;
constexpr uint32_t CHAR_APPEARANCE_CHILD_FIRST_GROUP = 256;
constexpr uint32_t CHAR_APPEARANCE_FIRST_BUTTON = 256;
constexpr uint32_t CHAR_APPEARANCE_SETTINGS_HEADER = 0;
constexpr uint32_t CHAR_APPEARANCE_FIRST_OPTION = 256;
constexpr uint32_t CHAR_APPEARANCE_OPTION_CONTROL = 1;
// Children of a slider, a colour grid and a doll grid.
constexpr uint32_t CHAR_APPEARANCE_SLIDER_CONTROL = 0;
constexpr uint32_t CHAR_APPEARANCE_SLIDER_CAPTION = 1;
constexpr uint32_t CHAR_APPEARANCE_SLIDER_LEFT = 2;
constexpr uint32_t CHAR_APPEARANCE_SLIDER_RIGHT = 3;
constexpr uint32_t CHAR_APPEARANCE_COLOR_TITLE = 1;
constexpr uint32_t CHAR_APPEARANCE_FIRST_CELL = 256;
constexpr uint32_t CHAR_APPEARANCE_DOLL_LEFT = 1;
constexpr uint32_t CHAR_APPEARANCE_DOLL_RIGHT = 2;
constexpr uint32_t CHAR_APPEARANCE_FIRST_DOLL = 256;

// The arc the group buttons stand on.
constexpr float CHAR_APPEARANCE_ARC_RADIUS = 366.834f;
constexpr float CHAR_APPEARANCE_ARC_START = 0.702517f;
constexpr float CHAR_APPEARANCE_ARC_STEP = CHAR_APPEARANCE_ARC_START / 3.23417f;
constexpr float CHAR_APPEARANCE_ARC_DX = 10.5528f, CHAR_APPEARANCE_ARC_DY = -94.9749f;
constexpr float CHAR_APPEARANCE_WIDE_DX = 25;
constexpr float CHAR_APPEARANCE_SMOOTH_TIME = 0.25f;
constexpr uint32_t CHAR_APPEARANCE_TEXT_DYE_TITLE = 46512;
constexpr uint32_t CHAR_APPEARANCE_TEXT_DYE_ENTRY = 47673;
constexpr uint32_t CHAR_APPEARANCE_DYE_ENTRY = 1;
constexpr uint32_t CHAR_APPEARANCE_TEXT_CHANGE_ONLY = 228024;
constexpr uint32_t CHAR_APPEARANCE_SOUND_BUTTON = 2;

// Art (the generated interface art's).
constexpr uint32_t CHAR_APPEARANCE_BACKDROP_ART = 637044;
constexpr uint32_t CHAR_APPEARANCE_PLATE_ART = 197127;
constexpr uint32_t CHAR_APPEARANCE_ICON_ART = 589698;
constexpr uint32_t CHAR_APPEARANCE_SELECT_ART = 196450;
constexpr uint32_t CHAR_APPEARANCE_HOVER_ART = 196448;
constexpr uint32_t CHAR_APPEARANCE_WHITE_ART = 198469;

// What the editor asks of its host.
class ICharAppearanceOwner {
public:
    virtual uint32_t GetRace() = 0;
    virtual uint32_t GetSex() = 0;
    virtual void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) = 0;
    virtual void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) = 0;
    virtual void GetDyeTargets(TArray<uint64_t>* out) = 0;
    virtual uint32_t GetDyeColor(uint32_t equipSlot, uint32_t colorSlot) = 0;
    virtual void SetDyeColor(uint32_t colorDataId, uint32_t equipSlot, uint32_t colorSlot) = 0;
    virtual void SetDyePreview(bool on) = 0;
    virtual void EnableDyePreviewToggle(bool on) = 0;
    virtual void ResetPreviewOption(uint32_t value) = 0;
    virtual void SetDyeMode(bool on) = 0;
    virtual void SetAppearanceValue(uint32_t index, uint8_t value) = 0;
    virtual void SetCloseUp(bool on) = 0;
    virtual void Refresh() = 0;

protected:
    ~ICharAppearanceOwner() = default;
};

// ---- the option-group helpers ----

using CharCreateGroup = Content::CharCreateConfigGroup;
using CharCreateOption = Content::CharCreateConfigOption;

bool CharAppearanceGroupIsOffered(const CharCreateGroup* group, uint32_t mode);
// The next offered group at or after *enumIndex (moving the cursor past it),
// null at the end; *firstIndex gets the first one's index when the cursor
// starts at 0 (-1 until one is found).
const CharCreateGroup* CharAppearanceNextGroup(const Content::CharCreateConfigDef* configDef, uint32_t mode,
                                               uint32_t* enumIndex, int32_t* firstIndex);
const CharCreateGroup* CharAppearanceNextSubgroup(const Content::CharCreateConfigSubgroups* subgroups, uint32_t mode,
                                                  uint32_t* enumIndex, int32_t* firstIndex);
const CharCreateGroup* CharAppearanceFirstGroup(const Content::CharCreateConfigDef* configDef, uint32_t mode,
                                                int32_t* outIndex);
const CharCreateGroup* CharAppearanceFirstSubgroup(const Content::CharCreateConfigSubgroups* subgroups, uint32_t mode,
                                                   int32_t* outIndex);
// Where the configuration of a race and sex comes from (tests give their
// own; null goes back to the content's).
void CharAppearanceSetConfigSource(const Content::CharCreateConfigDef* (*source)(uint32_t race, uint32_t sex));
const Content::CharCreateConfigDef* CharAppearanceConfig(uint32_t race, uint32_t sex);

// ---- dye targets ----

// What a dye target's composite data gives the editor: its composite type
// and its four dye channel entries (a channel exists when its entry is not
// 0).
struct CharAppearanceDyeData {
    uint32_t type;
    uint32_t channels[4];
};
// The composite data of a dye target for the race token (false when the
// target has none). Tests give their own source; null goes back to the
// composite data's.
bool CharAppearanceFindDyeData(Token64 race, uint64_t token, CharAppearanceDyeData* out);
void CharAppearanceSetDyeDataSource(bool (*source)(Token64 race, uint64_t token, CharAppearanceDyeData* out));
// The palette dye channels offer (tests give their own; null goes back to
// the content's default dye palette).
const Content::CharCreateConfigPalette* CharAppearanceDyePalette();
void CharAppearanceSetDyePaletteSource(const Content::CharCreateConfigPalette* (*source)());
// The equipment slot a dye target of a composite type colours, false for a
// type that is not a dye target's (8 to 14).
bool CharAppearanceDyeEquipSlot(uint32_t compositeType, uint32_t* equipSlot);
// The title text of the ordinal-th channel grid of a target, 0 past the
// fourth.
uint32_t CharAppearanceDyeChannelTitle(uint32_t ordinal);

// The order a doll grid shows n sorted entries in over its rows: the sorted
// order runs down the columns while the grid fills row by row. out[k] is
// the sorted index shown at grid position k.
void CharAppearanceDollOrder(uint32_t n, uint32_t rows, uint32_t* out);
// The elapsed seconds of an update message's record (0 without one).
float CharAppearanceElapsed(const void* in);
// A group or doll button's hover or selection glow over rect on the layer,
// wiped in and out by the transition (nothing while it is hidden).
void CharAppearanceDrawHighlight(uint32_t frameId, const Ui::CWipeTransition& wipe, const Rect2f& rect,
                                 uint32_t layer, uint32_t file);

// ---- the editor ----

// ---- The doll renderer ----
// A composite character drawn into a texture with the portrait light rig,
// the camera framed on two named points of the model. Kinds: 0 the full
// figure, 1 the head, 2 the character-select portrait.
constexpr uint32_t CHAR_APPEARANCE_RENDER_FULL = 0, CHAR_APPEARANCE_RENDER_HEAD = 1,
                   CHAR_APPEARANCE_RENDER_PORTRAIT = 2;
// The eye and aim points of each kind.
constexpr const char* CHAR_APPEARANCE_RENDER_POINTS[3][2] = {
    {"DollBodyEye", "DollBodyAim"}, {"DollHeadEye", "DollHeadAim"}, {"PortraitEye", "PortraitAim"}};
constexpr float CHAR_APPEARANCE_RENDER_FOV = 0.52f;
// Where the eye stands, and the clear colour, when the model lacks the eye
// point of its kind.
constexpr Coord3f CHAR_APPEARANCE_RENDER_DEFAULT_EYE{0, -250, 0};
constexpr uint32_t CHAR_APPEARANCE_RENDER_UNFRAMED_CLEAR = 0x50000000;

struct CharAppearanceDollView {
    Coord3f eye{}, target{};
    float fov = CHAR_APPEARANCE_RENDER_FOV;
    float scale = 1;
    bool framed = false;
    uint32_t clear = 0;
};
// The model's side of the framing: a named point in model space, the
// model's own scale and the portrait's field of view.
class ICharAppearanceDollModel {
public:
    virtual bool FindPoint(uint64_t token, Coord3f* out) const = 0;
    virtual float Scale() const = 0;
    virtual float PortraitFov(float fallback) const = 0;

protected:
    ~ICharAppearanceDollModel() = default;
};
CharAppearanceDollView CharAppearanceDollFrame(const ICharAppearanceDollModel& model, uint32_t kind, float scale);

class IModel;
class GrScene;
class CompositePlayer;
struct GrCamera;
class GrShLight;
class GrTexture;
// Renders the model (already in the camera's scene) into the target of the
// size. False when there is nothing to render with (no device, no target,
// a model not loaded).
bool CharAppearanceRenderDoll(IModel* model, uint32_t kind, float scale, GrCamera* camera, GrShLight* rig,
                              Coord2u size, GrTexture* target);
// The view a kind frames the model in (its named points, else stand-ins
// from its bounds), as CharAppearanceRenderDoll takes it.
CharAppearanceDollView CharAppearanceDollViewOf(const IModel* model, uint32_t kind, float scale);
// Renders the model from a view the caller framed, turned by turn radians
// about the figure's upright axis. False as CharAppearanceRenderDoll.
bool CharAppearanceRenderDollView(IModel* model, const CharAppearanceDollView& view, float turn, GrCamera* camera,
                                  GrShLight* rig, Coord2u size, GrTexture* target);
// Clears the target to transparent.
void CharAppearanceClearDoll(GrTexture* target);

// The animation a doll's figure plays while it stands.
constexpr const char* CHAR_APPEARANCE_DOLL_IDLE = "idle";

// Puts the race and sex's default underlayers on the composite where
// nothing covers the figure: the upper one on a female character whose
// chest is uncovered, the lower one on any character whose legs are; each
// channel in its default colour for the piece's material. Adds the pieces
// put on to worn (may be null) and returns how many. A race or sex
// outside the tables puts on nothing.
unsigned CharAppearanceWearUnderlayers(CompositePlayer* composite, uint32_t race, uint32_t sex, bool chestCovered,
                                       bool legsCovered, TArray<Token64>* worn);

// Puts the wardrobe's shown outfit on the composite: the outfit's skins of
// equipment slots 2 to 7 (the helm's, slot 5, only while the helm is
// shown) whose skin names a composite piece and is not kept out of sight,
// each in the outfit's dyes. Adds the pieces to worn (may be null) and says
// whether the chest (slot 2) and the legs (slot 6) are covered. False, and
// nothing worn, when the wardrobe shows no outfit.
struct CharAppearanceOutfitWorn {
    unsigned pieces = 0;
    bool chestCovered = false;
    bool legsCovered = false;
};
namespace CharClient {
class CWardrobeMgr;
}
// Equipment slots whose bit is set in bareSlots take no skin of the outfit.
bool CharAppearanceWearOutfit(CompositePlayer* composite, const CharClient::CWardrobeMgr& wardrobe, bool showHelm,
                              TArray<Token64>* worn, CharAppearanceOutfitWorn* out, uint64_t bareSlots = 0);

// ---- a character's figure dressed ----
// The armour a doll wears: the equipment slot of each armour index (the
// helm is index 4); the chest and the legs, where neither shows, take the
// underlayers.
constexpr uint32_t CHAR_APPEARANCE_ARMOR_INDEXES = 7;
constexpr uint32_t CHAR_APPEARANCE_ARMOR_SLOT[CHAR_APPEARANCE_ARMOR_INDEXES] = {1, 2, 3, 4, 5, 6, 7};
constexpr uint32_t CHAR_APPEARANCE_ARMOR_HELM = 4;
constexpr uint32_t CHAR_APPEARANCE_ARMOR_CHEST = 1, CHAR_APPEARANCE_ARMOR_LEGS = 5;
// The armour index of an equipment slot, CHAR_APPEARANCE_ARMOR_INDEXES for
// a slot no armour index wears.
uint32_t CharAppearanceArmorIndex(uint32_t equipSlot);

// A garment of the composite in its colours (an invalid token: none).
struct CharAppearanceGarment {
    Token64 token;
    CompositeChannelColors colors;
};
// What a character's figure wears: the wardrobe's shown outfit (with
// outfit), else its equipped armour in its own dyes (with armor); garments
// worn over an armour index instead of what the character has there; slots
// left bare. Where no chest or leg garment shows, the underlayers do.
struct CharAppearanceDressing {
    bool outfit = true;
    bool armor = true;
    uint64_t bareSlots = 0;
    CharAppearanceGarment over[CHAR_APPEARANCE_ARMOR_INDEXES];
};
namespace CharClient {
class CCharacter;
}
// Takes the garments in worn off the composite and dresses it anew as the
// dressing says, for the race and sex (the underlayers'); worn gets the
// garments put on. Armour the content gives no composite look adds
// nothing. A null character wears only the garments over it.
void CharAppearanceDressCharacter(CompositePlayer* composite, CharClient::CCharacter* character, uint32_t race,
                                  uint32_t sex, const CharAppearanceDressing& dressing, TArray<Token64>* worn);

// What a doll is drawn with: a render scene its model joins, a camera on
// that scene, the portrait light rig, the target it renders into (when a
// device exists) and the picture read back from the target. Owned by the
// control that draws the doll.
// As a composite's listener it keeps the composite's models in its scene:
// a model the composite makes anew and the models it carries for other
// animation roles join the scene, and any change marks the doll
// for drawing again.
struct CharAppearanceDollStage final : ICompositeNotify {
    GrScene* scene = nullptr;
    GrCamera* camera = nullptr;
    GrShLight* rig = nullptr;
    GrTexture* target = nullptr;
    GrTexture* picture = nullptr;
    Coord2u size{};
    uint32_t resetCount = 0;

    void Create(Coord2u targetSize);
    void Release();
    // Whether the device was reset since the last call (the target lost
    // what it held).
    bool DeviceWasReset();
    // Renders the model into the target (CharAppearanceRenderDoll) and
    // takes the picture; false when nothing was rendered.
    bool Render(IModel* model, uint32_t kind, float scale);
    // The same from a view the caller framed, turned by turn radians.
    bool RenderView(IModel* model, const CharAppearanceDollView& view, float turn);
    // Clears the target and drops the picture.
    void Clear();
    // Listens to the composite (null: none) and puts its model in the scene.
    void Attach(CompositePlayer* composite);
    // Stops listening and takes its models out of the scene.
    void Detach(CompositePlayer* composite);
    // Whether the composite changed since the last call.
    bool TakeChanged() {
        const bool was = changed;
        changed = false;
        return was;
    }

    void OnModelCreated(IModel* model) override;
    void OnLinkedModelAdded(IModel* model) override;
    void OnLinkedModelRemoved(IModel* model) override;
    void OnTexturesPainted() override { changed = true; }

    bool changed = false;
    // The carried models in the scene (the composite holds them).
    TArray<IModel*> linked;
};
// Draws the stage's picture as one quad over rect on the layer (nothing
// without a picture); file is what the frame's record names it by.
void CharAppearanceDrawDollPicture(uint32_t frameId, const CharAppearanceDollStage& stage, uint32_t layer,
                                   const Rect2f& rect, uint32_t file, uint32_t color = 0xFFFFFFFF);
// The same with the picture's proportions kept, centred in rect.
void CharAppearanceDrawDollPictureFitted(uint32_t frameId, const CharAppearanceDollStage& stage, uint32_t layer,
                                         const Rect2f& rect, uint32_t file, uint32_t color = 0xFFFFFFFF);

// A doll's composite figure on its stage: made for a look, updated in
// place while the race and sex stay, made anew for another.
struct CharAppearanceDollFigure {
    CompositePlayer* composite = nullptr;
    // The composite's model playing the animation (a reference of its own).
    IModel* placed = nullptr;
    Token64 race;

    // Builds the figure of the description on the stage (composite flags
    // as CompositeCreate takes them); true when a new composite was made
    // (the caller dresses it).
    bool Build(CharAppearanceDollStage& stage, const CharModelDesc& desc, uint32_t flags);
    void Release(CharAppearanceDollStage& stage);
    // The composite's model (a reference the caller releases), null while
    // there is none. A model new to the figure starts the animation and
    // sets *fresh (which is left alone otherwise).
    IModel* Model(Token64 animation, bool* fresh);
    // Starts another animation on the model shown.
    void Play(Token64 animation);
};
// The figure as the interface draws it: the target's pixels read back, the
// figure's own made opaque (the character's materials leave the alpha
// channel at 0), in a texture of their own. Null when the view caught less
// than 1/leastShare of the pixels (nothing worth showing) or without a
// device.
GrTexture* CharAppearanceDollPicture(GrTexture* target, Coord2u size, uint32_t leastShare);

class CCharAppearanceGroup;
class CCharAppearanceSettings;
class CCharAppearanceDye;

class CCharAppearance final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    void Init(uint32_t mode);
    void Rebuild();
    // A group button was clicked (a header or a sub-group).
    void SelectGroup(const CharCreateGroup* group);
    // A dye button was clicked: 0 the entry (dye mode), else a garment.
    void SelectDyeTarget(uint64_t token);
    // The composite race token of the host's race and sex (none for a race
    // or sex no model has).
    Token64 GetRaceToken() const;
    bool HasModel() const;
    CCharAppearanceDye* DyePanel() const;

    uint32_t GetMode() const { return m_mode; }
    const CharCreateGroup* GetActiveGroup() const { return m_activeGroup; }
    bool IsCloseUp() const { return m_closeUp; }
    // The close-up the owner's button asks for (a group that wants one
    // sets it again when chosen).
    void SetCloseUp(bool on) { m_closeUp = on; }
    bool IsDyeMode() const { return m_dyeMode; }
    uint32_t GroupPanelCount() const { return m_groups.Count(); }
    CCharAppearanceSettings* Settings() const;
    CCharAppearanceGroup* GroupPanel(uint32_t index) const;
    ICharAppearanceOwner* Owner() const { return m_owner; }

    // What the settings panel writes through.
    void SetOptionValue(const CharCreateOption* option, uint8_t value, uint8_t secondValue);
    void SetOptionByte(const CharCreateOption* option, uint8_t value);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    struct GroupEntry {
        uint32_t childCode;
        const CharCreateGroup* group;
    };
    const GroupEntry* FindGroup(const CharCreateGroup* group) const;
    void InsertGroup(uint32_t childCode, const CharCreateGroup* group);
    void SetTitle(uint32_t textId);

    ICharAppearanceOwner* m_owner = nullptr;
    const CharCreateGroup* m_activeGroup = nullptr;
    bool m_closeUp = false;
    bool m_dyeMode = false;
    uint32_t m_mode = CHAR_APPEARANCE_MODES;
    TArray<GroupEntry> m_groups;  // sorted by the group pointer
};

void CharAppearanceProc(const FrameMsgHeader* hdr, void* in, void* out);
inline CCharAppearance* CharAppearanceGet(uint32_t frameId) {
    return static_cast<CCharAppearance*>(FrameGetInstance(frameId));
}

// ---- a group panel and its buttons ----

class CCharAppearanceGroupButton;

class CCharAppearanceGroup final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    float LayoutArc(float offset);
    void Init(const CharCreateGroup* group, uint32_t mode);
    void Expand(bool flag);
    void Collapse(bool flag);
    // A button was clicked.
    void Select(const CharCreateGroup* group, uint32_t childCode);

    float Expansion() const { return m_expansion.value; }
    void SetExpansionNow(float value) { m_expansion.value = m_expansion.target = value, m_expansion.velocity = 0; }
    uint32_t ButtonCount() const { return m_nextChild - CHAR_APPEARANCE_FIRST_BUTTON; }
    CCharAppearanceGroupButton* Button(uint32_t childCode) const;

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void AddButton(const CharCreateGroup* group);

    CCharAppearance* m_owner = nullptr;
    bool m_expanded = false;
    CtlSpring m_expansion{CHAR_APPEARANCE_SMOOTH_TIME, 0, 0, 0};
    uint32_t m_mode = CHAR_APPEARANCE_MODES;
    const CharCreateGroup* m_lastGroup = nullptr;
    uint32_t m_nextChild = CHAR_APPEARANCE_FIRST_BUTTON;
};

class CCharAppearanceGroupButton final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    bool HasSubgroups() const { return m_optionGroup && m_optionGroup->subgroups; }
    void SetSelected(bool on);
    void SetGroup(const CharCreateGroup* group);
    const CharCreateGroup* Group() const { return m_optionGroup; }
    bool IsSelected() const { return m_selected; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& r);

    CCharAppearanceGroup* m_owner = nullptr;
    const CharCreateGroup* m_optionGroup = nullptr;
    bool m_selected = false;
    Ui::CWipeTransition m_selectWipe, m_hoverWipe;
};

// ---- the dye panel and its buttons (creation only) ----

class CCharAppearanceDyeButton;

// The dye entry at the end of the arc and, while it is expanded, one button
// per dyeable garment of the outfit. Buttons are children 1 (the entry) up to
// ButtonCount().
class CCharAppearanceDye final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    void Rebuild();
    uint64_t GetSelectedToken() const { return m_selectedToken; }
    float LayoutArc(float offset);
    void Expand(bool flag);
    void Collapse(bool flag);
    void SelectButton(uint32_t childCode);

    uint32_t ButtonCount() const { return m_count - 1; }
    CCharAppearanceDyeButton* Button(uint32_t childCode) const;
    bool IsExpanded() const { return m_expanded; }
    float Expansion() const { return m_expansion.value; }
    void SetExpansionNow(float value) { m_expansion.value = m_expansion.target = value, m_expansion.velocity = 0; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord*) override {}
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void SelectFirstTarget();

    CCharAppearance* m_owner = nullptr;
    CtlSpring m_expansion{CHAR_APPEARANCE_SMOOTH_TIME, 0, 0, 0};
    bool m_expanded = false;
    uint64_t m_selectedToken = 0;
    uint32_t m_count = 1;
};

class CCharAppearanceDyeButton final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    uint64_t GetToken() const { return m_token; }
    bool IsBase() const { return m_token == 0; }
    void SetSelected(bool on);
    bool IsSelected() const { return m_selected; }
    // The token and, for a target, its composite type (the icon).
    void SetToken(uint64_t token, uint32_t compositeType = 0);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& r);

    CCharAppearanceDye* m_owner = nullptr;
    uint64_t m_token = 0;
    uint32_t m_type = 0;
    bool m_selected = false;
    Ui::CWipeTransition m_selectWipe, m_hoverWipe;
};

// ---- the settings panel and its controls ----

class CCharAppearanceSettings final : public CtlInstanceBase {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    void SetFramed(bool flag);
    void SetDyeTarget(uint64_t token);
    // Every dye channel grid's selection to the host.
    void ApplyDyeSelections();
    void SetGroup(const CharCreateGroup* group, uint32_t mode);
    void SetTitle(uint32_t textId);
    void RefreshOptions();

    const CharCreateGroup* ShownGroup() const { return m_group; }
    uint64_t DyeTarget() const { return m_dyeTarget; }
    bool IsFramed() const { return m_framed; }
    uint32_t TitleId() const { return m_title; }
    uint32_t OptionCount() const { return m_nextChild - CHAR_APPEARANCE_FIRST_OPTION; }
    CCharAppearance* Editor() const { return m_owner; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Rebuild();
    void AddDyeChannels();
    bool HeightFirst() const;

    CCharAppearance* m_owner = nullptr;
    uint64_t m_dyeTarget = 0;
    uint32_t m_mode = CHAR_APPEARANCE_MODES;
    uint32_t m_nextChild = CHAR_APPEARANCE_FIRST_OPTION;
    const CharCreateGroup* m_group = nullptr;
    bool m_framed = false;
    uint32_t m_title = 0;
};

// One option's control: a slider, a colour grid or a doll-button grid
// (child 1).
class CCharAppearanceOption final : public CtlInstanceBase {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    void InitOption(const CharCreateOption* option, uint32_t mode);
    // A dye channel's colour grid; false (and logged) when the target's
    // type or the ordinal gives it none.
    bool InitDyeChannel(uint32_t channel, uint64_t token, uint32_t compositeType, uint32_t ordinal);
    void Refresh();
    const CharCreateOption* Option() const { return m_option; }
    CCharAppearanceSettings* Panel() const { return m_owner; }
    bool IsDyeChannel() const { return m_dye; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;

private:
    CCharAppearanceSettings* m_owner = nullptr;
    const CharCreateOption* m_option = nullptr;
    bool m_dye = false;
};

// The appearance bytes an option writes: its first, and its second
// (CHAR_APPEARANCES and CHAR_APPEARANCE_NO_SECOND for an option of no
// adjustment type).
uint32_t CaFirstByte(const CharCreateOption* option);
uint32_t CaSecondByte(const CharCreateOption* option);
// Every write goes through the editor, then every control shows it: the
// option's first byte, or with both its second as well.
void CaOptionWrite(CCharAppearanceOption* control, const CharCreateOption* option, uint8_t value, uint8_t second,
                   bool both);
// The host's appearance bytes (zero without an editor): the current ones,
// or with forSex those the host keeps for that sex.
void CaOptionRead(CCharAppearanceOption* control, uint8_t out[CHAR_APPEARANCES], bool forSex = false,
                  uint32_t sex = 0);

class CCharAppearanceSlider final : public CtlInstanceBase {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    bool IsHeight() const { return m_content && m_content->adjustmentType == CHAR_APPEARANCE_HEIGHT_ADJUSTMENT; }
    void Init(const CharCreateOption* option);
    void Refresh();

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    CCharAppearanceOption* m_owner = nullptr;
    const CharCreateOption* m_content = nullptr;
};

class CtlSelectionGrid;
class CCtlController;
struct ICtlSelectionGridNotify;

// Makes a selection grid the widget's child childCode (styles | preset),
// the owner hearing its page turns and value the create parameter's second
// word; returns its controller, or null when the frame could not be made.
CtlSelectionGrid* CharAppearanceCreateSelectionGrid(uint32_t widgetId, uint32_t childCode, uint32_t styles,
                                                    ICtlSelectionGridNotify* owner, void* value = nullptr);
// Adds a cell made by proc to the grid, its notify target the cell owner,
// and returns its controller; null (and logged) when the cell could not be
// made or the grid is gone.
CCtlController* CharAppearanceAddGridCell(CtlSelectionGrid* grid, void* cellOwner, FrameProc proc,
                                          uint32_t styles);

class CCharAppearanceColor final : public CtlInstanceBase {
public:
    static constexpr bool SUPPORTS_PRESET = true;

    void InitOption(const CharCreateOption* option, uint32_t mode);
    bool InitDyeChannel(uint32_t channel, uint64_t token, uint32_t compositeType, uint32_t ordinal);
    // The dye this grid chose: its colour id, the target's equipment slot
    // and the channel (false for an option's grid).
    bool GetDyeSelection(uint32_t* equipSlot, uint32_t* colorSlot, uint32_t* colorDataId) const;
    void Refresh();
    void CellClicked(uint32_t childCode);
    uint32_t TitleId() const { return m_titleId; }
    // The palette index of each cell in order, and the selected one (-1).
    uint32_t CellCount() const { return m_cells.Count(); }
    uint32_t CellIndex(uint32_t cell) const { return m_cells[cell]; }
    int32_t SelectedCell() const { return m_selected; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& r);
    Coord2f CellSize() const;
    uint32_t Columns() const;

    bool IsShown() const { return m_content || m_compositeToken; }

    CCharAppearanceOption* m_owner = nullptr;
    const CharCreateOption* m_content = nullptr;
    uint64_t m_compositeToken = 0;
    uint32_t m_channel = 0, m_equipSlot = 0;
    const Content::CharCreateConfigPalette* m_palette = nullptr;
    uint32_t m_mode = CHAR_APPEARANCE_MODES;
    uint32_t m_titleId = 0;
    TArray<uint32_t> m_cells;  // palette indices
    int32_t m_selected = -1;
    uint32_t m_selectedEntry = 0;  // the dye channel's chosen palette entry
};

class CCharAppearanceDollButtons final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    void InitOption(const CharCreateOption* option, uint32_t mode);
    void Populate();
    void Scroll(uint32_t arrowChildCode);
    void Select(uint32_t childCode, uint8_t value, uint8_t secondValue);

    uint32_t ButtonCount() const { return m_count; }
    uint32_t Columns() const { return m_columns; }
    uint32_t Rows() const { return m_rows; }
    float ScrollPosition() const { return m_scroll.value; }
    float ScrollTarget() const { return m_scroll.target; }
    void SetScrollNow(float value) { m_scroll.value = m_scroll.target = value, m_scroll.velocity = 0; }
    // The value and second value each button sets, and the selected button.
    uint8_t ButtonValue(uint32_t index, uint8_t* second) const;
    int32_t SelectedButton() const { return m_selected; }

    void OnCreate(void* createParam) override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Count();
    void UpdateCounts();
    void Layout();
    Coord2f ButtonSize() const;

    CCharAppearanceOption* m_owner = nullptr;
    const CharCreateOption* m_content = nullptr;
    uint32_t m_mode = CHAR_APPEARANCE_MODES;
    uint32_t m_race = 0, m_sex = 0;
    uint32_t m_count = 0;
    uint32_t m_columns = 1, m_rows = 1;
    CtlSpring m_scroll{CHAR_APPEARANCE_SMOOTH_TIME, 0, 0, 0};
    struct Entry {
        uint8_t value, second;
        bool changeOnly;
    };
    TArray<Entry> m_entries;
    int32_t m_selected = -1;
};

// A doll button: the character with one choice. Full-body dolls serve
// adjustment types 1, 26 and 39, head dolls the others.
class CCharAppearanceDollButton final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};
    static constexpr bool SUPPORTS_PRESET = true;

    Coord2f GetSize() const;
    void SetAppearance(const uint8_t* appearance, uint8_t value, uint8_t secondValue, bool changeOnly);
    void SetSelected(bool on);
    bool IsSelected() const { return m_selected; }
    // The look the doll shows (the model description's race and sex).
    const CharModelDesc& Desc() const { return m_desc; }
    uint32_t RenderState() const { return m_renderState; }
    // How many composite models the button made, and how often it drew its
    // model into its texture.
    uint32_t ModelsMade() const { return m_modelsMade; }
    uint32_t Renders() const { return m_renders; }
    // The composite the doll is made of (null before a look has a model).
    CompositePlayer* Composite() const { return m_composite; }
    // Whether the last render left a picture with the figure in it.
    bool HasPicture() const { return m_stage.picture != nullptr; }

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Draw(const Rect2f& r);
    void SetLabel(uint8_t value);
    void BuildModel();
    void ReleaseModel();
    void Place(IModel* model);
    void Render();

    CCharAppearanceDollButtons* m_owner = nullptr;
    CompositePlayer* m_composite = nullptr;
    // The composite's model standing in the doll's scene (a reference of
    // its own): the composite makes a new one when its parts regroup.
    IModel* m_placed = nullptr;
    CharAppearanceDollStage m_stage;
    uint32_t m_modelsMade = 0, m_renders = 0;
    uint8_t m_value = 0, m_second = 0;
    bool m_changeOnly = false;
    bool m_selected = false;
    uint32_t m_sizeKind = 1;
    uint8_t m_appearance[CHAR_APPEARANCES] = {};
    CharModelDesc m_desc;
    bool m_hasModel = false;
    uint32_t m_renderState = 0;
    Ui::CWipeTransition m_selectWipe, m_hoverWipe;
};
