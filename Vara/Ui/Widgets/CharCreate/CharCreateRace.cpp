// The race and sex steps: invisible hit areas over the backdrop's figures,
// following them on screen, with the chosen race's name and description
// under them, or the chosen body's label.

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameText.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Ui/Widgets/CharCreate/CharCreateStages.h"

namespace {

// Corners x0, y0, x1, y1 about a figure's anchor, for a panel 1024 wide; Follow() scales them to
// the real width. At 1536 the factor is 1.5, so {-70, 0, 165, 411} becomes {-105, 0, 247.5,
// 616.5}. The row is the race's number, here as in the other race tables below, so their order
// must stay the same.
constexpr Rect2f RACE_RECTS[CHAR_RACES] = {
    {26, -180.101f, 211, 210.975f}, {-70, 0, 165, 411}, {13, 0, 126, 392}, {-5, -25, 169, 478}, {-5, -57, 118, 334}};
// No two races share a depth, so the order of overlapping hit areas is set here and not by the
// order of their creation.
constexpr int RACE_DEPTHS[CHAR_RACES] = {4, 0, 1, 2, 3};
constexpr Rect2f SEX_RECTS[CHAR_RACES][2] = {
    {{25.7286f, -25, 149, 385}, {-25.7286f, -66, 97.7688f, 365}},
    {{-98, 0, 70, 507}, {56, 0, 254, 280}},
    {{-28, 0, 126, 507}, {0, 0, 126, 573}},
    {{-15, -25, 149, 385}, {25, -66, 169, 365}},
    {{-15, -25, 149, 385}, {25, -66, 169, 365}},
};
// The sex label's anchor by race (male, female): Grovak its own, Pellik
// and Marren one pair, Vessk and Thornel another.
constexpr Coord2f SEX_ANCHORS[CHAR_RACES][2] = {
    {{426, -73}, {200, -44}}, {{-44, 102}, {161, 63}}, {{426, -73}, {200, -44}},
    {{375, -46}, {488, -44}}, {{375, -46}, {488, -44}},
};
constexpr uint32_t RACE_NAME_TEXTS[CHAR_RACES] = {48155, 46614, 47238, 47538, 47812};
constexpr uint32_t RACE_DESCRIPTION_TEXTS[CHAR_RACES] = {48056, 49334, 47063, 49192, 47236};
constexpr uint32_t SEX_TEXTS[2] = {49262, 47741};
constexpr const char* SEX_NAMES[2] = {"Male", "Female"};
// The backdrop's codes: a race's figure selected (its name, as the base
// sequence stages it) and hovered, and what stands when none is hovered.
constexpr Token64 RACE_SELECTED[CHAR_RACES] = {Token64("Pellik"), Token64("Grovak"), Token64("Marren"),
                                               Token64("Vessk"), Token64("Thornel")};
constexpr Token64 RACE_HOVER[CHAR_RACES] = {Token64("PellikH"), Token64("GrovakH"), Token64("MarrenH"),
                                            Token64("VesskH"), Token64("ThornelH")};
constexpr Token64 RACE_NONE("RaceNone");
constexpr Token64 SEX_NONE("SexNone");
// Both steps write this variable, each under its own Code(); the selection has a variable of its
// own, so a hover leaves it standing.
constexpr char16_t VAR_HOVER[] = u"RaceGenderH";


// Read from the creation at each call and not kept in the panels, so a value set by one step is
// seen by the other. The result may lie outside the tables and is tested before it indexes one.
uint32_t Race() { return CharCreateCreation()->GetRace(); }
uint32_t Sex() { return CharCreateCreation()->GetSex(); }

Rect2f ScaledFromOrigin(const Rect2f& r, float s) { return Rect2f{r.x0 * s, r.y0 * s, r.x1 * s, r.y1 * s}; }

// ---- the race's name and description ----

class CRaceInfo final : public CCtlController {
public:
    // Child 0 is the name, child 1 the description. Both must exist before Refresh(), which writes
    // their texts.
    void OnCreate(void*) override {
        CtlTextSetDrawFlags(CharCreateText(m_frameId, 0, 9, CHAR_CREATE_TEXT_WHITE), 64);
        const uint32_t description = CharCreateText(m_frameId, 1, 5, CHAR_CREATE_TEXT_WHITE);
        FrameSetDepth(description, 1);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
        Refresh();
    }
    // Runs on creation and again after CRaceStage has set a new race. A race outside the table
    // leaves the old texts. A new text can change the size as well as the look, so measure and
    // drawing are both invalidated.
    void Refresh() {
        const uint32_t race = Race();
        if (race >= CHAR_RACES)
            return;
        CharCreateSetText(FrameGetChild(m_frameId, 0), RACE_NAME_TEXTS[race], nullptr);
        CharCreateSetText(FrameGetChild(m_frameId, 1), RACE_DESCRIPTION_TEXTS[race], nullptr);
        FrameInvalidateMeasure(m_frameId);
        FrameInvalidate(m_frameId);
    }
    // At least CHAR_CREATE_INFO_WIDTH wide, wider if the name needs it, and as high as both texts:
    // a name of 180 x 30 with a description of 480 x 90 gives 500 x 120, a name 620 wide gives 620
    // x 120.
    void OnMeasure(FrameMeasureRecord* record) override {
        const Coord2f name = FrameMeasureOrZero(FrameGetChild(m_frameId, 0), Coord2f{0, 0});
        const Coord2f description = FrameMeasureOrZero(FrameGetChild(m_frameId, 1), Coord2f{CHAR_CREATE_INFO_WIDTH, 0});
        *record->nativeSize = Coord2f{std::max(CHAR_CREATE_INFO_WIDTH, name.x), name.y + description.y};
    }
    // The description along the bottom, the name above it.
    void OnArrange(FrameArrangeRecord* record) override {
        ASSERTMSG(Race() < CHAR_RACES, "race < CHAR_RACES");
        const uint32_t name = FrameGetChild(m_frameId, 0), description = FrameGetChild(m_frameId, 1);
        const Coord2f d = FrameGetNativeSizeOrZero(description), n = FrameGetNativeSizeOrZero(name);
        FrameSetPosSize(description, Coord2f{0, 0}, Coord2f{record->width, d.y});
        FrameSetPosSize(name, Coord2f{0, d.y}, n);
    }
    // Fades the block in. A show message with a non-null argument restarts m_value at 0, and
    // updates then damp it towards 1 and write it as the opacity until it is within 0.1 of the
    // target.
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_SHOW && in != nullptr) {
            m_time = 0.1f, m_value = 0, m_velocity = 0, m_target = 1;
        } else if (msgId == FRAME_MSG_UPDATE && std::abs(m_target - m_value) > 0.1f) {
            CharCreateSmoothDamp(&m_value, m_target, &m_velocity, m_time, static_cast<const FrameUpdateRecord*>(in)->elapsed);
            // The snap to 1 has to come before the opacity is written: a value of 0.91 would
            // otherwise stay, since no later update enters this branch.
            if (std::abs(m_target - m_value) <= 0.1f)
                m_value = m_target = 1, m_velocity = 0;
            FrameSetOpacity(m_frameId, m_value);
            FrameInvalidate(m_frameId);
        }
    }

