#pragma once
// A world of the tests' own for the agent floaters: agents by id, the
// controlled one, the selection, the map's kind and a fixed camera that
// looks along +y from (0, -1000, -150) (the world's z grows downward) with
// a vertical field of view of 60 degrees over a 3:2 screen.

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Vara/Ui/Widgets/AgentStatus/AsEnv.h"

class CAsTestWorld final : public Ui::AgentStatus::IAsEnv {
public:
    CAsTestWorld() { Ui::AgentStatus::AsSetEnv(this); }
    ~CAsTestWorld() override { Ui::AgentStatus::AsSetEnv(nullptr); }

    Ui::AgentStatus::AsAgentFacts& Add(uint32_t id, uint32_t attitude, Coord3f at, const char16_t* name = nullptr) {
        Ui::AgentStatus::AsAgentFacts& f = agents[id];
        f.id = id;
        f.type = Ui::AgentStatus::AS_AGENT_CHAR;
        f.hasCharacter = true;
        f.attitude = attitude;
        f.position = at;
        f.height = 100;
        f.name = name;
        f.level = 5;
        f.hasHealth = true;
        f.health = f.shownHealth = 1;
        return f;
    }

    bool Facts(uint32_t agentId, Ui::AgentStatus::AsAgentFacts* out) override {
        const auto it = agents.find(agentId);
        if (it == agents.end())
            return false;
        *out = it->second;
        for (uint32_t kind : {0u, 1u})
            if (standings.count({agentId, kind}))
                out->standings |= 1u << kind;
        return true;
    }
    void Agents(TArray<uint32_t>* out) override {
        out->Clear();
        for (const auto& [id, facts] : agents)
            out->Add(id);
    }
    uint32_t ControlledAgent() override { return controlled; }
    uint32_t Target() override { return target; }
    uint32_t Hover() override { return hover; }
    uint32_t Locked() override { return locked; }
    float SkillRange() override { return skillRange; }
    uint32_t PlayerMode() override { return mode; }
    uint32_t ExperienceBonus() override { return experienceBonus; }
    bool MapNonDefaultMode() override { return n; }
    bool MapOtherMode() override { return o; }
    bool MapWvw() override { return w; }
    bool MapFlag25() override { return f25; }
    uint32_t TeamIconOption() override { return teamIconOption; }
    bool TeamRecord(uint32_t teamId, Ui::AgentStatus::AsTeamRecord* out) override {
        const auto it = teams.find(teamId);
        if (it == teams.end())
            return false;
        *out = it->second;
        return true;
    }
    bool UiFlag(uint32_t flag) override { return (uiFlags >> flag & 1) != 0; }
    bool ChatBubbles() override { return chatBubbles; }
    uint32_t AgentOfUser(const Guid& user) override {
        for (const auto& [guid, agent] : users)
            if (std::memcmp(&guid, &user, sizeof guid) == 0)
                return agent;
        return 0;
    }
    bool Project(const Coord3f& p, Coord2f* screen, float* depth) override {
        const float d = p.y - eye.y;
        const float t = std::tan(0.5f);  // 60 degrees: tan(30) is near 0.577; 0.5 rad keeps the numbers round
        *depth = d;
        const float sd = std::fabs(d) > 1e-6f ? d : 1e-6f;
        *screen = Coord2f{(p.x - eye.x) / (sd * t * 1.5f), -(p.z - eye.z) / (sd * t)};
        if (d < 0)
            *screen = Coord2f{-screen->x, -screen->y};
        return true;
    }
    bool CameraPosition(Coord3f* out) override {
        *out = eye;
        return true;
    }
    CombatClient::ICombatant* Combatant(uint32_t agentId) override {
        const auto it = combatants.find(agentId);
        return it == combatants.end() ? nullptr : it->second;
    }
    bool PvpHidesBuffs() override { return pvpHidesBuffs; }
    uint32_t NowMs() override { return nowMs; }
    // The guilds with an emblem: no texture is made here.
    bool GuildLogo(const Guid& guild, GrTexture** out) override {
        *out = nullptr;
        for (const Guid& known : emblems)
            if (std::memcmp(&known, &guild, sizeof guild) == 0)
                return true;
        return false;
    }

    // The standings' icons by agent and kind.
    bool StandingIcon(uint32_t agentId, uint32_t kind, uint32_t* fileId) override {
        const auto it = standings.find({agentId, kind});
        if (it == standings.end())
            return false;
        *fileId = it->second;
        return true;
    }

    // The skill records (any address stands for one) and the configuration's.
    bool SkillFacts(const void* skill, Ui::AgentStatus::AsSkillFacts* out) override {
        const auto it = skills.find(skill);
        if (it == skills.end())
            return false;
        *out = it->second;
        return true;
    }
    const void* ConfigSkill(uint32_t entry) override {
        const auto it = configSkills.find(entry);
        return it == configSkills.end() ? nullptr : it->second;
    }

    std::map<uint32_t, Ui::AgentStatus::AsAgentFacts> agents;
    std::map<const void*, Ui::AgentStatus::AsSkillFacts> skills;
    std::map<uint32_t, const void*> configSkills;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> standings;
    std::map<uint32_t, Ui::AgentStatus::AsTeamRecord> teams;
    uint32_t controlled = 0, target = 0, hover = 0, locked = 0;
    float skillRange = 1200;
    uint32_t mode = Ui::AgentStatus::AS_PLAYER_MODE_NONE;
    uint32_t experienceBonus = 0;
    bool n = false, o = false, w = false, f25 = false;
    uint32_t teamIconOption = 1;
    uint64_t uiFlags = 0;
    bool chatBubbles = false;
    // The users, each with the agent of the character it plays.
    std::vector<std::pair<Guid, uint32_t>> users;
    std::vector<Guid> emblems;
    Coord3f eye{0, -1000, -150};
    std::map<uint32_t, CombatClient::ICombatant*> combatants;
    bool pvpHidesBuffs = false;
    // The game clock of the buffs, as the tests move it.
    uint32_t nowMs = 100000;
};
