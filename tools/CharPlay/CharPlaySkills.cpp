// vl2-charplay's skill steps and the printer of skill bars and skill uses.

#include "tools/CharPlay/CharPlaySkills.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include "Engine/Text/Text.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSkillBar.h"
#include "Vara/Char/Cli/CharCliSkillMgr.h"
#include "Vara/Content/Content.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tests/Vara/Char/CharTestAgents.h"

using namespace CharClient;

namespace {

// Prints what skill bars and skill orders report, through two separate registrations of the one
// static instance: Watch adds it to each skill bar it finds, while CharPlaySkillStartup sets it as
// the order observer.
class CSkillPrinter final : public ISkillbarNotify, public IOrderObserver {
public:
    // Tries agent ids 0 to 4095, so a character with id 4096 or above is not picked up. A line is
    // printed only where AddNotify returned true.
    void Watch() {
        for (uint32_t id = 0; id < 4096; ++id) {
            CCharacter* c = CharClientContext()->CharacterGet(id);
            CSkillbar* bar = c ? c->GetSkillbar() : nullptr;
            if (bar && bar->AddNotify(this))
                std::printf("  character %u skill bar\n", id);
        }
    }
    // The character must still return its skill bar during this callback, because the pointer is
    // used without a null check.
    void OnSkillbarDestroyed(CCharacter* c) override { c->GetSkillbar()->RemoveNotify(this); }
    // The skill id is read back from the bar rather than from the pointer passed in, so the line
    // shows what the slot holds at the time of the callback.
    void OnSlotSkillChanged(CCharacter* c, uint32_t slot, const void*) override {
        std::printf("  character %u slot %u skill %u\n", c->GetAgentId(), slot,
                    SkillGetId(c->GetSkillbar()->GetSlotSkillDef(slot)));
    }
    void OnSlotPendingChanged(CCharacter* c, uint32_t slot, bool on) override {
        std::printf("  character %u slot %u pending %s\n", c->GetAgentId(), slot, on ? "on" : "off");
    }
    void OnRechargeRateScaleChanged(CCharacter* c, float scale) override {
        std::printf("  character %u recharge scale %g\n", c->GetAgentId(), scale);
    }
    // Only the old slot comes from the arguments; the new slot and the target are read from the
    // bar, which must already hold the new values for the line to be right.
    void OnOutOfRangeActivationChanged(CCharacter* c, uint32_t oldSlot, uint32_t, const float*) override {
        const CSkillbar* bar = c->GetSkillbar();
        std::printf("  character %u deferral slot %u -> %u target %u\n", c->GetAgentId(), oldSlot,
                    bar->GetOutOfRangeActivationSlot(), bar->GetOutOfRangeActivationTargetId());
    }
    void OnActivationPressed(CCharacter* c, uint32_t slot, CAgent*) override {
        std::printf("  character %u pressed slot %u\n", c->GetAgentId(), slot);
    }
    void OnUseSkill(CCharacter* owner, uint32_t target, uint32_t slot) override {
        std::printf("  UseSkill character %u slot %u target %u at %u ms\n", owner->GetAgentId(), slot, target,
                    AgentWorldGetTime());
    }
    void OnEndSkillInput(CCharacter* owner) override { std::printf("  EndSkillInput character %u\n", owner->GetAgentId()); }
};

void PrintChat(uint32_t channel, uint32_t kind, uint32_t textId) {
    std::printf("  chat line %u/%u text %u\n", channel, kind, textId);
}

CSkillPrinter s_printer;
SkillContent::CArchive s_content;
std::string s_folder;

// Null both for an unknown agent and for a character without a skill bar. CharPlaySkillCall makes
// a non-null bar part of its matching, so either case leaves a bar step untaken.
CSkillbar* Bar(uint32_t agentId) {
    CCharacter* c = CharClientContext()->CharacterGet(agentId);
    return c ? c->GetSkillbar() : nullptr;
}

CSkillMgr* ControlledSkillMgr() {
    CPlayer* player = CharClientContext()->GetControlledPlayer();
    return player ? &player->GetSkillMgr() : nullptr;
}

// The folder name is stored before the archive is opened, so CharPlaySkillStop still removes the
// folder when Open or Load fails.
bool LoadContent() {
    // A writable array, since mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/vl-charplay-XXXXXX";
    if (!mkdtemp(folder))
        return false;
    s_folder = folder;
    return s_content.Open(s_folder) && s_content.Load();
}

}  // namespace

