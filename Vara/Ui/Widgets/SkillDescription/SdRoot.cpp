// The description of one skill.

#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Bytes.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Widgets/Skill/SkillImage.h"
#include "Vara/Ui/Widgets/SkillDescription/SdCost.h"
#include "Vara/Ui/Widgets/SkillDescription/SdFact.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpSkillTiming.h"

namespace Ui {

namespace {

// Turns one skill record into a column of child frames and lays them out. SetSkill picks the
// source its numbers are worked out for, refills the fixed children made in OnCreate, then
// destroys and rebuilds the fact lines. Each line takes its child code from m_nextFactChildCode,
// so the codes from SD_ROOT_CHILD_FACT_FIRST up to that counter are the list that DestroyFacts,
// OnMeasure and OnArrange walk. Measuring and arranging repeat the same steps with the same gaps,
// so a change to one needs the same change in the other.
constexpr int32_t SD_ROOT_NAME_FONT = 21, SD_ROOT_TEXT_FONT = 22;
constexpr float SD_ROOT_NAME_GAP = 8, SD_ROOT_COST_GAP = 10;
constexpr int32_t SD_ROOT_COUNTER_FONT = 6;
constexpr uint32_t SD_ROOT_TEXT_LITERAL = 49787;  // %str1%

// The height of 10000 leaves wrapped text room to grow, so the width is the limit that matters.
Coord2f SdRootMeasure(uint32_t frame, float width) { return FrameMeasureOrZero(frame, Coord2f{width, 10000}); }

// A missing cost frame counts as 0 by 0, and the callers also drop the gap beside it when its
// width is 0.
Coord2f SdRootCostSize(uint32_t cost, float width) {
    return cost ? FrameMeasureOrZero(cost, Coord2f{width, 1000}) : Coord2f{0, 0};
}

}  // namespace

std::vector<SdFactView> SdRootShownFacts(const void* skill) {
    using namespace ContentSchema;
    std::vector<SdFactView> facts;
    const uint8_t* description = SdSkillDescription(skill);
    // A skill without a description block gives an empty list, which callers can loop over without
    // a test.
    if (!description)
        return facts;
    const uint32_t count = BytesLoadLe32(description + DESCRIPTION_FACT_COUNT);
    const uint32_t slot = BytesLoadLe32(description + DESCRIPTION_FACTS);
    // The cap of 0x10000 entries bounds count * FACT_BYTES before the range is asked for. A zero
    // slot, a zero count or a larger count leaves entries null and ends in the empty list.
    const uint8_t* entries = slot && count && count <= 0x10000 ? ContentArenaRange(slot, count * FACT_BYTES) : nullptr;
    if (!entries)
        return facts;
    bool skipNext = false;
    for (uint32_t i = 0; i < count; ++i) {
        SdFactView fact;
        SdFactRead(entries + i * FACT_BYTES, &fact);
        SdFactResolveScriptParams(&fact, skill);
        // The skip comes before the flag test below, so a hidden fact's own hide-next flag has no
        // effect. With facts A, B and C where A and B both carry the flag, A hides B and C still
        // shows.
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (fact.flags & SD_FACT_FLAG_HIDE_NEXT)
            skipNext = true;
        facts.push_back(fact);
    }
    // Sorting waits until the hiding is done, because "next" means next in the record and not next
    // on screen. The sort has to be stable: keys 2, 1, 2 become 1, then the first 2, then the
    // second.
    std::stable_sort(facts.begin(), facts.end(),
                     [](const SdFactView& a, const SdFactView& b) { return a.sortKey < b.sortKey; });
    return facts;
}

void SdRoot::OnCreate(void* createParam) {
    (void)createParam;
    FrameSetMouseInput(m_frameId, 0);
    // The cost bar and the two texts live as long as the root. SetSkill only finds them again by
    // child code and refills them.
    CtlInstanceCreateChild<SdCost>(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                   SD_ROOT_CHILD_COST, nullptr);
    SdMakeText(m_frameId, SD_ROOT_CHILD_NAME, SD_ROOT_NAME_FONT);
    SdMakeText(m_frameId, SD_ROOT_CHILD_DESCRIPTION, SD_ROOT_TEXT_FONT);
}

void SdRoot::DestroyFacts() {
    // A code whose line could not be made has no frame and is passed over. Resetting the counter
    // afterwards makes the next line start at the first code again.
    for (uint32_t code = SD_ROOT_CHILD_FACT_FIRST; code < m_nextFactChildCode; ++code)
        if (const uint32_t line = FrameGetChild(m_frameId, code))
            FrameDestroy(line);
    m_nextFactChildCode = SD_ROOT_CHILD_FACT_FIRST;
}

void SdRoot::SetSkill(const void* skillDef, CharClient::CCharacter* character, uint32_t skillbarSlot) {
    // Without a character a new plain source is made on each call. A character source is kept
    // while the same character is passed; once its character was destroyed it answers null, so the
    // next character given gets a new source.
    if (!character)
        m_source = CSdSourceRef(new CSdSource);
    else if (!m_source || m_source->GetCharacter() != character)
        m_source = CSdSourceRef(new CSdCharacter(character));
    m_skillDef = skillDef;
    m_skillbarSlot = skillbarSlot;
    if (SdCost* cost = SdCostGet(FrameGetChild(m_frameId, SD_ROOT_CHILD_COST)))
        cost->Set(skillDef, m_source.Get(), skillbarSlot);
    CtlTextSetCodedText(FrameGetChild(m_frameId, SD_ROOT_CHILD_NAME), SdSkillName(skillDef).words);
    const uint32_t text = SdSkillDescriptionText(skillDef);
    const uint32_t description = FrameGetChild(m_frameId, SD_ROOT_CHILD_DESCRIPTION);
    // A text id of 0 is replaced before encoding, so the control is always handed the encoding of
    // a nonzero id.
    CtlTextSetCodedText(description, TextEncodeStr(text ? text : 49800).words);
    // Hidden frames are left out by the layout, so without a skill the description takes neither
    // height nor gap.
    FrameShow(description, skillDef != nullptr);
    // The old lines go before the tests below, so a null skill or the header-only style ends with
    // no lines at all.
    DestroyFacts();
    // The returned vector lives until the loop ends, so the address of a fact handed to its line
    // is good no longer than that.
    if (skillDef && !FrameTestStyles(m_frameId, SD_ROOT_STYLE_HEADER_ONLY))
        for (const SdFactView& fact : SdRootShownFacts(skillDef))
            if (SdFact* line = MakeFactLine())
                line->SetSkillFact(skillDef, &fact, skillbarSlot, SourceFor(fact));
    // The order of these calls is the order on screen, since every new line takes the next child
    // code and the layout walks the codes upward.
    if (skillDef && !FrameTestStyles(m_frameId, SD_ROOT_STYLE_HEADER_ONLY)) {
        AddActivationLine(skillDef);
        AddSkillLines(skillDef);
    }
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// The pointer returned is borrowed: m_source or m_sourceCache holds the reference. A fact that
// names both a species and a gadget is answered by the species, which is tested first.
CSdSource* SdRoot::SourceFor(const SdFactView& fact) {
    CSdSource* primary = m_source.Get();
    if (!primary)
        return nullptr;
    // A creature the skill summons, at its user's level and owned by it; a
    // gadget it places, at its user's level. Each is made once for the root.
    if (fact.species) {
        if (fact.species == primary->GetSpeciesDef())
            return primary;
        // The cache mixes creature and gadget sources. A gadget source answers null for its
        // species, and fact.species is not null here, so the two cannot be confused.
        for (const CSdSourceRef& cached : m_sourceCache)
            if (cached->GetSpeciesDef() == fact.species)
                return cached.Get();
        // Growing the vector moves only the references, not the sources they point to, so pointers
        // handed to earlier lines stay valid.
        m_sourceCache.emplace_back(new CSdSpecies(fact.species, primary->GetCharacter(), primary->GetLevel()));
        return m_sourceCache.back().Get();
    }
    if (fact.gadget) {
        if (fact.gadget == primary->GetGadget())
            return primary;
        for (const CSdSourceRef& cached : m_sourceCache)
            if (cached->GetGadget() == fact.gadget)
                return cached.Get();
        m_sourceCache.emplace_back(new CSdGadget(fact.gadget, primary->GetLevel()));
        return m_sourceCache.back().Get();
    }
    return primary;
}

void SdRoot::AddActivationLine(const void* skillDef) {
    // An ability with a description tells how long its activation steps
    // last, unless its description says not to.
    const uint8_t* description = SdSkillDescription(skillDef);
    if (!description || !CharClient::SkillHasAbility(skillDef) ||
        (BytesLoadLe32(description + ContentSchema::DESCRIPTION_FLAGS) & SD_ROOT_DESCRIPTION_NO_ACTIVATION))
        return;
    SkpSkillTiming timing;
    SdSetSkillTiming(m_source.Get(), &timing, skillDef);
    // A sequence with no activation time gets no line, rather than one that reads zero.
    if (!timing.GetActivationMs())
        return;
    if (SdFact* line = MakeFactLine())
        line->SetDurationLine(skillDef, m_source.Get(), timing.GetActivationMs());
}

void SdRoot::AddSkillLines(const void* skillDef) {
    using namespace ContentSchema;
    CSdSource* source = m_source.Get();
    // The record is read without a null test, so this must be called with a skill, as SetSkill
    // does.
    const uint32_t skillFlags = BytesLoadLe32(static_cast<const uint8_t*>(skillDef) + SKILL_FLAGS);
    if (skillFlags & SD_FACT_SKILL_FLAG_LINE)
        if (SdFact* line = MakeFactLine())
            line->SetSkillFlagLine(skillDef, SD_FACT_SKILL_FLAG_LINE, source);
    if (const uint32_t area = SdSkillAreaType(skillDef); area != SD_NO_AREA_TYPE)
        if (SdFact* line = MakeFactLine())
            line->SetAreaType(skillDef, area, source);
    if (const uint32_t interact = SdSkillInteractType(skillDef); interact != SD_NO_INTERACT_TYPE)
        if (SdFact* line = MakeFactLine())
            line->SetInteractType(skillDef, interact, source);
    // An ability's description says whether its line value shows and
    // whether its flag line does.
    const uint8_t* description = SdSkillDescription(skillDef);
    if (!description || !CharClient::SkillHasAbility(skillDef))
        return;
    const uint32_t flags = BytesLoadLe32(description + DESCRIPTION_FLAGS);
    // One flag takes a line away and the other adds one. Flags of 0 show the value line, if the
    // value is above 0, and no flag line; flags of 6 do the reverse.
    if (!(flags & SD_ROOT_DESCRIPTION_NO_LINE_VALUE) && SdSkillAbilityLineValue(skillDef) > 0)
        if (SdFact* line = MakeFactLine())
            line->SetAbilityValueLine(skillDef, source);
    if (flags & SD_ROOT_DESCRIPTION_FLAG_LINE)
        if (SdFact* line = MakeFactLine())
            line->SetFlagLine(skillDef, SD_FACT_FLAG_LINE_KIND, source);
}

void SdRoot::SetVariantCounter(uint32_t index, uint32_t count) {
    // The counter text is made on the first call and reused later. Its code lies outside the fact
    // range, so DestroyFacts does not remove it.
    uint32_t counter = FrameGetChild(m_frameId, SD_ROOT_CHILD_VARIANT_COUNTER);
    if (!counter) {
        counter = SdMakeText(m_frameId, SD_ROOT_CHILD_VARIANT_COUNTER, SD_ROOT_COUNTER_FONT);
        FrameSetMouseInput(counter, 0);
    }
    // Zero filling makes the buffer a valid empty string even if no key name is written to it.
    char16_t keyName[64] = {};
    SkillImageActionKeyName(SD_ROOT_VARIANT_ACTION, 0, keyName, 64);
    TArray<char16_t> keyText;
    // The key name is plain text, so it is first encoded as a literal and then nested in the
    // counter text as a coded parameter. keyText must outlive that second encoding.
    const TextCoded key = TextEncodeStrWithParamsToBuffer(
        &keyText, SD_ROOT_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{keyName})});
    CtlTextSetCodedText(counter, TextEncodeStrWithParams(SD_ROOT_TEXT_VARIANT_COUNTER,
                                                         {TextParam::Coded(TEXT_PARAM_CODED_FIRST, key),
                                                          TextParam::Number(TEXT_PARAM_NUMBER_FIRST, index),
                                                          TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, count)})
                                     .words);
    FrameInvalidateMeasure(m_frameId);
    FrameInvalidateArrange(m_frameId);
}

