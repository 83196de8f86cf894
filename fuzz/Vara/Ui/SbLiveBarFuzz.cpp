// Random skill bar messages, combat messages and order events into a live
// skill bar: the two halves of the bar and the cast bar's root bound to the
// controlled hero (its skill bar holding learned skills), the pointer over
// a slot so that its skill tooltip is open, over skill content with three
// buffs (their modifiers change the recharge the tooltip works out, one
// with its skill's recharge at -60 % a stack). Input: a sequence of steps,
// each a 16-bit word and a length byte followed by that many bytes. A word
// below 0x4000 picks one of the skill family's messages (by the word modulo
// their count) and the bytes are its body, unpacked by the message's field
// list and handed to its handler as the game connection does; a word from
// 0x4000 to 0x7FFF does the same with the combat messages (a buff applied,
// activated, retimed, removed, every buff of a skill removed, a value group
// come or gone) through the world dispatcher, which hands them to the
// hero's buff manager; a word from 0x8000 is a step of the player or the
// orders (by the low two bits: the
// clock and the frames move on, the orders begin a use of a skill (with
// bit 2 one timed by a sequence of the step's bytes, a cast or with bit 3
// a gathering), the use ends or is cut short, the pointer presses or
// Ctrl-right-clicks a slot or moves to another). After every step each
// slot's recharge and ammunition ratios are numbers from 0 to 1 (what the
// sweeps draw), and nothing may reach an assertion. The model and the
// frames are emptied after each input.

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <bit>
#include <cstdlib>
#include <string>

#include "Engine/Event/Evt.h"
#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliMsgInt.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Ui/Controls/CtlMaterialCache.h"
#include "Vara/Ui/Widgets/SkillProgress/SkpRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbRoot.h"
#include "Vara/Ui/Widgets/Skillbar/SbSlot.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/World/Combat/CmbtCliContext.h"
#include "Vara/World/Combat/CmbtCliMsg.h"
#include "Vara/World/Combat/CmbtSchema.h"
#include "Vara/World/Frame/WldMsg.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "fuzz/Vara/World/WldFuzzSupport.h"
#include "tests/Support/TestNullDevice.h"
#include "tests/Vara/Char/CharTestAgents.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/TextSource.h"

namespace {

using namespace CharClient;
using namespace CharCliFuzz;

constexpr uint32_t MONSTER = 41;
// The buffs: Haste (recharge -60 % a stack, eval type 88), Focus (type 90
// by 80) and Ward, a buff without modifiers; the combat messages' ids.
constexpr uint32_t BUFF_HASTE = 30, BUFF_FOCUS = 31, BUFF_WARD = 32;
constexpr uint16_t COMBAT_FIRST = 535, COMBAT_COUNT = 7;
constexpr float SCREEN_W = 1024, SCREEN_H = 768;

template <class R>
FuzzBytes Step(const R& record) {
    const unsigned index = FamilyIndex(g_charMsgSkillHandlers, g_charMsgSkillHandlerCount, record.msgId);
    return CharCliFuzz::Step(record, static_cast<uint16_t>(index), 2);
}

// A combat message's step: its place among the combat messages in the word
// (from 0x4000), then its wire body.
template <class R>
FuzzBytes CombatStep(const R& record) {
    TArray<uint8_t> buffer;
    uint32_t bytes = 0;
    const uint8_t* packed = MsgPackToBuffer(&buffer, WldMsgGetDef(record.msgId), sizeof record, &record, &bytes);
    if (!packed || bytes < 2 || bytes - 2 > 255)
        std::abort();
    const uint16_t word = static_cast<uint16_t>(0x4000 + record.msgId - COMBAT_FIRST);
    FuzzBytes step = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(bytes - 2)};
    step.insert(step.end(), packed + 2, packed + bytes);
    return step;
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // Recharges (one with a zero total), a slot change under the open
    // tooltip, the bar destroyed and made again, a recharge at a scale.
    seeds.Add(Join({Step(CharMsgSrv461{461, HERO, SkillContent::BOLT, 0, 5000, 10000, 0}),
                    Step(CharMsgSrv461{461, HERO, SkillContent::HEAL, 0, 500, 0, 0}),
                    Step(CharMsgSrv447{447, SkillContent::STRIKE, 3, 0, 1}), Step(CharMsgSrv454{454, HERO}),
                    Step(CharMsgSrv452{452, HERO}), Step(CharMsgSrv458{458, HERO, 2.0f}),
                    Step(CharMsgSrv461{461, HERO, SkillContent::CHARGES, 1, 500, 400, 2})}));
    // A use of Bolt of a second, the clock, another skill's end, its own
    // end; a use cut short; a press and a Ctrl right click on slot 3.
    seeds.Add(FuzzBytes{0x01, 0x80, 4, 2, 0, 0xE8, 0x03, 0x00, 0x80, 1, 25, 0x02, 0x80, 2, 3, 0,
                        0x02, 0x80, 2, 2, 0, 0x01, 0x80, 4, 2, 0, 0xD0, 0x07, 0x02, 0x80, 2, 2, 1,
                        0x03, 0x80, 2, 3, 0, 0x03, 0x80, 2, 3, 1, 0x00, 0x80, 1, 40});
    // A gathering of Bolt timed by a two-step sequence executing at 1 s,
    // the clock, its execute, its end.
    seeds.Add(FuzzBytes{0x0D, 0x80, 12, 2, 2, 50, 1, 10, 0, 50, 50, 0, 0, 0, 1, 0x00, 0x80, 1, 40,
                        0x02, 0x80, 2, 2, 0});
    // Two stacks of Haste on the hero (its recharge at -120 %), Focus, a
    // recharge of Bolt under them, a stack retimed, activated and taken
    // off, Ward on an agent without a combatant, a value group come and
    // gone, every Haste removed, Bolt recharged again.
    const CmbtMsgSrv540_entry values[2] = {{88, 0x42C80000}, {90, 0x7FC00000}};
    seeds.Add(Join({CombatStep(CmbtMsgSrv536{536, HERO, MONSTER, BUFF_HASTE, 1, 5000, 0, 1}),
                    CombatStep(CmbtMsgSrv536{536, HERO, MONSTER, BUFF_HASTE, 2, 5000, 0, 0}),
                    CombatStep(CmbtMsgSrv536{536, HERO, 0, BUFF_FOCUS, 3, 0, 0, 1}),
                    Step(CharMsgSrv461{461, HERO, SkillContent::BOLT, 0, 5000, 10000, 0}),
                    CombatStep(CmbtMsgSrv537{537, HERO, 2, 100}), CombatStep(CmbtMsgSrv535{535, HERO, 2}),
                    CombatStep(CmbtMsgSrv539{539, HERO, 0, 1}),
                    CombatStep(CmbtMsgSrv536{536, MONSTER + 7, 0, BUFF_WARD, 4, 100, 0, 1}),
                    CombatStep(CmbtMsgSrv540{540, HERO, 9, 2, values}), CombatStep(CmbtMsgSrv541{541, HERO, 9}),
                    CombatStep(CmbtMsgSrv538{538, HERO, 0, BUFF_HASTE}),
                    Step(CharMsgSrv461{461, HERO, SkillContent::BOLT, 0, 2000, 10000, 0})}));
}

