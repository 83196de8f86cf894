/*
 * Admin here means root: the effective user id must be 0.
 */
#include <unistd.h>

#include "Engine/Install/Install.h"

bool InstallIsAdmin() { return geteuid() == 0; }
