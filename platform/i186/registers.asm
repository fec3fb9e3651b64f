; The translated code's registers that have no 80186 register of their own (r5-r11, in this
; order, so that a 64-bit value in r8-r11 lies in memory as one), and the tables that rebuild
; the MSP430 status register from the x86 flags where the code copies it.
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

section .rodata progbits alloc noexec nowrite align=2
; The MSP430's C (bit 0), Z (bit 1) and N (bit 2) for each value of the byte LAHF loads (CF in
; bit 0, ZF in bit 6, SF in bit 7); __status_inverted takes CF as the inverse of C, as a
; subtraction leaves it. The translation adds V (bit 8) itself.
__status:
%assign i 0
%rep 256
        db      (i & 1) | ((i >> 5) & 2) | ((i >> 5) & 4)
  %assign i i + 1
%endrep
__status_inverted:
%assign i 0
%rep 256
        db      ((i & 1) ^ 1) | ((i >> 5) & 2) | ((i >> 5) & 4)
  %assign i i + 1
%endrep
