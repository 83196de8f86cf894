// The launcher's page handlers, their argument errors and the events they
// and the login context's notifications raise, through the recording view.

#include "Vara/Launcher/Launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Language.h"
#include "Vara/Login/LoginRemember.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"
#include "tests/Support/TestDataHome.h"
#include "tests/Vara/Launcher/LauncherRecordingView.h"

using namespace LoginClient;

namespace {

// Narrows each UTF-16 unit with a plain cast, so only ASCII text survives; that is enough for the
// names, paths and addresses the tests log. A null pointer gives an empty string, because the loop
// tests the pointer before it reads through it.
std::string Ascii(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// State behind the fake services. The lambdas below capture nothing, so they find their settings
// and their log here through s_world. The calls list keeps the order in which services were used,
// and tests compare it whole, so one extra or missing call fails them.
struct World {
    std::vector<std::string> calls;
    bool connected = true;
    // Starts at 0 while the territory service answers 3, so a fresh world counts as not having
    // accepted the agreement until acceptAgreement stores the 3.
    uint32_t accepted = 0;
    int language = 0;
    bool installed = false;
    bool installStarts = true;
    // The folders the chooser answers in turn (then: cancelled).
    std::vector<std::u16string> picks;
    std::vector<std::u16string> minSpecFailures;
    // The driver the graphics device reports as faulty (none: empty).
    std::vector<const char*> badDriver;
};
// Points at the running test's world. SetUp sets it before any service is installed and TearDown
// clears it after the services are removed; a fake called outside that span would read through
// null.
World* s_world = nullptr;

LoginServices LoginSide() {
    LoginServices services{};
    // Logs name, password and flags separated by spaces. A null password is logged as "hash" and
    // the hash's byte count, while an empty one leaves two spaces in a row, as in "login ann  3".
    services.beginLogin = [](const char16_t* name, const char16_t* password, const uint8_t*, unsigned hashBytes,
                             uint32_t flags, uint32_t, bool) {
        s_world->calls.push_back("login " + Ascii(name) + " " +
                                 (password ? Ascii(password) : "hash" + std::to_string(hashBytes)) + " " +
                                 std::to_string(flags));
    };
    // A token login logs the version and size in place of a password: a 20-byte token of version 1
    // becomes "token1/20".
    services.beginTokenLogin = [](const char16_t* name, uint32_t version, const void*, unsigned bytes, uint32_t flags,
                                  uint32_t) {
        s_world->calls.push_back("login " + Ascii(name) + " token" + std::to_string(version) + "/" +
                                 std::to_string(bytes) + " " + std::to_string(flags));
    };
    services.cancelLogin = [] { s_world->calls.push_back("cancel"); };
    services.acceptAgreement = [](uint32_t territory) {
        s_world->accepted = territory;
        s_world->calls.push_back("accept " + std::to_string(territory));
    };
    services.setMarketingConsent = [](bool consent) {
        s_world->calls.push_back(consent ? "marketing yes" : "marketing no");
    };
    services.territory = [] { return 3u; };
    services.acceptedTerritory = [] { return s_world->accepted; };
    services.getDisplayName = [](char16_t* buffer, unsigned chars) { StrCopy(buffer, u"Ann.1234", chars); };
    return services;
}

LauncherServices LauncherSide() {
    LauncherServices services{};
    services.openUrl = [](const char16_t* url) {
        s_world->calls.push_back("url " + Ascii(url));
        return true;
    };
    services.isConnected = [] { return s_world->connected; };
    // The request id comes from the log's length after the push: with an empty log the first mail
    // gets 40 + 1 = 41. A test that needs a known id must therefore clear calls first.
    services.sendVerifyEmail = [] {
        s_world->calls.push_back("verify mail");
        return 40u + static_cast<uint32_t>(s_world->calls.size());
    };
    services.agreementText = [](int language, TString<char16_t>* text) {
        *text = language == 2 ? u"Accord" : u"Agreement";
    };
    services.setLanguage = [](int language) { s_world->language = language; };
    services.getLanguage = [] { return s_world->language; };
    services.answerPrompts = [](const TString<char16_t>* answers, unsigned count, bool whitelist) {
        std::string text = "prompts";
        for (unsigned i = 0; i < count; ++i)
            text += " " + Ascii(answers[i].Str());
        s_world->calls.push_back(text + (whitelist ? " whitelist" : ""));
    };
    services.isInstalled = [] { return s_world->installed; };
    // Folders under /bad cannot take the installation.
    services.validateInstallFolder = [](char16_t* path, unsigned) {
        s_world->calls.push_back("check " + Ascii(path));
        return Ascii(path).rfind("/bad", 0) != 0;
    };
    services.installInto = [](const char16_t* folder) {
        s_world->calls.push_back("install " + Ascii(folder));
        return s_world->installStarts;
    };
    // The path goes both ways: on entry it is the folder the chooser opens at, which must be
    // logged before the pick overwrites it. Picks are used up from the front; once none is left
    // the answer is false and the path stays as it was.
    services.pickInstallFolder = [](char16_t* path, unsigned chars) {
        s_world->calls.push_back("pick from " + Ascii(path));
        if (s_world->picks.empty())
            return false;
        StrCopy(path, s_world->picks.front().c_str(), chars);
        s_world->picks.erase(s_world->picks.begin());
        return true;
    };
    services.defaultInstallFolder = [](char16_t* path, unsigned chars) { StrCopy(path, u"/home/ann/Games/V2", chars); };
    services.minSpecFailures = [](TArray<TString<char16_t>>* texts) {
        for (const std::u16string& text : s_world->minSpecFailures)
            texts->New() = text.c_str();
    };
    // Warns only when exactly three strings are set, in the order vendor, installed version,
    // recommended version. With any other count it returns false and leaves the three output
    // pointers untouched.
    services.driverWarning = [](const char** vendor, const char** current, const char** recommended) {
        if (s_world->badDriver.size() != 3)
            return false;
        *vendor = s_world->badDriver[0];
        *current = s_world->badDriver[1];
        *recommended = s_world->badDriver[2];
        return true;
    };
    return services;
}

// One page call with a property object built by the caller.
struct Call {
    std::string handler;
    TRef<TwWebArray> args;
};

// Gives each test its own world, recording view and launcher. A test acts as the page by calling
// Page, or as the network by calling FailLogin, then reads the effects from m_world.calls for
// services and from m_view for what the page was told.
class LauncherPage : public TestDataHome {
protected:
    void SetUp() override {
        TestDataHome::SetUp();
        s_world = &m_world;
        LanguageStartup();
        LoginClientStartup();
        LoginClientSetServices(LoginSide());
        LauncherSetServices(LauncherSide());
        m_launcher = LauncherCreate(&m_view);
        m_launcher->SetState(LAUNCHER_STATE_LAUNCHER);
    }
    void TearDown() override {
        LauncherRelease(m_launcher);
        // The login client is reached through a global getter and is not owned by the fixture, so
        // a login still running would make the next test's login be ignored as busy. It is ended
        // while the fake services are still installed.
        if (LoginClientGet()->IsLoggingIn())
            FailLogin(1);
        LoginClientSetServices({});
        LauncherSetServices({});
        LoginRememberEraseToken();
        LoginRememberSetName(u"");
        // A test that stops early leaves no flag or scripted login behind.
        ParamReset();
        s_world = nullptr;
        TestDataHome::TearDown();
    }

    // Wraps the object in an array of one, the parameter count the handlers check for. Tests of
    // wrong counts build or extend the array themselves.
    static TRef<TwWebArray> One(TRef<TwWebObject> object) {
        TRef<TwWebArray> args = TwWebNewArray();
        args->InsertObject(object.Get(), TW_WEB_END);
        return args;
    }
    // Returns the launcher's own answer; when it is false the reason is in m_error. The 128 passed
    // here is that buffer's length in characters, so the two have to change together.
    bool Page(const char* handler, TRef<TwWebObject> object) {
        return m_launcher->OnPageCall(handler, One(object).Get(), m_error, 128);
    }
    bool Page(const char* handler) { return Page(handler, TwWebNewObject()); }
    static TRef<TwWebObject> Login(const char16_t* name, const char16_t* password) {
        TRef<TwWebObject> object = TwWebNewObject();
        object->SetString(u"name", name);
        object->SetString(u"password", password);
        return object;
    }
    // Ends a running login by handing the login client a network result directly, with no
    // connection involved. The first value in the braces is the code the page later sees:
    // FailLogin(5) arrives as a loginError whose error is 5.
    void FailLogin(uint16_t error) {
        NetAccountLoginResult result{};
        result.error = {error, 11, 2, 1};
        LoginClientGet()->OnNetEvent(LOGIN_EVENT_PROGRESS, &result, sizeof result);
    }

    World m_world;
    CLauncherRecordingView m_view;
    // Holds a reference from LauncherCreate, and the launcher was given the address of m_view.
    // TearDown releases it before the members are destroyed; a test that swaps launchers must
    // leave a valid one here for that release.
    CLauncher* m_launcher = nullptr;
    char16_t m_error[128] = {};
};

// Creation is counted: the second call gets the existing launcher even though it passes no view,
// and one release leaves the first reference standing. A start count of 1 shows that the view was
// not started again.
TEST_F(LauncherPage, EveryCreateAnswersTheSameLauncherUntilTheLastRelease) {
    CLauncher* second = LauncherCreate(nullptr);
    EXPECT_EQ(second, m_launcher);
    LauncherRelease(second);
    EXPECT_EQ(m_launcher->GetState(), LAUNCHER_STATE_LAUNCHER);  // still alive
    EXPECT_EQ(m_view.starts, 1);
}

TEST_F(LauncherPage, ArgumentErrorsAreAnsweredAndChangeNothing) {
    TRef<TwWebObject> noPassword = TwWebNewObject();
    noPassword->SetString(u"name", u"a");
    // The value is text where a bool belongs. The expected message names hasAutoPlay, not the key
    // autoPlay that is sent here.
    TRef<TwWebObject> autoPlayText = TwWebNewObject();
    autoPlayText->SetString(u"autoPlay", u"yes");
    // The whitelist flag is filled in properly, so that the count of 4 is the member the handler
    // objects to.
    TRef<TwWebObject> fourPrompts = TwWebNewObject();
    fourPrompts->SetInt(u"promptCount", 4);
    fourPrompts->SetBool(u"whitelist", false);
    TRef<TwWebArray> none = TwWebNewArray();
    TRef<TwWebArray> two = One(Login(u"a", u"b"));
    two->InsertInt(1, TW_WEB_END);
    TRef<TwWebArray> number = TwWebNewArray();
    number->InsertInt(5, TW_WEB_END);

    // The rows go from the outside in: number of parameters, type of the parameter, then its
    // members, and last a handler name that does not exist. The null array in the "play" row has
    // to be reported as 0 parameters, just like an empty one.
    const struct {
        const char* handler;
        TRef<TwWebArray> args;
        const char16_t* error;
    } cases[] = {
        {"login", none, u"Invalid parameter count. Expected 1, got 0."},
        {"login", two, u"Invalid parameter count. Expected 1, got 2."},
        {"play", TRef<TwWebArray>(), u"Invalid parameter count. Expected 1, got 0."},
        {"login", number, u"Invalid parameter at index #0: not an object"},
        {"login", One(noPassword), u"Invalid parameter at index #0: password"},
        {"autoPlay", One(autoPlayText), u"Invalid parameter at index #0: hasAutoPlay"},
        {"promptAuth", One(fourPrompts), u"Invalid parameter at index #0: promptCount"},
        {"acceptEula", One(TwWebNewObject()), u"Invalid parameter at index #0: marketing"},
        {"openShell", One(TwWebNewObject()), u"Unknown handler: openShell"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(m_launcher->OnPageCall(c.handler, c.args.Get(), m_error, 128)) << c.handler;
        EXPECT_EQ(std::u16string(m_error), c.error) << c.handler;
    }
    // A refused call must stop before it has any effect: no service was used, the auto play option
    // is still off and no play request is waiting.
    EXPECT_TRUE(m_world.calls.empty());
    EXPECT_FALSE(m_launcher->GetUiOption(LOGIN_OPTION_AUTO_PLAY));
    EXPECT_FALSE(m_launcher->PollPlay());
}

// The handler answers true even when it drops a call, so the return value cannot show that the
// second login was ignored. The log does: it holds the first login alone. The name is stored
// because rememberEmail was switched on before the login.
TEST_F(LauncherPage, LoginRemembersTheNameWhenAskedAndIsIgnoredWhileALoginRuns) {
    TRef<TwWebObject> remember = TwWebNewObject();
    remember->SetBool(u"remembered", true);
    ASSERT_TRUE(Page("rememberEmail", remember));
    ASSERT_TRUE(Page("login", Login(u"ann@example.org", u"pw")));
    EXPECT_TRUE(Page("login", Login(u"other", u"x")));  // ignored: busy
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"login ann@example.org pw 3"}));
    char16_t name[LOGIN_NAME_CHARS];
    LoginRememberGetName(name, LOGIN_NAME_CHARS);
    EXPECT_EQ(std::u16string(name), u"ann@example.org");
    // The begin event is still the newest, so the ignored call raised no other event after it.
    EXPECT_EQ(m_view.Names().back(), "loginBegin");

