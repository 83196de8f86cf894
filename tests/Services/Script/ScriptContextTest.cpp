/*
 * Runs small bytecode programs on the script machine and checks the values, errors and stack sizes
 * they leave. Programs are built as chains, run through the Context wrapper, and inspected through
 * its stack and variables. The stack, variables and error belong to the context, so most table
 * cases get a fresh one, while tests of persistence deliberately reuse theirs. Jump targets are
 * byte offsets, which is why the longer programs assert their size as they are built.
 */
#include "Services/Script/ScriptContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/Services/Script/ScriptTestCode.h"

namespace {

// Bytecode written the way the content tools lay it out.
class Code : public TScriptTestCode<Code> {};

// Owns one script context for the length of a scope. The destructor releases it, so a copy would
// release the same context twice.
struct Context {
    Context() : context(ScriptContextCreate()) {}
    ~Context() { context->Release(); }
    bool Run(const Code& code, void* user = nullptr) { return context->ScriptVmRun(code.Data(), code.Size(), user); }
    std::u16string Error() const { return context->GetErrorText(); }
    CScriptContext* operator->() { return context; }
    CScriptContext* context;
};

std::string TokenText(Token64 token) {
    char text[32];
    Token64::ToString(text, sizeof(text), token);
    return text;
}

}  // namespace

// Operands an operator cannot combine leave the left one as the result, as do division by zero and
// multiplying a token. MOD cuts both operands to integers first: 7.9 and -2.5 give 7 % -2 = 1,
// while 0.5 becomes 0 and leaves 7.9 untouched. Subtracting from a token's trailing number keeps
// its width, so 05 less 2.9 gives 03, and the number is dropped when 9 is taken from 05.
TEST(Script, ArithmeticOnFloatsAndTokens) {
    struct Case {
        Code code;
        uint32_t type;
        float number;
        const char* token;
    };
    const Case cases[] = {
        {Code().Float(2.0f).Float(3.5f).Op(SOP_ADD), SCRIPT_TYPE_FLOAT, 5.5f, nullptr},
        {Code().Float(2.0f).Float(3.5f).Op(SOP_SUB), SCRIPT_TYPE_FLOAT, -1.5f, nullptr},
        {Code().Float(2.0f).Float(3.5f).Op(SOP_MUL), SCRIPT_TYPE_FLOAT, 7.0f, nullptr},
        {Code().Float(7.0f).Float(2.0f).Op(SOP_DIV), SCRIPT_TYPE_FLOAT, 3.5f, nullptr},
        {Code().Float(7.0f).Float(0.0f).Op(SOP_DIV), SCRIPT_TYPE_FLOAT, 7.0f, nullptr},
        {Code().Float(7.0f).Int(2).Op(SOP_DIV), SCRIPT_TYPE_FLOAT, 7.0f, nullptr},
        {Code().Float(7.9f).Float(-2.5f).Op(SOP_MOD), SCRIPT_TYPE_FLOAT, 1.0f, nullptr},
        {Code().Float(-7.9f).Float(2.5f).Op(SOP_MOD), SCRIPT_TYPE_FLOAT, -1.0f, nullptr},
        {Code().Float(7.9f).Float(0.5f).Op(SOP_MOD), SCRIPT_TYPE_FLOAT, 7.9f, nullptr},
        {Code().Int(4).Float(1.0f).Op(SOP_ADD), SCRIPT_TYPE_INT, 0, nullptr},
        {Code().Token("abc").Token("de").Op(SOP_ADD), SCRIPT_TYPE_TOKEN, 0, "abcde"},
        {Code().Token("abc05").Float(12.0f).Op(SOP_ADD), SCRIPT_TYPE_TOKEN, 0, "abc15"},
        {Code().Token("abc05").Float(2.9f).Op(SOP_SUB), SCRIPT_TYPE_TOKEN, 0, "abc03"},
        {Code().Token("abc05").Float(9.0f).Op(SOP_SUB), SCRIPT_TYPE_TOKEN, 0, "abc"},
        {Code().Token("abc").Float(2.0f).Op(SOP_MUL), SCRIPT_TYPE_TOKEN, 0, "abc"},
    };
    for (const Case& c : cases) {
        Context ctx;
        ASSERT_TRUE(ctx.Run(c.code));
        EXPECT_EQ(ctx->GetTopType(), c.type);
        if (c.type == SCRIPT_TYPE_FLOAT)
            EXPECT_FLOAT_EQ(ctx->PopFloat(), c.number);
        else if (c.type == SCRIPT_TYPE_TOKEN)
            EXPECT_EQ(TokenText(ctx->PopToken()), c.token);
        else
            EXPECT_EQ(ctx->PopInt(), 4);
        // Both operands were consumed and only the one result, popped above, was pushed.
        EXPECT_EQ(ctx->GetStackBytes(), 0u);
    }
}

