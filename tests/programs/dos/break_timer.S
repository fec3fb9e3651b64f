// The resident part of BREAKIN: an INT 1Ch handler that counts timer ticks down and, on the
// tick that reaches zero, does what a PC BIOS's keyboard interrupt does for Ctrl+Break, which
// DOSBox's own keyboard BIOS leaves undone. It runs on whatever stack was interrupted and so
// uses no C++ code; its variables are reached through CS.
#include "display/keystrokes.h"

        .code16
        .text
        .globl  BreakTimerHandler, BreakTicksLeft, BreakKeysAfter, PreviousTimerVector
BreakTicksLeft:
        .word   0
// Space-bar keystrokes stored after the 0000h one, as if typed before the program looks.
BreakKeysAfter:
        .word   0
PreviousTimerVector:
        .long   0

BreakTimerHandler:
        cmpw    $0, %cs:BreakTicksLeft
        je      1f
        decw    %cs:BreakTicksLeft
        jnz     1f
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %ds
        movw    $0x40, %ax
        movw    %ax, %ds
        // Empty the keyboard buffer: tail = head.
        cli
        movw    0x1A, %ax
        movw    %ax, 0x1C
        sti
        // The BIOS's break flag.
        orb     $0x80, 0x71
        int     $0x1B
        xorw    %ax, %ax
        call    StoreKeystroke
        movw    %cs:BreakKeysAfter, %cx
        jcxz    3f
        movw    $SPACE_BAR_KEYSTROKE, %ax
2:
        call    StoreKeystroke
        loop    2b
3:
        popw    %ds
        popw    %cx
        popw    %bx
        popw    %ax
1:
        ljmpw   *%cs:PreviousTimerVector

// AX at the buffer's tail (DS = 40h), which moves on one entry and wraps at the end.
StoreKeystroke:
        cli
        movw    0x1C, %bx
        movw    %ax, (%bx)
        addw    $2, %bx
        cmpw    0x82, %bx
        jb      1f
        movw    0x80, %bx
1:
        movw    %bx, 0x1C
        sti
        ret

        .section .note.GNU-stack, "", @progbits
