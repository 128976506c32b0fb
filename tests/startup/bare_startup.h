// What the bare dialog program does at start besides showing its dialog: nothing, or (in its
// second build) import the multimedia library as setup.exe once did, to show what that costs.
#pragma once

void BareStartup();