TEST(Script, ComparisonsAndJumps) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Code code;
        float expected;
    };
    // A none operand makes both EQUAL and NOT_EQUAL give 0, so one is not the inverse of the
    // other. In AND and OR, NaN counts as true, while none and zero count as false.
    const Case cases[] = {
        {Code().Float(1).Float(2).Op(SOP_LESS), 1},
        {Code().Float(2).Float(1).Op(SOP_LESS), 0},
        {Code().Int(1).Int(2).Op(SOP_LESS), 0},  // only floats are ordered
        {Code().Float(1).Float(nan).Op(SOP_LESS), 0},
        {Code().Float(2).Float(2).Op(SOP_EQUAL), 1},
        {Code().Float(nan).Float(nan).Op(SOP_EQUAL), 0},
        {Code().Token("ab").Token("ab").Op(SOP_EQUAL), 1},
        {Code().Int(7).Int(7).Op(SOP_EQUAL), 1},
        {Code().Int(7).Int(8).Op(SOP_NOT_EQUAL), 1},
        {Code().Load(0).Load(1).Op(SOP_EQUAL), 0},  // B none
        {Code().Load(0).Load(1).Op(SOP_NOT_EQUAL), 0},
        {Code().Float(nan).Int(1).Op(SOP_AND), 1},
        {Code().Token("a").Load(0).Op(SOP_AND), 0},
        {Code().Int(0).Load(0).Op(SOP_OR), 0},
        {Code().Int(0).Token("x").Op(SOP_OR), 1},
        {Code().Float(0).Float(nan).Op(SOP_AND), 0},
        {Code().Float(nan).Float(2).Op(SOP_AND), 1},
        {Code().Float(0).Float(-1).Op(SOP_OR), 1},
        {Code().Float(0).Float(0).Op(SOP_OR), 0},
    };
    for (const Case& c : cases) {
        Context ctx;
        ASSERT_TRUE(ctx.Run(c.code));
        EXPECT_EQ(ctx->PopFloat(), c.expected);
    }

    // if (x < 3) y = 10 else y = 20, then the jump-on-none rules.
    Code branch;
    // Offsets count bytes: a float push takes 6, a jump 3, a load or store 2 and a plain operator
    // 1. This line is 21 bytes and the next 11, so the else branch starts at 32.
    branch.Float(1).Store(0).Op(SOP_POP).Load(0).Float(3).Op(SOP_LESS).Jump(SOP_JUMP_IF_FALSE, 32);
    branch.Float(10).Store(1).Jump(SOP_JUMP, 40);
    ASSERT_EQ(branch.Size(), 32u);
    branch.Float(20).Store(1);
    // The first branch jumps to 40, the very end of the code, which finishes the run normally.
    ASSERT_EQ(branch.Size(), 40u);
    Context ctx;
    ASSERT_TRUE(ctx.Run(branch));
    // Variable 0 holds 1, which is below 3, so the first branch stored 10 and skipped the 20.
    EXPECT_EQ(ctx->Variable(1).AsFloat(), 10.0f);

    Context none;
    // A none value is not zero: JUMP_IF_TRUE jumps past the end, JUMP_IF_FALSE does not.
    ASSERT_TRUE(none.Run(Code().Load(5).Jump(SOP_JUMP_IF_TRUE, 100).Int(1)));
    // The jump consumed the none value and skipped the integer push, leaving nothing behind.
    EXPECT_EQ(none->GetStackBytes(), 0u);
    ASSERT_TRUE(none.Run(Code().Load(5).Jump(SOP_JUMP_IF_FALSE, 100).Int(1)));
    EXPECT_EQ(none->PopInt(), 1);
}