// The code is used up even when the line cannot be made. That leaves a hole which the walkers
// skip, and GetFactCount counts it too.
SdFact* SdRoot::MakeFactLine() {
    return CtlInstanceCreateChild<SdFact>(m_frameId, FRAME_STYLE_PARENT_ARRANGES | FRAME_STYLE_PARENT_MEASURES,
                                          m_nextFactChildCode++, nullptr);
}

void SdRoot::OnMeasure(FrameMeasureRecord* record) {
    const float width = std::min(record->maxWidth, SD_ROOT_MAX_WIDTH);
    Coord2f size{0, 0};
    // The widest child sets the width and the heights add up. A missing or hidden child returns
    // early, so its gap is dropped with it.
    const auto add = [&](uint32_t frame, float before) {
        if (!frame || !FrameIsShown(frame))
            return;
        const Coord2f n = SdRootMeasure(frame, width);
        size.x = std::max(size.x, n.x);
        size.y += before + n.y;
    };
    {
        // The header row: the cost bar, then the name.
        const Coord2f cost = SdRootCostSize(FrameGetChild(m_frameId, SD_ROOT_CHILD_COST), width);
        const float gap = cost.x > 0 ? SD_ROOT_COST_GAP : 0;
        const uint32_t name = FrameGetChild(m_frameId, SD_ROOT_CHILD_NAME);
        // The name wraps in what the cost bar leaves: with a width of 300 and a cost 40 wide, it
        // gets 300 - 40 - 10 = 250. The clamp keeps a wide cost bar from making this negative.
        const Coord2f n = name ? SdRootMeasure(name, std::max(0.0f, width - cost.x - gap)) : Coord2f{0, 0};
        size = Coord2f{cost.x + gap + n.x, std::max(cost.y, n.y)};
    }
    add(FrameGetChild(m_frameId, SD_ROOT_CHILD_DESCRIPTION), SD_ROOT_NAME_GAP);
    // Only the first fact code carries the inset; the lines after it follow without a gap.
    for (uint32_t code = SD_ROOT_CHILD_FACT_FIRST; code < m_nextFactChildCode; ++code)
        add(FrameGetChild(m_frameId, code), code == SD_ROOT_CHILD_FACT_FIRST ? SD_ROOT_FACT_INSET : 0);
    add(FrameGetChild(m_frameId, SD_ROOT_CHILD_VARIANT_COUNTER), SD_ROOT_VARIANT_GAP);
    *record->nativeSize = size;
}