private:
    float m_time = 0.5f, m_value = 0, m_target = 1, m_velocity = 0;
};

void RaceInfoProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CRaceInfo>::Proc(hdr, in, out); }

// ---- the race step ----

class CRaceStage final : public CCtlController, private ICharCreateHitAreaNotify {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        for (uint32_t race = 0; race < CHAR_RACES; ++race) {
            // The cast to the interface matters. The pointer travels untyped and the interface is
            // a second base, so a plain this could reach the hit area as a different address. The
            // race is the child code, by which Follow() finds the area again.
            const uint32_t area =
                FrameCreate(m_frameId, 0x10, race, CharCreateHitAreaProc, static_cast<ICharCreateHitAreaNotify*>(this));
            FrameSetMouseInput(area, 0x101);
            FrameSetDepth(area, RACE_DEPTHS[race]);
            FrameShow(area, true);
        }
        FrameCreate(m_frameId, 0x30, CHAR_CREATE_RACE_CHILD_INFO, RaceInfoProc, nullptr);
        FrameSetMouseInput(m_frameId, 0x100);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    // Takes the whole space offered, so that the frame's width is the one the 1024-unit rects are
    // scaled against.
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t info = FrameGetChild(m_frameId, CHAR_CREATE_RACE_CHILD_INFO);
        // Centred on the bottom edge: a block 500 wide in a panel of 1024 starts at x = 262.
        const Coord2f size = FrameMeasureOrZero(info, Coord2f{record->width, record->height});
        FrameSetPosSize(info, Coord2f{(record->width - size.x) / 2, 0}, size);
        Follow();
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            Follow();
        } else if (msgId == FRAME_MSG_SHOW && in != nullptr) {
            // Writes the selection to the backdrop again from the creation, so the right figure
            // stands selected without a click in this step.
            const uint32_t race = Race();
            if (race < CHAR_RACES && m_host)
                m_host->BackdropSetCode(Code(), CHAR_CREATE_VAR_SELECTED, RACE_SELECTED[race].Bits());
            FrameShow(FrameGetChild(m_frameId, CHAR_CREATE_RACE_CHILD_INFO), true);
        }
    }

