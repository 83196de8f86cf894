// The character preview.

#include "Vara/Ui/Widgets/HeroDialog/HdPaperDoll.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Model/Model.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/CpsLight.h"
#include "Vara/Ui/Controls/CtlArt.h"

namespace {

constexpr uint32_t HD_DOLL_COMPOSITE_FLAGS = COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL;
constexpr uint32_t HD_DOLL_PICTURE_FILE = 1;
constexpr uint32_t HD_DOLL_RACES = 5;
// States run from 0 to 4. SetOutfitState uses this as its upper bound, so it has to grow with the
// highest HD_PAPER_DOLL_OUTFIT value.
constexpr uint32_t HD_DOLL_OUTFIT_STATES = 5;
// Indexed by race number, so the order of the entries matters. HdPaperDollPreferredSize checks the
// index before reading.
constexpr Coord2f HD_DOLL_SIZE[HD_DOLL_RACES] = {{300, 400}, {400, 400}, {250, 400}, {320, 400}, {250, 400}};
// A pose this close to the last picture's is not drawn again.
constexpr float HD_DOLL_POSE_EPSILON = 1e-3f;
constexpr const char16_t* HD_DOLL_LISTENER = u"Equipment Paper Doll";

constexpr float HD_DOLL_ART_SCALE[3] = {1, 1, 1};
constexpr float HD_DOLL_AMBIENT_SCALE = 1.5f;

}  // namespace

// The angles become a unit vector: cos(-40°) is about 0.766, which gives x = 0.766 * 0.866 =
// 0.663, y = 0.766 * 0.5 = 0.383 and z = -0.643. The elevation is negative because up is the
// negative z direction here. What is not overwritten below keeps its baked value.
CpsLightRig HdPaperDollLight() {
    constexpr float DEGREES = MATH_PI / 180.0f;
    const float elevation = -40.0f * DEGREES, azimuth = 30.0f * DEGREES;
    CpsLightRig rig = CPS_LIGHT_BAKED;
    rig.toSun[0] = std::cos(elevation) * std::cos(azimuth);
    rig.toSun[1] = std::cos(elevation) * std::sin(azimuth);
    rig.toSun[2] = std::sin(elevation);
    for (float& c : rig.ambient)
        c *= HD_DOLL_AMBIENT_SCALE;
    return rig;
}

// A race of 5 or more leaves *size untouched, so a caller must not read it after a false return.
bool HdPaperDollPreferredSize(uint32_t race, Coord2f* size) {
    if (race >= HD_DOLL_RACES)
        return false;
    *size = HD_DOLL_SIZE[race];
    return true;
}

uint32_t HdPaperDollArmorIndex(uint32_t equipSlot) {
    // The town clothes' slots wear on the armour's regions.
    if (ConstCharEquipSlotIsClothing(equipSlot))
        equipSlot = ConstCharArmorSlot(0, ConstCharEquipSlotPiece(equipSlot), 0);
    // The result can be CHAR_APPEARANCE_ARMOR_INDEXES itself, one past the last valid index, so
    // callers test it before indexing an array.
    return CharAppearanceArmorIndex(equipSlot);
}

// The first test is needed because state 1 would otherwise match garments of kind 1. State 0
// accepts kind 0 and refuses kind 1, state 3 matches neither, and state 4 takes both.
bool HdPaperDollDefSuitsOutfit(uint32_t outfitState, uint32_t outfitKind) {
    if (outfitState == HD_PAPER_DOLL_OUTFIT_CLOTHING)
        return false;
    return outfitState == HD_PAPER_DOLL_OUTFIT_FOLLOW || outfitState == outfitKind;
}

void HdPaperDollProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_GET_CLASS_NAME) {
        *static_cast<const char16_t**>(out) = u"TCtlInstance";
        return;
    }
    TCtlInstance<HdPaperDoll>::Proc(hdr, in, out);
}

// The class check comes before the cast, since another class's frame would hold an instance of a
// different type. A zero id gives null.
HdPaperDoll* HdPaperDollGet(uint32_t frameId) {
    return frameId && FrameHasClass(frameId, HdPaperDollProc) ? static_cast<HdPaperDoll*>(FrameGetInstance(frameId))
                                                              : nullptr;
}

