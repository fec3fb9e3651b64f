; The MSP430 ABI's multiply helpers on the 80186's 16-bit MUL. 16-bit values in DX and CX,
; 32-bit ones in CX:DX and DI:SI, 64-bit ones in __R11:__R10:__R9:__R8 and DI:SI:CX:DX; the
; product in DX (CX:DX, DI:SI:CX:DX). r4-r10 (BP, __R5-__R10) are kept.
bits 16
cpu 186
global __mspabi_mpyi, __mspabi_mpyl, __mspabi_mpyll
extern __R8
%include "platform/i186/multiply.mac"
section .text progbits alloc exec nowrite align=2

__mspabi_mpyi:
        MULTIPLY_WORDS
        ret

; Two 32-bit values that are both 16-bit ones sign-extended (every rotation product) take one
; IMUL; the rest take three MULs, since only the low 32 bits of the product are kept.
__mspabi_mpyl:
        mov     bx, dx
        mov     ax, dx
        cwd
        cmp     dx, cx
        jne     .wide
        mov     ax, si
        cwd
        cmp     dx, di
        jne     .wide
        mov     ax, bx
        imul    si
        mov     cx, dx
        mov     dx, ax
        ret
.wide:
        mov     ax, bx
        mul     di
        mov     di, ax
        mov     ax, cx
        mul     si
        add     di, ax
        mov     ax, bx
        mul     si
        add     dx, di
        mov     cx, dx
        mov     dx, ax
        ret

; The low 64 bits of a 64 by 64-bit product, by words into a sum on the stack; a zero word of
; the first factor (the usual case: the core widens 32-bit values) is skipped.
%macro PRODUCT_ROW 1
        mov     ax, [__R8 + 2 * %1]
        test    ax, ax
        jz      %%skip
  %assign j 0
  %rep 4 - %1
        mov     ax, [__R8 + 2 * %1]
        mul     word [bp + 2 * j]
        add     [bp + 8 + 2 * (%1 + j)], ax
    %if %1 + j < 3
        adc     [bp + 8 + 2 * (%1 + j + 1)], dx
      %assign k %1 + j + 2
      %rep 4 - k
        adc     word [bp + 8 + 2 * k], 0
        %assign k k + 1
      %endrep
    %endif
    %assign j j + 1
  %endrep
%%skip:
%endmacro

__mspabi_mpyll:
        push    bp
        sub     sp, 16
        mov     bp, sp
        mov     [bp], dx
        mov     [bp + 2], cx
        mov     [bp + 4], si
        mov     [bp + 6], di
        xor     ax, ax
        mov     [bp + 8], ax
        mov     [bp + 10], ax
        mov     [bp + 12], ax
        mov     [bp + 14], ax
        PRODUCT_ROW 0
        PRODUCT_ROW 1
        PRODUCT_ROW 2
        PRODUCT_ROW 3
        mov     dx, [bp + 8]
        mov     cx, [bp + 10]
        mov     si, [bp + 12]
        mov     di, [bp + 14]
        add     sp, 16
        pop     bp
        ret
