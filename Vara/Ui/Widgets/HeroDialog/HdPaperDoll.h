#pragma once
// The character preview: a frame that shows a character's figure dressed
// in its equipment, its wardrobe outfit and their dyes, lit by the fixed
// portrait lights and a light of its own and framed by its own camera,
// turned by dragging with the mouse (it keeps turning after a fling and
// slows down). Owners preview armour on it by its content definition and
// switch the outfit it wears; the preview tells its owner when its
// composite changed, when everything it loads has loaded and when it was
// clicked. It never changes game state: it reads the character, its
// inventory and wardrobe and renders a copy of its own.
//
// The owner creates it as a child frame (HdPaperDollProc) with its
// IHdPaperDollNotify as the create parameter's listener
// (FRAME_STYLE_INSTANCE_PRESET) and binds a character with SetCharacter.
// Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Char/Cli/CharCliInv.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Composite/CpsLight.h"
#include "Vara/Ui/Services/Mouse/Mouse.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"

namespace CharClient {
class CCharacter;
}  // namespace CharClient
class IModel;

// What the preview tells its owner.
class IHdPaperDollNotify {
public:
    virtual void OnCompositeChanged(CharClient::CCharacter* character, CompositePlayer* composite) {
        (void)character, (void)composite;
    }
    // Every pending load of the figure has finished.
    virtual void OnLoadsFinished() {}
    // A press and release without a drag.
    virtual void OnClicked() {}
    virtual void OnOutfitStateChanged(CharClient::CCharacter* character, uint32_t state) {
        (void)character, (void)state;
    }

protected:
    ~IHdPaperDollNotify() = default;
};

// Outfit states: what the figure wears. Armour (0) and town clothes (1)
// are the character's sets; 3 its transformed look; 4 follows the
// character (its wardrobe outfit while one is shown, else its armour).
constexpr uint32_t HD_PAPER_DOLL_OUTFIT_ARMOR = 0;
constexpr uint32_t HD_PAPER_DOLL_OUTFIT_CLOTHING = 1;
constexpr uint32_t HD_PAPER_DOLL_OUTFIT_SHAPESHIFT = 3;
constexpr uint32_t HD_PAPER_DOLL_OUTFIT_FOLLOW = 4;

// State bits the tests read.
enum HdPaperDollState : uint32_t {
    HD_PAPER_DOLL_STATE_BUTTON_HELD = 0x4,
    HD_PAPER_DOLL_STATE_MOVED = 0x200,
    HD_PAPER_DOLL_STATE_WAITING = 0x400,
};

constexpr uint32_t HD_PAPER_DOLL_MOUSE_INPUT = 289;
constexpr uint32_t HD_PAPER_DOLL_CURSOR = 2;
// Radians of turn per UI unit of horizontal drag.
constexpr float HD_PAPER_DOLL_YAW_PER_UNIT = 0.003f;
constexpr float HD_PAPER_DOLL_FOV = 0.3f;
// A drag whose squared step exceeds this is no click.
constexpr float HD_PAPER_DOLL_CLICK_SLOP = 1.0f;
constexpr float HD_PAPER_DOLL_OPACITY_EPSILON = 1e-6f;
// The texture the figure renders into (the preferred sizes' proportions).
constexpr Coord2u HD_PAPER_DOLL_TARGET_SIZE{240, 320};
// The idle the figure plays unless the owner names another animation.
constexpr const char* HD_PAPER_DOLL_IDLE = CHAR_APPEARANCE_DOLL_IDLE;

// The light the figure is drawn in: the fixed key from 40 degrees above,
// 30 degrees round, in the baked sun's colour, over the baked sky's
// ambient light half as bright again.
CpsLightRig HdPaperDollLight();
// The preferred size of a race's figure; false (nothing to write) for a
// race of no table.
bool HdPaperDollPreferredSize(uint32_t race, Coord2f* size);
// The armour index a garment for the equipment slot is worn over: the armour
// slots' own, the town clothes' (14 to 18) their armour counterpart's
// (chest 2, feet 3, hands 4, head 5, legs 6); CHAR_APPEARANCE_ARMOR_INDEXES
// for a slot no garment of the figure's is worn over.
uint32_t HdPaperDollArmorIndex(uint32_t equipSlot);
// Whether a definition of the outfit kind (0 armour, 1 town clothes) shows
// under the outfit state: none under town clothes' state 1 (the preview
// never forces it), any under 4, else the kinds that match.
bool HdPaperDollDefSuitsOutfit(uint32_t outfitState, uint32_t outfitKind);

void HdPaperDollProc(const FrameMsgHeader* hdr, void* in, void* out);

