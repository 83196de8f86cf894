// Dialogue scenes: the lines chosen for the star player, their actors and
// the tree of actions they play through.

#include "Vara/Cinematic/Cli/CinCliLimited.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/Model/ModelIk.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLcActions.h"
#include "Vara/World/Frame/WldContext.h"

namespace CinematicClient {

const uint64_t LC_VAR_STAGE_ENTER = Token64("LcStageEnter").Bits();
const uint64_t LC_VAR_STAGE_EXIT = Token64("LcStageExit").Bits();
const uint64_t LC_VAR_LINE_END = Token64("LcLineEnd").Bits();
const uint64_t LC_VALUE_ON = Token64("On").Bits();

namespace {

// The lead goes to each line action. The staging wait runs in parallel with the exit and enter
// actions, and the last wait follows the final chosen line only.
constexpr float LINE_LEAD = 0.1f;
constexpr float LAST_LINE_WAIT = 2.0f;
constexpr float STAGING_WAIT = 0.7f;

// Indexed by mood number, so the order of the names is the order of the moods.
const char16_t* const MOOD_MUSIC[LC_MOOD_TYPES] = {
    u"Music.Mood.Calm",     u"Music.Mood.Tense",   u"Music.Mood.Sorrow", u"Music.Mood.Joy",
    u"Music.Mood.Mystery",  u"Music.Mood.Heroic",  u"Music.Mood.Danger", u"Music.Mood.Tender",
    u"Music.Mood.Eerie",    u"Music.Mood.Triumph", u"Music.Mood.Somber", u"Music.Mood.Playful",
};

// The animation files' first characters by race, for sex 0 and 1.
constexpr char16_t ANIM_FILES[2][5] = {
    {0x38B6, 0x38BC, 0x38C2, 0x38CC, 0x38D2},
    {0x38BB, 0x38BD, 0x38C7, 0x38D1, 0x38D3},
};
constexpr char16_t ANIM_FILE_SECOND = 0x0102;

// Compares only as many characters as the prefix has, ignoring case, so whatever follows the
// prefix in the text does not matter.
bool StartsWithI(const char16_t* text, const char16_t* prefix) {
    return StrCmpI(text, prefix, StrLen(prefix)) == 0;
}

}  // namespace

namespace {
constexpr uint32_t LC_RACES = 5;
// The table is built on the first call and shared afterwards; LcRaceToken and LcTokenRace both
// index it, so a race number and its token always convert back to each other.
const uint64_t* RaceTokens() {
    static const uint64_t RACES[LC_RACES] = {Token64("Pellik").Bits(), Token64("Grovak").Bits(),
                                             Token64("Marren").Bits(), Token64("Vessk").Bits(),
                                             Token64("Thornel").Bits()};
    return RACES;
}
}  // namespace

uint64_t LcRaceToken(uint32_t race) { return race < LC_RACES ? RaceTokens()[race] : 0; }

// A zero token ends the loop before any comparison and gives the fallback, as a token outside the
// table does.
uint32_t LcTokenRace(uint64_t token, uint32_t fallback) {
    for (uint32_t race = 0; token && race < LC_RACES; ++race)
        if (RaceTokens()[race] == token)
            return race;
    return fallback;
}

const char16_t* CinConstGetMoodMusic(uint32_t mood) { return mood < LC_MOOD_TYPES ? MOOD_MUSIC[mood] : nullptr; }

// Side left, column 3 and alternate 1 give the token of "LcLeftB03". The longest name,
// "LcRightB12", takes 11 characters with its terminator, so the buffer holds every combination the
// range check lets through.
uint64_t LcSideToken(unsigned side, unsigned column, uint32_t alternate) {
    if (side > 1 || column > 12 || alternate > 1)
        return 0;
    char name[16];
    StrPrintf(name, sizeof name, "Lc%s%s%02u", side == LC_LEFT ? "Left" : "Right", alternate ? "B" : "A", column);
    return Token64(name).Bits();
}

// The sign s mirrors out[0], out[3] and out[4] for the right side; out[1], out[2] and out[5] are
// the same on both. With race 1 and x = 1 the left side gets 25, -12.5, 35, 73, 0.07 and 0.02, and
// the right side -25, -12.5, 35, -73, -0.07 and 0.02. A race past 4 has no offsets of its own, so
// only the terms in x remain.
void LcStagingValues(unsigned side, uint32_t race, uint32_t sex, float x, float out[6]) {
    const float s = side == LC_LEFT ? 1.0f : -1.0f;
    static constexpr float A[5] = {-7, 10, -7.5f, -15, -9.5f};
    static constexpr float B[5] = {-20, -12.5f, -1, 0, -5};
    static constexpr float D[5] = {0, 8, 7.5f, 15.5f, 5};
    const bool known = race < 5;
    const float a = known ? A[race] : 0;
    float b = known ? B[race] : 0;
    // Race 3 is the only one whose values depend on the sex, so its entry in B is replaced here: 7
    // for sex 1, else 12.
    if (race == 3)
        b = sex == 1 ? 7 : 12;
    float c = 0;
    if (known)
        c = race == 1 ? 35 : race == 3 ? (sex == 1 ? 30 : 40) : 15;
    const float d = known ? D[race] : 0;
    out[0] = 15 * s * x + s * a;
    out[1] = b;
    out[2] = c;
    out[3] = x * (s * 65 + s * d);
    out[4] = 0.07f * s * x;
    out[5] = 0.02f * x;
}

// Reads the number right after the bracket: "/Roles[2]/Pose" gives 2. The output is set to -1
// before the path is looked at, so a caller that ignores the result, as LcPickVariant does, still
// sees that no role was named. A null path fails like one with an unknown prefix.
bool LcParseRoleId(const char16_t* path, int32_t* outRoleId) {
    ASSERTMSG(outRoleId, "outRoleId");
    if (!outRoleId)
        return false;
    *outRoleId = -1;
    const char16_t* prefix = nullptr;
    for (const char16_t* known : {u"/Roles[", u"/Proxies["})
        if (path && StartsWithI(path, known))
            prefix = known;
    if (!prefix) {
        LogPrintf(LOG_ERROR,
                  u"PropertyPath (%s) has changed for LC Animations and no longer starts with '/Proxies[' or '/Roles['.",
                  path ? path : u"");
        return false;
    }
    *outRoleId = StrToLong(path + StrLen(prefix), nullptr, 0);
    return true;
}

// The order of the tests decides for a path with several of the words: "HeadPose" is 0 because the
// animation words come first, and a path with both "Eye" and "Head" is 2. Null or no match gives
// 4.
unsigned LcClassifyPropertyPath(const char16_t* path) {
    ASSERTMSG(path, "propertyPath");
    if (!path)
        return 4;
    if (StrStr(path, u"Gesture") || StrStr(path, u"Pose") || StrStr(path, u"Fidget"))
        return 0;
    if (StrStr(path, u"Eye"))
        return 2;
    if (StrStr(path, u"Head"))
        return 1;
    if (StrStr(path, u"LipSync"))
        return 3;
    return 4;
}

// An animation starts at a random point when it is the one named token or when the low 32 bits of
// its token have every bit of LC_RANDOM_START_BITS set. A fraction of 0.25 then gives an offset of
// 2.5; other animations start at 0.
float LcStartOffset(uint64_t animation, float fraction) {
    const bool random = animation == Token64(LC_RANDOM_START_ANIMATION).Bits() ||
                        (static_cast<uint32_t>(animation) & LC_RANDOM_START_BITS) == LC_RANDOM_START_BITS;
    return random ? fraction * 10.0f : 0.0f;
}

// A record without variants keeps its own animation. Otherwise the path's role number picks the
// actor: the right one when it matches that actor's index, else the left one, which also serves
// paths without a number. The first variant whose two masks both hold the actor's bits wins, so
// the order of the variants matters; 0 means none fits.
uint64_t LcPickVariant(const LcAnimation& record, const char16_t* path, const LcActorState& left,
                       const LcActorState& right) {
    if (!record.variantCount || !record.variants)
        return record.animation;
    int32_t number = -1;
    LcParseRoleId(path, &number);
    const LcActorState& actor = number != -1 && number == right.index ? right : left;
    // Race 2 becomes the mask 4. A number of 32 or more becomes 0, which matches no variant and
    // avoids a shift wider than the type.
    const uint32_t race = actor.race < 32 ? 1u << actor.race : 0;
    const uint32_t sex = actor.sex < 32 ? 1u << actor.sex : 0;
    for (unsigned i = 0; i < record.variantCount; ++i)
        if ((record.variants[i].raceMask & race) && (record.variants[i].sexMask & sex))
            return record.variants[i].animation;
    LogPrintf(LOG_ERROR, u"LC: Failed to find race/gender specific variants for child player animation \"%s\"",
              record.name ? record.name : u"");
    return 0;
}

bool GetAnimNameFromRaceAndSex(uint32_t race, uint32_t sex, char16_t out[3]) {
    // Emptied first, so a caller gets an empty string when the sex or the race is refused. On
    // success all three elements are written, the last being the terminator.
    out[0] = 0;
    if (sex > 1) {
        LogPrintf(LOG_ERROR, u"GetAnimNameFromRaceAndSex: Sex(%d) not found!", sex);
        return false;
    }
    if (race > 4) {
        LogPrintf(LOG_ERROR, u"GetAnimNameFromRaceAndSex: Race(%d) not found!", race);
        return false;
    }
    out[0] = ANIM_FILES[sex][race];
    out[1] = ANIM_FILE_SECOND;
    out[2] = 0;
    return true;
}

// Each side has two places, told apart by the alternate; anything outside that range gives 0.
uint64_t LcPlaceActorToken(unsigned side, uint32_t alternate) {
    static const uint64_t PLACES[2][2] = {
        {Token64(LC_PLACE_ACTOR_NAMES[0][0]).Bits(), Token64(LC_PLACE_ACTOR_NAMES[0][1]).Bits()},
        {Token64(LC_PLACE_ACTOR_NAMES[1][0]).Bits(), Token64(LC_PLACE_ACTOR_NAMES[1][1]).Bits()},
    };
    return side < 2 && alternate < 2 ? PLACES[side][alternate] : 0;
}

// The result counts from 1, the same numbering as the selectors in GetLineText, which leaves 0
// free to mean that the name is no text selector.
unsigned LcTextSelector(uint64_t name) {
    static const uint64_t SELECTORS[8] = {
        Token64("LcText01").Bits(), Token64("LcText02").Bits(), Token64("LcText03").Bits(),
        Token64("LcText04").Bits(), Token64("LcText05").Bits(), Token64("LcText06").Bits(),
        Token64("LcText07").Bits(), Token64("LcText08").Bits(),
    };
    for (unsigned i = 0; i < 8; ++i)
        if (name && SELECTORS[i] == name)
            return i + 1;
    return 0;
}

// The dialogue scene.

namespace {

// The look-at chain: three bones of 179 degrees each, weighing 0.1, 0.1
// and 0.3, from the eye toward the sight, pivoting at the head. It belongs
// to the model runtime, which clears its definitions when it stops and
// when the animation configuration comes in: it is registered again
// whenever it is missing while the runtime runs (without the runtime
// there are no models to turn).
void RegisterLookAtChain() {
    if (!ModelFileManagerExists() || ModelAimIkDefinitionFind(Token64(LC_LOOK_AT_CHAIN).Bits()))
        return;
    // These arrays are static so that the pointers stored in the definition stay valid after the
    // function returns.
    static const uint64_t BONES[3] = {Token64("spine02").Bits(), Token64("neck01").Bits(), Token64("head").Bits()};
    static const float LIMITS[3] = {179.0f * MATH_PI / 180.0f, 179.0f * MATH_PI / 180.0f, 179.0f * MATH_PI / 180.0f};
    static const float WEIGHTS[3] = {0.1f, 0.1f, 0.3f};
    ModelAimIkDefinition chain;
    chain.forwardFrom = Token64("IKEye").Bits();
    chain.forwardTo = Token64("IKSight").Bits();
    chain.pivot = Token64("Head").Bits();
    chain.chainBoneCount = 3;
    chain.chainBones = BONES;
    chain.maxAngles = LIMITS;
    chain.weights = WEIGHTS;
    AimIkDefinitionAdd(Token64(LC_LOOK_AT_CHAIN).Bits(), chain);
}

}  // namespace

// The requests carry the selectors 1 to 8. Their addresses serve as the callback parameter for
// decoding and cancelling, so they must stay in place for as long as the scene exists.
CLimitedCinematic::CLimitedCinematic(CContext* context, Cinema::CScene* scene) : m_context(context), m_scene(scene) {
    RegisterLookAtChain();
    for (unsigned i = 0; i < 8; ++i)
        m_textRequests[i] = {this, i + 1};
}

CLimitedCinematic::~CLimitedCinematic() {
    Reset();
    // Reset does not cancel texts that are still being decoded. Without this a late answer would
    // reach OnSelectorText with a request inside a destroyed object.
    if (GetHost().cancelText)
        for (TextRequest& request : m_textRequests)
            GetHost().cancelText(&CLimitedCinematic::OnSelectorText, &request);
}

const Host& CLimitedCinematic::GetHost() const { return m_context->GetHost(); }

void CLimitedCinematic::ReportError(const char16_t* message) const {
    LogPrintf(LOG_DEBUG, u"Limited Cinematic Error: %s, %s", m_definition ? m_definition->name.Str() : u"",
              message);
}

// The scene forgets each model before the host releases it, so the scene is not left holding a
// released one. Entries are null for roles that have no model.
void CLimitedCinematic::ReleaseModels() {
    const Host& host = GetHost();
    for (void* model : m_models) {
        if (!model)
            continue;
        if (m_scene)
            m_scene->ForgetActorModel(model);
        if (host.releaseRoleModel)
            host.releaseRoleModel(model);
    }
    m_models.Clear();
}

// Brings the object back to the state Start expects: no models, no chosen lines, no mood and no
// tree. The old mood's music is switched off before the mood is forgotten, since its name is
// looked up from the number.
void CLimitedCinematic::Reset() {
    ReleaseModels();
    m_poses.Clear();
    m_roles.Clear();
    m_chosen.Clear();
    m_leftStates.Clear();
    m_rightStates.Clear();
    for (auto& side : m_placeSet)
        side[0] = side[1] = false;
    if (m_mood != LC_MOOD_NONE) {
        if (GetHost().moodMusic)
            GetHost().moodMusic(CinConstGetMoodMusic(m_mood), false);
        m_mood = LC_MOOD_NONE;
    }
    ForgetClock();
    if (m_root) {
        CLcSequence* root = m_root;
        // Cleared before the delete, so nothing that runs while the actions are destroyed can
        // reach the tree through this object.
        m_root = nullptr;
        MemDelete(root);
    }
    m_paused = false;
}

// Asks for the given agent first and falls back to agent 0, which is also the only question when
// the id is 0. The party is gathered whether or not a star was found.
bool CLimitedCinematic::FindStar(uint32_t starAgentId) {
    const Host& host = GetHost();
    m_haveStar = false;
    m_star = LcCharacter{};
    m_party.Clear();
    if (host.character && ((starAgentId && host.character(starAgentId, &m_star)) || host.character(0, &m_star)))
        m_haveStar = true;
    if (host.partyMembers) {
        LcCharacter members[16];
        const unsigned count = host.partyMembers(members, 16);
        // The host's count may be larger than the array, so the loop is bounded by 16 as well.
        for (unsigned i = 0; i < count && i < 16; ++i)
            m_party.Add(members[i]);
    }
    return m_haveStar;
}

// Selectors below LC_SELECT_LEAST look for the highest value and the rest for the lowest; the stat
// comes from the selector's number. The search starts with the star and compares strictly, so a
// tie keeps the star, or else the earlier party member. The pointer leads into m_star or m_party
// and holds only until FindStar runs again.
const LcCharacter* CLimitedCinematic::SelectPlayer(uint32_t selector) const {
    if (!m_haveStar || selector >= LC_SELECTORS)
        return nullptr;
    if (selector == LC_SELECT_STAR)
        return &m_star;
    const bool most = selector < LC_SELECT_LEAST;
    const unsigned stat = (selector - 1) % LC_STAT_COUNT;
    const LcCharacter* best = &m_star;
    for (const LcCharacter& member : m_party) {
        const int32_t value = member.stats[stat];
        if (most ? value > best->stats[stat] : value < best->stats[stat])
            best = &member;
    }
    return best;
}

// One matching entry is enough: a race, profession or sex bit, a biography answer or a progress. A
// check with no entries at all therefore fails, as does every check when there is no star.
bool CLimitedCinematic::CheckHolds(const LcCheck& check) {
    if (!m_haveStar)
        return false;
    const auto bit = [](uint32_t value) { return value < 32 ? 1u << value : 0u; };
    if ((check.raceMask & bit(m_star.race)) || (check.professionMask & bit(m_star.profession)) ||
        (check.sexMask & bit(m_star.sex)))
        return true;
    const Host& host = GetHost();
    for (const LcBiographyCheck& biography : check.biography) {
        // The question can't be answered for a non-player, so the remaining biography entries are
        // skipped while the progress entries are still looked at. The logged flag is shared with
        // the progress and proxy errors, so one report silences the others.
        if (!m_star.isPlayer) {
            if (!m_loggedCheck)
                ReportError(u"a biography check asks about a character that is not a player");
            m_loggedCheck = true;
            break;
        }
        uint32_t number = 0;
        const char16_t* answer = nullptr;
        // Both the number and the text of the answer must match, the text without regard to case;
        // a missing answer compares as an empty one.
        if (host.biographyAnswer &&
            host.biographyAnswer(biography.questionNumber, biography.question.Str(), &number, &answer) &&
            number == biography.answerNumber && StrCmpI(answer ? answer : u"", biography.answer.Str()) == 0)
            return true;
    }
    for (const LcProgressCheck& progress : check.progress) {
        // The host's answer has three outcomes: negative when the progress is unknown, 0 when the
        // step is not reached and 1 when it is. The wanted value must equal the answer, so a
        // progress the player lacks satisfies neither wish.
        const int reached = m_star.isPlayer && host.progressReached
                                ? host.progressReached(progress.progressId, progress.step)
                                : -1;
        if (reached < 0) {
            if (!m_loggedCheck)
                ReportError(u"a progress check names a progress the player has not");
            m_loggedCheck = true;
            continue;
        }
        if ((progress.wanted == 0 && reached == 0) || (progress.wanted == 1 && reached == 1))
            return true;
    }
    return false;
}

// A condition holds when all of its checks do, and so one without checks holds. The results are
// kept as bits: if conditions 0 and 2 of three hold, the value is 5. Conditions from
// LC_CONDITIONS_MAX on are not evaluated.
void CLimitedCinematic::EvaluateConditions() {
    m_conditionResults = 0;
    const TArray<LcCondition>& conditions = m_definition->conditions;
    for (unsigned i = 0; i < conditions.Count() && i < LC_CONDITIONS_MAX; ++i) {
        bool holds = true;
        for (const LcCheck& check : conditions[i].checks)
            holds = holds && CheckHolds(check);
        if (holds)
            m_conditionResults |= 1u << i;
    }
}

// An index of -1 means that no condition is set and so counts as true; any other index outside the
// range counts as false.
bool CLimitedCinematic::ConditionBit(int32_t index) const {
    if (index == -1)
        return true;
    if (index < 0 || index >= static_cast<int32_t>(LC_CONDITIONS_MAX))
        return false;
    return (m_conditionResults >> index) & 1;
}

// Null both for an index outside the array and for a role that CreateRoles left out; MakeState
// treats the two alike.
const LcRole* CLimitedCinematic::RoleOf(int32_t index) const {
    return index >= 0 && static_cast<unsigned>(index) < m_roles.Count() ? m_roles[index] : nullptr;
}

// Fills m_roles and m_models side by side, one entry for each proxy or role. A proxy takes its
// first candidate whose condition holds, so the candidates' order is their priority. A failure
// does not end the loop; it only makes the result false, and Start then builds no lines.
bool CLimitedCinematic::CreateRoles() {
    const LimitedDefinition& def = *m_definition;
    bool ok = true;
    const unsigned count = m_useProxies ? def.proxies.Count() : def.roles.Count();
    for (unsigned i = 0; i < count; ++i) {
        const LcRole* role = nullptr;
        if (m_useProxies) {
            for (const LcRole& candidate : def.proxies[i].candidates) {
                if (candidate.condition != -1 &&
                    (candidate.condition < 0 || candidate.condition >= static_cast<int32_t>(LC_CONDITIONS_MAX))) {
                    if (!m_loggedCheck)
                        ReportError(u"a proxy candidate names a condition outside 0 to 31");
                    m_loggedCheck = true;
                    continue;
                }
                if (ConditionBit(candidate.condition)) {
                    role = &candidate;
                    break;
                }
            }
        } else {
            role = &def.roles[i];
        }
        if (role && role->kind == LC_ROLE_PLAYER) {
            if (!m_starAgentId) {
                // No star: the place stays empty and the scene goes on.
                ReportError(u"Star player does not exist");
                role = nullptr;
            } else if (!m_haveStar) {
                // Neither the star nor a controlled character is known:
                // the player's places stay empty, the lines play.
                ReportError(u"no star character and no controlled character");
                role = nullptr;
            } else if (!SelectPlayer(role->selector)) {
                // With a star known, SelectPlayer fails only for a selector past the last valid
                // one, so this reports bad scene data rather than a missing player.
                char16_t message[96];
                StrPrintf(message, 96, u"Player could not be found.  Player type %u, Role %i", role->selector,
                          role->roleId);
                ReportError(message);
                // No player to play: the role is left out and nothing of
                // the scene's lines plays.
                ok = false;
                role = nullptr;
            }
        }
        void* model = nullptr;
        if (role && !CreateModel(*role, &model))
            ok = false;
        // Added even when null: lines refer to actors by position, so skipping an entry would
        // shift every later actor to the wrong role and model.
        m_roles.Add(role);
        m_models.Add(model);
    }
    return ok;
}

bool CLimitedCinematic::CreateModel(const LcRole& role, void** model) {
    *model = nullptr;
    const Host& host = GetHost();
    if (!host.roleModel)
        return true;
    const LcCharacter* player = role.kind == LC_ROLE_PLAYER ? SelectPlayer(role.selector) : nullptr;
    // No renderer: the scene's actors stand as they are.
    if (!host.roleModel(role, player, model))
        return true;
    // A model for a species role without a species id is given back at once, and the role then
    // fails below with the message about the missing SpeciesDef.
    if (*model && role.kind == LC_ROLE_SPECIES && !role.speciesId) {
        if (host.releaseRoleModel)
            host.releaseRoleModel(*model);
        *model = nullptr;
    }
    if (*model || role.kind == LC_ROLE_STANDIN)
        return true;
    char16_t message[96];
    StrPrintf(message, 96,
              role.kind == LC_ROLE_PLAYER   ? u"Unable to create model for Player. Role %i"
              : !role.speciesId             ? u"Unable to find SpeciesDef for Role %i"
                                            : u"Unable to create model from SpeciesDef for Role %i",
              role.roleId);
    ReportError(message);
    return false;
}

// Combines a line's place with the role created for it. With proxies the speaker is given as a
// position in m_roles, without them as a role id, hence the two comparisons. For a player role,
// race, sex and name come from the character the selector finds, not from the role.
LcActorState CLimitedCinematic::MakeState(const LcLine& line, int32_t index, const LcActorState& previous) const {
    LcActorState state;
    state.index = index;
    if (index != -1) {
        if (const LcRole* role = RoleOf(index)) {
            state.role = role;
            state.model = m_models[static_cast<unsigned>(index)];
            state.present = true;
            state.speaking = m_useProxies ? index == line.speaker : role->roleId == line.speaker;
            state.proxyRoleId = m_useProxies ? role->roleId : -1;
            state.race = role->race;
            state.sex = role->sex;
            if (role->kind == LC_ROLE_PLAYER)
                if (const LcCharacter* player = SelectPlayer(role->selector)) {
                    state.race = player->race;
                    state.sex = player->sex;
                    StrCopy(state.name, player->name, 40);
                }
        } else {
            // A place whose role was left out stands empty.
            state.index = -1;
        }
    }
    // An actor who stays keeps its place and a change moves to the side's other one, so the
    // newcomer does not overwrite the state of the actor who is leaving. If actor 2 stood at
    // alternate 0 and actor 5 follows, 5 gets alternate 1 and keeps it while it stays.
    state.alternate = state.index == previous.index ? previous.alternate : (previous.alternate == 0 ? 1 : 0);
    return state;
}

// Builds three arrays with one entry per chosen line, all indexed by the same position. The actors
// are compared with those of the last chosen line, so a line skipped by its condition has no
// effect on who enters or leaves.
bool CLimitedCinematic::ChooseLines(uint8_t startLine) {
    const LimitedDefinition& def = *m_definition;
    if (startLine >= def.lines.Count()) {
        char16_t message[96];
        StrPrintf(message, 96, u"the start line %u is past the %u lines", startLine, def.lines.Count());
        ReportError(message);
        return false;
    }
    LcActorState previous[2];
    // Starting at 1 makes the first change on a side give alternate 0.
    previous[0].alternate = previous[1].alternate = 1;
    // Room for every line from the start at once.
    const unsigned most = def.lines.Count() - startLine;
    m_chosen.SetAlloc(most);
    m_leftStates.SetAlloc(most);
    m_rightStates.SetAlloc(most);
    for (unsigned i = startLine; i < def.lines.Count(); ++i) {
        const LcLine& line = def.lines[i];
        if (m_useProxies && !ConditionBit(line.condition))
            continue;
        LcActorState left = MakeState(line, line.left, previous[0]);
        LcActorState right = MakeState(line, line.right, previous[1]);
        // The number of the line in the definition, not its position among the chosen ones;
        // GetLineText uses it to find the text.
        left.line = right.line = static_cast<int32_t>(i);
        m_chosen.Add(i);
        m_leftStates.Add(left);
        m_rightStates.Add(right);
        previous[0] = left;
        previous[1] = right;
        previous[0].movement = previous[1].movement = 2;
    }
    if (!m_chosen.Count()) {
        ReportError(u"no line holds for the star player");
        return false;
    }
    return true;
}

// Makes the sequence for one chosen line; its actions run in the order they are added. The models
// come first, so nothing is staged with a model that is still loading, and the intro is added only
// for the first line.
CLcAction* CLimitedCinematic::BuildLine(unsigned position) {
    const LcLine& line = m_definition->lines[m_chosen[position]];
    LcActorState previous[2];
    if (position > 0) {
        previous[0] = m_leftStates[position - 1];
        previous[1] = m_rightStates[position - 1];
        previous[0].movement = previous[1].movement = 2;
    }
    // These are copies, so the movements set below reach this line's actions without changing the
    // stored states that the next line is compared with.
    LcActorState current[2] = {m_leftStates[position], m_rightStates[position]};
    // Room for the most actions a line has at once: models ready, intro,
    // mood, sub-scene, staging, the line and the last wait.
    TArray<CLcAction*> actions;
    actions.SetAlloc(7);
    actions.Add(MemNew<CLcModelsReady>(WldMemCategory(), this));
    if (position == 0)
        actions.Add(MemNew<CLcIntro>(WldMemCategory(), m_scene));
    if (line.mood < LC_MOOD_TYPES)
        actions.Add(MemNew<CLcMood>(WldMemCategory(), this, line.mood));
    if (line.subScene.Length())
        actions.Add(MemNew<CLcScene>(WldMemCategory(), line.subScene.Str()));
    // Such a line gets neither the staging nor the line action, so its text and voice do not play;
    // it only waits for the models and plays its mood and sub-scene, if it has them.
    if (!line.noActorActions) {
        // Movement 1 marks an actor who leaves, 0 one who enters and 2 one who stays. If the left
        // place goes from actor 2 to actor 5, the previous state gets 1 and the current one 0; if
        // it becomes empty, only the 1 is set.
        for (unsigned side = 0; side < 2; ++side) {
            // Nobody leaves an empty place.
            if (previous[side].index != -1 &&
                (current[side].index == -1 || current[side].index != previous[side].index))
                previous[side].movement = 1;
            if (current[side].index != -1 && current[side].index != previous[side].index)
                current[side].movement = 0;
        }
        TArray<CLcAction*> staging;
        staging.SetAlloc(2);
        // The exit comes before the enter in one sequence, so the new actors come in only after
        // the old ones are done.
        staging.Add(MemNew<CLcExit>(WldMemCategory(), this, previous[0], previous[1]));
        staging.Add(MemNew<CLcEnter>(WldMemCategory(), this, current[0], current[1], line.sequences[0]));
        TArray<CLcAction*> both;
        both.SetAlloc(2);
        both.Add(MemNew<CLcSequence>(WldMemCategory(), std::move(staging)));
        both.Add(MemNew<CLcWait>(WldMemCategory(), STAGING_WAIT));
        actions.Add(MemNew<CLcParallel>(WldMemCategory(), std::move(both)));
        actions.Add(MemNew<CLcLine>(WldMemCategory(), this, line.text, current[0], current[1], line.sequences[0],
                                    LINE_LEAD, line.duration));
    }
    if (position + 1 == m_chosen.Count())
        actions.Add(MemNew<CLcWait>(WldMemCategory(), LAST_LINE_WAIT));
    return MemNew<CLcSequence>(WldMemCategory(), std::move(actions));
}

// The definition is kept by pointer, as are the roles inside it, so it must outlive the scene's
// use of it. The order of the steps matters: conditions ask about the star, roles and lines depend
// on the conditions, and the lines' states read the created roles. A null definition returns
// before Reset, so a scene that is already playing goes on.
void CLimitedCinematic::Start(const LimitedDefinition* definition, uint32_t starAgentId, uint8_t startLine) {
    if (!definition) {
        LogPrintf(LOG_DEBUG, u"Limited Cinematic Error: %s", u"Limited Cinematic Definition not found");
        return;
    }
    Reset();
    m_definition = definition;
    m_starAgentId = starAgentId;
    m_useProxies = definition->useProxies;
    FindStar(starAgentId);
    if (m_useProxies)
        EvaluateConditions();
    // Leaving here or below keeps m_root null. The models made so far stay until the next Reset,
    // and AdvanceTree then keeps answering false.
    if (!CreateRoles())
        return;
    if (!ChooseLines(startLine))
        return;
    TArray<CLcAction*> lines;
    lines.SetAlloc(m_chosen.Count());
    for (unsigned i = 0; i < m_chosen.Count(); ++i)
        lines.Add(BuildLine(i));
    auto* root = MemNew<CLcSequence>(WldMemCategory(), std::move(lines));
    // Stored before Begin so that Reset can delete the tree when the first action fails to begin.
    m_root = root;
    if (!root->Begin()) {
        Reset();
    }
}

// Remembers the last animation for each pair of model and channel and answers whether the given
// one is new there, which lets a caller skip a pose that is already playing. Reset empties the
// list.
bool CLimitedCinematic::NotePose(void* model, uint32_t channel, uint64_t animation) {
    for (Pose& pose : m_poses)
        if (pose.model == model && pose.channel == channel) {
            if (pose.animation == animation)
                return false;
            pose.animation = animation;
            return true;
        }
    m_poses.Add({model, channel, animation});
    return true;
}

// True means the lines have all played; false means they go on or there is no tree. The tree is
// asked again after its update, so the end is noticed in the same frame.
bool CLimitedCinematic::AdvanceTree(float seconds) {
    // The clock points into an action, and the update may end that action, so the pointer is
    // dropped first and taken again only from the action that still runs. For a 2 second wait the
    // clock starts at -2 with limit 0; after a frame of 0.5 it stands at -1.5 and later frames
    // only need to add to it.
    m_clock = nullptr;
    if (!m_root)
        return false;
    if (m_root->IsDone())
        return true;
    if (!m_root->Update(seconds))
        return DropLines();
    if (m_root->IsDone())
        return true;
    float* clock = nullptr;
    if (m_root->GetRunningClock(&clock, &m_clockLimit, &m_clockAlarm))
        m_clock = clock;
    return false;
}

bool CLimitedCinematic::DropLines() {
    // The clock points into the tree that is about to be deleted. The roles and models are kept,
    // since the scene itself goes on.
    ForgetClock();
    ReportError(u"a line failed; the scene plays on without its lines");
    CLcSequence* root = m_root;
    m_root = nullptr;
    MemDelete(root);
    return false;
}

int CLimitedCinematic::GetCurrentLine() const {
    if (!m_root)
        return -1;
    const unsigned index = m_root->GetIndex();
    return index < m_chosen.Count() ? static_cast<int>(m_chosen[index]) : -1;
}

// Like the other calls that move or pause the tree, this forgets the clock first, because the
// action it belongs to may no longer be the running one. The current action can refuse the step,
// and then the line stays.
void CLimitedCinematic::NextLine() {
    ForgetClock();
    if (m_root)
        m_root->Finish();
}

void CLimitedCinematic::PreviousLine() {
    ForgetClock();
    if (m_root)
        m_root->Rewind();
}

// The number counts the chosen lines from 0, as the root's children do.
void CLimitedCinematic::GoToLine(uint32_t line) {
    ForgetClock();
    if (m_root)
        m_root->GoTo(line, true);
}

void CLimitedCinematic::TogglePause() {
    ForgetClock();
    if (!m_root)
        return;
    const bool wasPaused = m_paused;
    m_paused = !m_paused;
    // SetActive takes true to resume, which is exactly the old value of the flag: a paused tree is
    // resumed and a running one paused.
    m_root->SetActive(wasPaused);
}

// Null until SetActorState fills the place and again after it is cleared, so old data left in
// m_places is not seen.
const LcActorState* CLimitedCinematic::GetActorState(unsigned side, uint32_t alternate) const {
    if (side > 1 || alternate > 1 || !m_placeSet[side][alternate])
        return nullptr;
    return &m_places[side][alternate];
}

void* CLimitedCinematic::GetPlaceModel(unsigned side, uint32_t alternate) const {
    const LcActorState* state = GetActorState(side, alternate);
    return state && state->present ? state->model : nullptr;
}

void CLimitedCinematic::PlaceChanged(unsigned side, uint32_t alternate) {
    if (m_scene)
        m_scene->RequeryActor(LcPlaceActorToken(side, alternate));
}

// The model shown is read before the state is overwritten, and the scene is told only when it
// differs afterwards. A new state with the same model, such as the next line of an actor who
// stays, causes no requery.
void CLimitedCinematic::SetActorState(unsigned side, const LcActorState& state) {
    if (side > 1)
        return;
    const uint32_t place = state.alternate ? 1 : 0;
    void* shown = GetPlaceModel(side, place);
    m_places[side][place] = state;
    m_placeSet[side][place] = true;
    if (GetPlaceModel(side, place) != shown)
        PlaceChanged(side, place);
}

// The place is emptied before the scene is told, so a requery finds no model there. A place that
// showed none changes nothing for the scene.
void CLimitedCinematic::ClearActorState(unsigned side, uint32_t alternate) {
    if (side > 1 || alternate > 1)
        return;
    void* shown = GetPlaceModel(side, alternate);
    m_places[side][alternate].present = false;
    m_placeSet[side][alternate] = false;
    if (shown)
        PlaceChanged(side, alternate);
}

// The old music is switched off before the new one goes on, even when both are the same mood. A
// number outside the table leaves the current mood playing.
void CLimitedCinematic::SetMood(uint32_t mood) {
    if (mood >= LC_MOOD_TYPES)
        return;
    const Host& host = GetHost();
    if (m_mood != LC_MOOD_NONE && host.moodMusic)
        host.moodMusic(CinConstGetMoodMusic(m_mood), false);
    m_mood = mood;
    if (host.moodMusic)
        host.moodMusic(CinConstGetMoodMusic(mood), true);
}

// The scene must have loaded and the host must report every model as loaded. Null models, and all
// models when the host can't tell, count as ready, so they do not hold up the lines.
bool CLimitedCinematic::AreModelsReady() const {
    if (m_scene && m_scene->GetState() < Cinema::SCENE_STATE_LOADED)
        return false;
    const Host& host = GetHost();
    for (void* model : m_models)
        if (model && host.roleModelLoaded && !host.roleModelLoaded(model))
            return false;
    return true;
}

// Selectors 1 to 4 ask for the line's text and 5 to 8 for the speaker's name, each over left 0,
// left 1, right 0 and right 1. Selector 7 gives place 2, which is the name at the right side's
// alternate 0. The result is either a text id or a ready name, and false means there is nothing to
// show, as for an actor who is not speaking.
bool CLimitedCinematic::GetLineText(unsigned selector, uint32_t* textId, const char16_t** name) const {
    *textId = 0;
    *name = nullptr;
    if (selector < 1 || selector > 8 || !m_definition)
        return false;
    const unsigned place = (selector - 1) % 4;
    const LcActorState* state = GetActorState(place / 2, place % 2);
    if (!state || !state->speaking || !state->role || state->line < 0 ||
        static_cast<unsigned>(state->line) >= m_definition->lines.Count())
        return false;
    if (selector <= 4) {
        *textId = m_definition->lines[state->line].text;
        if (!*textId)
            ReportError(u"Default Textline text id is invalid!");
        return *textId != 0;
    }
    // A player's name is already text and needs no decoding. The pointer leads into the stored
    // state, so it holds only until that place is set again.
    if (state->role->kind == LC_ROLE_PLAYER) {
        *name = state->name;
        return true;
    }
    *textId = state->role->nameText;
    return *textId != 0;
}

// Receives decoded texts from the host and is also called directly by RefreshTexts; null removes
// the scene's string for the selector.
void CLimitedCinematic::OnSelectorText(void* param, const char16_t* text) {
    const auto* request = static_cast<const TextRequest*>(param);
    if (Cinema::CScene* scene = request->lc->m_scene) {
        if (text)
            scene->SetString(1, request->selector, text);
        else
            scene->RemoveString(1, request->selector);
    }
}

void CLimitedCinematic::RefreshTexts() {
    const Host& host = GetHost();
    for (unsigned selector = 1; selector <= 8; ++selector) {
        TextRequest* request = &m_textRequests[selector - 1];
        // An earlier request for this selector may still be open; if its answer came later, it
        // would replace the newer text.
        if (host.cancelText)
            host.cancelText(&CLimitedCinematic::OnSelectorText, request);
        uint32_t textId = 0;
        const char16_t* name = nullptr;
        if (!GetLineText(selector, &textId, &name))
            OnSelectorText(request, nullptr);
        else if (name)
            OnSelectorText(request, name);
        else if (host.decodeText)
            host.decodeText(textId, &CLimitedCinematic::OnSelectorText, request);
    }
}

}  // namespace CinematicClient