    FailLogin(5);
    TwWebObject* error = m_view.Last("loginError");
    ASSERT_NE(error, nullptr);
    int32_t code = 0;
    EXPECT_TRUE(error->GetInt(u"error", &code));
    EXPECT_EQ(code, 5);
}

// An empty password means "use the stored token" only while rememberPass is on. The same page call
// is made twice, with the option off and then on, and only the second one turns into a token
// login.
TEST_F(LauncherPage, AnEmptyPasswordUsesTheRememberedTokenOnlyWithTheOption) {
    const uint8_t token[20] = {1, 2, 3};
    ASSERT_TRUE(LoginRememberSetToken(1, token, sizeof token));
    ASSERT_TRUE(Page("login", Login(u"ann", u"")));
    // The first login has to end before the second, which would otherwise be ignored as busy.
    // Neither this failure nor the login without the option may erase the token, since the next
    // login still needs it.
    FailLogin(5);
    TRef<TwWebObject> remember = TwWebNewObject();
    remember->SetBool(u"remembered", true);
    ASSERT_TRUE(Page("rememberPass", remember));
    ASSERT_TRUE(Page("login", Login(u"ann", u"")));
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"login ann  3", "login ann token1/20 3"}));
    FailLogin(5);

    // This handler answers through an event of the same name and not through its return value.
    ASSERT_TRUE(Page("passwordHash"));
    bool hasHash = false;
    EXPECT_TRUE(m_view.Last("passwordHash")->GetBool(u"hasHash", &hasHash));
    EXPECT_TRUE(hasHash);
    // Switching the option off also erases the token already stored, not just its use.
    remember->SetBool(u"remembered", false);
    ASSERT_TRUE(Page("rememberPass", remember));
    EXPECT_FALSE(LoginRememberHasToken());
}

