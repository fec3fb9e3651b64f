// The Ctrl-Break handler the DOS display installs on INT 1Bh, and the flag it sets.
//
// The BIOS calls INT 1Bh from its keyboard interrupt with DS unknown, so the flag is reached
// through CS: a .COM program's code and data share one segment. The break is only noted, never
// passed on, so DOS does not end the program while the video mode and vector are still ours.
        .code16
        .text
        .globl  BreakHandler
BreakHandler:
        movb    $1, %cs:BreakNoted
        iret

        .bss
        .globl  BreakNoted
BreakNoted:
        .byte   0

        .section .note.GNU-stack, "", @progbits
