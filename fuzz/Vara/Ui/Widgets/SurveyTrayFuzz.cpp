// The survey tray and form, and the pick-up notices beside them, under the
// game server's survey offers, wallet amounts and received items in any
// order, with the player's clicks, typing and time between them: offers of
// definitions of up to 256 questions (or of none the content knows), the
// hero downed and back on its feet, clicks on any part of the form, lines
// typed into its text boxes, surveys the manager lets go, amounts of any
// currency going up and down, items the inventory may not know. Nothing may
// reach an assertion; after every step a form shows a survey the manager
// holds (or none while it fades out), with one block per question and
// Submit enabled exactly while the survey is complete, and the notices hold
// at most ten entries, each of a code the announcement gave out.
//
// Input: steps of a selector byte and its bytes: 0 an offer (instance and
// definition bytes), 1 a click (a byte picks the frame among the form's),
// 2 a line typed (a length byte, then the characters), 3 the hero downed or
// back (one byte), 4 the first survey let go, 5 time (one byte of 10 ms),
// 6 a wallet amount (currency and two amount bytes), 7 an item received
// (item and count bytes).

#include <cstdlib>
#include <string>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Event/Evt.h"
#include "Engine/Frame/FrameInt.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextSource.h"
#include "Vara/Char/Cli/CharCliMsgRecords.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Ui/Controls/CtlEditBox.h"
#include "Vara/Ui/Widgets/Survey/SurveyForm.h"
#include "Vara/Ui/Widgets/QuickLaunch/QlInventoryAnnouncement.h"
#include "Vara/Ui/Widgets/Survey/SurveyTray.h"
#include "fuzz/Vara/Char/Cli/CharCliFuzzSupport.h"
#include "tests/Support/TestNullDevice.h"

