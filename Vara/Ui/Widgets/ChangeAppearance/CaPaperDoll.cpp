// The appearance paper doll.

#include "Vara/Ui/Widgets/ChangeAppearance/CaPaperDoll.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliStats.h"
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
    if (m_frameId)
        FrameInvalidate(m_frameId);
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
    for (CaDollSmoothed* s : {&m_offset, &m_pivot, &m_scale, &m_rotation})
        s->smoothTime = CA_PAPER_DOLL_SMOOTH;
    if (m_frameId)
        FrameInvalidateMeasure(m_frameId);
}

void CaPaperDoll::SetEquipmentShown(bool showEquipment, bool showHelm) {
    if (showEquipment == m_showEquipment && showHelm == m_showHelm)
        return;
    m_showEquipment = showEquipment, m_showHelm = showHelm;
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

void CaPaperDoll::SetDimLighting(bool on) {
    if (on == m_dim)
        return;
    m_dim = on;
    if (m_frameId)
        FrameInvalidate(m_frameId);
}

void CaPaperDoll::SetTargets() {
    const uint32_t race = m_appearance[CHAR_APPEARANCE_INDEX_RACE];
    const CaDollFraming& framing = CaPaperDollFraming(race);
    const bool female = m_appearance[CHAR_APPEARANCE_INDEX_SEX] == CA_PAPER_DOLL_SEX_FEMALE;
    float v[3];
    if (m_closeUp) {
        Copy3(m_offset.target, female ? framing.closeFemale : framing.closeOther);
        Copy3(m_pivot.target, framing.pivotClose);
        m_scale.target[0] = framing.displayFactor;
    } else {
        Copy3(m_offset.target, female ? framing.fullFemale : framing.fullOther);
        Copy3(m_pivot.target, framing.pivotFull);
        m_scale.target[0] = CaPaperDollFullScale(race, m_appearance[CHAR_APPEARANCE_INDEX_HEIGHT]);
    }
    (void)v;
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
    SetTargets();
}

void CaPaperDoll::OnCreate(void*) {
    if (Ui::DragRotator* rotator = CtlInstanceCreateChild<Ui::DragRotator>(m_frameId, CA_DOLL_ROTATOR_STYLES,
                                                                            CA_PAPER_DOLL_CHILD_ROTATOR, this)) {
        FrameSetDepth(rotator->m_frameId, 0);
        rotator->SetWrap(0);
    }
}

void CaPaperDoll::OnMeasure(FrameMeasureRecord* record) {
    *record->nativeSize = m_character ? CA_PAPER_DOLL_BOUND_SIZE : CA_PAPER_DOLL_DEFAULT_SIZE;
}

void CaPaperDoll::OnArrange(FrameArrangeRecord* record) {
    FrameSetPosSize(FrameGetChild(m_frameId, CA_PAPER_DOLL_CHILD_ROTATOR), Coord2f{0, 0},
                    Coord2f{record->width, record->height});
}

// The figure as the doll frames it: its height from the display scale, its
// width narrowing as it turns, raised and enlarged in close-up; tinted by
// the skin, hair and eye bytes, dimmer under the dim rig.
void CaPaperDoll::Draw(const Rect2f& r) {
    CtlArtBeginContent(m_frameId);
    if (!m_hasModel)
        return;
    uint8_t all[CHAR_APPEARANCES];
    GetAppearanceData(all);
    const float w = r.x1 - r.x0, h = r.y1 - r.y0;
    const float closeUp = m_closeUp ? 2.2f : 1.0f;
    const float figureH = h * 0.8f * DisplayScale() / 1.4f * closeUp;
    const float figureW = figureH * 0.38f * (0.35f + 0.65f * std::fabs(std::cos(Rotation())));
    const float cx = r.x0 + w / 2 + Offset().x * 0.2f;
    const float bottom = r.y0 + h * 0.08f - (m_closeUp ? figureH * 0.55f : 0.0f);
    const float light = m_dim ? 0.6f : 1.0f;
    const auto tone = [&](uint32_t base, uint32_t byte, uint32_t step) {
        const uint32_t v = base + uint32_t{all[byte]} * step;
        return static_cast<uint32_t>((v > 255 ? 255 : v) * light);
    };
    const uint32_t body = 0xFF000000u | tone(90, 12, 40) << 16 | tone(80, 13, 30) << 8 | tone(70, 14, 30);
    const uint32_t hair = 0xFF000000u | tone(60, 16, 45) << 16 | tone(40, 17, 35) << 8 | tone(30, 18, 25);
    CtlArtAddFiles(m_frameId, 0, Rect2f{cx - figureW / 2, bottom, cx + figureW / 2, bottom + figureH * 0.82f}, body, 2,
                   {CHAR_APPEARANCE_WHITE_ART}, Coord2f{8, 8});
    const float head = figureW * 0.55f;
    CtlArtAddFiles(m_frameId, 1,
                   Rect2f{cx - head / 2, bottom + figureH * 0.84f, cx + head / 2, bottom + figureH * 0.84f + head}, hair,
                   2, {CHAR_APPEARANCE_ICON_ART}, Coord2f{32, 32});
    if (m_showEquipment) {
        const uint32_t trim = 0xFF000000u | tone(120, 31, 20) << 16 | tone(110, 31, 20) << 8 | tone(100, 31, 20);
        CtlArtAddFiles(m_frameId, 2,
                       Rect2f{cx - figureW / 2, bottom + figureH * 0.45f, cx + figureW / 2, bottom + figureH * 0.52f},
                       trim, 2, {CHAR_APPEARANCE_WHITE_ART}, Coord2f{8, 8});
    }
}

void CaPaperDoll::OnFrameMsg(uint32_t msgId, void* in, void*) {
    switch (msgId) {
    case FRAME_MSG_UPDATE:
        Advance(CharAppearanceElapsed(in));
        FrameInvalidate(m_frameId);
        break;
    case FRAME_MSG_CONTENT: Draw(static_cast<const FrameContentRecord*>(in)->rect); break;
    default: break;
    }
}