// Walks through the checks in the order play makes them: first the connection, then the agreement,
// and only then does PollPlay report true. Each blocked attempt tells the page why and must leave
// no play request behind.
TEST_F(LauncherPage, PlayNeedsTheConnectionAndTheAcceptedAgreement) {
    m_world.connected = false;
    ASSERT_TRUE(Page("play"));
    TwWebObject* error = m_view.Last("connError");
    ASSERT_NE(error, nullptr);
    int32_t code = 0, line = 0;
    TString<char16_t> msg;
    EXPECT_TRUE(error->GetInt(u"error", &code) && error->GetInt(u"line", &line) && error->GetString(u"msg", &msg));
    EXPECT_EQ(code, 7);
    EXPECT_EQ(line, 2065);
    EXPECT_EQ(std::u16string(msg.Str()), u"disconnected");
    EXPECT_FALSE(m_launcher->PollPlay());

    m_world.connected = true;
    // Language 2 is the one for which the fake agreement text is "Accord", so this word proves
    // that the launcher asked for the text in the current language.
    m_world.language = 2;
    ASSERT_TRUE(Page("play"));
    TString<char16_t> text;
    ASSERT_NE(m_view.Last("showEula"), nullptr);
    EXPECT_TRUE(m_view.Last("showEula")->GetString(u"text", &text));
    EXPECT_EQ(std::u16string(text.Str()), u"Accord");
    EXPECT_FALSE(m_launcher->PollPlay());

    // Accepting finishes the blocked play by itself: PollPlay turns true without a second "play"
    // call. The log also fixes the order, territory first and marketing consent second.
    TRef<TwWebObject> accept = TwWebNewObject();
    accept->SetBool(u"marketing", true);
    ASSERT_TRUE(Page("acceptEula", accept));
    EXPECT_TRUE(m_launcher->PollPlay());
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"accept 3", "marketing yes"}));
    m_launcher->SetState(LAUNCHER_STATE_LAUNCHER);
    ASSERT_TRUE(Page("play"));  // accepted now: straight to play
    EXPECT_TRUE(m_launcher->PollPlay());
}

