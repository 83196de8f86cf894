#pragma once
// Each case parses its own command line into an empty parameter table, with
// the client's switches known to the command line's secret finder.

#include <gtest/gtest.h>

#include <string>

#include "Core/Basics/ArgSecret.h"
#include "Core/Platform/Common/Env.h"
#include "Vara/Param/Param.h"
#include "Vara/Param/ParamInt.h"

class ParamParse : public testing::Test {
protected:
    void SetUp() override {
        ParamReset();
        ParamRegisterSwitches();
    }
    void TearDown() override {
        ParamReset();
        ArgSecretSetSwitches(nullptr, 0, nullptr);
        EnvSetCommandLine(u"Vl2");
    }
    static void Parse(const char16_t* commandLine) {
        EnvSetCommandLine(commandLine);
        ParamParseCommandLine();
    }
    static std::u16string String(uint32_t id) { return ParamGetString(id); }
    static std::u16string CommandLine() { return EnvGetCommandLine(true); }
};