TEST(Script, RunLimitsAndErrors) {
    struct Case {
        Code code;
        bool ok;
        const char16_t* error;
    };
    // A jump to offset 3 from a three-byte program lands exactly on its end and is valid. END
    // stops the run before the unknown byte 99 is read, whereas a lone byte 20 is reached and
    // rejected.
    const Case cases[] = {
        {Code(), true, u"No script error"},
        {Code().Jump(SOP_JUMP, 3), true, u"No script error"},
        {Code().Op(SOP_END).Raw({99}), true, u"No script error"},
        {Code().Load(0), true, u"No script error"},
        // Every instruction cut short by the end of the code.
        {Code().Raw({SOP_PUSH4, SCRIPT_TYPE_FLOAT, 0, 0}), false, u"Invalid arguments"},
        {Code().Raw({SOP_PUSH8, SCRIPT_TYPE_TOKEN, 1, 2, 3, 4, 5, 6, 7}), false, u"Invalid arguments"},
        {Code().Raw({SOP_LOAD}), false, u"Invalid arguments"},
        {Code().Float(1).Raw({SOP_JUMP_IF_TRUE, 0}), false, u"Invalid arguments"},
        {Code().Raw({SOP_CALL, 0}), false, u"Invalid arguments"},
        {Code().Raw({20}), false, u"Invalid instruction"},
        {Code().Jump(SOP_JUMP, 0), false, u"Inifinite loop"},
        {Code().Op(SOP_POP), false, u"Stack underflow"},
        {Code().Float(1).Op(SOP_ADD), false, u"Stack underflow"},
        {Code().Store(0), false, u"Stack underflow"},
        {Code().Call(0), false, u"Unknown function"},
        // Constants of a type the instruction cannot hold end the run.
        {Code().Raw({SOP_PUSH4, SCRIPT_TYPE_TOKEN, 1, 2, 3, 4}), false, u"Invalid instruction"},
        {Code().Raw({SOP_PUSH4, SCRIPT_TYPE_NONE, 1, 2, 3, 4}), false, u"Invalid instruction"},
        {Code().Raw({SOP_PUSH8, SCRIPT_TYPE_FLOAT, 1, 2, 3, 4, 5, 6, 7, 8}), false, u"Invalid instruction"},
        {Code().Raw({SOP_PUSH4, 7, 1, 2, 3, 4}), false, u"Invalid instruction"},
    };
    for (const Case& c : cases) {
        Context ctx;
        // The error text is narrowed character by character so that a failing case can be named in
        // the message.
        EXPECT_EQ(ctx.Run(c.code), c.ok) << std::string(c.error, c.error + std::char_traits<char16_t>::length(c.error));
        EXPECT_EQ(ctx.Error(), c.error);
    }
}

TEST(Script, StackHoldsWhatFitsBelowItsSize) {
    Context ctx;
    // A float takes 5 bytes on the stack, so 102 of them fill 510 and one more would need 515.
    for (int i = 0; i < 102; ++i)
        ctx->PushFloat(1.0f);
    EXPECT_EQ(ctx->GetStackBytes(), 510u);
    EXPECT_EQ(ctx->GetError(), 0u);
    ctx->PushFloat(1.0f);
    EXPECT_EQ(ctx.Error(), u"Stack overflow");
    // The push that overflowed wrote nothing, so the earlier values are intact.
    EXPECT_EQ(ctx->GetStackBytes(), 510u);
    ctx->Reset();
    EXPECT_EQ(ctx->GetError(), 0u);
    EXPECT_EQ(ctx->GetStackBytes(), 0u);
    // Asking an empty stack for its top type returns 0 and also records the underflow checked
    // next, so this call must follow the GetError check.
    EXPECT_EQ(ctx->GetTopType(), 0u);
    EXPECT_EQ(ctx.Error(), u"Stack underflow");
}

// The limits hold for pushes from bytecode as they do for the host's: a value
// goes on only while the stack stays below 512 bytes, whatever its size.
TEST(Script, BytecodePushesStopBelowTheStackSize) {
    struct Case {
        Code code;
        unsigned stackBytes;
    };
    auto floats = [](int count) {
        Code code;
        for (int i = 0; i < count; ++i)
            code.Float(1.0f);
        return code;
    };
    Code tokens;
    for (int i = 0; i < 57; ++i)
        tokens.Token("abc");
    // Floats and integers take 5 bytes, tokens 9 and none values 1. Of the 57 tokens, 56 fit in
    // 504 bytes and the last would reach 513. With 102 floats at 510, the first none value brings
    // 511, but the second would make 512, which is no longer below the limit.
    const Case cases[] = {
        {floats(103), 510},
        {tokens, 504},
        {floats(101).Int(2).Store(0).Load(0), 510},  // a variable's copy
        {floats(102).Load(7).Load(7), 511},          // none values take one byte
        {floats(101).Token("ab"), 505},
        {floats(100).Token("ab").Float(1), 509},
    };
    for (const Case& c : cases) {
        Context ctx;
        EXPECT_FALSE(ctx.Run(c.code));
        EXPECT_EQ(ctx.Error(), u"Stack overflow");
        EXPECT_EQ(ctx->GetStackBytes(), c.stackBytes);
    }

    // The values below the top stay whole: pop them back in order.
    Context ctx;
    // The 100 floats and the integer take 505 bytes, and the token would need 514, so it is
    // refused whole. Popping the integer and one float then leaves 99 floats, or 495 bytes.
    ASSERT_FALSE(ctx.Run(floats(100).Int(3).Token("ab")));
    EXPECT_EQ(ctx->PopInt(), 3);
    EXPECT_EQ(ctx->PopFloat(), 1.0f);
    EXPECT_EQ(ctx->GetStackBytes(), 495u);
}