// The buffs' skill records, added to the skill content.
void AddBuffs(CContentPackBuilder& pack, uint32_t global) {
    struct Buff {
        uint32_t id;
        uint32_t evalType;
        float value;
    };
    for (const Buff& buff : {Buff{BUFF_HASTE, 88, -60.0f}, Buff{BUFF_FOCUS, 90, 80.0f}, Buff{BUFF_WARD, 0, 0.0f}}) {
        const uint32_t record = pack.RecordOffset(pack.AddStandardRecord(
            Content::CONTENT_TYPE_SKILL, global, nullptr, 0, buff.id, nullptr, nullptr, ContentSchema::SKILL_RECORD_BYTES));
        const uint32_t block = pack.AddBytes(CombatSchema::BUFF_BYTES);
        pack.SetU32(block + CombatSchema::BUFF_STACKING, 1);
        if (buff.evalType) {
            const uint32_t modifier = pack.AddBytes(CombatSchema::MODIFIER_BYTES);
            pack.SetU32(modifier + CombatSchema::MODIFIER_FORMULA, 4);  // the base alone
            pack.SetU32(modifier + CombatSchema::MODIFIER_BASE, std::bit_cast<uint32_t>(buff.value));
            pack.SetU32(modifier + CombatSchema::MODIFIER_EVAL_TYPE, buff.evalType);
            pack.SetLocalSlot(block + CombatSchema::BUFF_MODIFIERS, modifier);
            pack.SetU32(block + CombatSchema::BUFF_MODIFIER_COUNT, 1);
        }
        pack.SetLocalSlot(record + ContentSchema::SKILL_BUFF, block);
    }
}

SkillContent::CArchive s_content;
std::string s_folder;
CTextMemorySource s_text;

