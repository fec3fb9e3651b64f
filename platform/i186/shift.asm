; The shift helpers: 32-bit values in CX:DX shifted by SI (the MSP430 ABI's), 64-bit ones in
; DI:SI:CX:DX shifted by the word on the stack (the compiler's generic ones). Whole words move
; first, then single bits.
bits 16
cpu 186
global __mspabi_slll, __mspabi_srll, __mspabi_sral, __ashldi3, __lshrdi3, __ashrdi3
section .text progbits alloc exec nowrite align=2

; SHIFT count, width mask, one word's move, one bit's shift: the body of a helper.
%macro SHIFT 4
        and     %1, %2
%%words:
        cmp     %1, 16
        jb      %%bits
        %3
        sub     %1, 16
        jmp     %%words
%%bits:
        test    %1, %1
        jz      %%done
%%step:
        %4
        dec     %1
        jnz     %%step
%%done:
        ret
%endmacro

%macro WORD_LEFT_32 0
        mov     cx, dx
        xor     dx, dx
%endmacro
%macro BIT_LEFT_32 0
        shl     dx, 1
        rcl     cx, 1
%endmacro
%macro WORD_RIGHT_32 0
        mov     dx, cx
        xor     cx, cx
%endmacro
%macro BIT_RIGHT_32 0
        shr     cx, 1
        rcr     dx, 1
%endmacro
%macro WORD_ARITHMETIC_RIGHT_32 0
        mov     dx, cx
        sar     cx, 15
%endmacro
%macro BIT_ARITHMETIC_RIGHT_32 0
        sar     cx, 1
        rcr     dx, 1
%endmacro

%macro WORD_LEFT_64 0
        mov     di, si
        mov     si, cx
        mov     cx, dx
        xor     dx, dx
%endmacro
%macro BIT_LEFT_64 0
        shl     dx, 1
        rcl     cx, 1
        rcl     si, 1
        rcl     di, 1
%endmacro
%macro WORD_RIGHT_64 0
        mov     dx, cx
        mov     cx, si
        mov     si, di
        xor     di, di
%endmacro
%macro BIT_RIGHT_64 0
        shr     di, 1
        rcr     si, 1
        rcr     cx, 1
        rcr     dx, 1
%endmacro
%macro WORD_ARITHMETIC_RIGHT_64 0
        mov     dx, cx
        mov     cx, si
        mov     si, di
        sar     di, 15
%endmacro
%macro BIT_ARITHMETIC_RIGHT_64 0
        sar     di, 1
        rcr     si, 1
        rcr     cx, 1
        rcr     dx, 1
%endmacro

; The 64-bit helpers' count, in BX.
%macro COUNT_FROM_STACK 0
        mov     bx, sp
        mov     bx, [bx + 2]
%endmacro

__mspabi_slll:
        SHIFT   si, 31, WORD_LEFT_32, BIT_LEFT_32
__mspabi_srll:
        SHIFT   si, 31, WORD_RIGHT_32, BIT_RIGHT_32
__mspabi_sral:
        SHIFT   si, 31, WORD_ARITHMETIC_RIGHT_32, BIT_ARITHMETIC_RIGHT_32
__ashldi3:
        COUNT_FROM_STACK
        SHIFT   bx, 63, WORD_LEFT_64, BIT_LEFT_64
__lshrdi3:
        COUNT_FROM_STACK
        SHIFT   bx, 63, WORD_RIGHT_64, BIT_RIGHT_64
__ashrdi3:
        COUNT_FROM_STACK
        SHIFT   bx, 63, WORD_ARITHMETIC_RIGHT_64, BIT_ARITHMETIC_RIGHT_64
