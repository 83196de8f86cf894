// The HUD tray's pages of vl2-ui-dump --hud: the survey form the server's
// offer raises over the controlled player (answered by clicks and keys,
// then declined and faded out), the pick-up notices of its wallet's gains,
// the interact prompt over each kind of target, the reconnect prompt's
// countdown, the self meters (and the mode region's hearts and bar) at
// a few health and endurance levels, and the combat HUD's key prompt and
// centre meter wiping in and out. After each step the frame tree and the draw
// list are printed, as the other pages do.

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Ui/Controls/CtlDialog.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Ui/Widgets/AgentStatus/AsMetersSab.h"
#include "Vara/Ui/Widgets/AgentStatus/AsSelfMeters.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlInventoryAnnouncement.h"
#include "Vara/Ui/Widgets/Hud/HudKeyPrompt.h"
#include "Vara/Ui/Widgets/Hud/HudPanels.h"
#include "Vara/Ui/Widgets/InteractButton/InteractButton.h"
#include "Vara/Ui/Widgets/Reconnect/ReconnectPrompt.h"
#include "Vara/Ui/Widgets/Survey/SurveyForm.h"
#include "Vara/Ui/Widgets/Survey/SurveyTray.h"
#include "tests/Peers/MsgPeer.h"
#include "tests/Vara/Char/Cli/CharCliTestSupport.h"
#include "tools/UiDump/UiDumpHud.h"
#include "tools/UiDump/UiDumpShared.h"

using namespace uidump;

namespace {

// The ids tie the survey page's feeds together: player 4 controls character 60, and both the
// created character's key and the messages must use the same pair. TRAY_SCENE is the child code of
// the frame that all pages are built under.
constexpr uint32_t TRAY_PLAYER = 4, TRAY_HERO = 60, TRAY_SCENE = 31;
constexpr uint32_t TEXT_TITLE = 700200, TEXT_RATE = 700201, TEXT_WORDS = 700202, TEXT_AGAIN = 700203;

// Any page that prints words relies on its text id being present here. ReconnectPage, for one,
// decodes entry 48580 directly. The %str1% and %num1% marks are places to be filled when a text is
// shown.
constexpr TextEntry TEXTS[] = {
    {Ui::SURVEY_TEXT_SUBMIT, u"Submit"},
    {Ui::SURVEY_TEXT_DECLINE, u"No thanks"},
    {Ui::SURVEY_TEXT_OPTION, u"%num1%"},
    {TEXT_TITLE, u"Tell us about the meadow"},
    {TEXT_RATE, u"How did the fight feel?"},
    {TEXT_WORDS, u"Anything else?"},
    {TEXT_AGAIN, u"Would you play it again?"},
    {57439, u"%str1% [%str2%]"},
    {49787, u"%str1%"},
    {46686, u"Interact"},
    {47476, u"Attack"},
    {48703, u"Loot"},
    {46321, u"Pick up %str1%"},
    {48103, u"Use"},
    {49119, u"%str1%:%str2%"},
    {48580, u"The connection to the game was lost."},
    {47921, u"Reconnect"},
    {49370, u"Leave"},
    {Ui::HUD_KEY_PROMPT_TEXT, u"Press [%str1%]"},
};

// One survey: a rating, a line of text, another rating.
class CTraySurveys final : public CharClient::ISurveyContent {
public:
    // Id 4 is the survey number that the offer in SurveyPage carries, so the two must change
    // together. Any other id gets null.
    const CharClient::SurveyDef* FindSurvey(uint32_t id) override { return id == 4 ? &def : nullptr; }
    uint32_t GetTimeMs() override { return nowMs; }