// The command line's scripted login accepts the agreement for the player
// (without marketing); the unnamed flag 10 alone does not.
TEST_F(LauncherPage, TheScriptedLoginAcceptsTheAgreementForThePlayer) {
    ParamSetFlag(10, 1);
    ASSERT_TRUE(Page("play"));
    EXPECT_NE(m_view.Last("showEula"), nullptr);
    EXPECT_FALSE(m_launcher->PollPlay());
    // Flag 10 is cleared again so that the second play rests on the scripted login alone. The
    // first attempt accepted nothing, which is why "accept 3" is the first entry in the log.
    ParamSetFlag(10, 0);
    ParamSetScriptedLogin(true);
    ASSERT_TRUE(Page("play"));
    EXPECT_TRUE(m_launcher->PollPlay());
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"accept 3", "marketing no"}));
}

// The close handler does not destroy the launcher; it still takes calls. The false from
// SetProgress is how the code that reports progress learns that the player closed it, so the same
// call is made before and after.
TEST_F(LauncherPage, CloseMakesTheNextProgressReportAnswerFalse) {
    EXPECT_TRUE(m_launcher->SetProgress(1024, 10.0, 3, 4));
    EXPECT_NE(m_view.Last("setProgress"), nullptr);
    ASSERT_TRUE(Page("close"));
    EXPECT_FALSE(m_launcher->SetProgress(1024, 10.0, 3, 4));
}

