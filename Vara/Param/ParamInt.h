#pragma once
// Inside the parameter module.

// Forgets every parameter, the parse and the password's protection, so that
// the next ParamParseCommandLine reads the command line again. The program
// never calls it: its tests start each case from an empty table.
void ParamReset();
// The password half of ParamReset.
void ParamResetPassword();
