// The error service: the texts of error codes, the standard text with the
// identifier players quote, suspensions timed and permanent, and the
// pending portal transactions whose failures reach the listeners (the
// standard text for one nobody registered, a handler's own or none).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Ui/Services/Error/ErrorContext.h"
#include "tests/Support/TestPlatform.h"

namespace {

using Ui::CErrorContext;

std::u16string Text(uint32_t id) {
    TArray<char16_t> buffer;
    return TextSetBufferStr(&buffer, id).words;
}

std::u16string WithParams(uint32_t id, std::initializer_list<TextParam> params) {
    TArray<char16_t> buffer;
    return TextSetBufferStrWithParams(&buffer, id, params).words;
}

NetErrorInfo Record(uint16_t code) { return {code, 1, 2, 4}; }

class CErrorListener final : public Ui::IErrorContextNotify {
public:
    void OnErrorText(const char16_t* coded) override { texts.emplace_back(coded); }
    std::vector<std::u16string> texts;
};

class ErrorContextTest : public TestPlatformFixture {};

TEST_F(ErrorContextTest, CodesHaveTheirMessagesAndTheStandardTextQuotesTheIdentifier) {
    const struct {
        uint16_t code;
        uint32_t text;
    } cases[] = {{3, 48070}, {1014, 48070}, {5, 47151}, {9, 366267}, {62, 19017}, {1069, 291394},
                 {3040, 22884}, {8, 49174}, {2, 48915}, {999, 48915}, {3015, 48915}};
    for (const auto& c : cases) {
        TArray<char16_t> buffer;
        bool hasAddress = true;
        EXPECT_EQ(std::u16string(Ui::ErrorCodeText(Record(c.code), nullptr, &hasAddress, &buffer)), Text(c.text))
            << c.code;
        EXPECT_FALSE(hasAddress);
    }
    // Code 8 names the address it is given; 128 and 167 carry a text of
    // their own.
    TArray<char16_t> buffer;
    bool hasAddress = false;
    const std::u16string withAddress = Ui::ErrorCodeText(Record(8), u"127.0.0.1:6112", &hasAddress, &buffer);
    EXPECT_TRUE(hasAddress);
    const std::u16string literal =
        WithParams(49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"127.0.0.1:6112"})});
    EXPECT_EQ(withAddress, WithParams(49412, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{literal.c_str()})}));
    EXPECT_EQ(std::u16string(Ui::ErrorCodeText(Record(128), nullptr, nullptr, &buffer)),
              WithParams(48147, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextEncodeStr(48088))}));

    char16_t identifier[32];
    Ui::ErrorIdentifier({5, 1, 2, 4}, identifier);
    EXPECT_EQ(std::u16string(identifier), u"5:1:2:4:111");
    const std::u16string message = Text(47151);
    EXPECT_EQ(std::u16string(Ui::ErrorRecordText({5, 1, 2, 4}, &buffer)),
              WithParams(49122, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{message.c_str()}),
                                 TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"5:1:2:4:111"})}));
}

TEST_F(ErrorContextTest, SuspensionsCountWholeHoursUntilAYearMakesThemPermanent) {
    const struct {
        uint32_t minutes, reason, text, hours;
    } cases[] = {
        {0, 1, 274784, 0},           // no time at all
        {1, 1, 274762, 1},           // a minute reads as an hour
        {60, 1, 274762, 1},          // a whole hour stays one
        {61, 16, 274796, 2},         // rounded up
        {525540, 3, 274776, 8759},   // the last timed hour, an unlisted reason
        {525541, 16, 274790, 0},     // a year: permanent
        {525541, 3, 274774, 0},
        {4294967295u, 16, 274790, 0},  // rounding up does not wrap to a short one
    };
    for (const auto& c : cases) {
        TArray<char16_t> buffer;
        const std::u16string expected =
            c.hours ? WithParams(c.text, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, c.hours)}) : Text(c.text);
        EXPECT_EQ(std::u16string(Ui::ErrorSuspensionText(c.minutes, c.reason, &buffer)), expected) << c.minutes;
    }
}