TEST_F(LauncherPage, TheVerifyStateHidesTheWindowUntilItEnds) {
    m_launcher->SetState(LAUNCHER_STATE_VERIFY);
    EXPECT_FALSE(m_view.shown);
    // A hidden window is not a closed one, so progress reported during verification is still
    // answered with true.
    EXPECT_TRUE(m_launcher->SetProgress(0, 0, 5, 5));
    m_launcher->SetState(LAUNCHER_STATE_LAUNCHER);
    EXPECT_TRUE(m_view.shown);
    // Coming back to the launcher state is told to the page through beginDownloading, which
    // carries the state as the number 6.
    int32_t state = 0;
    EXPECT_TRUE(m_view.Last("beginDownloading")->GetInt(u"state", &state));
    EXPECT_EQ(state, 6);
}

// An unknown name is not an argument error: the call answers true and the language stays at 0.
// German then gives 3, the same number the page is sent for it in setLanguages.
TEST_F(LauncherPage, OnlyKnownLanguageNamesChangeTheLanguage) {
    TRef<TwWebObject> language = TwWebNewObject();
    language->SetString(u"language", u"klingon");
    ASSERT_TRUE(Page("setLanguage", language));
    EXPECT_EQ(m_world.language, 0);
    language->SetString(u"language", u"German");
    ASSERT_TRUE(Page("setLanguage", language));
    EXPECT_EQ(m_world.language, 3);
}

