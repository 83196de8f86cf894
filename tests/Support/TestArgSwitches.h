#pragma once
// A few switches of the client's kinds for tests below the game layer, which
// cannot reach the client's own parameter table: registered with the
// command line's secret finder for the life of the holder.

#include "Core/Basics/ArgSecret.h"

class CTestArgSwitches {
public:
    CTestArgSwitches() { ArgSecretSetSwitches(SWITCHES, sizeof SWITCHES / sizeof SWITCHES[0], u"Vl2China"); }
    ~CTestArgSwitches() { ArgSecretSetSwitches(nullptr, 0, nullptr); }
    CTestArgSwitches(const CTestArgSwitches&) = delete;
    CTestArgSwitches& operator=(const CTestArgSwitches&) = delete;

private:
    static constexpr ArgSwitch SWITCHES[] = {
        {u"autologin", ARG_SWITCH_FLAG},        {u"email", ARG_SWITCH_VALUE},
        {u"isrelaunch", ARG_SWITCH_FLAG},       {u"log", ARG_SWITCH_FLAG},
        {u"nosound", ARG_SWITCH_FLAG},          {u"password", ARG_SWITCH_SECRET},
        {u"token", ARG_SWITCH_SECRET},          {u"tokenpassword", ARG_SWITCH_SECRET},
    };
};
