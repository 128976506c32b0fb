// The bare program's start: nothing.
#include "tests/startup/bare_startup.h"

void BareStartup() {}
