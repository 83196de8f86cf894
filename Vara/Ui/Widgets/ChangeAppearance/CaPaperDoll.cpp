// The appearance paper doll.

#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Services/WipeTransition/WipeTransition.h"
#include "Vara/Ui/Widgets/Common/DragRotator/DragRotator.h"

namespace {

constexpr CaDollFraming CA_DOLL_FRAMING[CA_PAPER_DOLL_RACES] = {
    {310, 0.46f, 37, 1.4f, {-35, 180, 4}, {-38, 230, 8}, {-20, -20, 18}, {-19, -30, 20}, {}, {}},
    {510, 0.51f, 73, 0.9f, {-45, 120, -10}, {-45, 120, -10}, {-24, -130, 0}, {-24, -130, 0}, {0, 20, 0}, {0, 35, 0}},
    {360, 0.69f, 70, 1.0f, {-38, 140, -2}, {-38, 190, 2}, {-9, -230, 12}, {-8, -230, 15}, {}, {}},
    {510, 0.67f, 96, 0.75f, {-40, 25, -25}, {-40, 35, -21}, {-9, -380, -12}, {-11, -360, -5}, {}, {}},
    {360, 0.62f, 64, 1.0f, {-35, 165, 0}, {-40, 210, 3}, {-10, -200, 15}, {-12, -180, 19}, {}, {}},
};
constexpr CaDollFraming CA_DOLL_NEUTRAL = {90, 0.75f, 0, 1.0f, {}, {}, {}, {}, {}, {}};
constexpr uint32_t CA_DOLL_ROTATOR_STYLES = 0x110;
// The composite's extra and main models, at full resolution: the doll is
// the dialog's large figure.
constexpr uint32_t CA_PAPER_DOLL_COMPOSITE_FLAGS = COMPOSITE_CREATE_MODEL_EXTRA | COMPOSITE_CREATE_MAIN_MODEL;
constexpr uint32_t CA_DOLL_PICTURE_FILE = 1;
// The dim rig's figure: the bright one's picture darkened.
constexpr uint32_t CA_DOLL_DIM_COLOR = 0xFF9A9A9A;
// A pose this close to the last picture's is not drawn again.
constexpr float CA_DOLL_POSE_EPSILON = 1e-3f;

void Copy3(float* out, const CaDollVec3& v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

}  // namespace

const CaDollFraming& CaPaperDollFraming(uint32_t race) {
    if (race < CA_PAPER_DOLL_RACES)
        return CA_DOLL_FRAMING[race];
    // The record came from the server: a race of none of the tables is shown
    // unframed rather than stopping the program.
    LogPrintfA(LOG_ERROR, "paper doll: race %u has no framing", race);
    return CA_DOLL_NEUTRAL;
}

float CaPaperDollFullScale(uint32_t race, uint32_t height) {
    return CaPaperDollFraming(race).displayFactor * ConstCharAppearanceScale(static_cast<uint8_t>(height > 255 ? 255 : height));
}

void CaDollSmoothed::Snap(const float* to, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        value[i] = target[i] = to[i], velocity[i] = 0;
}

void CaDollSmoothed::Step(float dt, unsigned n) {
    for (unsigned i = 0; i < n; ++i)
        Ui::SpringTween::Step(smoothTime, dt, target[i], &value[i], &velocity[i]);
}

void CaPaperDollProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CaPaperDoll>::Proc(hdr, in, out); }

int32_t CaPaperDoll::BankSlot(uint32_t index) {
    for (uint32_t i = 0; i < CA_PAPER_DOLL_BANKED; ++i)
        if (CA_PAPER_DOLL_BANK_INDEX[i] == index)
            return static_cast<int32_t>(i);
    return -1;
}

void CaPaperDoll::Store(uint32_t index, uint8_t value) {
    const int32_t slot = BankSlot(index);
    const bool thornelSkin = index == 0 && m_appearance[CHAR_APPEARANCE_INDEX_RACE] == CA_PAPER_DOLL_RACE_THORNEL;
    if (slot >= 0 && !thornelSkin && m_appearance[CHAR_APPEARANCE_INDEX_SEX] == CA_PAPER_DOLL_SEX_FEMALE)
        m_bank[slot] = value;
    else
        m_appearance[index] = value;
}

