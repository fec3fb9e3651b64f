// The demo from start-up to shut-down.
#pragma once

// Runs the whole program and returns when it should end with exit code 0; after a Ctrl-Break,
// FinishConsole ends the process itself.
void RunDotCloud();