TEST_F(LauncherPage, TheUrlHandlerGoesThroughTheWebOpenerWhichRefusesOtherSchemes) {
    TRef<TwWebObject> url = TwWebNewObject();
    url->SetString(u"url", u"https://example.org/news");
    ASSERT_TRUE(Page("url", url));
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"url https://example.org/news"}));
    // The fake opener above accepts whatever it is given, so the refusals are tested on the
    // client's own table. Besides other schemes the list holds an http address with a space in the
    // host, an empty text and one with no scheme.
    const LauncherServices client = LauncherGetClientServices();
    const char16_t* refused[] = {u"file:///etc/passwd", u"javascript:alert(1)", u"http://a b/", u"", u"x;rm -rf ~"};
    for (const char16_t* address : refused)
        EXPECT_FALSE(client.openUrl(address)) << Ascii(address);
}

TEST_F(LauncherPage, PromptAnswersAreSentInPromptOrder) {
    LoginPrompt prompts[2] = {};
    StrCopy(prompts[0].id, u"pet", LOGIN_PROMPT_ID_CHARS);
    StrCopy(prompts[0].text, u"Your pet?", LOGIN_PROMPT_TEXT_CHARS);
    StrCopy(prompts[1].id, u"town", LOGIN_PROMPT_ID_CHARS);
    StrCopy(prompts[1].text, u"Your town?", LOGIN_PROMPT_TEXT_CHARS);
    // The launcher has to keep the prompts after this call: the page later returns answers keyed
    // by prompt id with only a count beside them, so the order can come only from what was
    // announced here.
    m_launcher->OnAuthPrompts(prompts, u"Check", 2);
    TwWebObject* begin = m_view.Last("loginAuthBegin");
    ASSERT_NE(begin, nullptr);
    TString<char16_t> text;
    EXPECT_TRUE(begin->GetString(u"town", &text));
    EXPECT_EQ(std::u16string(text.Str()), u"Your town?");

    TRef<TwWebObject> answers = TwWebNewObject();
    answers->SetInt(u"promptCount", 2);
    // The answers are filled in town first, the reverse of the prompts. The log must still read
    // "Cat Rata", pet before town, because the service receives them by position without their
    // ids.
    answers->SetString(u"town", u"Rata");
    answers->SetString(u"pet", u"Cat");
    answers->SetBool(u"whitelist", true);
    ASSERT_TRUE(Page("promptAuth", answers));
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"prompts Cat Rata whitelist"}));
}

TEST_F(LauncherPage, ThePageReadyStepSendsTheEnvironmentLanguagesAndPreferences) {
    ASSERT_TRUE(Page("browserReady"));
    EXPECT_EQ(m_view.Names().back(), "setPreferences");
    const std::vector<std::string> names = m_view.Names();
    // Only the last four names are compared, so events raised earlier, while the fixture was set
    // up, do not matter.
    const std::vector<std::string> tail(names.end() - 4, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"showLauncher", "setEnvironment", "setLanguages", "setPreferences"}));
    // Starts at -1 so that a missing entry cannot pass for a language. Either spelling of the key
    // is accepted, as the second lookup runs only when the first fails.
    int32_t german = -1;
    EXPECT_TRUE(m_view.Last("setLanguages")->GetInt(u"german", &german) ||
                m_view.Last("setLanguages")->GetInt(u"German", &german));
    EXPECT_EQ(german, 3);
}

