/* A library for the deploy tests: loaded from its deployed copy and called. */
int VlTestModuleAnswer(void) { return 42; }
