; The translated code's registers that have no 80186 register of their own, each a word in
; memory, in the order of the MSP430's numbers, so that a 64-bit value in r8-r11 lies in memory
; as one; and the tables that rebuild the MSP430 status register from the x86 flags where the
; code copies it. This list of REGISTER_WORD lines is the one list of those registers: the
; translator (tools/to186/allocation.py) reads it to know which registers live here.
bits 16
cpu 186
global __status, __status_inverted

%macro REGISTER_WORD 1
global __R%1
__R%1:  resw 1
%endmacro

section .bss nobits alloc noexec write align=2
REGISTER_WORD 5
REGISTER_WORD 6
REGISTER_WORD 7
REGISTER_WORD 8
REGISTER_WORD 9
REGISTER_WORD 10
REGISTER_WORD 11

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