TEST_F(LauncherPage, ThePageReadyStepListsTheFailedMinimumRequirementsAFaultyDriverAndTheDefaultFolder) {
    m_world.minSpecFailures = {u"Your processor is too slow.", u"Not enough memory."};
    ASSERT_TRUE(Page("browserReady"));
    // Comparing the whole list also shows that no driver warning was called, as badDriver is still
    // empty. The failure texts travel together as one array in argument 0.
    ASSERT_EQ(m_view.functions, std::vector<std::string>{"subMinSpec"});
    TRef<TwWebArray> texts;
    ASSERT_TRUE(m_view.functionArgs[0]->GetArray(0, &texts));
    ASSERT_EQ(texts->Count(), 2u);
    TString<char16_t> second;
    ASSERT_TRUE(texts->GetString(1, &second));
    EXPECT_EQ(Ascii(second.Str()), "Not enough memory.");
    TString<char16_t> folder;
    ASSERT_TRUE(m_view.Last("setPreferences")->GetString(u"defaultInstallPath", &folder));
    EXPECT_EQ(Ascii(folder.Str()), "/home/ann/Games/V2");

    // A faulty graphics driver is named with the installed and the
    // recommended version.
    m_world.minSpecFailures.clear();
    m_world.badDriver = {"Nvidia", "280.26", "310.90"};
    // Both lists are cleared so that index 0 is the new call. Unlike the failure texts, the
    // driver's three strings are three separate arguments.
    m_view.functions.clear();
    m_view.functionArgs.clear();
    ASSERT_TRUE(Page("browserReady"));
    ASSERT_EQ(m_view.functions, std::vector<std::string>{"badDrivers"});
    ASSERT_EQ(m_view.functionArgs[0]->Count(), 3u);
    std::string driver;
    for (unsigned i = 0; i < 3; ++i) {
        TString<char16_t> text;
        ASSERT_TRUE(m_view.functionArgs[0]->GetString(i, &text));
        driver += Ascii(text.Str()) + (i < 2 ? " " : "");
    }
    EXPECT_EQ(driver, "Nvidia 280.26 310.90");

    // A system that meets them hears nothing of it.
    m_world.badDriver.clear();
    m_view.functions.clear();
    ASSERT_TRUE(Page("browserReady"));
    EXPECT_TRUE(m_view.functions.empty());
}

// install: only a copy that is not installed, into a usable folder; the
// launcher closes once the installed copy runs.
TEST_F(LauncherPage, InstallChecksTheFolderInstallsAndClosesOnlyWhenTheInstalledCopyRuns) {
    const auto install = [&](const char16_t* folder) {
        TRef<TwWebObject> args = TwWebNewObject();
        args->SetString(u"installDir", folder);
        return Page("install", args);
    };
    const struct {
        const char* name;
        bool installed;
        bool starts;
        const char16_t* folder;
        std::vector<std::string> calls;
        bool closes;
    } cases[] = {
        {"usable folder", false, true, u"/home/ann/V2", {"check /home/ann/V2", "install /home/ann/V2"}, true},
        {"unusable folder", false, true, u"/bad/V2", {"check /bad/V2"}, false},
        {"install fails", false, false, u"/home/ann/V2", {"check /home/ann/V2", "install /home/ann/V2"}, false},
        {"installed already", true, true, u"/home/ann/V2", {}, false},
    };
    // A launcher that has closed stays closed, so after the first row the others would all look
    // closed too. Each row therefore gets a new one, and the release must come first, since a
    // create while the old one lives would return it again.
    for (const auto& c : cases) {
        LauncherRelease(m_launcher);
        m_launcher = LauncherCreate(&m_view);
        m_world.calls.clear();
        m_world.installed = c.installed;
        m_world.installStarts = c.starts;
        // A refused folder or a failed installation still answers true, because the page's
        // arguments were in order; what happened shows in the log and in whether the launcher
        // closed. The last row's empty log means that not even the folder was checked.
        EXPECT_TRUE(install(c.folder)) << c.name;
        EXPECT_EQ(m_world.calls, c.calls) << c.name;
        EXPECT_EQ(m_launcher->SetProgress(0, 0, 0, 0), !c.closes) << c.name;
    }
    // A path of 261 characters, by contrast, is refused as an argument error that names
    // installDir.
    EXPECT_FALSE(install(std::u16string(261, u'a').c_str()));
    EXPECT_EQ(Ascii(m_error), "Invalid parameter at index #0: installDir");
}