class HdPaperDoll final : public CtlInstanceBase,
                          private CharClient::ICoreStatsNotify,
                          private CharClient::IInventoryNotify,
                          private CharClient::IWardrobeMgrNotify {
public:
    static constexpr FrameProc FRAME_PROC = HdPaperDollProc;
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    // ---- what it shows ----
    void SetCharacter(CharClient::CCharacter* character);
    // Armour of a content item definition on the slot it fits, undyed, over
    // what the character wears there. False (nothing changes) for anything
    // else or without a figure.
    bool PreviewDef(const void* itemRecord);
    // Previews dropped, the character's outfit followed again.
    void ResetPreview();
    // False for town clothes (state 1), which the preview never forces.
    bool SetOutfitState(uint32_t state);
    void FollowCharacterOutfit() { SetOutfitState(HD_PAPER_DOLL_OUTFIT_FOLLOW); }

    CompositePlayer* GetComposite() const { return m_figure.composite; }
    IHdPaperDollNotify* GetNotifyTarget() const { return static_cast<IHdPaperDollNotify*>(m_notifyTarget); }

    // ---- read by the owner and the tests ----
    CharClient::CCharacter* Character() const { return m_character; }
    uint32_t OutfitState() const { return m_outfitState; }
    uint32_t State() const { return m_state; }
    float UserYaw() const { return m_userYaw; }
    float Opacity() const { return m_opacity; }
    // The garment previewed over an armour index (invalid: none).
    Token64 PreviewGarment(uint32_t armorIndex) const {
        return armorIndex < CHAR_APPEARANCE_ARMOR_INDEXES ? m_dressing.over[armorIndex].token : Token64();
    }
    const TArray<Token64>& Worn() const { return m_worn; }
    uint32_t Renders() const { return m_renders; }
    // Whether the last render caught the figure (a picture to draw).
    bool HasPicture() const { return m_stage.picture != nullptr; }

    // The pointer's part, in UI units: a press of a button, a move to a
    // point, a release; and one frame of dt seconds.
    void Press(uint32_t button, Coord2f at);
    void MoveTo(Coord2f at);
    void Release(uint32_t button);
    void Spin(float dx, float dy);
    void Advance(float dt);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    void Unbind();
    void Rebuild();
    void BuildModel();
    void Dress();
    void Render();
    void Draw(const Rect2f& rect);
    bool FigureLoaded(IModel* model) const;

    // ---- the character's notifications ----
    void OnAppearanceChanged(CharClient::CCharacter*, const uint8_t*) override { Rebuild(); }
    void OnCoreStatsUnreport(CharClient::CCharacter* character) override;
    void OnItemEquipped(CharClient::CCharacter*, uint32_t) override { Dress(); }
    void OnItemUnequipped(CharClient::CCharacter*, CharClient::CInvItem*, uint32_t) override { Dress(); }
    void OnEquipmentSlotAffected(CharClient::CCharacter*, uint32_t) override { Dress(); }
    void OnItemColorsChanged(CharClient::CCharacter*, uint32_t) override { Dress(); }
    void OnInventoryDestroyed(CharClient::CCharacter*) override { Unbind(); }
    void OnOutfitEquipped(CharClient::CWardrobeMgr*, uint32_t) override { Dress(); }
    void OnOutfitUnequipped(CharClient::CWardrobeMgr*, uint32_t, bool) override { Dress(); }
    void OnOutfitHiddenChanged(CharClient::CWardrobeMgr*, uint32_t, uint32_t) override { Dress(); }
    void OnOutfitDyesChanged(CharClient::CWardrobeMgr*) override { Dress(); }
    void OnWardrobeMgrDestroyed(CharClient::CWardrobeMgr*) override { Unbind(); }

    CharClient::CCharacter* m_character = nullptr;
    CharClient::CCoreStats* m_stats = nullptr;
    CharClient::CInventory* m_inventory = nullptr;
    CharClient::CWardrobeMgr* m_wardrobe = nullptr;
    uint32_t m_race = 0, m_sex = 0;
    CharModelDesc m_desc;
    bool m_hasModel = false;

    CharAppearanceDollStage m_stage;
    CharAppearanceDollFigure m_figure;
    // The previews: a garment over each armour index and its outfit kind.
    CharAppearanceDressing m_dressing;
    uint32_t m_previewKind[CHAR_APPEARANCE_ARMOR_INDEXES] = {};
    TArray<Token64> m_worn;

    uint32_t m_state = 0;
    uint32_t m_outfitState = HD_PAPER_DOLL_OUTFIT_FOLLOW;
    float m_userYaw = 0.0f;
    float m_opacity = 1.0f;
    Ui::MouseMomentum m_tracker;
    Coord2f m_last{0, 0};

    uint32_t m_renders = 0;
    float m_shownYaw = -1;
    bool m_dirty = true;
};

HdPaperDoll* HdPaperDollGet(uint32_t frameId);