    // The kinds and texts run in parallel by index: question 0 is numbered and worded by
    // TEXT_RATE, question 1 takes typed text under TEXT_WORDS, question 2 is numbered under
    // TEXT_AGAIN. PrintSurvey reads the answers by this same order.
    const uint32_t kinds[3] = {CharClient::SURVEY_QUESTION_NUMBERED, CharClient::SURVEY_QUESTION_TEXT,
                               CharClient::SURVEY_QUESTION_NUMBERED};
    const uint32_t texts[3] = {TEXT_RATE, TEXT_WORDS, TEXT_AGAIN};
    const CharClient::SurveyDef def{4, 3, kinds, 60000, TEXT_TITLE, texts};
    uint32_t nowMs = 0;
};
CTraySurveys s_surveys;

uint32_t s_nowMs = 0;
// Time moves in fixed 50 ms steps, and both clocks are set before the frame update so that
// whatever reads them during it sees the new time. The count is never reset, so it runs on from
// page to page.
void Run(float seconds) {
    // The small margin absorbs the rounding that builds up in t. Run(0.1f) takes its steps at 0
    // and 0.05 and stops at about 0.1, where a plain comparison might let a third step through.
    for (float t = 0; t < seconds - 1e-4f; t += 0.05f) {
        s_nowMs += 50;
        s_surveys.nowMs = s_nowMs;
        FrameUpdate(0.05f, 0, 0);
    }
}

Coord2f Centre(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    return Coord2f{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}
// The position is read from the frame's rectangle at the moment of the click, so the frame must
// already be laid out. The pointer is moved there first, then pressed and released at the same
// point. Callers let time run before they print the result.
void Click(uint32_t frameId) {
    const Coord2f at = Centre(frameId);
    MoveTo(at);
    Mouse(EVENT_MOUSE_DOWN, 0, at);
    Mouse(EVENT_MOUSE_UP, 0, at);
}

void PrintSurvey(CharClient::CSurveyMgr& manager, uint32_t instance) {
    // The survey is looked up again by instance on each call instead of being held by the caller,
    // because declining makes the manager drop it. The second print then reports that it is gone
    // and touches no stale pointer.
    CharClient::CSurvey* survey = manager.FindSurvey(instance);
    if (!survey) {
        std::printf("-- survey %u: gone from the manager\n", instance);
        return;
    }
    std::printf("-- survey %u: answers %u, \"%s\", %u; complete %s\n", instance, survey->GetAnswer(0),
                uidump::Narrow(survey->GetTextAnswer(1)).c_str(), survey->GetAnswer(2), survey->IsComplete() ? "yes" : "no");
}

CTextTable s_texts;
// This is called twice: once before any page runs, and again in SurveyPage after the client has
// started. The table object is file-level, so it outlives both uses.
void PublishTexts() { s_texts.Publish(TEXTS, sizeof TEXTS / sizeof TEXTS[0]); }

// Configuration entry 101 names the coins: currency 1.
class CTrayConfig final : public IContentConfigTable {
public:
    const ContentValueCell* GetValue(uint32_t entry) override {
        // Other entries get null. The answer points at the member cell, so it stays usable only
        // while this object lives and is rewritten by the next successful call.
        if (entry != Ui::QL_ANNOUNCE_COIN_CONFIG)
            return nullptr;
        cell = ContentValueInitInteger(1);
        return &cell;
    }
    ContentValueCell cell = {};
};

// The pick-up notices over the controlled player's wallet: coins by the
// server's amounts (message 166), a gain of another currency, a loss.
void NoticesPage(uint32_t scene, CLocalCharClient& client) {
    CTrayConfig config;
    // The table is a local object, so it has to be unset before this function returns; otherwise
    // the configuration would keep a pointer into a dead stack frame.
    ContentConfigSetTable(&config);
    const uint32_t notices = FrameCreate(scene, 0x10, 2, Ui::QlInventoryAnnouncementProc, nullptr);
    FrameSetPosSize(notices, Coord2f{700, 120}, Coord2f{300, 520});
    // Each message carries the new balance, and the notice shows the difference from the last one.
    // Currency 1 goes 99, 199, 10199, 10000, which is gains of 99, 100 and 10000 and then a loss
    // of 199. Currency 2 goes 1, 4, which is gains of 1 and 3.
    for (const auto& [currency, amount] : {std::pair{1u, 99u}, {1u, 199u}, {1u, 10199u}, {1u, 10000u}, {2u, 1u}, {2u, 4u}})
        client.Feed(MsgPeerWriter(166).Packed(currency).Packed(amount));
    Run(1.0f);
    Step("pick-up notices: coins 99, 100 and 10 000 (their three piles), a loss of 199 told nothing, another "
         "currency's 1 and 3");
    const uint32_t queue = FrameGetChild(notices, Ui::QL_ANNOUNCE_CHILD_QUEUE);
    // Six balances are fed but one of them is a loss, so five codes are asked for. A code with no
    // readable entry is passed over in silence.
    for (uint32_t code = 0; code < 5; ++code) {
        Ui::QlAnnounceEntryFacts facts;
        if (Ui::QlAnnounceEntryRead(FrameGetChild(queue, code), &facts))
            std::printf("-- notice %u: %s, count %u, icon %u\n", code,
                        facts.kind == Ui::QlAnnounceCoinEntryProc ? "coins" : "currency", facts.count, facts.icon);
    }
    Run(6.0f);
    Step("pick-up notices six seconds on: the queue has let the first go in turn");
    // The notices frame goes first, followed by an update, and only then is the configuration
    // unset, so the frame never outlives the table it was run with.
    FrameDestroy(notices);
    FrameUpdate(0, 0, 0);
    ContentConfigSetTable(nullptr);
}

// The order matters here: the client must run before messages can be fed, the player must control
// a character before its survey manager can be reached, and the tray must stand before the offer
// arrives. The same client then serves NoticesPage, whose gains belong to this player's wallet, so
// it is stopped last.
void SurveyPage(uint32_t scene) {
    TextStartup();
    CLocalCharClient client;
    if (!client.Start()) {
        std::printf("the local game connection did not start\n");
        return;
    }
    // The texts again, in the client's property context.
    PublishTexts();
    // The content goes in before the offer is fed, so that survey 4 can be found when the message
    // names it. It is taken out again after the tray has been destroyed.
    CharClient::CharSetSurveyContent(&s_surveys);
    // The player and its controlled character, as the server announces them.
    client.Feed(MsgPeerWriter(313).Packed(TRAY_PLAYER).String(u"Hero").Raw(std::string(16, '\x5A')).Packed(7));
    // The character's key joins the player flag with player id 4. Messages 319 and 320 then pair
    // that same player with agent 60.
    chartest::CreateChar(TRAY_HERO, CHAR_KEY_PLAYER | TRAY_PLAYER);
    client.Feed(std::string(MsgPeerWriter(136).Packed(TRAY_HERO)) +
                std::string(MsgPeerWriter(319).Packed(TRAY_PLAYER).Packed(TRAY_HERO)) +
                std::string(MsgPeerWriter(320).Packed(TRAY_PLAYER).Packed(TRAY_HERO)));
    // Null means that the messages above did not produce a controlled player. The page then stops
    // the client and gives up, which also skips the notices.
    CharClient::CPlayer* player = CharClientContext()->GetControlledPlayer();
    if (!player) {
        std::printf("no controlled player\n");
        client.Stop();
        return;
    }
    CharClient::CSurveyMgr& manager = player->GetSurveyMgr();
    const uint32_t tray = FrameCreate(scene, 0x10, 42, Ui::SurveyTrayProc, nullptr);
    FrameSetPosSize(tray, Coord2f{640, 200}, Coord2f{360, 540});
    // The offer (message 472): instance 30 of survey 4.
    client.Feed(MsgPeerWriter(472).Packed(30).Packed(4).String(u""));
    // Four steps are enough for the form to appear while it is still early in its life. A further
    // 1.5 s runs before anything on it is clicked.
    Run(0.2f);
    Step("survey form: the server's offer fades the form in at the tray's top right (title, a rating row, a text "
         "box, a rating row; Submit disabled)");
    Run(1.5f);
    const uint32_t form = FrameGetChild(tray, Ui::SURVEY_TRAY_CHILD_FORM);
    const uint32_t list = Ui::SurveyFormQuestionList(form);
    // Options are named by the number on their face, from 1, while child codes start at 0. So
    // option(0, 4) finds child 3 of the first question's rating row. Questions are offset by
    // SURVEY_FORM_FIRST_QUESTION within the list.
    const auto option = [&](uint32_t question, uint32_t number) {
        return FrameGetChild(FrameGetChild(FrameGetChild(list, Ui::SURVEY_FORM_FIRST_QUESTION + question),
                                           Ui::SURVEY_QUESTION_CHILD_RATING),
                             number - 1);
    };
    Click(option(0, 4));
    const uint32_t box = FrameGetChild(FrameGetChild(list, Ui::SURVEY_FORM_FIRST_QUESTION + 1),
                                       Ui::SURVEY_QUESTION_CHILD_ANSWER);
    // The box is clicked before typing so that the keys go to it. The line is then sent one
    // character at a time, as a player would enter it.
    Click(box);
    for (char16_t c : std::u16string(u"More wolves"))
        Type(c);
    Click(option(2, 5));
    Run(0.1f);
    Step("survey form answered: option 4 of the first question, a line typed, option 5 of the last; Submit enabled");
    PrintSurvey(manager, 30);
    // The answers have been printed just above, while the manager still holds the survey. After
    // this click the same call should report it gone, although the form itself is still on screen
    // fading.
    Click(FrameGetChild(form, Ui::SURVEY_FORM_CHILD_DECLINE));
    Run(0.1f);
    Step("survey form declined: the manager lets the survey go, the form fades out");
    PrintSurvey(manager, 30);
    Run(1.0f);
    Step("survey form gone");
    FrameDestroy(tray);
    FrameUpdate(0, 0, 0);
    CharClient::CharSetSurveyContent(nullptr);
    NoticesPage(scene, client);
    client.Stop();
}

// The interact prompt's reader: the case the page shows.
Ui::InteractFacts s_interact;
void InteractPage(uint32_t scene) {
    // The reader captures nothing and copies file-level facts, so a case is changed simply by
    // assigning s_interact before the next frames run. It is removed once the prompt has been
    // destroyed.
    Ui::InteractButtonSetReader([](Ui::InteractFacts* out) {
        *out = s_interact;
        return true;
    });
    const uint32_t prompt = FrameCreate(scene, 0x10, 9, Ui::InteractButtonProc, nullptr);
    FrameSetPosSize(prompt, Coord2f{390, 420}, Coord2f{Ui::INTERACT_WIDTH, Ui::INTERACT_HEIGHT});
    struct Case {
        const char* what;
        Ui::InteractFacts facts;
    };
    // The cases are built by copying and then changing a few fields. The attack, loot and item
    // cases all keep target 70 from the first one, and badLoot is the loot case with type 9 in
    // place of 1. The last case keeps its default values.
    Ui::InteractFacts talk;
    talk.available = true, talk.target = 70;
    Ui::InteractFacts attack = talk;
    attack.attackable = true;
    Ui::InteractFacts loot = talk;
    loot.lootable = true, loot.lootType = 1;
    Ui::InteractFacts item = talk;
    item.kind = Ui::INTERACT_KIND_ITEM, item.itemName = u"Wolf Pelt";
    Ui::InteractFacts badLoot = loot;
    badLoot.lootType = 9;
    Ui::InteractFacts none;
    // One prompt frame serves all the cases, so the wipe state printed for each follows from the
    // case before it. Reordering the list can therefore change the output.
    for (const Case& c : {Case{"a character to talk to", talk}, Case{"an enemy", attack},
                          Case{"a lootable body (UI flag 1 off)", loot}, Case{"an item on the ground", item},
                          Case{"a loot type the client has no words for: nothing", badLoot},
                          Case{"no target: the prompt wipes out", none}}) {
        s_interact = c.facts;
        Run(0.6f);
        TArray<char16_t> text;
        // The text array may come back empty, as for a prompt that has nothing to say, so its
        // count is checked before its data is used.
        CtlTextGetDecodedText(FrameGetChild(prompt, Ui::INTERACT_CHILD_TEXT), &text);
        const auto* button = static_cast<Ui::CInteractButton*>(FrameGetInstance(prompt));
        std::printf("-- interact prompt, %s: art 0x%X, wipe state %u, text \"%s\"\n", c.what,
                    button->GetOffer().art, button->GetWipeState(), text.Count() ? uidump::Narrow(text.Data()).c_str() : "");
    }
    Step("interact prompt: its last case");
    FrameDestroy(prompt);
    FrameUpdate(0, 0, 0);
    Ui::InteractButtonSetReader(nullptr);
}

void ReconnectPage(uint32_t scene) {
    TArray<char16_t> message;
    // The message is decoded from the published table, which must therefore be in place before
    // this page runs. The buffer is a local that lives until the page has been destroyed.
    TextSetBufferStr(&message, 48580);
    const uint32_t prompt = Ui::ReconnectPromptCreate(scene, 7, true, message.Data());
    FrameSetPosSize(prompt, Coord2f{300, 300}, Coord2f{440, 250});
    // The countdown and the buttons are children of the dialog's page frame and not of the dialog
    // itself, so lookups by child code start here.
    const uint32_t page = CtlDialogGetPageFrame(prompt);
    Run(0.1f);
    // The tenth of a second run before the loop puts each reading just past a whole second: 0.1,
    // 1.1, 2.1 and 3.1. The tree is printed at 1.1 while it is counting, and again after the loop
    // at 4.1.
    for (int second = 0; second < 4; ++second) {
        TArray<char16_t> text;
        // A missing countdown leaves the text empty, and that is what prints as "(gone)". The
        // Reconnect button is read beside it so the two can be compared second by second.
        if (const uint32_t countdown = FrameGetChild(page, Ui::RECONNECT_CHILD_COUNTDOWN))
            CtlTextGetDecodedText(countdown, &text);
        std::printf("-- reconnect prompt after %d.1 s: countdown \"%s\", Reconnect %s\n", second,
                    text.Count() ? uidump::Narrow(text.Data()).c_str() : "(gone)",
                    FrameIsEnabled(FrameGetChild(page, Ui::RECONNECT_CHILD_FIRST)) ? "enabled" : "disabled");
        if (second == 1)
            Step("reconnect prompt counting down");
        Run(1.0f);
    }
    Step("reconnect prompt ready");
    FrameDestroy(prompt);
    FrameUpdate(0, 0, 0);
}

// The orb and the arc at a few readings.
Ui::AgentStatus::AsSelfReadings s_readings;
void MetersPage(uint32_t scene) {
    // The reader ignores the agent it is asked about and hands out s_readings. Binding a panel to
    // agent 1 below therefore needs no such agent to exist.
    Ui::AgentStatus::AsSelfMetersSetReader([](uint32_t, Ui::AgentStatus::AsSelfReadings* out) {
        *out = s_readings;
        return true;
    });
    const uint32_t health = FrameCreate(scene, 0, 1, Ui::AgentStatus::AsSelfMetersHealthProc, nullptr);
    const uint32_t endurance = FrameCreate(scene, 0, 2, Ui::AgentStatus::AsSelfMetersEnduranceProc, nullptr);
    // The orb and the arc are given the same rectangle, since they are drawn as one piece of the
    // HUD.
    FrameSetPosSize(health, Coord2f{440, 20}, Coord2f{140, 140});
    FrameSetPosSize(endurance, Coord2f{440, 20}, Coord2f{140, 140});
    for (uint32_t frame : {health, endurance}) {
        uint32_t agent = 1;
        FrameSendMsg(frame, Ui::HUD_PANEL_MSG_BIND, &agent, nullptr);
    }
    struct Level {
        float health, endurance;
        uint32_t segments;
    };
    for (const Level& l : {Level{1.0f, 1.0f, 2}, Level{0.69f, 0.5f, 2}, Level{0.2f, 0.3f, 4}}) {
        // Clearing the readings first keeps a value of the previous level from carrying over into
        // fields that this level does not set.
        s_readings = Ui::AgentStatus::AsSelfReadings{};
        s_readings.hasHealth = true;
        s_readings.health = s_readings.exact = l.health;
        // Health is given both as a fraction and as points. For the second level, 0.69 becomes 690
        // of 1000. The segment fraction is the share of the arc that one segment takes, so four
        // segments give 0.25.
        s_readings.current = l.health * 1000, s_readings.maximum = 1000;
        s_readings.endurance = l.endurance, s_readings.segments = l.segments;
        s_readings.segmentFraction = 1.0f / static_cast<float>(l.segments);
        s_readings.canDodge = true;
        Run(1.0f);
        char what[96];
        std::snprintf(what, sizeof what, "self meters: health %.2f, endurance %.2f in %u segments", l.health,
                      l.endurance, l.segments);
        Step(what);
        PrintArt(health);
        PrintArt(endurance);
    }
    FrameDestroy(health);
    FrameDestroy(endurance);
    // The mode region's hearts and endurance bar over the same readings.
    const uint32_t hearts = FrameCreate(scene, 0, 3, Ui::AgentStatus::AsMetersSabHealthProc, nullptr);
    const uint32_t bar = FrameCreate(scene, 0, 4, Ui::AgentStatus::AsMetersSabEnduranceProc, nullptr);
    FrameSetPosSize(hearts, Coord2f{360, 20}, Coord2f{288, 48});
    FrameSetPosSize(bar, Coord2f{360, 72}, Coord2f{288, 16});
    for (uint32_t frame : {hearts, bar}) {
        uint32_t agent = 1;
        FrameSendMsg(frame, Ui::HUD_PANEL_MSG_BIND, &agent, nullptr);
    }
    // Here points come first and the fraction follows from them: 45 of 50 gives 0.9 and 130 of 130
    // gives 1.0. The maximum must not be zero. Only the first element names its type; the second
    // converts to the same tuple.
    for (const auto& [current, maximum, endurance] : {std::tuple{45.0f, 50.0f, 0.5f}, {130.0f, 130.0f, 1.0f}}) {
        s_readings = Ui::AgentStatus::AsSelfReadings{};
        s_readings.hasHealth = true;
        s_readings.current = current, s_readings.maximum = maximum;
        s_readings.health = s_readings.exact = current / maximum;
        s_readings.endurance = endurance;
        Run(0.1f);
        char what[96];
        std::snprintf(what, sizeof what, "retro hearts: health %.0f of %.0f; endurance bar %.2f", current, maximum,
                      endurance);
        Step(what);
        PrintArt(hearts);
        PrintArt(bar);
    }
    FrameDestroy(hearts);
    FrameDestroy(bar);
    FrameUpdate(0, 0, 0);
    // The hearts and the bar were fed by the reader set at the top of this page, so it can be
    // removed only after all four panels are gone.
    Ui::AgentStatus::AsSelfMetersSetReader(nullptr);
}

// The key prompt wiping in (its words only in the last 15 %), shown, and
// out; the centre meter full at 0.6, then its value running on from two
// samples, then gone.
void KeyPromptPage(uint32_t scene) {
    const uint32_t frame = FrameCreate(scene, 48, Ui::HUD_CHILD_KEY_PROMPT, Ui::HudKeyPromptProc, nullptr);
    FrameSetPosSize(frame, Coord2f{390, 420}, Coord2f{Ui::HUD_KEY_PROMPT_WIDTH, Ui::HUD_KEY_PROMPT_HEIGHT});
    auto* prompt = static_cast<Ui::CHudKeyPrompt*>(FrameGetInstance(frame));
    // The words frame is looked up afresh for each line and its opacity is printed beside its
    // text, because the prompt can hold its words while they are still invisible.
    const auto say = [&](const char* what) {
        TArray<char16_t> text;
        const uint32_t words = FrameGetChild(frame, Ui::HUD_KEY_PROMPT_CHILD_TEXT);
        CtlTextGetDecodedText(words, &text);
        std::printf("-- key prompt %s: wipe state %u, %s, text \"%s\" at opacity %.2f\n", what, prompt->GetWipeState(),
                    prompt->IsArmed() ? "armed" : "not armed", text.Count() ? uidump::Narrow(text.Data()).c_str() : "",
                    FrameGetOpacity(words));
    };
    // The times are chosen to catch each stage: 0.35 s lands inside the wipe in and a further 0.1
    // s ends it. After Hide, one 50 ms step lands inside the wipe out and half a second more
    // completes it.
    prompt->Show();
    Run(0.35f);
    say("wiping in");
    Run(0.1f);
    say("shown");
    Step("key prompt shown");
    prompt->Hide();
    Run(0.05f);
    say("wiping out");
    Run(0.5f);
    say("wiped out");
    FrameDestroy(frame);
    const uint32_t bar = FrameCreate(scene, 48, Ui::HUD_CHILD_METER, Ui::HudMeterProc, nullptr);
    FrameSetPosSize(bar, Coord2f{256, 140}, Coord2f{Ui::HUD_METER_WIDTH, Ui::HUD_METER_HEIGHT});
    auto* meter = static_cast<Ui::CHudMeter*>(FrameGetInstance(bar));
    // The first sample is given before the meter is shown. The half second run next also sets the
    // spacing to the second sample, 0.50, and so the pace at which the value goes on.
    meter->Sample(0.6f);
    meter->ShowFull();
    Run(0.5f);
    std::printf("-- centre meter full at 0.60: wipe state %u, shows %.2f\n", meter->GetWipeState(), meter->GetShown());
    Step("centre meter full at 0.6");
    PrintArt(bar);
    meter->Sample(0.5f);
    Run(0.1f);
    // The run sits inside the argument, and the comma makes it finish before the value is read.
    // With the 0.1 s above, that is 1.1 s without a new sample, so the figure shown comes from the
    // two samples alone.
    std::printf("-- centre meter sampled 0.50 half a second after 0.60, 1.1 s on: shows %.2f\n", (Run(1.0f), meter->GetShown()));
    meter->Hide();
    Run(0.5f);
    std::printf("-- centre meter hidden: wipe state %u, %s\n", meter->GetWipeState(), FrameIsShown(bar) ? "shown" : "not shown");
    FrameDestroy(bar);
    FrameUpdate(0, 0, 0);
}

}  // namespace

// Every page builds its frames under one scene frame and removes them before the next starts, so
// no page's tree shows up in another's dump. The texts and the clock have to be ready before the
// first page.
void UiDumpHudTrayRun() {
    PublishTexts();
    // Fades and wipes follow the counter that Run advances instead of real time, which keeps the
    // output the same from run to run. The clock is taken away only after the scene is gone.
    FrameSetTweenClock([] { return s_nowMs; });
    const uint32_t scene = FrameCreate(FrameGetRootId(), 0, TRAY_SCENE, FrameDefaultProc, nullptr);
    FrameSetPosSize(scene, Coord2f{0, 0}, FrameGetScreenSize());
    MetersPage(scene);
    KeyPromptPage(scene);
    InteractPage(scene);
    ReconnectPage(scene);
    SurveyPage(scene);
    FrameDestroy(scene);
    FrameUpdate(0, 0, 0);
    FrameSetTweenClock(nullptr);
}
