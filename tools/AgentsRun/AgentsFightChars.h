/*
 * Arms up to four characters and drives them through a repeating six-second fight, printing what
 * their effects do and what they wear. Arm fills the gear facts and keeps the ids and gear of the
 * characters found; Frame then runs Script at whole seconds, and Report reads the kept gear. Arm
 * has to come first, once the views exist, because until then both lists are empty and the other
 * calls do nothing. Each public call holds a CLayerScope, so effects requested during it reach the
 * printing layer, while requests made between calls go to the layer installed before.
 */
#pragma once
// vl2-agents --fight, the characters' part: the first characters are armed
// (a sword in the main hand, a back item, a lasting buff and an audio
// script) and go through a fight script: weapons drawn, hits of damage
// types 0 to 8, the buff taken away, weapons sheathed. A recording effect
// layer prints every effect start and stop; each second prints every armed
// character's socket links and audio script variables.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Agent/AgIAgent.h"
#include "Vara/AgentView/AvCharGear.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvEffectHost.h"

namespace agentsfight {

using namespace AgentView;

// The effect layer of the run when no other part of it installed one:
// makes every effect and says so.
class CPrintingEffects final : public IAvEffects {
public:
    // The added 1 keeps a definition from being 0: data1 0x4343 gives 17220. Guids that share the
    // low 16 bits of data1 share a definition.
    AvEffectDef FindDef(const Guid& guid) override { return 1 + (guid.data1 & 0xFFFF); }
    AvEffect Create(AvEffectDef def, int32_t ms, uint32_t flags, uint32_t source, uint32_t target, float,
                    uint32_t) override {
        // Ids count up from 1 and a stopped effect's id is not handed out again, so each printed
        // id names one start.
        ++m_next;
        m_alive.push_back(m_next);
        std::printf("effect start %u def %u ms %d flags %u from %u on %u\n", m_next, def, ms, flags, source, target);
        return m_next;
    }
    void Play(AvEffect effect, IAvEffectHost*, IAvModel*, IAvModel*, uint64_t point, uint32_t flags) override {
        std::printf("effect play %u flags %u point %016llx\n", effect, flags, static_cast<unsigned long long>(point));
    }
    void SetTransform(AvEffect effect, const Matrix43& frame, uint32_t, float) override {
        std::printf("effect place %u at %.0f %.0f %.0f\n", effect, frame.m[0][3], frame.m[1][3], frame.m[2][3]);
    }
    void Stop(AvEffect effect, uint32_t flag) override { End(effect, flag); }
    // The fade time is ignored: the effect ends at once and prints as flag 0.
    void StopFade(AvEffect effect, float) override { End(effect, 0); }
    bool IsAlive(AvEffect effect) override {
        for (AvEffect e : m_alive) {
            if (e == effect)
                return true;
        }
        return false;
    }
    // Time plays no part here: an effect finishes only by being stopped, whatever ms it was
    // created with. An id that was never created also counts as finished.
    bool IsFinished(AvEffect effect) override { return !IsAlive(effect); }
    uint32_t Started() const { return m_next; }

private:
    void End(AvEffect effect, uint32_t flag) {
        // Makes a second stop of the same effect silent, so each start has at most one stop line.
        if (!IsAlive(effect))
            return;
        std::erase(m_alive, effect);
        std::printf("effect stop %u flag %u\n", effect, flag);
    }
    AvEffect m_next = 0;
    std::vector<AvEffect> m_alive;
};

class CFightChars {
public:
    static constexpr unsigned ARMED = 4;
    static constexpr uint32_t BUFF_SKILL = 40;

    // The fighters' effects go to their own recording layer, installed
    // only while they are stepped: the world objects of the same run keep
    // theirs, and neither layer sees the other's definitions.
    class CLayerScope {
    public:
        // The earlier layer is read before the new one is set, so the destructor can put it back
        // on every way out, including early returns.
        explicit CLayerScope(CFightChars* fighters) : m_saved(AvEffects()) { AvSetEffects(&fighters->m_effects); }
        ~CLayerScope() { AvSetEffects(m_saved); }
        CLayerScope(const CLayerScope&) = delete;
        CLayerScope& operator=(const CLayerScope&) = delete;