// A faulting instruction completes on none values before the run stops.
TEST(Script, FaultingInstructionsLeaveWhatTheyPushed) {
    struct Case {
        Code code;
        const char16_t* error;
        unsigned stackBytes;
    };
    // ADD on a single operand pushes a none result of 1 byte, while LESS pushes a float of 5. The
    // refused PUSH8 adds nothing, so only the float before it remains.
    const Case cases[] = {
        {Code().Float(1).Op(SOP_ADD), u"Stack underflow", 1},
        {Code().Float(1).Op(SOP_LESS), u"Stack underflow", 5},
        {Code().Float(1).Op(SOP_POP).Op(SOP_POP), u"Stack underflow", 0},
        {Code().Op(SOP_JUMP_IF_TRUE).Raw({0, 0}), u"Stack underflow", 0},
        {Code().Float(1).Raw({SOP_PUSH8, SCRIPT_TYPE_INT, 1, 2, 3, 4, 5, 6, 7, 8}), u"Invalid instruction", 5},
    };
    for (const Case& c : cases) {
        Context ctx;
        EXPECT_FALSE(ctx.Run(c.code));
        EXPECT_EQ(ctx.Error(), c.error);
        EXPECT_EQ(ctx->GetStackBytes(), c.stackBytes);
    }
}

namespace {

struct Host {
    unsigned calls = 0;
    Code inner;
    unsigned nested = 0;
};

void CountCall(CScriptContext*, void* user) { ++static_cast<Host*>(user)->calls; }

// Returns the sum of its two float arguments and their count as an integer.
void Sum(CScriptContext* context, void*) {
    // Arguments come off in reverse order, so the last one pushed is popped first.
    const float b = context->PopFloat();
    const float a = context->PopFloat();
    context->PushFloat(a + b);
    context->PushInt(2);
}

void PopAnInt(CScriptContext* context, void*) { context->PopInt(); }

// Starts another run on the context that is already running. It passes the same user pointer on,
// so the nested program's calls reach the same Host.
void RunNested(CScriptContext* context, void* user) {
    auto* host = static_cast<Host*>(user);
    ++host->nested;
    context->ScriptVmRun(host->inner.Data(), host->inner.Size(), user);
}

}  // namespace

TEST(Script, HostFunctions) {
    Context ctx;
    // Bytecode calls functions by the order they were added: 0 counts, 1 sums and 2 pops an
    // integer.
    ctx->AddFunction(CountCall);
    ctx->AddFunction(Sum);
    ctx->AddFunction(PopAnInt);
    Host host;
    // Sum replaces 2 and 3.5 with 5.5 and the integer 2. Store copies that integer without popping
    // it, so the POP is needed to bring 5.5 back to the top.
    ASSERT_TRUE(ctx.Run(Code().Float(2).Float(3.5f).Call(1).Store(0).Op(SOP_POP).Call(0), &host));
    EXPECT_EQ(host.calls, 1u);
    EXPECT_EQ(ctx->Variable(0).AsInt(), 2);
    EXPECT_EQ(ctx->PopFloat(), 5.5f);

    // A host function that finds the wrong type fails the run after its call.
    EXPECT_FALSE(ctx.Run(Code().Float(1).Call(2).Call(0), &host));
    EXPECT_EQ(ctx.Error(), u"Invalid arguments");
    // The failed call ended the run, so the Call(0) after it never happened.
    EXPECT_EQ(host.calls, 1u);
    // Variables persist between runs until Reset; functions stay after it.
    EXPECT_EQ(ctx->Variable(0).AsInt(), 2);
    ctx->Reset();
    EXPECT_EQ(ctx->Variable(0).m_type, SCRIPT_TYPE_NONE);
    ASSERT_TRUE(ctx.Run(Code().Call(0), &host));
    EXPECT_EQ(host.calls, 2u);

    // The step limit counts the check for the end: 9,999 instructions run.
    Context loop;
    loop->AddFunction(CountCall);
    Host counter;
    EXPECT_FALSE(loop.Run(Code().Call(0).Jump(SOP_JUMP, 0), &counter));
    EXPECT_EQ(loop.Error(), u"Inifinite loop");
    // Calls and jumps alternate starting with a call, so 9,999 instructions make 5,000 calls and
    // 4,999 jumps.
    EXPECT_EQ(counter.calls, 5000u);
}