// ---- what it shows ----

void HdPaperDoll::SetCharacter(CharClient::CCharacter* character) {
    // The old character's listeners have to come off while its pointers are still held. Previews
    // and the outfit state are not reset, so they carry over to the new character.
    Unbind();
    m_character = character;
    if (character) {
        if ((m_stats = character->GetCoreStats()))
            m_stats->RegisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
        // Unbind passes the same listener name when it unregisters, so the two calls must stay in
        // step.
        if ((m_inventory = character->GetInventory()))
            m_inventory->RegisterNotify(static_cast<CharClient::IInventoryNotify*>(this), HD_DOLL_LISTENER);
        m_wardrobe = &character->GetWardrobeMgr();
        m_wardrobe->RegisterNotify(static_cast<CharClient::IWardrobeMgrNotify*>(this));
    }
    Rebuild();
    // The measured size depends on the race, which may have changed with the character. The id is
    // zero while no frame exists yet.
    if (m_frameId)
        FrameInvalidateMeasure(m_frameId);
}

// Shared by SetCharacter, OnDestroy and the character's going-away notifications. The pointers are
// nulled after unregistering, so a second call finds nothing left to unregister.
void HdPaperDoll::Unbind() {
    if (m_stats)
        m_stats->UnregisterNotify(static_cast<CharClient::ICoreStatsNotify*>(this));
    if (m_inventory)
        m_inventory->UnregisterNotify(static_cast<CharClient::IInventoryNotify*>(this), HD_DOLL_LISTENER);
    if (m_wardrobe)
        m_wardrobe->UnregisterNotify(static_cast<CharClient::IWardrobeMgrNotify*>(this));
    m_stats = nullptr;
    m_inventory = nullptr;
    m_wardrobe = nullptr;
    m_character = nullptr;
    m_hasModel = false;
    m_worn.Clear();
    m_figure.Release(m_stage);
}