// changeDirectory: the chooser comes back until the folder is usable or the
// player cancels; a usable one goes to the page as installPath.
TEST_F(LauncherPage, ChangeDirectoryAsksUntilAUsableFolderAndTellsThePage) {
    TRef<TwWebObject> args = TwWebNewObject();
    args->SetString(u"installDir", u"/home/ann");
    // The first pick is refused and the second accepted. The chooser opens again at the folder
    // just refused, hence "pick from /bad/one", and not at the one the page sent.
    m_world.picks = {u"/bad/one", u"/home/ann/Games/V2"};
    ASSERT_TRUE(Page("changeDirectory", args));
    EXPECT_EQ(m_world.calls, (std::vector<std::string>{"pick from /home/ann", "check /bad/one", "pick from /bad/one",
                                                       "check /home/ann/Games/V2"}));
    TString<char16_t> chosen;
    ASSERT_NE(m_view.Last("installPath"), nullptr);
    ASSERT_TRUE(m_view.Last("installPath")->GetString(u"installDir", &chosen));
    EXPECT_EQ(Ascii(chosen.Str()), "/home/ann/Games/V2");

    // The earlier installPath event must go, or Last would find it again. Both picks are used up,
    // so the chooser now cancels: one pick, no folder check and no event.
    m_view.events.clear();
    m_world.calls.clear();
    ASSERT_TRUE(Page("changeDirectory", args));  // cancelled at once
    EXPECT_EQ(m_world.calls, std::vector<std::string>{"pick from /home/ann"});
    EXPECT_EQ(m_view.Last("installPath"), nullptr);
}

// The verification mail's answer: only its own request's refusals that the
// page words reach it; other answers, and answers to other requests, do not.
TEST_F(LauncherPage, TheVerificationMailsRefusalsReachThePage) {
    const struct {
        uint16_t error;
        bool sameRequest;
        bool raised;
    } cases[] = {{3003, true, true}, {11, true, true}, {0, true, false}, {7, true, false}, {11, false, false}};
    for (const auto& c : cases) {
        // Clearing calls in each round is what keeps the request id at 41, because the fake mail
        // service counts from the log's length.
        m_view.events.clear();
        m_world.calls.clear();
        ASSERT_TRUE(Page("sendVerifyEmail"));
        ASSERT_EQ(m_world.calls, std::vector<std::string>{"verify mail"});
        const uint32_t id = 41;
        // A foreign reply is played by id + 1 = 42, which no request here has been given.
        LauncherOnPortalReply(c.sameRequest ? id : id + 1, {c.error, 11, 4, 0});
        TwWebObject* result = m_view.Last("updateEmailResult");
        ASSERT_EQ(result != nullptr, c.raised) << c.error;
        if (result) {
            int32_t error = 0;
            EXPECT_TRUE(result->GetInt(u"error", &error));
            EXPECT_EQ(error, c.error);
        }
        // An answer is taken once; the request still waits for its own.
        m_view.events.clear();
        LauncherOnPortalReply(id, {c.error, 11, 4, 0});
        // In the last row the 42 was dropped, so the request was still open and 41 now raises the
        // event. In the other rows the first reply used the request up, and the repeat must stay
        // silent.
        EXPECT_EQ(m_view.Last("updateEmailResult") != nullptr, !c.sameRequest);
    }
}

TEST_F(LauncherPage, WithoutAPageTheStatusLineTellsTheError) {
    CLauncherRecordingView view;
    // Has to be set before the launcher gets the view, because Start reads it to decide its
    // answer.
    view.startSucceeds = false;
    // The fixture's launcher goes first; while it lived, LauncherCreate would return it and the
    // new view would not be used.
    LauncherRelease(m_launcher);
    m_launcher = LauncherCreate(&view);
    m_launcher->SetState(LAUNCHER_STATE_LAUNCHER);
    EXPECT_TRUE(m_launcher->GetFlags() & CLauncher::FLAG_PAGE_DISABLED);
    m_launcher->ShowError(42);
    // With no page to raise loginError or the like on, the code appears in brackets in the status
    // line and the event list stays empty.
    EXPECT_NE(view.status.find(u"(42)"), std::u16string::npos);
    EXPECT_TRUE(view.events.empty());
}

}  // namespace