    private:
        IAvEffects* m_saved;
    };

    CFightChars() {
        // m_effects is already built when the constructor's body runs, so FindDef below goes to
        // it.
        const CLayerScope layer(this);
        m_sword.id = 1;
        m_sword.itemType = AV_ITEM_TYPE_WEAPON;
        m_sword.weaponType = 5;
        m_sword.modelFile = u"sword.mdl";
        m_aura = {AvEffects()->FindDef(Guid{0x4343, 0, 0, {}}), 0,
                  AV_WEAPON_FX_VARIANT_CLEAR | AV_WEAPON_FX_DAY | AV_WEAPON_FX_NIGHT};
        m_sword.weaponEffects = &m_aura;
        m_sword.weaponEffectCount = 1;
        m_back.id = 2;
        m_back.itemType = AV_ITEM_TYPE_BACK;
        m_back.modelFile = u"back.mdl";
        // The effect definitions stay unset here; Arm fills them in before any view is given the
        // buff.
        m_buffEntries[0] = {0, 1, Token64{"chest"}, 0, 2};
        m_buffEntries[1] = {0, 1, Token64{"chest"}, 0, 0};
        m_buff.id = BUFF_SKILL;
        m_buff.hasBuff = true;
        m_buff.entries = m_buffEntries;
        m_buff.entryCount = 2;
        m_audio[0] = {0, 0, u"char.scr", {}};
    }
    ~CFightChars() {
        // The body ends before the members are destroyed, so the earlier layer is back in place
        // while m_effects still exists. Clearing m_gear drops borrowed pointers and deletes no
        // gear.
        const CLayerScope layer(this);
        m_gear.clear();
    }

    // Arms the first characters once their views exist.
    void Arm(uint32_t firstAgentId) {
        const CLayerScope layer(this);
        const AvEffectDef buffDef = AvEffects()->FindDef(Guid{0x4242, 0, 0, {}});
        m_buffEntries[0].effect = buffDef;
        m_buffEntries[1].effect = buffDef + 1;
        for (unsigned i = 0; i < ARMED; ++i) {
            // A character without a view is skipped for good and leaves no gap: m_items, m_gear
            // and m_ids grow together, so one index means the same fighter in all three.
            CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(firstAgentId + i));
            if (!view)
                continue;
            // The view's own gear, told what the character's client
            // reports: its skills and audio entries, its items, its buff.
            CAvCharGear* gear = &view->GetGear();
            AvGearFacts& facts = gear->Facts();
            // The facts point at definitions all fighters share, owned by this object; only the
            // AvItem pairs are made per fighter.
            facts.skills = {&m_buff};
            facts.audioEntries = m_audio;
            facts.audioEntryCount = 1;
            gear->Sound().Reload();
            // Each pair is its own heap array, so the addresses given to the view stay put when
            // m_items grows.
            m_items.push_back(std::make_unique<AvItem[]>(2));
            m_items.back()[0].def = &m_sword;
            m_items.back()[1].def = &m_back;
            view->OnEquipmentChanged(27, &m_items.back()[0]);
            view->OnEquipmentChanged(1, &m_items.back()[1]);
            view->OnWeaponSlotsChanged(27, AV_EQUIP_SLOTS);
            view->OnBuffAdded({BUFF_SKILL, firstAgentId + i});
            m_ids.push_back(firstAgentId + i);
            m_gear.push_back(gear);
        }
        std::printf("fight: %zu armed characters\n", m_gear.size());
    }

    // One frame; the fight script steps at whole seconds.
    void Frame(unsigned frame, unsigned framesPerSecond, float dt, const float camera[3]) {
        const CLayerScope layer(this);
        // At 25 frames a second, frame 50 runs Script(2); frames 51 to 74 do nothing.
        if (frame % framesPerSecond == 0)
            Script(frame / framesPerSecond);
        (void)dt, (void)camera;
    }

