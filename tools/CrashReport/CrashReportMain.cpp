// vl2-crash-report: the core's crash reporter as a program of its own, with
// no dialog front end (a dialog or notice is skipped, as without a display:
// nothing is shown and nothing sent).
// The core's crash tests start it as the reporter of a crashed child, as a
// crashed Vl2 starts Vl2 again; Vl2's own reporter, with its dialogs, is
// tested with the program.

#include "Engine/Error/Linux/ErrLinux.h"
#include "Engine/Error/Linux/ErrLinuxReporter.h"

int main(int argc, char** argv) { return CrashReporterMain(argc, argv); }
