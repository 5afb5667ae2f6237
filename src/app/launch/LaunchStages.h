#pragma once
// The stages of a launch, for start-up measurements. In test mode with
// PELLMARK_LAUNCH_STAGES=1 each stage is written to standard error as
// "launch stage: <name> <seconds>", read from the system's monotonic clock
// (steady_clock's on Linux), so that the program that started this one can
// set them against its own start. Otherwise nothing is written.

// `name`: one word or more, without digits.
void reportLaunchStage(const char* name);
