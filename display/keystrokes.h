// Keystrokes as a PC BIOS keeps them in its keyboard buffer: the scan code in the high byte, the
// character in the low. Plain enough for the DOS programs, their assembly and the host alike.
#pragma once

// The space bar. A macro as well, for the assembly that stores one.
#define SPACE_BAR_KEYSTROKE 0x3920

#ifndef __ASSEMBLER__
#include <stdint.h>

const uint16_t SpaceBarKeystroke = SPACE_BAR_KEYSTROKE;
const uint16_t EscKeystroke = 0x011B;
const uint16_t EnterKeystroke = 0x1C0D;
// What the BIOS stores for Ctrl+Break.
const uint16_t CtrlBreakKeystroke = 0x0000;
#endif