namespace {

void Scale(CScriptContext* context, void*) { context->PushFloat(context->PopFloat() * 0.999f); }

}  // namespace

// i = 0; sum = 0; while (i < rounds) { sum = host(sum + i * 0.5); i = i + 1; }
TEST(Script, LoopGivesTheSameFloatsAsTheHost) {
    Code loop;
    loop.Float(0).Store(0).Op(SOP_POP).Float(0).Store(1).Op(SOP_POP);
    // The setup above takes 18 bytes, so the loop starts there. Its condition, body and step take
    // 12, 18 and 15 bytes, which gives the 45 used for the exit jump.
    const uint16_t top = static_cast<uint16_t>(loop.Size());
    // Each round runs 18 instructions, so 500 rounds use about 9,000 and stay under the step
    // limit. Many more rounds would end in the loop error.
    loop.Load(0).Float(500).Op(SOP_LESS).Jump(SOP_JUMP_IF_FALSE, static_cast<uint16_t>(top + 45));
    loop.Load(1).Load(0).Float(0.5f).Op(SOP_MUL).Op(SOP_ADD).Call(0).Store(1).Op(SOP_POP);
    loop.Load(0).Float(1).Op(SOP_ADD).Store(0).Op(SOP_POP).Jump(SOP_JUMP, top);
    ASSERT_EQ(loop.Size(), top + 45u);
    loop.Op(SOP_END);

    Context ctx;
    ctx->AddFunction(Scale);
    ASSERT_TRUE(ctx.Run(loop));
    float sum = 0;
    // The comparison is exact, so this loop must do the same float operations in the same order as
    // the bytecode and Scale.
    for (float i = 0; i < 500; i = i + 1)
        sum = (sum + i * 0.5f) * 0.999f;
    EXPECT_EQ(ctx->Variable(1).AsFloat(), sum);
    EXPECT_EQ(ctx->Variable(0).AsFloat(), 500.0f);
    EXPECT_EQ(ctx->GetStackBytes(), 0u);
    // A second run starts from the variables the first one left.
    ASSERT_TRUE(ctx.Run(loop));
    // The program zeroes both variables before looping, so the leftovers do not change the sum.
    EXPECT_EQ(ctx->Variable(1).AsFloat(), sum);
}

TEST(Script, NestedRunsHaveTheirOwnFramesAndADepthLimit) {
    Context ctx;
    ctx->AddFunction(RunNested);
    Host host;
    // The inner program calls the function that runs it again, so only the depth limit ends the
    // chain.
    host.inner = Code().Call(0);
    EXPECT_FALSE(ctx.Run(Code().Call(0), &host));
    EXPECT_EQ(ctx.Error(), u"Recursion error");
    EXPECT_EQ(host.nested, 32u);  // the 33rd run failed at once

    // With variables up to 249 touched, a nested run's frame starts at 250.
    Context frames;
    frames->AddFunction(RunNested);
    Host store;
    // From base 250, variable 5 is slot 255, the last one; variable 6 would be slot 256 and fails.
    store.inner = Code().Float(1).Store(5);
    EXPECT_TRUE(frames.Run(Code().Load(249).Op(SOP_POP).Call(0), &store));
    EXPECT_EQ(frames->Variable(255).AsFloat(), 1.0f);
    store.inner = Code().Float(1).Store(6);
    EXPECT_FALSE(frames.Run(Code().Load(249).Op(SOP_POP).Call(0), &store));
    EXPECT_EQ(frames.Error(), u"Heap memory access violation");
    // The failed nested run still gave its frame back, so the base is that of the outermost level
    // again.
    EXPECT_EQ(frames->FrameBase(), 0u);
}
