; The MSP430 ABI's division helpers on the 80186's 16-bit DIV, which truncate toward zero as
; C++ does. 16-bit values in DX and CX, 32-bit ones in CX:DX (dividend) and DI:SI (divisor),
; 64-bit ones in __R11..__R8 (dividend) and DI:SI:CX:DX (divisor); the result where the first
; operand came. r4-r10 (BP, __R5-__R10) are kept.
bits 16
cpu 186
global __mspabi_divi, __mspabi_divu, __mspabi_remi, __mspabi_remu
global __mspabi_divli, __mspabi_divul, __mspabi_remli, __mspabi_remul
global __mspabi_divull, __mspabi_remull
extern __R8
section .text progbits alloc exec nowrite align=2

__mspabi_divi:
        mov     ax, dx
        cwd
        idiv    cx
        mov     dx, ax
        ret
__mspabi_remi:
        mov     ax, dx
        cwd
        idiv    cx
        ret
__mspabi_divu:
        mov     ax, dx
        xor     dx, dx
        div     cx
        mov     dx, ax
        ret
__mspabi_remu:
        mov     ax, dx
        xor     dx, dx
        div     cx
        ret

; CX:DX / DI:SI unsigned: the quotient in CX:DX, the remainder in DI:SI. A divisor below 2^16
; takes two DIVs; a wider one the schoolbook loop, 32 steps.
unsigned_divide_32:
        test    di, di
        jnz     .wide
        mov     bx, dx
        mov     ax, cx
        xor     dx, dx
        div     si
        mov     cx, ax
        mov     ax, bx
        div     si
        mov     si, dx
        mov     dx, ax
        ret
.wide:
        push    bp
        mov     bp, 32
        xor     ax, ax
        xor     bx, bx
.step:
        shl     dx, 1
        rcl     cx, 1
        rcl     ax, 1
        rcl     bx, 1
        jc      .subtract
        cmp     bx, di
        jb      .next
        ja      .subtract
        cmp     ax, si
        jb      .next
.subtract:
        sub     ax, si
        sbb     bx, di
        inc     dx
.next:
        dec     bp
        jnz     .step
        pop     bp
        mov     si, ax
        mov     di, bx
        ret

__mspabi_divul:
        jmp     unsigned_divide_32
__mspabi_remul:
        call    unsigned_divide_32
        mov     dx, si
        mov     cx, di
        ret

; The signed forms on magnitudes: the quotient negative when the signs differ, the remainder
; with the dividend's sign. BX holds the two signs across the division.
%macro NEGATE32 2
        neg     %2
        adc     %1, 0
        neg     %1
%endmacro
signed_divide_32:
        mov     ax, cx
        xor     ax, di
        push    ax
        push    cx
        test    cx, cx
        jns     .dividend_positive
        NEGATE32 cx, dx
.dividend_positive:
        test    di, di
        jns     .divisor_positive
        NEGATE32 di, si
.divisor_positive:
        call    unsigned_divide_32
        pop     ax
        test    ax, ax
        jns     .remainder_done
        NEGATE32 di, si
.remainder_done:
        pop     ax
        test    ax, ax
        jns     .quotient_done
        NEGATE32 cx, dx
.quotient_done:
        ret
__mspabi_divli:
        jmp     signed_divide_32
__mspabi_remli:
        call    signed_divide_32
        mov     dx, si
        mov     cx, di
        ret

; 64-bit division, the schoolbook loop over a frame: the dividend becoming the quotient at
; [bp], the divisor at [bp+8], the remainder at [bp+16].
unsigned_divide_64:
        mov     [bp + 8], dx
        mov     [bp + 10], cx
        mov     [bp + 12], si
        mov     [bp + 14], di
        mov     ax, [__R8]
        mov     [bp], ax
        mov     ax, [__R8 + 2]
        mov     [bp + 2], ax
        mov     ax, [__R8 + 4]
        mov     [bp + 4], ax
        mov     ax, [__R8 + 6]
        mov     [bp + 6], ax
        xor     ax, ax
        mov     [bp + 16], ax
        mov     [bp + 18], ax
        mov     [bp + 20], ax
        mov     [bp + 22], ax
        mov     cx, 64
.step:
        shl     word [bp], 1
        rcl     word [bp + 2], 1
        rcl     word [bp + 4], 1
        rcl     word [bp + 6], 1
        rcl     word [bp + 16], 1
        rcl     word [bp + 18], 1
        rcl     word [bp + 20], 1
        rcl     word [bp + 22], 1
        jc      .subtract
        mov     ax, [bp + 22]
        cmp     ax, [bp + 14]
        jb      .next
        ja      .subtract
        mov     ax, [bp + 20]
        cmp     ax, [bp + 12]
        jb      .next
        ja      .subtract
        mov     ax, [bp + 18]
        cmp     ax, [bp + 10]
        jb      .next
        ja      .subtract
        mov     ax, [bp + 16]
        cmp     ax, [bp + 8]
        jb      .next
.subtract:
        mov     ax, [bp + 8]
        sub     [bp + 16], ax
        mov     ax, [bp + 10]
        sbb     [bp + 18], ax
        mov     ax, [bp + 12]
        sbb     [bp + 20], ax
        mov     ax, [bp + 14]
        sbb     [bp + 22], ax
        or      byte [bp], 1
.next:
        loop    .step
        ret

%macro DIVIDE_64 1
        push    bp
        sub     sp, 24
        mov     bp, sp
        call    unsigned_divide_64
        mov     dx, [bp + %1]
        mov     cx, [bp + %1 + 2]
        mov     si, [bp + %1 + 4]
        mov     di, [bp + %1 + 6]
        add     sp, 24
        pop     bp
        ret
%endmacro
__mspabi_divull:
        DIVIDE_64 0
__mspabi_remull:
        DIVIDE_64 16
