#pragma once
// Dialogue scenes: a fixed cinema scene with an actor place on the left and
// one on the right, in which the lines of a dialogue-scene definition play
// one after the other. Each line names the actor on each side, the text
// spoken, the scene sequence that frames it, an optional sub-scene, an
// optional mood music and a condition. The actors are roles: the star
// player (or a party member picked by a statistic), characters of a
// species, or stand-ins. With proxies, each place is filled from a list of
// alternative roles chosen by what the star player is (race, profession,
// sex, biography answers, story progress).
//
// CLimitedCinematic runs on top of a playing cinematic (CinCliCinematic.h):
// it picks the lines to play, builds one group of actions per line and
// drives them once a frame; the cinematic's line navigation moves it.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Array.h"
#include "Services/Token/Token.h"

namespace Cinema {
class CScene;
}

namespace CinematicClient {

class CContext;
struct Host;

constexpr uint32_t LC_MOOD_NONE = 12;
constexpr uint32_t LC_MOOD_TYPES = 12;
constexpr uint32_t LC_RACE_NONE = 5;
constexpr uint32_t LC_SEX_NONE = 2;
constexpr unsigned LC_CONDITIONS_MAX = 32;
constexpr unsigned LC_STAT_COUNT = 3;
// The sequences of a line: the default, then those of the engine's
// cinema variants 2, 3, 1 and 5.
constexpr unsigned LC_LINE_SEQUENCES = 5;

enum LcRoleKind : uint32_t { LC_ROLE_STANDIN = 0, LC_ROLE_PLAYER = 1, LC_ROLE_SPECIES = 2 };

// The music entry that plays for a mood (0..11), null for others.
const char16_t* CinConstGetMoodMusic(uint32_t mood);

struct LcRole {
    int32_t roleId = -1;      // the number after "/Roles[" in the scene's property paths
    int32_t condition = -1;   // -1: always (a proxy candidate)
    uint32_t race = LC_RACE_NONE, sex = LC_SEX_NONE;
    uint32_t speciesId = 0;
    uint32_t nameText = 0;    // the speaker name of a role that is not a player
    uint32_t kind = LC_ROLE_STANDIN;
    uint32_t selector = 0;    // LcSelector of a player role
};

struct LcProxy {
    TArray<LcRole> candidates;
};

struct LcBiographyCheck {
    TString<char16_t> question;
    uint32_t questionNumber = 0;
    TString<char16_t> answer;
    uint32_t answerNumber = 0;
};

struct LcProgressCheck {
    uint32_t progressId = 0;
    uint32_t wanted = 0;  // 0 not reached, 1 reached; others never hold
    uint32_t step = 0;
};

struct LcCheck {
    uint32_t raceMask = 0, professionMask = 0, sexMask = 0;
    TArray<LcBiographyCheck> biography;
    TArray<LcProgressCheck> progress;
};

struct LcCondition {
    TArray<LcCheck> checks;
};

struct LcLine {
    int32_t left = -1, right = -1;  // role (with proxies: proxy) index, -1 an empty place
    int32_t speaker = -1;
    uint32_t text = 0;
    float duration = 0;
    uint64_t sequences[LC_LINE_SEQUENCES] = {};
    bool noActorActions = false;
    TString<char16_t> subScene;
    uint32_t mood = LC_MOOD_NONE;
    int32_t condition = -1;
};

struct LimitedDefinition {
    TString<char16_t> name;
    TArray<LcLine> lines;
    TArray<LcRole> roles;
    TArray<LcProxy> proxies;
    TArray<LcCondition> conditions;
    bool useProxies = false;
};

// A character as the scene asks about it.
struct LcCharacter {
    uint32_t agentId = 0;
    bool isPlayer = false;
    uint32_t race = LC_RACE_NONE, sex = LC_SEX_NONE, profession = 0;
    int32_t stats[LC_STAT_COUNT] = {};
    char16_t name[40] = {};
};

// Who a player role is: the star, or the party member with the highest
// (1..3) or lowest (4..6) of statistic 0, 1 or 2.
enum LcSelector : uint32_t { LC_SELECT_STAR = 0, LC_SELECT_MOST = 1, LC_SELECT_LEAST = 4, LC_SELECTORS = 7 };

// One side of one played line.
struct LcActorState {
    const LcRole* role = nullptr;
    void* model = nullptr;   // the role's model (Host::roleModel), null for none
    uint32_t race = LC_RACE_NONE, sex = LC_SEX_NONE;
    uint32_t alternate = 2;  // place A when 0, B otherwise
    uint32_t movement = 2;   // 0 enters with this line, 1 leaves with it, 2 stays
    int32_t proxyRoleId = -1;
    int32_t index = -1;      // the role or proxy index, -1 an empty place
    int32_t line = -1;       // the definition's line it plays in
    bool speaking = false;
    bool present = true;
    float headWeight = 0, eyeWeight = 0;
    // The live pose and live face pose the actor takes as it enters (its
    // line's "/Roles[n]/LivePose" and "/Roles[n]/LiveFacePose" tracks);
    // 0 for none.
    uint64_t livePose = 0, liveFacePose = 0;
    char16_t name[40] = {};  // a player role's name
};

// The look-at chain the actors turn their heads with (spine02, neck01 and
// head toward the sight from the eye), registered with the model runtime
// (while it runs) as each dialogue scene is made, unless it is there.
inline constexpr const char* LC_LOOK_AT_CHAIN = "LcLookAt";

// The eased head weight of a stored one: 3(1 - t)t² + t³.
inline float LcEaseHead(float t) { return 3 * (1 - t) * t * t + t * t * t; }

// A property track of a line's sequence: a content of the line's sequence
// whose property LC_PROPERTY_PATH holds the path (/Roles[n]/..., or
// /Proxies[p]/Roles[n]/... with proxies); its first trigger key names the
// animation (token1), its first curve key the number.
constexpr uint8_t LC_PROPERTY_PATH = 90;

// An animation a track's key names, with its race and sex variants (none:
// the animation itself plays for everyone).
struct LcAnimationVariant {
    uint32_t raceMask = 0, sexMask = 0;  // bit r: race r; bit s: sex s
    uint64_t animation = 0;
};
struct LcAnimation {
    const char16_t* name = u"";
    uint64_t animation = 0;
    const LcAnimationVariant* variants = nullptr;
    unsigned variantCount = 0;
};
// The animation of the record for the actor the path names (the right one
// when the path's number is the right actor's role or proxy index, else the
// left): the record's own without variants, else the first variant whose
// masks hold the actor's race and sex; 0 when none does (logged).
uint64_t LcPickVariant(const LcAnimation& record, const char16_t* path, const LcActorState& left,
                       const LcActorState& right);

// Where a pose starts: the idle, and animations whose token's low word
// holds every bit of LC_RANDOM_START_BITS, start at a random point of their
// first ten seconds (so actors idling side by side do not move as one);
// others from their beginning. `fraction` is a random number in [0, 1).
inline constexpr const char* LC_RANDOM_START_ANIMATION = "idle";
inline constexpr uint32_t LC_RANDOM_START_BITS = 0x244C;
float LcStartOffset(uint64_t animation, float fraction);

// The animation channels of a role's model: its pose, its face's pose
// (over the bone group "Face") and the gestures a line plays over both.
enum : uint32_t { LC_CHANNEL_POSE = 1, LC_CHANNEL_FACE = 3, LC_CHANNEL_GESTURE = 4 };

enum LcSide : unsigned { LC_LEFT = 0, LC_RIGHT = 1 };

// Staging: the engine scene's variables the actions set. Side columns
// 0..12 for place A and B of each side, and the scene-wide values.
uint64_t LcSideToken(unsigned side, unsigned column, uint32_t alternate);
// The scene's staging numbers while actors enter (0.45) and leave (0.55;
// 0 at the intro), the line-end token set when a line finishes, and the
// common value the side columns take.
extern const uint64_t LC_VAR_STAGE_ENTER, LC_VAR_STAGE_EXIT, LC_VAR_LINE_END, LC_VALUE_ON;
// The staging step of one side (columns 0..5) for a weight.
void LcStagingValues(unsigned side, uint32_t race, uint32_t sex, float weight, float out[6]);

// The scene's actors of the four places (left A, right A, left B, right
// B): a model content whose character token names one shows the model of
// the actor in that place.
inline constexpr const char* LC_PLACE_ACTOR_NAMES[2][2] = {{"LcActorLA", "LcActorLB"},
                                                            {"LcActorRA", "LcActorRB"}};
uint64_t LcPlaceActorToken(unsigned side, uint32_t alternate);

// The token of a race (0..4: Pellik, Grovak, Marren, Vessk, Thornel), 0
// for others.
uint64_t LcRaceToken(uint32_t race);
// The race a race token names; fallback for none or another token.
uint32_t LcTokenRace(uint64_t token, uint32_t fallback);

// Property paths of the scene's tracks.
bool LcParseRoleId(const char16_t* path, int32_t* outRoleId);
unsigned LcClassifyPropertyPath(const char16_t* path);
// The animation file of a race (0..4) and sex (0, 1): the file id's two
// characters, the first by race and sex, the second 0x0102; false for
// others (logged).
bool GetAnimNameFromRaceAndSex(uint32_t race, uint32_t sex, char16_t out[3]);

class CLcAction;
class CLcSequence;

class CLimitedCinematic {
public:
    CLimitedCinematic(CContext* context, Cinema::CScene* scene);
    ~CLimitedCinematic();
    CLimitedCinematic(const CLimitedCinematic&) = delete;
    CLimitedCinematic& operator=(const CLimitedCinematic&) = delete;