private:
    uint32_t Code() const { return FrameGetChildCode(m_frameId); }
    // The hit areas over the figures, where the backdrop shows them now.
    void Follow() {
        const Coord2f size = FrameGetSize(m_frameId);
        const float s = size.x / 1024;
        for (uint32_t race = 0; race < CHAR_RACES; ++race) {
            const uint32_t area = FrameGetChild(m_frameId, race);
            if (!area)
                continue;
            const Rect2f r = CharCreateProjectAnchor(size, ScaledFromOrigin(RACE_RECTS[race], s), m_host, Code(),
                                                     RACE_SELECTED[race].Bits());
            // An inverted rect is not applied and the area keeps the place it had; a rect of zero
            // size passes.
            if (r.x1 >= r.x0 && r.y1 >= r.y0)
                FrameSetRect(area, r);
        }
    }
    void OnHitAreaHover(uint32_t race, bool entered) override {
        if (m_host && race < CHAR_RACES)
            m_host->BackdropSetCode(Code(), VAR_HOVER, entered ? RACE_HOVER[race].Bits() : RACE_NONE.Bits());
    }
    void OnHitAreaMove(uint32_t, const FrameMouseRecord*) override {}
    // The order counts: SetRace() goes before the info block's Refresh(), which reads the race
    // from the creation. Advance() comes last, so a double click leaves the step with its choice
    // already recorded.
    void OnHitAreaClicked(uint32_t race, bool doubleClick) override {
        if (race >= CHAR_RACES)
            return;
        if (m_host)
            m_host->BackdropSetCode(Code(), CHAR_CREATE_VAR_SELECTED, RACE_SELECTED[race].Bits());
        CharCreateCreation()->SetRace(race);
        CharCreateTellChoice(Code(), CHAR_CREATE_RACE_NAMES[race]);
        if (m_host) {
            m_host->RefreshModel(CHAR_CREATE_REFRESH_RACE);
            m_host->RequestPet();
        }
        // The cast is unchecked: the child under this code has to be the one created with
        // RaceInfoProc.
        if (const uint32_t info = FrameGetChild(m_frameId, CHAR_CREATE_RACE_CHILD_INFO))
            static_cast<CRaceInfo*>(FrameGetInstance(info))->Refresh();
        FrameInvalidate(m_frameId);
        if (doubleClick && m_host)
            m_host->Advance(Code());
    }

    ICharCreateHost* m_host = nullptr;
};

// ---- the sex step ----

class CSexStage final : public CCtlController, private ICharCreateHitAreaNotify {
public:
    void OnCreate(void* param) override {
        m_host = static_cast<ICharCreateHost*>(param);
        for (uint32_t sex = 0; sex < 2; ++sex) {
            const uint32_t area =
                FrameCreate(m_frameId, 0x10, sex, CharCreateHitAreaProc, static_cast<ICharCreateHitAreaNotify*>(this));
            FrameSetMouseInput(area, 0x101);
            FrameSetDepth(area, static_cast<int>(sex));
        }
        // The label starts hidden and Refresh() shows it once it has a text, so Refresh() must
        // follow its creation.
        const uint32_t label = CharCreateText(m_frameId, CHAR_CREATE_SEX_CHILD_LABEL, 9, CHAR_CREATE_TEXT_WHITE);
        CtlTextSetDrawFlags(label, 64);
        FrameShow(label, false);
        Refresh();
        FrameSetMouseInput(m_frameId, 0x100);
        FrameSubscribeMsg(m_frameId, FRAME_MSG_UPDATE);
    }
    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight}; }
    // The label is centred in a box of 300 x 169 units whose corner is the anchor plus {128, 76},
    // scaled by width / 1024. For race 1, male, at width 1024 the anchor {-44, 102} gives a box of
    // 84..384 by 178..347, and a label of 100 x 20 goes to x = 184, y = 252.5.
    void OnArrange(FrameArrangeRecord* record) override {
        const uint32_t race = Race(), sex = Sex();
        ASSERTMSG(sex < CHAR_SEXES && sex != 2, "sex < CHAR_SEXES && sex != CHAR_SEX_NONE");
        // Sex 2, none chosen, would index past the tables' two columns, so the label is then left
        // where it is.
        if (race < CHAR_RACES && sex < 2) {
            const float s = record->width / 1024;
            const Coord2f p = SEX_ANCHORS[race][sex];
            const Rect2f box{(p.x + 128) * s, (p.y + 76) * s, (p.x + 428) * s, (p.y + 245) * s};
            const uint32_t label = FrameGetChild(m_frameId, CHAR_CREATE_SEX_CHILD_LABEL);
            const Coord2f size = FrameMeasureOrZero(label, Coord2f{box.x1 - box.x0, box.y1 - box.y0});
            FrameSetPosSize(label, Coord2f{(box.x0 + box.x1 - size.x) / 2, (box.y0 + box.y1 - size.y) / 2}, size);
        }
        Follow();
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_UPDATE) {
            if (std::abs(m_target - m_value) > 0.1f)
                CharCreateSmoothDamp(&m_value, m_target, &m_velocity, 0.1f, static_cast<const FrameUpdateRecord*>(in)->elapsed);
            Follow();
        } else if (msgId == FRAME_MSG_SHOW && in != nullptr) {
            m_value = 0, m_velocity = 0, m_target = 1;
            Refresh();
        }
    }