CCharacter* Populate(CContext* context) {
    CCharacter* hero = CreateHero(context);
    CCoreStats* stats = hero->CreateCoreStats();
    stats->SetProfession(SkillContent::PROFESSION);
    stats->SetLevel(80);
    hero->CreateEndurance(50, 100, 100);
    hero->CreateOrUpdateHealth({100, 200, 1, 0, 0, 0, 0}, CHAR_LIFE_ALIVE);
    hero->CreateSkillbar();
    CSkillMgr& mgr = context->PlayerFind(1)->GetSkillMgr();
    for (uint32_t id = 1; id <= SkillContent::SKILLS; ++id) {
        mgr.LearnSkill(SkillContent::Skill(id), false, false);
        if (id <= 5)
            mgr.SetStandardSlotSkill(SkillContent::Skill(id), id, 0);
    }
    chartest::CreateChar(MONSTER, 2u << 28 | 1);
    if (CCharacter* monster = context->CharacterGet(MONSTER)) {
        monster->FinalizeCreate();
        monster->SetAttitude(2);
    }
    chartest::SetPosition(AgentGet(MONSTER), 300.0f, 0.0f);
    context->FlushQueuedNotifications();
    return hero;
}

struct Bar {
    uint32_t weapons = 0, utilities = 0, cast = 0;
    uint32_t Slot(uint32_t position) const {
        return FrameGetChild(position < 5 ? weapons : utilities, Ui::SKILLBAR_ROOT_FIRST_SLOT_CHILD + position);
    }
};

void Mouse(unsigned eventId, uint32_t button, uint32_t slotFrame, uint32_t buttons, uint32_t modifiers) {
    if (!slotFrame)
        return;
    const Rect2f r = FrameGetScreenRect(slotFrame);
    FrameMouseEvent e{button, 0, (r.x0 + r.x1) / 2 / SCREEN_W, (r.y0 + r.y1) / 2 / SCREEN_H, buttons, modifiers};
    FrameDispatchInput(eventId, &e, sizeof e);
}

void Check(const Bar& bar) {
    CCharacter* hero = CharClientContext()->CharacterGet(HERO);
    const CSkillbar* skills = hero ? hero->GetSkillbar() : nullptr;
    if (!skills)
        return;
    for (uint32_t slot = 0; slot < CHAR_SKILLBAR_SLOTS; ++slot) {
        const Ui::SbRechargeState state = Ui::SbGetRechargeState(*skills, slot, skills->GetSlotSkillDef(slot));
        for (float ratio : {state.ratio, state.ammunitionRatio})
            if (!(ratio >= 0.0f && ratio <= 1.0f))
                __builtin_trap();
    }
    (void)bar;
}

// A use timed by a sequence made of the step's bytes (from byte 1: the
// step count, then per step its milliseconds and flags, an execute time,
// the repeat limits and the charge stages), as a cast or a gathering.
void TimedUse(const Bar& bar, uint32_t skill, uint32_t orderKind, const uint8_t* bytes, uint8_t length) {
    auto* root = static_cast<Ui::CSkillProgressRoot*>(FrameGetInstance(bar.cast));
    if (!root)
        return;
    uint32_t at = 1;
    const auto next = [&]() -> uint8_t { return at < length ? bytes[at++] : 0; };
    PackAnimSequenceStepActionV0 actions[4] = {};
    PackAnimSequenceStepV0 steps[4] = {};
    const uint32_t count = next() % 5;
    for (uint32_t i = 0; i < count; ++i) {
        actions[i].duration = next() * 20u;
        steps[i] = {0, 1.0f, next(), &actions[i], nullptr};
    }
    PackAnimSequenceTriggerV0 triggers[2] = {{Ui::SKP_TRIGGER_EXECUTE, next() * 20u, 0},
                                             {Ui::SKP_TRIGGER_EXECUTE, next() * 20u, 0}};
    const Ui::SkpRepeatLimits limits{static_cast<int8_t>(next()), static_cast<int8_t>(next())};
    PackAnimSequenceChargeStageV0 stages[3] = {};
    const uint32_t stageCount = next() % 4;
    for (uint32_t i = 0; i < stageCount; ++i)
        stages[i] = {static_cast<uint16_t>(next() * 20u), next()};
    PackAnimSequenceDataV0 data{};
    data.stepCount = count;
    data.steps = steps;
    data.triggerCount = next() % 3;
    data.triggers = triggers;
    data.chargeStageCount = stageCount;
    data.chargeStages = stages;
    Ui::SkpSkillTiming timing;
    static const int s_skill = 0;
    timing.Set(&s_skill, &data, limits);
    root->BeginTimed(skill, orderKind, timing);
}

