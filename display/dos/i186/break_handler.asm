; The Ctrl-Break handler the DOS display installs on INT 1Bh, and the flag it sets. The BIOS
; calls INT 1Bh from its keyboard interrupt with DS unknown, so the flag is reached through CS:
; a .COM program's code and data share one segment. The break is only noted, never passed on.
bits 16
cpu 186
global BreakHandler, BreakNoted
section .text progbits alloc exec nowrite align=2
BreakHandler:
        mov     byte [cs:BreakNoted], 1
        iret
section .bss nobits alloc noexec write align=2
BreakNoted:
        resb    1