    void Report(unsigned second) {
        const CLayerScope layer(this);
        for (size_t i = 0; i < m_gear.size(); ++i) {
            CAvCharEquipment& equipment = m_gear[i]->Equipment();
            std::string links;
            for (uint32_t s = 0; s < AV_EQUIP_SOCKETS; ++s) {
                const auto* linked = equipment.GetSocket(s).linkedEquipment;
                if (linked)
                    links += " " + std::to_string(s) + ":item" + std::to_string(linked->item->def->id);
            }
            std::string variables;
            if (const CAvCharGear::CScriptRecord* script = m_gear[i]->GetScriptRecord()) {
                for (const auto& variable : script->GetVariables()) {
                    char text[40];
                    Token64::ToString(text, sizeof text, variable.name);
                    char value[48];
                    if (variable.token) {
                        Token64::ToString(value, sizeof value, Token64{variable.bits});
                    } else {
                        // A variable that is not a token keeps a float's bit pattern in its low 32
                        // bits: 0x3F800000 prints as 1.
                        const uint32_t bits = static_cast<uint32_t>(variable.bits);
                        float number;
                        std::memcpy(&number, &bits, 4);
                        std::snprintf(value, sizeof value, "%g", number);
                    }
                    variables += std::string(" ") + text + "=" + value;
                }
            }
            const CAvCharEffect& effects = m_gear[i]->Effects();
            std::printf("second %u: fighter %u sockets%s; effects buff %u weapon %u; script%s\n", second, m_ids[i],
                        links.empty() ? " -" : links.c_str(), effects.GetBuffEffectCount(),
                        effects.GetWeaponEffectCount(), variables.empty() ? " -" : variables.c_str());
        }
    }

private:
    // Relies on Frame's layer scope. Second 0 of each cycle is a rest, which also leaves the
    // fighters alone in the frame that arms them.
    void Script(unsigned second) {
        for (size_t i = 0; i < m_ids.size(); ++i) {
            CAvCharacter* view = AvCharacterFromAgent(AgentGetOuter(m_ids[i]));
            if (!view)
                continue;
            const AvBuff buff{BUFF_SKILL, m_ids[i]};
            switch (second % 6) {
            case 1:
                std::printf("fight: %u draws\n", m_ids[i]);
                view->OnWeaponsDrawnChanged(true);
                break;
            case 2: {
                // Each cycle moves the types on by three. Four fighters take 0 to 3 at second 2, 3
                // to 6 at second 8, and 6, 7, 8, 0 at second 14, so covering all nine needs a run
                // of at least 15 seconds.
                const uint32_t damage = (second / 6 * 3 + static_cast<uint32_t>(i)) % 9;
                std::printf("fight: %u is hit, damage type %u\n", m_ids[i], damage);
                // The next fighter in the list is named as the source and the last wraps to the
                // first; a lone fighter would name itself.
                view->OnHit(50.0f, 0.0f, &m_buff, m_ids[(i + 1) % m_ids.size()], damage, i & 1);
                break;
            }
            case 3:
                std::printf("fight: %u loses the buff\n", m_ids[i]);
                view->OnBuffRemoved(buff);
                break;
            case 4:
                std::printf("fight: %u sheathes\n", m_ids[i]);
                view->OnWeaponsDrawnChanged(false);
                break;
            case 5:
                // Uses the same skill and agent id pair that second 3 removed, so the buff is not
                // added twice and the next cycle can take it away again.
                view->OnBuffAdded(buff);
                break;
            default:
                break;
            }
        }
    }

    CPrintingEffects m_effects;
    AvItemDef m_sword, m_back;
    AvWeaponEffectEntry m_aura;
    AvAttachEntry m_buffEntries[2];
    AvCharSkillDef m_buff;
    AvModelAudioEntry m_audio[1];
    std::vector<std::unique_ptr<AvItem[]>> m_items;
    // Borrowed from the views, so usable only while those views exist.
    std::vector<CAvCharGear*> m_gear;
    std::vector<uint32_t> m_ids;
};

}  // namespace agentsfight