void SdRoot::OnArrange(FrameArrangeRecord* record) {
    const Rect2f& R = record->content;
    const float width = R.x1 - R.x0;
    float top = R.y1;  // y grows upward: lines go down from the top edge
    const auto place = [&](uint32_t frame, float before) {
        if (!frame || !FrameIsShown(frame))
            return;
        // The height is measured again at the real content width, which can differ from the one
        // used in OnMeasure, and wrapped text changes height with width.
        const Coord2f n = SdRootMeasure(frame, width);
        // After the subtraction, top is the lower edge of this frame and the upper limit of the
        // next. From 200, a gap of 8 and a height of 30 put the frame from 162 to 192.
        top -= before + n.y;
        FrameSetPosSize(frame, Coord2f{R.x0, top}, Coord2f{width, n.y});
    };
    {
        const uint32_t costFrame = FrameGetChild(m_frameId, SD_ROOT_CHILD_COST);
        const Coord2f cost = SdRootCostSize(costFrame, width);
        const float gap = cost.x > 0 ? SD_ROOT_COST_GAP : 0;
        const uint32_t name = FrameGetChild(m_frameId, SD_ROOT_CHILD_NAME);
        const float nameWidth = std::max(0.0f, width - cost.x - gap);
        const Coord2f n = name ? SdRootMeasure(name, nameWidth) : Coord2f{0, 0};
        const float rowHeight = std::max(cost.y, n.y);
        top -= rowHeight;
        // The shorter of the two is centred in the row: a cost 16 high in a row of 20 sits 2 above
        // the row's lower edge.
        if (costFrame)
            FrameSetPosSize(costFrame, Coord2f{R.x0, top + (rowHeight - cost.y) / 2}, cost);
        if (name)
            FrameSetPosSize(name, Coord2f{R.x0 + cost.x + gap, top + (rowHeight - n.y) / 2}, Coord2f{nameWidth, n.y});
    }
    place(FrameGetChild(m_frameId, SD_ROOT_CHILD_DESCRIPTION), SD_ROOT_NAME_GAP);
    for (uint32_t code = SD_ROOT_CHILD_FACT_FIRST; code < m_nextFactChildCode; ++code)
        place(FrameGetChild(m_frameId, code), code == SD_ROOT_CHILD_FACT_FIRST ? SD_ROOT_FACT_INSET : 0);
    place(FrameGetChild(m_frameId, SD_ROOT_CHILD_VARIANT_COUNTER), SD_ROOT_VARIANT_GAP);
}

void SdRootProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<SdRoot>::Proc(hdr, in, out); }

}  // namespace Ui
