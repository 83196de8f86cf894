// The downed widgets' answers from the game's contexts.

#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliRules.h"
#include "Vara/Char/Cli/CharCliSkillShells.h"
#include "Vara/Ui/Widgets/Downed/DwnEnv.h"
#include "Vara/World/Mission/MsCliMap.h"

namespace Ui {

namespace {

class CDwnGameEnv final : public IDwnEnv {
public:
    bool Facts(uint32_t character, DwnCharacterFacts* out) override {
        const CharClient::CCharacter* c = Character(character);
        if (!c)
            return false;
        out->lifeState = c->GetLifeState();
        out->inWater = CharClient::CharRuleContexts().IsInWater(*c);
        out->professionState = c->GetProfession() ? c->GetProfession()->GetState() : 0;
        out->controlled = (c->GetFlags() & CharClient::CCharacter::FLAG_CONTROLLED) != 0;
        return true;
    }
    CharClient::CCharacter* Character(uint32_t character) override {
        CharClient::CContext* context = CharClientContext();
        return context && character ? context->CharacterGet(character) : nullptr;
    }
    bool MapDefaultMode() override { return !MissionIsCurrentMapNonDefaultMode(); }
    bool MapPvp() override { return MissionIsCurrentMapPvp(); }
    // The PvP game context has no request of the local player's way out
    // yet, nor the point-of-interest context a rally query: the character's
    // release goes.
    bool PvpRallyRequest() override { return false; }
    bool PointOfInterestRally() override { return false; }
    bool ReleaseRequest() override {
        CharClient::CContext* context = CharClientContext();
        const CharClient::CCharacter* controlled = context ? context->GetControlledCharacter() : nullptr;
        return controlled && CharClient::CharRequestStateRelease(*controlled);
    }
};

CDwnGameEnv s_gameEnv;
IDwnEnv* s_env = nullptr;

}  // namespace

void DwnSetEnv(IDwnEnv* env) { s_env = env; }

IDwnEnv& DwnEnv() { return s_env ? *s_env : s_gameEnv; }

}  // namespace Ui