// The character's core stats go with the character: the preview lets go
// of everything it read and shows nothing.
void HdPaperDoll::OnCoreStatsUnreport(CharClient::CCharacter* character) {
    // Checked before Unbind, which clears m_character.
    ASSERTMSG(character == m_character, "character == m_character");
    Unbind();
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

void HdPaperDoll::Rebuild() {
    // Taken before BuildModel can replace the composite. The owner is told only when there was a
    // composite before and there is one after, so a first figure sends no OnCompositeChanged.
    const bool had = m_figure.composite != nullptr;
    m_hasModel = false;
    if (m_stats) {
        // A local copy, because the race and sex bytes are overwritten below and the character's
        // own data must stay as it is.
        uint8_t appearance[CHAR_APPEARANCES];
        std::memcpy(appearance, m_stats->GetAppearanceData(), CHAR_APPEARANCES);
        m_race = m_stats->GetRace();
        m_sex = m_stats->GetSex();
        appearance[CHAR_APPEARANCE_INDEX_RACE] = static_cast<uint8_t>(m_race);
        appearance[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(m_sex);
        m_hasModel = CharConstBuildModelDesc(appearance, &m_desc);
    }
    BuildModel();
    if (had && m_figure.composite)
        if (IHdPaperDollNotify* notify = GetNotifyTarget())
            notify->OnCompositeChanged(m_character, m_figure.composite);
}

// The figure is built once the preview has its stage (its frame).
void HdPaperDoll::BuildModel() {
    // Without a stage the description just waits in m_desc, and OnCreate calls this again once the
    // stage exists.
    if (!m_stage.scene)
        return;
    if (!m_hasModel) {
        m_worn.Clear();
        m_figure.Release(m_stage);
        return;
    }
    // m_worn describes what the current composite wears, so it is emptied when Build reports true
    // and whenever the figure is released.
    if (m_figure.Build(m_stage, m_desc, HD_DOLL_COMPOSITE_FLAGS))
        m_worn.Clear();
    Dress();
}

// What the outfit state lets the figure wear, then the previews that suit it.
void HdPaperDoll::Dress() {
    if (!m_figure.composite)
        return;
    // Built afresh from the state: 4 sets both flags, 0 only the armour, 3 neither. Previews that
    // do not suit the state are left out here but stay in m_dressing, so an armour preview hidden
    // under state 3 shows again under state 4.
    CharAppearanceDressing dressing;
    dressing.outfit = m_outfitState == HD_PAPER_DOLL_OUTFIT_FOLLOW;
    dressing.armor = m_outfitState == HD_PAPER_DOLL_OUTFIT_FOLLOW || m_outfitState == HD_PAPER_DOLL_OUTFIT_ARMOR;
    for (uint32_t index = 0; index < CHAR_APPEARANCE_ARMOR_INDEXES; ++index)
        if (HdPaperDollDefSuitsOutfit(m_outfitState, m_previewKind[index]))
            dressing.over[index] = m_dressing.over[index];
    CharAppearanceDressCharacter(m_figure.composite, m_character, m_race, m_sex, dressing, &m_worn);
    // The update message clears this bit once the figure has loaded and then calls
    // OnLoadsFinished. Several changes made before that point end in a single call.
    m_state |= HD_PAPER_DOLL_STATE_WAITING;
    m_dirty = true;
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

bool HdPaperDoll::PreviewDef(const void* itemRecord) {
    if (!m_figure.composite || !itemRecord)
        return false;
    // The look the views know the record by.
    CharClient::CInvItemDef probe;
    // A temporary item carrying only the record and its clothing flag is enough for the lookup;
    // nothing is added to the inventory.
    probe.record = itemRecord;
    probe.clothing = ConstCharItemIsClothing(itemRecord);
    const AgentView::AvItemDef* def = AgentView::AvCharContent()->GetItemDef(&probe);
    if (!def || !def->compositePiece.IsValid())
        return false;
    const uint32_t index = HdPaperDollArmorIndex(ConstCharItemFirstSlot(itemRecord));
    if (index >= CHAR_APPEARANCE_ARMOR_INDEXES)
        return false;
    // Replaces an earlier preview on the same index. Town clothes share the index of their armour
    // counterpart, so a previewed chest garment of one kind displaces the other kind's.
    m_dressing.over[index] = CharAppearanceGarment{def->compositePiece, CompositeChannelColors{}};
    m_previewKind[index] = probe.clothing ? HD_PAPER_DOLL_OUTFIT_CLOTHING : HD_PAPER_DOLL_OUTFIT_ARMOR;
    Dress();
    // True means the preview was stored, not that it is visible: the current outfit state may
    // still hide it.
    return true;
}

void HdPaperDoll::ResetPreview() {
    for (CharAppearanceGarment& over : m_dressing.over)
        over = CharAppearanceGarment{};
    // Compared before the state is overwritten. The owner is told only of a real change, and after
    // Dress, so it finds the new state already applied.
    const bool changed = m_outfitState != HD_PAPER_DOLL_OUTFIT_FOLLOW;
    m_outfitState = HD_PAPER_DOLL_OUTFIT_FOLLOW;
    Dress();
    if (changed)
        if (IHdPaperDollNotify* notify = GetNotifyTarget())
            notify->OnOutfitStateChanged(m_character, m_outfitState);
}

// The town clothes are never forced (the owner's request, a page's, is
// refused and logged): the preview shows the character's own sets only.
bool HdPaperDoll::SetOutfitState(uint32_t state) {
    if (state == HD_PAPER_DOLL_OUTFIT_CLOTHING || state >= HD_DOLL_OUTFIT_STATES) {
        LogPrintfA(LOG_ERROR, "character preview: outfit state %u refused", state);
        return false;
    }
    // Asking for the current state succeeds without dressing again or telling the owner.
    if (state == m_outfitState)
        return true;
    m_outfitState = state;
    Dress();
    if (IHdPaperDollNotify* notify = GetNotifyTarget())
        notify->OnOutfitStateChanged(m_character, state);
    return true;
}

// ---- the pointer ----

void HdPaperDoll::Press(uint32_t button, Coord2f at) {
    if (button != 0)
        return;
    m_state |= HD_PAPER_DOLL_STATE_BUTTON_HELD;
    // A new press starts as a possible click; only a large enough step in Spin turns it into a
    // drag.
    m_state &= ~HD_PAPER_DOLL_STATE_MOVED;
    m_last = at;
    m_tracker.SetPosition(at);
}

void HdPaperDoll::MoveTo(Coord2f at) {
    if (!(m_state & HD_PAPER_DOLL_STATE_BUTTON_HELD))
        return;
    const float dx = at.x - m_last.x, dy = at.y - m_last.y;
    m_last = at;
    if (dx != 0 || dy != 0)
        Spin(dx, dy);
}

// A release with no press on this preview before it is ignored, so it can't count as a click.
void HdPaperDoll::Release(uint32_t button) {
    if (button != 0 || !(m_state & HD_PAPER_DOLL_STATE_BUTTON_HELD))
        return;
    m_state &= ~HD_PAPER_DOLL_STATE_BUTTON_HELD;
    if (m_state & HD_PAPER_DOLL_STATE_MOVED) {
        m_state &= ~HD_PAPER_DOLL_STATE_MOVED;
        return;
    }
    if (IHdPaperDollNotify* notify = GetNotifyTarget())
        notify->OnClicked();
}

// Only the horizontal movement turns the figure; the turn is neither
// limited nor wrapped.
void HdPaperDoll::Spin(float dx, float dy) {
    // Each step is judged alone and vertical movement counts too: a step of (1, 0) gives 1 and may
    // still be a click, while (1, 1) gives 2 and is a drag.
    if (dx * dx + dy * dy > HD_PAPER_DOLL_CLICK_SLOP)
        m_state |= HD_PAPER_DOLL_STATE_MOVED;
    // A tween still running on the yaw would work against the drag.
    FrameTweenStop(&m_userYaw);
    // A drag of 100 units turns the figure by 0.3 radians, about 17 degrees.
    m_userYaw += dx * HD_PAPER_DOLL_YAW_PER_UNIT;
    m_tracker.AddDelta(Coord2f{dx, 0});
}

void HdPaperDoll::Advance(float dt) {
    // Decay stands first so that it runs while the button is held too; the leftover velocity turns
    // the figure only after the release.
    if (m_tracker.Decay(dt) && !(m_state & HD_PAPER_DOLL_STATE_BUTTON_HELD))
        m_userYaw += m_tracker.velocity.x * HD_PAPER_DOLL_YAW_PER_UNIT;
}

// ---- the frame ----

void HdPaperDoll::OnCreate(void*) {
    m_tracker.Init();
    // The stage must exist before BuildModel below, which returns at once without a scene.
    m_stage.Create(HD_PAPER_DOLL_TARGET_SIZE);
    FrameSetMouseInput(m_frameId, HD_PAPER_DOLL_MOUSE_INPUT);
    FrameSetCursor(m_frameId, HD_PAPER_DOLL_CURSOR);
    // A character given before the frame was made.
    if (m_hasModel)
        BuildModel();
}

void HdPaperDoll::OnDestroy() {
    // Goes before the stage's release, because the figure is released through m_stage.
    Unbind();
    CtlArtForget(m_frameId);
    m_stage.Release();
}

// The race's own size; nothing is written without a character.
void HdPaperDoll::OnMeasure(FrameMeasureRecord* record) {
    Coord2f size;
    if (!m_character || !m_stats)
        return;
    if (HdPaperDollPreferredSize(m_race, &size))
        *record->nativeSize = size;
    else
        LogPrintfA(LOG_ERROR, "character preview: race %u has no size", m_race);
}

bool HdPaperDoll::FigureLoaded(IModel* model) const {
    return m_figure.composite && m_figure.composite->IsReady() && model && model->IsLoaded();
}

// The figure drawn into the preview's texture when it has loaded and its
// turn or its look changed: framed as the appearance doll frames the full
// figure, seen through the preview's narrower lens from as much further
// off, turned by the user's yaw.
void HdPaperDoll::Render() {
    // The model comes with a reference that is given back at the end, so a return added in between
    // would have to release it too.
    IModel* model = m_figure.Model(Token64(HD_PAPER_DOLL_IDLE), &m_dirty);
    if (!model)
        return;
    // Both are read up front, since inside the condition a short circuit could skip TakeChanged.
    const bool reset = m_stage.DeviceWasReset(), changed = m_stage.TakeChanged();
    // Measured against the last drawn yaw, so turns too small to redraw add up until they pass the
    // epsilon.
    const bool turned = std::fabs(m_userYaw - m_shownYaw) > HD_DOLL_POSE_EPSILON;
    if (FigureLoaded(model) && (m_dirty || reset || changed || turned)) {
        CharAppearanceDollView view = CharAppearanceDollViewOf(model, CHAR_APPEARANCE_RENDER_FULL, 1.0f);
        // Keeps the figure's size at the target under the new lens. With a view.fov of 0.6, for
        // example, tan(0.3) / tan(0.15) is about 2.05, so the eye moves about twice as far off. It
        // needs the old fov, so it comes before the overwrite.
        const float lens = std::tan(view.fov / 2) / std::tan(HD_PAPER_DOLL_FOV / 2);
        view.eye = view.target + (view.eye - view.target) * lens;
        view.fov = HD_PAPER_DOLL_FOV;
        // The preview's own light while it draws, whatever lights the world;
        // the world's is put back after.
        CpsLightRig kept;
        float keptScale[3];
        CpsLightGetPublished(&kept, keptScale);
        static const CpsLightRig light = HdPaperDollLight();
        CpsLightPublish(light, HD_DOLL_ART_SCALE);
        const bool rendered = m_stage.RenderView(model, view, m_userYaw);
        // Put back whether or not the render succeeded.
        CpsLightPublish(kept, keptScale);
        if (rendered) {
            ++m_renders;
            // A figure not caught yet (its materials still loading) is drawn
            // again.
            m_dirty = m_stage.picture == nullptr;
            m_shownYaw = m_userYaw;
        }
    }
    model->Release();
}

// The picture in the preview's opacity; no background of its own.
void HdPaperDoll::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    if (!m_hasModel || m_opacity <= HD_PAPER_DOLL_OPACITY_EPSILON)
        return;
    const float opacity = m_opacity < 1.0f ? m_opacity : 1.0f;
    // Rounded to the nearest step: an opacity of 0.5 gives 128, so the tint is 0x80FFFFFF, white
    // at half alpha.
    const uint32_t alpha = static_cast<uint32_t>(opacity * 255.0f + 0.5f);
    CharAppearanceDrawDollPictureFitted(m_frameId, m_stage, 0, rect, HD_DOLL_PICTURE_FILE,
                                        (alpha << 24) | 0x00FFFFFFu);
}

void HdPaperDoll::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE: {
        // Runs before Render so that the picture shows this frame's turn, and also while the frame
        // is hidden.
        Advance(CharAppearanceElapsed(in));
        if (m_hasModel && FrameIsShown(m_frameId))
            Render();
        FrameInvalidate(m_frameId);
        if (m_state & HD_PAPER_DOLL_STATE_WAITING) {
            IModel* model = m_figure.composite ? m_figure.composite->GetModel() : nullptr;
            const bool loaded = FigureLoaded(model);
            if (model)
                model->Release();
            if (loaded) {
                // Cleared before the call, so if the owner changes the figure from
                // OnLoadsFinished, the bit Dress sets again is kept.
                m_state &= ~HD_PAPER_DOLL_STATE_WAITING;
                if (IHdPaperDollNotify* notify = GetNotifyTarget())
                    notify->OnLoadsFinished();
            }
        }
        break;
    }
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    case FRAME_MSG_OPACITY:
        // A message without a value keeps the last opacity.
        if (in)
            m_opacity = *static_cast<const float*>(in);
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_MOUSE_DOWN:
        if (const auto* mouse = static_cast<const FrameMouseRecord*>(in))
            Press(mouse->button, Coord2f{mouse->x, mouse->y});
        break;
    case FRAME_MSG_MOUSE_MOVE:
        if (const auto* mouse = static_cast<const FrameMouseRecord*>(in))
            MoveTo(Coord2f{mouse->x, mouse->y});
        break;
    case FRAME_MSG_MOUSE_UP:
        if (const auto* mouse = static_cast<const FrameMouseRecord*>(in))
            Release(mouse->button);
        break;
    default: break;
    }
}