    void Start(const LimitedDefinition* definition, uint32_t starAgentId, uint8_t startLine);
    // True once every chosen line has played. While the running action
    // only counts its clock to a limit, the frame counts it here.
    bool Advance(float seconds) {
        if (m_clock && *m_clock < m_clockLimit) {
            const float counted = *m_clock + seconds;
            if (counted < m_clockAlarm) {
                *m_clock = counted;
                return false;
            }
        }
        return AdvanceTree(seconds);
    }
    void Reset();

    unsigned GetLineCount() const { return m_definition ? m_definition->lines.Count() : 0; }
    // The lines chosen to play and where the line sequence stands.
    const TArray<unsigned>& GetChosenLines() const { return m_chosen; }
    int GetCurrentLine() const;
    bool IsRunning() const { return m_root != nullptr; }
    bool IsPaused() const { return m_paused; }
    uint32_t GetMood() const { return m_mood; }
    uint32_t GetConditionResults() const { return m_conditionResults; }

    // Navigation (the cinematic's).
    void NextLine();
    void PreviousLine();
    void GoToLine(uint32_t line);
    void TogglePause();

    // The scene's text questions: selector n 1..8 reads a place (1, 5 left
    // A; 2, 6 left B; 3, 7 right A; 4, 8 right B) whose actor speaks the
    // current line: 1..4 its text id, 5..8 its speaker name (a text id, or
    // for a player the name itself). False: nothing to answer.
    bool GetLineText(unsigned selector, uint32_t* textId, const char16_t** name) const;