void CharPlaySkillStartup() {
    TextStartup();
    ContentStartup();
    CharCliSetOrderObserver(&s_printer);
    CharCliSetSkillChatSink(&PrintChat);
}

// Number count, slot range and the presence of a bar or manager are part of matching a name. A
// press on slot CHAR_SKILLBAR_SLOTS therefore returns false with *ok still true, so the caller
// must look at the return value first.
bool CharPlaySkillCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    // Looked up before the name is known; in steps such as equip-skill the first number is a skill
    // id, and this bar goes unused.
    CSkillbar* bar = n.empty() ? nullptr : Bar(n[0]);
    CSkillMgr* mgr = ControlledSkillMgr();
    *ok = true;
    if (name == "skill-content" && n.empty()) {
        *ok = LoadContent();
    } else if (name == "advance" && n.size() == 1) {
        // The agent world's steps; its timers fire at the end of the step in
        // which they fall due.
        chartest::Advance(n[0]);
        std::printf("  agent world time %u ms\n", AgentWorldGetTime());
    } else if (name == "position" && n.size() == 3) {
        // Unlike a missing skill bar, a missing agent leaves the step taken but failed.
        CAgent* agent = AgentGet(n[0]);
        if (agent)
            chartest::SetPosition(agent, static_cast<float>(n[1]), static_cast<float>(n[2]));
        *ok = agent != nullptr;
    } else if (name == "press" && n.size() >= 3 && bar && n[1] < CHAR_SKILLBAR_SLOTS) {
        // The fourth number is optional: "press" with 5 2 9 presses slot 2 of character 5 at agent
        // 9 with the flag false, and 5 2 9 1 sets it true.
        bar->PressActivationInput(n[1], AgentGet(n[2]), n.size() > 3 && n[3]);
    } else if (name == "release" && n.size() == 2 && bar) {
        bar->ReleaseActivationInput(n[1]);
    } else if (name == "recharge" && n.size() == 2 && bar) {
        // Filled by GetSlotRecharge and read only when that returns true. Either outcome is just
        // printed, so the step holds.
        SkillbarRechargeInfo info;
        if (bar->GetSlotRecharge(n[1], 0, &info))
            std::printf("  character %u slot %u recharging: %u ms left at scale %g\n", n[0], n[1],
                        info.remainingScaledMs, bar->GetRechargeRateScale());
        else
            std::printf("  character %u slot %u ready\n", n[0], n[1]);
    } else if (name == "server-value" && n.size() == 2 && bar) {
        // Script numbers are unsigned, so a negative value is written as its 32-bit wraparound:
        // 4294967295 arrives as -1.
        bar->SetServerValue(static_cast<int32_t>(n[1]));
    } else if (name == "engage" && n.size() == 2 && bar) {
        bar->EngageTarget(AgentGet(n[1]));
    } else if (name == "equip-skill" && n.size() == 3 && mgr && n[1] < CHAR_SKILLBAR_SLOTS) {
        // An unknown skill id fails the step before any request is made. The number count selects
        // the form: three numbers pass the last one on to RequestEquipSkill, two use
        // RequestEquipSkillHere.
        const void* skill = SkillFind(n[0]);
        *ok = skill && mgr->RequestEquipSkill(skill, n[1], n[2]);
    } else if (name == "equip-skill" && n.size() == 2 && mgr && n[1] < CHAR_SKILLBAR_SLOTS) {
        const void* skill = SkillFind(n[0]);  // in the controlled character's locale
        *ok = skill && mgr->RequestEquipSkillHere(skill, n[1]);
    } else if (name == "purchase-skill" && n.size() == 1 && mgr) {
        // A refused purchase is printed and the step holds; the next
        // expected request shows that nothing went out.
        const void* skill = SkillFind(n[0]);
        *ok = skill != nullptr;
        if (skill)
            std::printf("  %s\n", mgr->PurchaseSkill(skill) ? "sent" : "not sent");
    } else {
        return false;
    }
    return true;
}

// Covers only the characters present at the time of the call; ones created later need another
// call.
void CharPlaySkillWatch() { s_printer.Watch(); }

// An empty folder name means no content folder was made, so only the observer and the chat sink
// are cleared.
void CharPlaySkillStop() {
    CharCliSetOrderObserver(nullptr);
    CharCliSetSkillChatSink(nullptr);
    if (s_folder.empty())
        return;
    s_content.Close();
    // The file has to go first, because rmdir removes only an empty folder.
    unlink((s_folder + "/Skills.dat").c_str());
    rmdir(s_folder.c_str());
}
