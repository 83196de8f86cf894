// The guardian's smite meter.

#include "Vara/Ui/Widgets/Skillbar/SbGuardianSmite.h"

#include <cmath>
#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Frame/FrameContent.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Controls/CtlArt.h"
#include "Vara/Ui/Controls/CtlSpring.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"

namespace Ui {

namespace {

using namespace SbSmite;

// Animates a fill whose height follows a character's buffs and profession meter. Each update
// message runs Advance, which asks SbGuardianSmiteTarget for the level to aim at, moves the
// springs and invalidates the frame; the content message then draws the current level and the
// ghosts. The buff records are looked up once at creation and must be in place before the first
// target is computed, and a null record simply counts as a buff the character does not have.
constexpr uint32_t PROFESSION_GUARDIAN = 1;

constexpr struct {
    const char* guid;
    const char* name;
} SMITE_BUFF_RECORDS[SB_SMITE_BUFFS] = {
    {"C293CFA7-0497-469F-A855-CE85E2DBE018", "Vl2.Common.Skill.Guardian.Buff Guardian Common F1 Smiting"},
    {"5910F7D1-AB1D-418E-9A02-5D2D73B074FC", "Vl2.Common.Skill.Guardian.Buff Guardian Common F1 Self Smiting"},
    {"254C5C29-B390-4035-A24B-10E1A323A3BF",
     "Vl2.Common.Skill.Guardian.Buff Guardian Common F1 Self Spear Of Justice"},
};

// The buff's skill record; null (logged) when the content lacks it or holds
// another kind of record under its Guid: the meter then never sees that buff.
const void* SMITE_FindBuff(unsigned buff) {
    const Content::CContext* content = ContentContext();
    if (!content)
        return nullptr;
    Guid guid{};
    GuidFromStr(SMITE_BUFF_RECORDS[buff].guid, &guid);
    const void* record = content->FindByGuid(guid);
    uint32_t type = 0;
    if (record)
        std::memcpy(&type, static_cast<const uint8_t*>(record) + ContentSchema::RECORD_TYPE, sizeof type);
    // The type is checked as well as the presence, because a Guid can lead to a record of another
    // kind.
    if (!DATA_CHECK_OK(record && type == Content::CONTENT_TYPE_SKILL, "Someone removed %s",
                       SMITE_BUFF_RECORDS[buff].name))
        return nullptr;
    return record;
}

bool SMITE_HasBuff(const CombatClient::CBuffManager* buffs, const void* record) {
    return record && buffs && buffs->HasBuffOfSkill(record);
}

void SMITE_Step(CSmiteMeter::Spring* spring, float dt) {
    CtlSpringStep(&spring->value, spring->target, &spring->velocity, spring->smoothTime, dt);
}

float SMITE_Frac(float x) { return x - std::trunc(x); }

}  // namespace

void SbGuardianSmiteFindBuffs(const void* records[SB_SMITE_BUFFS]) {
    for (unsigned b = 0; b < SB_SMITE_BUFFS; ++b)
        records[b] = SMITE_FindBuff(b);
}

float SbGuardianSmiteTarget(const CharClient::CCharacter* character, const void* const records[SB_SMITE_BUFFS]) {
    if (!character)
        return REST;
    const CombatClient::CBuffManager* buffs =
        CombatClient::CombatGetBuffManager(const_cast<CharClient::CCharacter*>(character)->GetCombatant());
    // Tested before the profession, so the smiting buff fills the meter for a character of any
    // profession.
    if (SMITE_HasBuff(buffs, records[SB_SMITE_BUFF_SMITING]))
        return 0;
    const CharClient::CCoreStats* stats = character->GetCoreStats();
    if (!stats || stats->GetProfession() != PROFESSION_GUARDIAN)
        return REST;
    if (!SMITE_HasBuff(buffs, records[SB_SMITE_BUFF_SELF_SMITING]) &&
        !SMITE_HasBuff(buffs, records[SB_SMITE_BUFF_SELF_SPEAR]))
        return REST;
    const CharClient::CProfession* meter = character->GetProfession();
    if (!meter)
        return REST;
    // A meter without a maximum reads as full, never as a ratio of 0 / 0.
    const float maximum = meter->GetResourceMaximum();
    const float r = maximum > 0 ? meter->GetResourceValue() / maximum : 1;
    // Half a meter gives 0.23 * 0.5 - 0.65 = -0.535. Just short of full the level nears -0.42, and
    // at full the target jumps to 0. The isnan test sends a NaN ratio to full as well.
    return r >= 1 || std::isnan(r) ? 0 : RISE * r + REST;
}

void CSmiteMeter::OnCreate(void* createParam) {
    (void)createParam;
    m_ghosts = TArray<Spring>(GHOSTS_MAX);
    SbGuardianSmiteFindBuffs(m_buffs);
    FrameSetMouseInput(m_frameId, 0);
}

void CSmiteMeter::OnDestroy() {
    m_ghosts.Clear();
    CtlArtForget(m_frameId);
}

void CSmiteMeter::OnMeasure(FrameMeasureRecord* record) { *record->nativeSize = Coord2f{NATIVE_SIZE, NATIVE_SIZE}; }

void CSmiteMeter::Advance(float dt) {
    // Keeping just the fraction stops the offsets from growing, and losing float precision, over a
    // long session.
    m_scrollU = SMITE_Frac(m_scrollU + SCROLL_U * dt);
    m_scrollV = SMITE_Frac(m_scrollV + SCROLL_V * dt);
    const float target = SbGuardianSmiteTarget(m_character, m_buffs);
    // Compares targets, not the drawn value: a fill still rising towards its old target also turns
    // into a ghost when the new target is lower.
    if (target < m_level.target) {
        // The fill that was drops away as a ghost; the new one starts below.
        // A fill still out of view leaves none, and the oldest ghost makes
        // room once the meter holds its most.
        if (m_level.value > DRAWN_ABOVE) {
            if (m_ghosts.Count() >= GHOSTS_MAX)
                m_ghosts.RemoveAt(0);
            // The copy takes over value and velocity, so the ghost carries on from where the fill
            // stood without a jump.
            Spring ghost = m_level;
            ghost.target = GHOST_TARGET;
            ghost.smoothTime = GHOST_SMOOTH;
            m_ghosts.Add(ghost);
        }
        // The new fill starts at rest with no velocity. The two lines below then give it the real
        // target, which may lie above the rest, as when smiting ends but a self buff remains.
        m_level = Spring{SMOOTH, REST, REST, 0};
    }
    m_level.target = target;
    m_level.smoothTime = SMOOTH;
    SMITE_Step(&m_level, dt);
    for (Spring& ghost : m_ghosts)
        SMITE_Step(&ghost, dt);
    // The index moves on only when nothing was removed, since RemoveAt shifts the next ghost into
    // slot i. GHOST_GONE lies just under GHOST_TARGET because a spring closes in on its target and
    // might take very long to reach it exactly.
    for (unsigned i = 0; i < m_ghosts.Count();) {
        if (m_ghosts[i].value >= GHOST_GONE) {
            m_ghosts.RemoveAt(i);  // keeps the ghosts oldest first
        } else {
            ++i;
        }
    }
    FrameInvalidate(m_frameId);
}

void CSmiteMeter::DrawFill(const Rect2f& R, float level) {
    const float w = R.x1 - R.x0, h = R.y1 - R.y0;
    const float x0 = R.x0 - 0.155f * w, y0 = R.y0 + 0.125f * h;
    FrameContentParams params;
    params.SetLayer(0);
    // Both sides are 1.25 * w, so the quad is square whatever the height of the rect. For a 512 by
    // 512 rect it is 640 on a side, starting 79.36 to the left of x0 and 64 past y0.
    params.SetModelRect(Rect2f{x0, y0, x0 + 1.25f * w, y0 + 1.25f * w});
    params.materialDims = Coord2f{NATIVE_SIZE, NATIVE_SIZE};
    params.SetInnerRect(Rect2f{0.15f, 0, 0, 0});
    // The level shifts the texture window, not the quad: at 0 the window runs from 0 to 1, at the
    // rest of -0.65 from 0.65 to 1.65.
    params.SetTextureRect(1, Rect2f{0, -level, 1, 1 - level});
    params.SetTextureRect(2, Rect2f{-m_scrollU, -m_scrollV, 1 - m_scrollU, 1 - m_scrollV});
    const uint32_t files[3] = {FILE_FLAME, FILE_LEVEL, FILE_SCROLL};
    CtlArtAddQuad(m_frameId, &params, MATERIAL_KIND, files, 3);
}

void CSmiteMeter::Draw(const Rect2f& rect) {
    CtlArtBeginContent(m_frameId);
    if (m_level.value > DRAWN_ABOVE)
        DrawFill(rect, m_level.value);
    // Ghosts need no visibility test, because only a fill above DRAWN_ABOVE becomes one and each
    // moves up from there.
    for (const Spring& ghost : m_ghosts)
        DrawFill(rect, ghost.value);
}

void CSmiteMeter::OnFrameMsg(uint32_t msgId, void* in, void* out) {
    (void)out;
    if (msgId == FRAME_MSG_UPDATE)
        Advance(*static_cast<const float*>(in));
    else if (msgId == FRAME_MSG_CONTENT)
        Draw(static_cast<const FrameContentRecord*>(in)->rect);
}

void SbGuardianSmiteProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<CSmiteMeter>::Proc(hdr, in, out);
}

}  // namespace Ui