void CaPaperDoll::GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) const {
    std::memcpy(out, m_appearance, CHAR_APPEARANCES);
    out[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(sex);
    if (sex != CA_PAPER_DOLL_SEX_FEMALE)
        return;
    for (uint32_t i = 0; i < CA_PAPER_DOLL_BANKED; ++i) {
        const uint32_t index = CA_PAPER_DOLL_BANK_INDEX[i];
        if (index == 0 && m_appearance[CHAR_APPEARANCE_INDEX_RACE] == CA_PAPER_DOLL_RACE_THORNEL)
            continue;
        out[index] = m_bank[i];
    }
}

void CaPaperDoll::GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) const {
    GetAppearanceDataForSex(out, m_appearance[CHAR_APPEARANCE_INDEX_SEX]);
}

uint8_t CaPaperDoll::GetAppearanceValue(uint32_t index) const {
    ASSERTMSG(index < CHAR_APPEARANCES, "appearance < CHAR_APPEARANCES");
    if (index >= CHAR_APPEARANCES)
        return 0;
    uint8_t all[CHAR_APPEARANCES];
    GetAppearanceData(all);
    return all[index];
}

void CaPaperDoll::SetAppearanceData(const uint8_t* appearance) {
    ASSERTMSG(appearance, "appearanceData");
    if (!appearance)
        return;
    // The record's own sex decides where its banked values go: stored in
    // byte order, a record that changes the sex would leave the values
    // before byte 29 with the old sex's bank and show another look.
    m_appearance[CHAR_APPEARANCE_INDEX_SEX] = appearance[CHAR_APPEARANCE_INDEX_SEX];
    for (uint32_t i = 0; i < CHAR_APPEARANCES; ++i)
        Store(i, appearance[i]);
    Rebuild();
}

void CaPaperDoll::SetAppearanceValue(uint32_t index, uint8_t value) {
    ASSERTMSG(index < CHAR_APPEARANCES, "appearance < CHAR_APPEARANCES");
    if (index >= CHAR_APPEARANCES)
        return;
    Store(index, value);
    Rebuild();
}

