; The translated code's registers that have no 80186 register of their own (r5-r11, in this
; order, so that a 64-bit value in r8-r11 lies in memory as one), and the MSP430 status register
; built from the x86 flags where the code copies it.
bits 16
cpu 186
global __R5, __R6, __R7, __R8, __R9, __R10, __R11, __status, __status_inverted
section .bss nobits alloc noexec write align=2
__R5:   resw 1
__R6:   resw 1
__R7:   resw 1
__R8:   resw 1
__R9:   resw 1
__R10:  resw 1
__R11:  resw 1

section .text progbits alloc exec nowrite align=2
; AX = C (bit 0), Z (bit 1), N (bit 2) and V (bit 8) from CF, ZF, SF and OF; the flags stay.
; __status_inverted takes CF as the inverse of C, as a subtraction leaves it.
__status:
        pushf
        push    bx
        pushf
        pop     ax
        call    status_from_flags
        pop     bx
        popf
        ret
__status_inverted:
        pushf
        push    bx
        pushf
        pop     ax
        xor     al, 1
        call    status_from_flags
        pop     bx
        popf
        ret
status_from_flags:
        mov     bx, ax
        and     bx, 0x0800
        shr     bx, 3
        push    ax
        and     ax, 0x00C0
        shr     ax, 5
        or      bx, ax
        pop     ax
        and     ax, 1
        or      ax, bx
        ret