private:
    uint32_t Code() const { return FrameGetChildCode(m_frameId); }
    // Works as the race step's, but the rects depend on the chosen race as well as the sex, and
    // the projection takes a scene token built for the pair. Both areas follow, chosen or not.
    void Follow() {
        const uint32_t race = Race();
        if (race >= CHAR_RACES)
            return;
        const Coord2f size = FrameGetSize(m_frameId);
        const float s = size.x / 1024;
        for (uint32_t sex = 0; sex < 2; ++sex) {
            uint64_t code = 0;
            // The last two arguments pick the kind of token: both false here, true and false for
            // the selected variable, false and true for the hover.
            CharCreateMakeSceneToken(&code, race, sex, false, false);
            const Rect2f r = CharCreateProjectAnchor(size, ScaledFromOrigin(SEX_RECTS[race][sex], s), m_host, Code(), code);
            if (r.x1 >= r.x0 && r.y1 >= r.y0)
                FrameSetRect(FrameGetChild(m_frameId, sex), r);
        }
    }
    // The arrange is invalidated along with the drawing because the label's anchor differs by sex,
    // so a new choice has to move it.
    void Refresh() {
        const uint32_t sex = Sex();
        ASSERTMSG(sex < CHAR_SEXES && sex != 2, "sex < CHAR_SEXES && sex != CHAR_SEX_NONE");
        if (sex >= 2)
            return;
        const uint32_t label = FrameGetChild(m_frameId, CHAR_CREATE_SEX_CHILD_LABEL);
        CharCreateSetText(label, SEX_TEXTS[sex], nullptr);
        FrameShow(label, true);
        FrameInvalidate(m_frameId);
        FrameInvalidateArrange(m_frameId);
    }
    // Leaving builds no token and sends SEX_NONE. On entry, a token that cannot be made leaves the
    // hover variable as it was.
    void OnHitAreaHover(uint32_t sex, bool entered) override {
        uint64_t code = SEX_NONE.Bits();
        if (entered && !CharCreateMakeSceneToken(&code, Race(), sex, false, true))
            return;
        if (m_host)
            m_host->BackdropSetCode(Code(), VAR_HOVER, code);
    }
    void OnHitAreaMove(uint32_t, const FrameMouseRecord*) override {}
    void OnHitAreaClicked(uint32_t sex, bool doubleClick) override {
        if (sex >= 2)
            return;
        // Must come before Refresh(), which reads the sex back from the creation. The choice
        // stands there even if no selected token can be made below.
        CharCreateCreation()->SetSex(sex);
        CharCreateTellChoice(Code(), SEX_NAMES[sex]);
        if (m_host)
            m_host->RefreshModel(CHAR_CREATE_REFRESH_SEX);
        uint64_t code = 0;
        if (m_host && CharCreateMakeSceneToken(&code, Race(), sex, true, false))
            m_host->BackdropSetCode(Code(), CHAR_CREATE_VAR_SELECTED, code);
        Refresh();
        if (doubleClick && m_host)
            m_host->Advance(Code());
    }

    ICharCreateHost* m_host = nullptr;
    float m_value = 0, m_target = 0, m_velocity = 0;
};

}  // namespace

// Both procs need an ICharCreateHost pointer as the creation parameter; OnCreate() casts it back
// from void* without a check.
void CharCreateRaceProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CRaceStage>::Proc(hdr, in, out); }
void CharCreateSexProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CSexStage>::Proc(hdr, in, out); }

// The rect as tabled, in 1024-wide units and not scaled. A race out of range gives a rect of
// zeros.
Rect2f CharCreateRaceBaseRect(uint32_t race) { return race < CHAR_RACES ? RACE_RECTS[race] : Rect2f{0, 0, 0, 0}; }
Rect2f CharCreateSexBaseRect(uint32_t race, uint32_t sex) {
    return race < CHAR_RACES && sex < 2 ? SEX_RECTS[race][sex] : Rect2f{0, 0, 0, 0};
}

uint64_t CharCreateRaceCode(uint32_t race) { return race < CHAR_RACES ? RACE_SELECTED[race].Bits() : 0; }