// The player's and the orders' steps: bits 0-1 the kind.
void WorldStep(const Bar& bar, uint16_t word, const uint8_t* bytes, uint8_t length) {
    CCharacter* hero = CharClientContext()->CharacterGet(HERO);
    const uint8_t a = length > 0 ? bytes[0] : 0, b = length > 1 ? bytes[1] : 0;
    const uint32_t ms = length > 3 ? static_cast<uint32_t>(bytes[2] | bytes[3] << 8) : 0;
    switch (word & 3) {
        case 0:
            chartest::Advance(a * 10u);
            FrameUpdate(static_cast<float>(a) / 100, 0, 0);
            break;
        case 1:
            if (word & 4)
                TimedUse(bar, a % (SkillContent::SKILLS + 2), (word & 8) ? Ui::SKP_ORDER_KIND_GATHER : 0, bytes,
                         length);
            else if (hero)
                hero->NotifyEvent116(MONSTER, a % (SkillContent::SKILLS + 2), b % 12, b / 12 % 3, ms);
            break;
        case 2:
            if (hero && (b & 1))
                hero->NotifyEvent102(MONSTER, a % (SkillContent::SKILLS + 2));
            else if (hero)
                hero->NotifyEvent108(MONSTER, a % (SkillContent::SKILLS + 2), 0, ms);
            break;
        default: {
            // Positions 5 to 9 hold slots 0 to 4 (slot 3 is the open
            // tooltip's), 0 to 4 the weapon slots.
            const uint32_t frame = bar.Slot(a % Ui::SKILLBAR_ROOT_POSITIONS % 10);
            if (b & 1) {
                Mouse(EVENT_MOUSE_DOWN, 2, frame, 4, 2);
                Mouse(EVENT_MOUSE_UP, 2, frame, 0, 2);
            } else {
                Mouse(EVENT_MOUSE_MOVE, 0, frame, 0, 0);
                Mouse(EVENT_MOUSE_DOWN, 0, frame, 1, 0);
                if (b & 2)
                    Mouse(EVENT_MOUSE_UP, 0, frame, 0, 0);
            }
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The combat context's slot and the characters' buff managers before
    // the property context; its messages after the message service.
    Startup({TextStartup, ContentStartup, CmbtCliContextStartup});
    CmbtCliMsgStartup();
    FuzzSeedsIfAsked(MakeSeeds);
    PropContextForProcess([] {
        s_content.Close();
        unlink((s_folder + "/Skills.dat").c_str());
        rmdir(s_folder.c_str());
    });
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    TextSetSource(&s_text);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    char folder[] = "/tmp/vl-sbfuzz-XXXXXX";
    SkillContent::g_moreContent = AddBuffs;
    if (!mkdtemp(folder) || !s_content.Open(s_folder = folder) || !s_content.Load())
        std::abort();
    SkillContent::g_moreContent = nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CContext* context = CharClientContext();
    CCharacter* hero = Populate(context);
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    MaterialCacheGet()->Initialize();
    Bar bar;
    bar.weapons = FrameCreate(FrameGetRootId(), Ui::SKILLBAR_ROOT_STYLE_WEAPONS, 4, Ui::SkillbarRootProc, nullptr);
    FrameSetPosSize(bar.weapons, Coord2f{200, 8}, Coord2f{Ui::SbRootWidth(0, 5, false), Ui::SbRootMetrics::HEIGHT});
    bar.utilities = FrameCreate(FrameGetRootId(), Ui::SKILLBAR_ROOT_STYLE_UTILITIES, 17, Ui::SkillbarRootProc, nullptr);
    FrameSetPosSize(bar.utilities, Coord2f{520, 8}, Coord2f{Ui::SbRootWidth(5, 10, false), Ui::SbRootMetrics::HEIGHT});
    for (uint32_t row : {bar.weapons, bar.utilities})
        FrameSendMsg(row, Ui::SKILLBAR_ROOT_MSG_SET_CHARACTER, hero, nullptr);
    bar.cast = FrameCreate(FrameGetRootId(), 0, 41, Ui::SkpRootProc, nullptr);
    FrameSetPosSize(bar.cast, Coord2f{362, 200}, Coord2f{300, 100});
    FrameUpdate(0.016f, 0, 0);
    // The pointer over slot 3: its tooltip opens.
    Mouse(EVENT_MOUSE_MOVE, 0, bar.Slot(8), 0, 0);
    FrameUpdate(0.016f, 0, 0);
    FrameUpdate(0.016f, 0, 0);

    CDelivery delivery;
    ForEachStep(data, size, 2, [&](uint16_t word, const uint8_t* body, uint8_t length) {
        if (word & 0x8000)
            WorldStep(bar, word & 0x7FFF, body, length);
        else if (word & 0x4000)
            WldFuzz::Deliver(static_cast<uint16_t>(COMBAT_FIRST + (word & 0x3FFF) % COMBAT_COUNT), body, length);
        else
            delivery.Deliver(g_charMsgSkillHandlers[word % g_charMsgSkillHandlerCount].id, body, length);
        context->Advance(16);
        FrameUpdate(0.016f, 0, 0);
        Check(bar);
    });

    for (uint32_t frame : {bar.weapons, bar.utilities, bar.cast})
        FrameDestroy(frame);
    FrameUpdate(0.016f, 0, 0);
    MaterialCacheGet()->Shutdown();
    FrameShutdown();
    TextFrameEnd();
    Empty(context);
    return 0;
}