    const LcActorState* GetActorState(unsigned side, uint32_t alternate) const;
    void SetActorState(unsigned side, const LcActorState& state);
    void ClearActorState(unsigned side, uint32_t alternate);
    void SetMood(uint32_t mood);
    bool AreModelsReady() const;
    // The model the scene shows as a place's actor: the present actor's.
    void* GetPlaceModel(unsigned side, uint32_t alternate) const;
    const LcCharacter& GetStar() const { return m_star; }

    // A looping pose about to be played on a model's channel: false when the
    // dialogue already plays that animation there (nothing to play), else
    // noted as the channel's and true.
    bool NotePose(void* model, uint32_t channel, uint64_t animation);

    Cinema::CScene* GetScene() const { return m_scene; }
    const Host& GetHost() const;
    const LimitedDefinition* GetDefinition() const { return m_definition; }
    bool UsesProxies() const { return m_useProxies; }
    void ReportError(const char16_t* message) const;
    // The texts of the selectors for the current line, decoded into the
    // scene's text table under their selector (CinCliCinematic answers
    // the scene's text names with them).
    void RefreshTexts();

private:
    struct TextRequest {
        CLimitedCinematic* lc;
        unsigned selector;
    };
    static void OnSelectorText(void* param, const char16_t* text);
    // A line failed: the tree goes and the scene plays on; false.
    [[gnu::noinline]] bool DropLines();
    bool AdvanceTree(float seconds);
    // The tree is asked something else than a frame: its clock is its own
    // again.
    void ForgetClock() { m_clock = nullptr; }
    bool FindStar(uint32_t starAgentId);
    void EvaluateConditions();
    bool CheckHolds(const LcCheck& check);
    bool ConditionBit(int32_t index) const;
    const LcRole* RoleOf(int32_t index) const;
    bool CreateRoles();
    // A role's model; false when it failed and fails the start.
    bool CreateModel(const LcRole& role, void** model);
    void ReleaseModels();
    // The scene's actor of a place asks for its model again.
    void PlaceChanged(unsigned side, uint32_t alternate);
    bool ChooseLines(uint8_t startLine);
    LcActorState MakeState(const LcLine& line, int32_t index, const LcActorState& previous) const;
    CLcAction* BuildLine(unsigned position);
    const LcCharacter* SelectPlayer(uint32_t selector) const;

    CContext* m_context;
    Cinema::CScene* m_scene;
    const LimitedDefinition* m_definition = nullptr;
    TArray<LcActorState> m_leftStates, m_rightStates;
    TArray<const LcRole*> m_roles;  // in role (or proxy) order; null: no role
    TArray<void*> m_models;         // their models (Host::roleModel); null: none
    TArray<unsigned> m_chosen;
    CLcSequence* m_root = nullptr;
    // The running action's clock, its limit and alarm (GetClock), null
    // while the frames go through the tree.
    float* m_clock = nullptr;
    float m_clockLimit = 0, m_clockAlarm = 0;
    LcCharacter m_star;
    TArray<LcCharacter> m_party;
    bool m_haveStar = false;
    uint32_t m_starAgentId = UINT32_MAX;
    uint32_t m_mood = LC_MOOD_NONE;
    struct Pose {
        void* model;
        uint32_t channel;
        uint64_t animation;
    };
    TArray<Pose> m_poses;  // the looping poses played on the role models
    LcActorState m_places[2][2];
    bool m_placeSet[2][2] = {};
    bool m_paused = false;
    uint32_t m_conditionResults = 0;
    bool m_useProxies = false;
    bool m_loggedCheck = false;
    TextRequest m_textRequests[8];
};

// The scene's names of the selector texts ("LcText01" to "LcText08"): the
// selector of a name, 0 for others.
unsigned LcTextSelector(uint64_t name);

}  // namespace CinematicClient