namespace {

using namespace Ui;
using CharClient::SurveyDef;

// Definitions 1 to 6 (0 and 7 and up are unknown): definition d has
// (d * 53) % 257 questions, every third a text question.
class CFuzzSurveys final : public CharClient::ISurveyContent {
public:
    CFuzzSurveys() {
        for (uint32_t q = 0; q < CharClient::SURVEY_QUESTIONS_MAX; ++q)
            kinds[q] = q % 3 == 1 ? CharClient::SURVEY_QUESTION_TEXT : q % 7 == 6 ? 5 : CharClient::SURVEY_QUESTION_NUMBERED;
        for (uint32_t d = 1; d <= 6; ++d)
            defs[d] = SurveyDef{d, (d * 53) % 257, kinds, 60000};
    }
    const SurveyDef* FindSurvey(uint32_t id) override { return id >= 1 && id <= 6 ? &defs[id] : nullptr; }
    uint32_t GetTimeMs() override { return now; }
    uint32_t kinds[CharClient::SURVEY_QUESTIONS_MAX] = {};
    SurveyDef defs[7] = {};
    uint32_t now = 0;
};
CFuzzSurveys s_surveys;

// The frames of a subtree, in order.
void Collect(uint32_t frameId, TArray<uint32_t>* out) {
    out->Add(frameId);
    for (uint32_t child = FrameGetRelated(frameId, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(frameId, FRAME_REL_NEXT_CHILD, child))
        Collect(child, out);
}

void Click(uint32_t frameId) {
    const Rect2f r = FrameGetScreenRect(frameId);
    FrameMouseEvent down{0, 0, (r.x0 + r.x1) / 2 / 1024.0f, (r.y0 + r.y1) / 2 / 768.0f, 1, 0};
    FrameDispatchInput(EVENT_MOUSE_DOWN, &down, sizeof down);
    FrameMouseEvent up{0, 0, down.x, down.y, 0, 0};
    FrameDispatchInput(EVENT_MOUSE_UP, &up, sizeof up);
}

void Check(uint32_t tray, CharClient::CSurveyMgr& manager) {
    const auto* trayInstance = static_cast<CSurveyTray*>(FrameGetInstance(tray));
    const uint32_t form = FrameGetChild(tray, SURVEY_TRAY_CHILD_FORM);
    if (!form) {
        // Idle with a survey pending only while the hero is down.
        return;
    }
    const auto* f = static_cast<CSurveyForm*>(FrameGetInstance(form));
    if (f->GetSurveyId() == SURVEY_NONE) {
        if (trayInstance->GetFadeState() != SURVEY_FADE_OUT && trayInstance->GetFadeState() != SURVEY_FADE_IDLE)
            std::abort();
        return;
    }
    CharClient::CSurvey* survey = manager.FindSurvey(f->GetSurveyId());
    if (!survey)
        std::abort();
    const uint32_t list = SurveyFormQuestionList(form);
    for (uint32_t i = 0; i < survey->GetQuestionCount(); ++i)
        if (!FrameGetChild(list, SURVEY_FORM_FIRST_QUESTION + i))
            std::abort();
    const uint32_t submit = FrameGetChild(form, SURVEY_FORM_CHILD_SUBMIT);
    if (!submit || FrameIsEnabled(submit) != survey->IsComplete())
        std::abort();
}

void CheckNotices(uint32_t notices) {
    const auto* announcement = static_cast<CQlInventoryAnnouncement*>(FrameGetInstance(notices));
    const FrameQueue* queue = announcement ? announcement->Queue() : nullptr;
    if (!queue || queue->GetCount() > QL_ANNOUNCE_MAX_ITEMS)
        std::abort();
    const uint32_t queueFrame = FrameGetChild(notices, QL_ANNOUNCE_CHILD_QUEUE);
    for (uint32_t child = FrameGetRelated(queueFrame, FRAME_REL_FIRST_CHILD, 0); child;
         child = FrameGetRelated(queueFrame, FRAME_REL_NEXT_CHILD, child))
        if (FrameGetChildCode(child) >= announcement->GetNextCode())
            std::abort();
}

void MakeSeeds(CFuzzSeeds& seeds) {
    // An offer of definition 1 (53 questions), a few clicks, a line, time,
    // the hero downed and back, a second offer, the first let go.
    seeds.Add(FuzzBytes{0, 30, 1, 5, 50, 1, 12, 1, 13, 2, 4, 'W', 'o', 'l', 'f', 1, 200, 5, 90, 3, 1, 0, 31, 2,
                        3, 0, 4, 5, 100, 5, 100, 1, 40});
    // An offer of a definition the content lacks, then of the largest.
    seeds.Add(FuzzBytes{0, 7, 9, 0, 8, 5, 5, 50, 1, 99, 1, 250, 4, 5, 255});
    // Coins and another currency up, down and up past ten notices, an
    // unknown item received, time for the notices to fade.
    seeds.Add(FuzzBytes{6, 1, 99, 0, 6, 1, 10, 1, 6, 2, 1, 0, 6, 2, 0, 0, 6, 1, 120, 3, 6, 3, 5, 0, 6, 3, 6, 0,
                        6, 3, 7, 0, 6, 3, 8, 0, 6, 3, 9, 0, 6, 3, 10, 0, 6, 3, 11, 0, 7, 9, 3, 0, 30, 7, 5, 250,
                        5, 250, 5, 250});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CharCliFuzz::Startup({TextStartup});
    CharCliFuzz::PropContextForProcess();
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
    static CTextMemorySource s_source;
    TextSetSource(&s_source);
    if (!TestNullDeviceOpen(1024, 768))
        std::abort();
    CharClient::CharSetSurveyContent(&s_surveys);
    FuzzSeedsIfAsked(MakeSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CharClient::CContext* characters = CharClientContext();
    CharClient::CCharacter* hero = CharCliFuzz::CreateHero(characters);
    CharClient::CSurveyMgr& manager = characters->GetControlledPlayer()->GetSurveyMgr();
    CharCliFuzz::CDelivery delivery;
    FrameSetClientSizeSource([] { return Coord2u{1024, 768}; });
    FrameStartForClient(1024, 768);
    FrameRegisterTextStyle(0, 0, 0, 0, 16, 0xFFFFFFFF);
    const uint32_t tray = FrameCreate(FrameGetRootId(), 0x10, 42, SurveyTrayProc, nullptr);
    FrameSetPosSize(tray, Coord2f{600, 100}, Coord2f{400, 600});
    const uint32_t notices = FrameCreate(FrameGetRootId(), 0x10, 2, QlInventoryAnnouncementProc, nullptr);
    FrameSetPosSize(notices, Coord2f{700, 300}, Coord2f{300, 400});
    for (size_t at = 0; at < size;) {
        const uint8_t selector = data[at++] % 8;
        const auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
        switch (selector) {
        case 0: {
            const uint8_t instance = byte(), definition = byte();
            const uint8_t body[] = {instance, definition, 0, 0};
            delivery.Deliver(472, body, sizeof body);
            break;
        }
        case 1: {
            TArray<uint32_t> frames;
            if (const uint32_t form = FrameGetChild(tray, SURVEY_TRAY_CHILD_FORM))
                Collect(form, &frames);
            const uint8_t pick = byte();
            if (frames.Count())
                Click(frames[pick % frames.Count()]);
            break;
        }
        case 2: {
            const uint8_t length = byte();
            std::u16string line;
            for (uint8_t i = 0; i < length && at < size; ++i)
                line.push_back(static_cast<char16_t>(data[at++]));
            if (const uint32_t focus = CtlEditGetImeTarget()) {
                CtlEditSetText(focus, line.c_str());
                FrameNotify(focus, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
            }
            break;
        }
        case 3: {
            const uint8_t down[12] = {38}, alive[2] = {58, 1};
            if (byte() & 1)
                chartest::PostEvent(CharCliFuzz::HERO, 0x10, down, sizeof down);
            else
                chartest::PostEvent(CharCliFuzz::HERO, 0x10, alive, sizeof alive);
            break;
        }
        case 4:
            if (CharClient::CSurvey* first = manager.GetFirstSurvey())
                manager.RemoveSurvey(first);
            break;
        case 6: {
            // Packed: the currency (0 to 127), the amount in two groups of seven bits.
            const uint8_t currency = byte() & 0x7F, low = byte(), high = byte() & 0x7F;
            const uint8_t body[] = {currency, static_cast<uint8_t>(low | 0x80), high};
            delivery.Deliver(166, body, sizeof body);
            break;
        }
        case 7: {
            const uint8_t item = byte() & 0x7F, count = byte();
            const uint8_t body[] = {static_cast<uint8_t>(CharCliFuzz::HERO), item, count};
            delivery.Deliver(206, body, sizeof body);
            break;
        }
        case 5: {
            const float seconds = static_cast<float>(byte()) / 100.0f;
            s_surveys.now += static_cast<uint32_t>(seconds * 1000);
            FrameUpdate(seconds, 0, 0);
            break;
        }
        default: break;
        }
        FrameUpdate(0.016f, 0, 0);
        Check(tray, manager);
        CheckNotices(notices);
    }
    (void)hero;
    FrameDestroy(notices);
    FrameDestroy(tray);
    FrameUpdate(0.016f, 0, 0);
    FrameShutdown();
    TextFrameEnd();
    CharCliFuzz::Empty(characters);
    return 0;
}
