#pragma once
// The appearance paper doll: one character's figure, full length or close
// up, turned with the mouse (a drag-rotation child fills the doll), framed
// per race and eased toward its framing by a critically damped spring.
// The doll keeps its own copy of the appearance bytes: while the sex is
// female eight of them (face, hair, beard and skin tones) are held in a
// bank of their own, so switching the sex away and back brings the female
// choices back. Every change builds the model description again.
//
// The host makes the doll a child frame (CaPaperDollProc) and binds the
// character with SetCharacter. Client context thread only.

#include <cstdint>

#include "Engine/Controls/CtlInstance.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"

namespace CharClient {
class CCharacter;
}
class CompositePlayer;
class IModel;

constexpr uint32_t CA_PAPER_DOLL_CHILD_ROTATOR = 0;
constexpr uint32_t CA_PAPER_DOLL_BANKED = 8;
// The appearance numbers the female bank holds, in its order.
constexpr uint32_t CA_PAPER_DOLL_BANK_INDEX[CA_PAPER_DOLL_BANKED] = {12, 13, 16, 17, 0, 1, 2, 31};
constexpr uint32_t CA_PAPER_DOLL_SEX_FEMALE = 1;
constexpr uint32_t CA_PAPER_DOLL_RACE_THORNEL = 4;
constexpr uint32_t CA_PAPER_DOLL_RACES = 5;
constexpr float CA_PAPER_DOLL_SMOOTH_START = 1.0f, CA_PAPER_DOLL_SMOOTH = 0.5f;
constexpr float CA_PAPER_DOLL_ROTATION_PER_UNIT = 0.06f;
constexpr Coord2f CA_PAPER_DOLL_BOUND_SIZE{900, 700};
constexpr Coord2f CA_PAPER_DOLL_DEFAULT_SIZE{256, 256};
// The texture the figure renders into (the bound size's proportions).
constexpr Coord2u CA_PAPER_DOLL_TARGET_SIZE{450, 350};

struct CaDollVec3 {
    float x = 0, y = 0, z = 0;
};

// One race's framing.
struct CaDollFraming {
    float cameraDistance, verticalCentre, heightOffset, displayFactor;
    CaDollVec3 fullFemale, fullOther, closeFemale, closeOther;
    CaDollVec3 pivotFull, pivotClose;
};
// The framing of a race; races outside 0..4 get the neutral framing
// (distance 90, centre 0.75, factor 1, zero offsets) and a log line.
const CaDollFraming& CaPaperDollFraming(uint32_t race);
// The display scale the full figure eases to: the race's factor times the
// height's scale (0.9 + 0.2 h / 15; 1.0 above 15).
float CaPaperDollFullScale(uint32_t race, uint32_t height);

// A value eased toward its target (one to three components).
struct CaDollSmoothed {
    float value[3] = {}, target[3] = {}, velocity[3] = {};
    float smoothTime = CA_PAPER_DOLL_SMOOTH_START;
    void Snap(const float* to, unsigned n);
    void Step(float dt, unsigned n);
};

class CaPaperDoll final : public CtlInstanceBase {
public:
    static constexpr uint32_t BROADCASTS[] = {FRAME_MSG_UPDATE};

    void SetCharacter(CharClient::CCharacter* character, bool showEquipment, bool showHelm);
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) const;
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) const;
    uint8_t GetAppearanceValue(uint32_t index) const;
    void SetAppearanceData(const uint8_t* appearance);
    void SetAppearanceValue(uint32_t index, uint8_t value);
    void SetCloseUp(bool on) { m_closeUp = on; }
    void SetEquipmentShown(bool showEquipment, bool showHelm);
    void SetDimLighting(bool on);

    CharClient::CCharacter* Character() const { return m_character; }
    bool IsCloseUp() const { return m_closeUp; }
    bool EquipmentShown() const { return m_showEquipment; }
    bool HelmShown() const { return m_showHelm; }
    bool DimLighting() const { return m_dim; }
    // The model description of the last build, and how many builds made a
    // new model (another race or sex) rather than updating the last.
    const CharModelDesc& Desc() const { return m_desc; }
    bool HasModel() const { return m_hasModel; }
    uint32_t ModelsMade() const { return m_modelsMade; }
    float DisplayScale() const { return m_scale.value[0]; }
    float DisplayScaleTarget() const { return m_scale.target[0]; }
    CaDollVec3 Offset() const { return CaDollVec3{m_offset.value[0], m_offset.value[1], m_offset.value[2]}; }
    float Rotation() const { return m_rotation.value[0]; }
    // How far the view has closed in: 0 the full figure, 1 the close-up.
    float Closeness() const { return m_closeness.value[0]; }
    // The composite building the figure (null before the frame is made or
    // for a look no model has), the armour it wears and how often the
    // figure was drawn into the doll's texture.
    CompositePlayer* Composite() const { return m_figure.composite; }
    uint32_t ArmorWorn() const { return m_worn.Count(); }
    uint32_t Renders() const { return m_renders; }
    // One frame of dt seconds: the easing, then the next frame's targets.
    void Advance(float dt);

    void OnCreate(void* createParam) override;
    void OnDestroy() override;
    void OnMeasure(FrameMeasureRecord* record) override;
    void OnArrange(FrameArrangeRecord* record) override;
    void OnFrameMsg(uint32_t msgId, void* in, void* out) override;

private:
    static int32_t BankSlot(uint32_t index);
    void Store(uint32_t index, uint8_t value);
    void Rebuild();
    void SetTargets();
    void Draw(const Rect2f& r);
    void BuildModel();
    void ReleaseModel();
    // The character's wardrobe outfit while one is on show, else its armour
    // (the helm only while it is shown); the underlayers where neither
    // covers the figure.
    void Dress();
    void Render();

    CharClient::CCharacter* m_character = nullptr;
    uint8_t m_appearance[CHAR_APPEARANCES] = {};
    uint8_t m_bank[CA_PAPER_DOLL_BANKED] = {};
    bool m_closeUp = false, m_showEquipment = true, m_showHelm = true, m_dim = false;
    CharModelDesc m_desc;
    bool m_hasModel = false;
    uint32_t m_modelsMade = 0;
    CaDollSmoothed m_offset, m_pivot, m_scale, m_rotation, m_closeness;
    CharAppearanceDollStage m_stage;
    CharAppearanceDollFigure m_figure;
    TArray<Token64> m_worn;
    uint32_t m_renders = 0;
    // The pose of the last picture; a new one is taken when it changes.
    float m_shown[3] = {-1, -1, -1};
    bool m_dirty = true;
};

void CaPaperDollProc(const FrameMsgHeader* hdr, void* in, void* out);
inline CaPaperDoll* CaPaperDollGet(uint32_t frameId) {
    return frameId ? static_cast<CaPaperDoll*>(FrameGetInstance(frameId)) : nullptr;
}