TEST_F(ErrorContextTest, PendingTransactionsArePhrasedByTheirHandlerOnceAndOthersByTheStandardText) {
    CErrorContext errors;
    CErrorListener listener;
    errors.AddNotify(&listener);
    EXPECT_FALSE(errors.RegisterPortalTransaction(0));
    EXPECT_TRUE(errors.RegisterPortalTransaction(7));
    EXPECT_FALSE(errors.RegisterPortalTransaction(7));  // the entry stays as it was
    errors.RegisterPortalHandler(8, MemNew<Ui::CErrorDefaultHandler>(MemCategoryGetUI()));
    errors.RegisterPortalHandler(9, MemNew<Ui::CErrorDefaultHandler>(MemCategoryGetUI()));
    // A repeated id keeps its first entry (7 has no handler: still no text).
    errors.RegisterPortalHandler(7, MemNew<Ui::CErrorDefaultHandler>(MemCategoryGetUI()));
    EXPECT_EQ(errors.PendingCount(), 3u);

    errors.OnTransactionReply(7, {3011, 1, 2, 4});  // registered without a handler: no text
    errors.OnTransactionReply(8, {3011, 0, 0, 0});  // the handler's text
    errors.OnTransactionReply(9, {5, 0, 0, 0});     // the handler has none for this code
    errors.OnTransactionReply(8, {5, 1, 2, 4});     // gone now: the standard text
    errors.OnTransactionReply(10, {0, 0, 0, 0});    // success: nothing
    errors.OnTransactionReply(11, {0xFFFF, 0, 0, 0});  // a code below 0: nothing
    TArray<char16_t> buffer;
    EXPECT_EQ(listener.texts, (std::vector<std::u16string>{Text(48091), Ui::ErrorRecordText({5, 1, 2, 4}, &buffer)}));
    EXPECT_EQ(errors.PendingCount(), 0u);
    errors.RemoveNotify(&listener);
}

NetAddress TestAddress(uint8_t last, uint16_t port) {
    NetAddress address;
    address.family = NET_FAMILY_IPV4;
    address.ipv4 = 0x0A000000u | last;
    address.port = port;
    return address;
}

std::u16string TestAddressText(const NetAddress& address) {
    char16_t text[ADDRESS_TEXT_CHARS];
    AddressToString(address, ADDRESS_TEXT_CHARS, text, ADDRESS_FORMAT_ADDRESS_PORT);
    const TextCoded literal = TextEncodeStrWithParams(49787, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{text})});
    return literal.words;
}

// A failed operation's phrase by its kind and code, then the addresses it
// names: none (a kind without one, or all zero), the kind's, or the kind's
// and the mission's for code 7 (one only when the two are equal); code 8
// takes the kind's address into its own message instead.
TEST_F(ErrorContextTest, OperationTextsPhraseByKindAndNameTheirAddresses) {
    const NetAddress login = TestAddress(1, 6112), mission = TestAddress(2, 6112);
    Ui::ErrorOperationInfo info;
    info.name = u"Westreach";
    TArray<char16_t> buffer;
    NetErrorInfo record{};
    const auto text = [&](uint32_t kind, uint16_t code) {
        info.record = Record(code);
        return std::u16string(Ui::ErrorOperationText(kind, &info, &record, &buffer));
    };
    const auto message = [&](uint16_t code) {
        TArray<char16_t> b;
        return std::u16string(Ui::ErrorCodeText(Record(code), nullptr, nullptr, &b));
    };
    // No address: the phrase or the code's message alone.
    EXPECT_EQ(text(14, 70), Text(46948));
    EXPECT_EQ(text(21, 21), WithParams(47542, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral{u"Westreach"})}));
    EXPECT_EQ(text(10, 5), message(5)) << "an address of all zeros is none";
    EXPECT_EQ(record.error, 5u);
    info.minutes = 61;
    info.reason = 4;
    TArray<char16_t> suspension;
    EXPECT_EQ(text(99, 45), message(45)) << "another kind: the code's message";
    // One address, then two, then equal ones.
    info.address = login;
    const std::u16string five = message(5);
    EXPECT_EQ(text(25, 5), WithParams(49388, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{five.c_str()}),
                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                               TextCoded{TestAddressText(login).c_str()})}));
    info.missionAddress = mission;
    const std::u16string seven = message(7);
    EXPECT_EQ(text(25, 7), WithParams(47050, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{seven.c_str()}),
                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                               TextCoded{TestAddressText(login).c_str()}),
                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 2,
                                                               TextCoded{TestAddressText(mission).c_str()})}));
    info.missionAddress = login;
    EXPECT_EQ(text(25, 7), WithParams(49388, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{seven.c_str()}),
                                              TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                               TextCoded{TestAddressText(login).c_str()})}));
    // Code 8 names the address in its message: not appended again.
    char16_t loginText[ADDRESS_TEXT_CHARS];
    AddressToString(login, ADDRESS_TEXT_CHARS, loginText, ADDRESS_FORMAT_ADDRESS_PORT);
    TArray<char16_t> named;
    bool took = false;
    const std::u16string eight = Ui::ErrorCodeText(Record(8), loginText, &took, &named);
    EXPECT_TRUE(took);
    EXPECT_EQ(text(25, 8), eight);
    // Kind 12's code 45 is the suspension (61 minutes: 2 hours), with the
    // kind's address after it.
    const std::u16string suspended = Ui::ErrorSuspensionText(61, 4, &suspension);
    EXPECT_EQ(text(12, 45), WithParams(49388, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, TextCoded{suspended.c_str()}),
                                               TextParam::Coded(TEXT_PARAM_CODED_FIRST + 1,
                                                                TextCoded{TestAddressText(login).c_str()})}));
}

}  // namespace
