; The resident part of BREAKIN: an INT 1Ch handler that counts timer ticks down and, on the tick
; that reaches zero, does what a PC BIOS's keyboard interrupt does for Ctrl+Break, which
; DOSBox's own keyboard BIOS leaves undone. It runs on whatever stack was interrupted and so
; uses no C++ code; its variables are reached through CS. SPACE_BAR_KEYSTROKE comes from
; display/keystrokes.h, through the build.
bits 16
cpu 186
global BreakTimerHandler, BreakTicksLeft, BreakKeysAfter, PreviousTimerVector
section .text progbits alloc exec nowrite align=2
BreakTicksLeft:
        dw      0
; Space-bar keystrokes stored after the 0000h one, as if typed before the program looks.
BreakKeysAfter:
        dw      0
PreviousTimerVector:
        dd      0

BreakTimerHandler:
        cmp     word [cs:BreakTicksLeft], 0
        je      .chain
        dec     word [cs:BreakTicksLeft]
        jnz     .chain
        push    ax
        push    bx
        push    cx
        push    ds
        mov     ax, 0x40
        mov     ds, ax
        ; Empty the keyboard buffer: tail = head.
        cli
        mov     ax, [0x1A]
        mov     [0x1C], ax
        sti
        ; The BIOS's break flag.
        or      byte [0x71], 0x80
        int     0x1B
        xor     ax, ax
        call    store_keystroke
        mov     cx, [cs:BreakKeysAfter]
        jcxz    .stored
        mov     ax, SPACE_BAR_KEYSTROKE
.more:
        call    store_keystroke
        loop    .more
.stored:
        pop     ds
        pop     cx
        pop     bx
        pop     ax
.chain:
        jmp     far [cs:PreviousTimerVector]

; AX at the buffer's tail (DS = 40h), which moves on one entry and wraps at the end.
store_keystroke:
        cli
        mov     bx, [0x1C]
        mov     [bx], ax
        add     bx, 2
        cmp     bx, [0x82]
        jb      .stay
        mov     bx, [0x80]
.stay:
        mov     [0x1C], bx
        sti
        ret