void CaPaperDoll::Rebuild() {
    uint8_t all[CHAR_APPEARANCES];
    GetAppearanceData(all);
    CharModelDesc desc;
    const bool built = CharConstBuildModelDesc(all, &desc);
    // The same race and sex update the model in place; another makes a new one.
    if (built && (!m_hasModel || desc.raceToken != m_desc.raceToken))
        ++m_modelsMade;
    m_hasModel = built;
    m_desc = desc;
    BuildModel();
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

// The figure is built once the doll has its stage (its frame).
void CaPaperDoll::BuildModel() {
    if (!m_stage.scene)
        return;
    if (!m_hasModel) {
        ReleaseModel();
        return;
    }
    if (m_figure.Build(m_stage, m_desc, CA_PAPER_DOLL_COMPOSITE_FLAGS)) {
        m_worn.Clear();
        Dress();
    }
    m_dirty = true;
}

void CaPaperDoll::ReleaseModel() {
    m_worn.Clear();
    m_figure.Release(m_stage);
}

void CaPaperDoll::Dress() {
    if (!m_figure.composite)
        return;
    CharAppearanceDressing dressing;
    dressing.outfit = dressing.armor = m_showEquipment;
    if (!m_showHelm)
        dressing.bareSlots = uint64_t{1} << CHAR_APPEARANCE_ARMOR_SLOT[CHAR_APPEARANCE_ARMOR_HELM];
    CharAppearanceDressCharacter(m_figure.composite, m_showEquipment ? m_character : nullptr,
                                 m_appearance[CHAR_APPEARANCE_INDEX_RACE], m_appearance[CHAR_APPEARANCE_INDEX_SEX],
                                 dressing, &m_worn);
    m_dirty = true;
}

void CaPaperDoll::SetCharacter(CharClient::CCharacter* character, bool showEquipment, bool showHelm) {
    ASSERTMSG(character, "character");
    m_character = character;
    m_showEquipment = showEquipment, m_showHelm = showHelm;
    const CharClient::CCoreStats* stats = character ? character->GetCoreStats() : nullptr;
    ASSERTMSG(stats, "coreStats");
    if (stats) {
        // Both sexes start from the first hair style; the character's own
        // record then sets its sex's.
        m_appearance[16] = 0;
        m_bank[BankSlot(16)] = 0;
        m_appearance[CHAR_APPEARANCE_INDEX_RACE] = static_cast<uint8_t>(stats->GetRace());
        m_appearance[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(stats->GetSex());
        SetAppearanceData(stats->GetAppearanceData());
    }
    // The same look as before still wears the character's own armour.
    Dress();
    const uint32_t race = m_appearance[CHAR_APPEARANCE_INDEX_RACE];
    const CaDollFraming& framing = CaPaperDollFraming(race);
    const bool female = m_appearance[CHAR_APPEARANCE_INDEX_SEX] == CA_PAPER_DOLL_SEX_FEMALE;
    float v[3];
    Copy3(v, female ? framing.fullFemale : framing.fullOther);
    m_offset.Snap(v, 3);
    Copy3(v, framing.pivotFull);
    m_pivot.Snap(v, 3);
    const float one = 1.0f, zero = 0.0f;
    m_scale.Snap(&one, 1);
    m_rotation.Snap(&zero, 1);
    m_closeness.Snap(&zero, 1);
    for (CaDollSmoothed* s : {&m_offset, &m_pivot, &m_scale, &m_rotation, &m_closeness})
        s->smoothTime = CA_PAPER_DOLL_SMOOTH;
    if (m_frameId)
        FrameInvalidateMeasure(m_frameId);
}

void CaPaperDoll::SetEquipmentShown(bool showEquipment, bool showHelm) {
    if (showEquipment == m_showEquipment && showHelm == m_showHelm)
        return;
    m_showEquipment = showEquipment, m_showHelm = showHelm;
    Dress();
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

void CaPaperDoll::SetDimLighting(bool on) {
    if (on == m_dim)
        return;
    m_dim = on;
    m_dirty = true;
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

void CaPaperDoll::SetTargets() {
    const uint32_t race = m_appearance[CHAR_APPEARANCE_INDEX_RACE];
    const CaDollFraming& framing = CaPaperDollFraming(race);
    const bool female = m_appearance[CHAR_APPEARANCE_INDEX_SEX] == CA_PAPER_DOLL_SEX_FEMALE;
    m_closeness.target[0] = m_closeUp ? 1.0f : 0.0f;
    if (m_closeUp) {
        Copy3(m_offset.target, female ? framing.closeFemale : framing.closeOther);
        Copy3(m_pivot.target, framing.pivotClose);
        m_scale.target[0] = framing.displayFactor;
    } else {
        Copy3(m_offset.target, female ? framing.fullFemale : framing.fullOther);
        Copy3(m_pivot.target, framing.pivotFull);
        m_scale.target[0] = CaPaperDollFullScale(race, m_appearance[CHAR_APPEARANCE_INDEX_HEIGHT]);
    }
    // The turn follows the pointer at once.
    const Ui::DragRotator* rotator =
        m_frameId ? Ui::DragRotatorGet(FrameGetChild(m_frameId, CA_PAPER_DOLL_CHILD_ROTATOR)) : nullptr;
    const float angle = rotator ? CA_PAPER_DOLL_ROTATION_PER_UNIT * rotator->GetAngle() : 0.0f;
    m_rotation.Snap(&angle, 1);
}

void CaPaperDoll::Advance(float dt) {
    m_offset.Step(dt, 3);
    m_pivot.Step(dt, 3);
    m_scale.Step(dt, 1);
    m_closeness.Step(dt, 1);
    SetTargets();
}

void CaPaperDoll::OnCreate(void*) {
    m_stage.Create(CA_PAPER_DOLL_TARGET_SIZE);
    // A look given before the frame was made.
    if (m_hasModel)
        BuildModel();
    if (Ui::DragRotator* rotator = CtlInstanceCreateChild<Ui::DragRotator>(m_frameId, CA_DOLL_ROTATOR_STYLES,
                                                                            CA_PAPER_DOLL_CHILD_ROTATOR, this)) {
        FrameSetDepth(rotator->m_frameId, 0);
        rotator->SetWrap(0);
    }
}

void CaPaperDoll::OnDestroy() {
    CtlArtForget(m_frameId);
    ReleaseModel();
    m_stage.Release();
}

void CaPaperDoll::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_character ? CA_PAPER_DOLL_BOUND_SIZE : CA_PAPER_DOLL_DEFAULT_SIZE;
}

void CaPaperDoll::OnArrange(FrameArrangeRecord* record) {
    FrameSetPosSize(FrameGetChild(m_frameId, CA_PAPER_DOLL_CHILD_ROTATOR), Coord2f{0, 0},
                    Coord2f{record->width, record->height});
}

// Draws the figure into the doll's texture when it has loaded and its pose
// changed: the full figure's view eased toward the head's as the doll
// closes in, the figure scaled by its height (the framing fits each race's
// own figure, so the race's display factor is not applied twice), turned
// with the rotation child.
void CaPaperDoll::Render() {
    IModel* model = m_figure.Model(Token64(CHAR_APPEARANCE_DOLL_IDLE), &m_dirty);
    if (!model)
        return;
    if (m_figure.composite->IsReady() && model->IsLoaded()) {
        const float factor = CaPaperDollFraming(m_appearance[CHAR_APPEARANCE_INDEX_RACE]).displayFactor;
        const float pose[3] = {DisplayScale() / factor, Closeness(), Rotation()};
        const bool reset = m_stage.DeviceWasReset(), changed = m_stage.TakeChanged();
        bool moved = false;
        for (unsigned i = 0; i < 3; ++i)
            moved |= std::fabs(pose[i] - m_shown[i]) > CA_DOLL_POSE_EPSILON;
        if (m_dirty || reset || changed || moved) {
            const CharAppearanceDollView full = CharAppearanceDollViewOf(model, CHAR_APPEARANCE_RENDER_FULL, pose[0]);
            const CharAppearanceDollView head = CharAppearanceDollViewOf(model, CHAR_APPEARANCE_RENDER_HEAD, 1.0f);
            CharAppearanceDollView view = full;
            const float t = pose[1] < 0 ? 0 : (pose[1] > 1 ? 1 : pose[1]);
            const auto mix = [t](const Coord3f& a, const Coord3f& b) {
                return Coord3f{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
            };
            // The aim follows the figure's scale (it grows from its feet at
            // the origin); the distance stays the full figure's.
            const Coord3f aim = mix(full.target * pose[0], head.target * pose[0]);
            view.eye = aim + mix(full.eye - full.target, head.eye - head.target);
            view.target = aim;
            if (m_stage.RenderView(model, view, pose[2])) {
                ++m_renders;
                m_dirty = false;
                std::memcpy(m_shown, pose, sizeof m_shown);
            }
        }
    }
    model->Release();
}

// The figure's picture, its proportions kept, centred in the doll; darker under
// the dim rig. Nothing stands in while the figure loads.
void CaPaperDoll::Draw(const Rect2f& r) {
    CtlArtBeginContent(m_frameId);
    if (!m_hasModel)
        return;
    CharAppearanceDrawDollPictureFitted(m_frameId, m_stage, 0, r, CA_DOLL_PICTURE_FILE,
                                        m_dim ? CA_DOLL_DIM_COLOR : 0xFFFFFFFF);
}

void CaPaperDoll::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        Advance(CharAppearanceElapsed(in));
        if (m_hasModel && FrameIsShown(m_frameId))
            Render();
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    default: break;
    }
}
