; The two wide steps of the Float48 build's per-dot fast paths (numeric/real_steps_float48.cpp)
; on the 80186's 16-bit MUL and DIV, where the compiler's own code would call the general 64-bit
; helpers: 32-bit operands in CX:DX and DI:SI, a third on the stack, 64-bit results in
; DI:SI:CX:DX.
bits 16
cpu 186
global MultiplySigned32, DivideUnsigned64By32
section .text progbits alloc exec nowrite align=2

; The signed 64-bit product of CX:DX and DI:SI: the product of the magnitudes, negated when
; the signs differ. A magnitude below 2^16 (every screen coordinate) saves two MULs.
MultiplySigned32:
        push    bp
        mov     bp, cx
        xor     bp, di
        test    cx, cx
        jns     .a_positive
        neg     dx
        adc     cx, 0
        neg     cx
.a_positive:
        test    di, di
        jns     .b_positive
        neg     si
        adc     di, 0
        neg     di
.b_positive:
        test    di, di
        jnz     .wide
        ; (a1 * 2^16 + a0) * b0
        mov     bx, dx
        mov     ax, cx
        mul     si
        mov     cx, ax
        mov     di, dx
        mov     ax, bx
        mul     si
        add     cx, dx
        adc     di, 0
        mov     dx, ax
        xor     si, si
        xchg    si, di
        jmp     .sign
.wide:
        ; The four partial products into [bp-8..bp-2], low word first.
        push    cx
        push    dx
        sub     sp, 8
        mov     bx, sp
        mov     ax, dx
        mul     si
        mov     [bx], ax
        mov     [bx + 2], dx
        mov     ax, cx
        mul     di
        mov     [bx + 4], ax
        mov     [bx + 6], dx
        mov     ax, [bx + 8]
        mul     di
        add     [bx + 2], ax
        adc     [bx + 4], dx
        adc     word [bx + 6], 0
        mov     ax, [bx + 10]
        mul     si
        add     [bx + 2], ax
        adc     [bx + 4], dx
        adc     word [bx + 6], 0
        mov     dx, [bx]
        mov     cx, [bx + 2]
        mov     si, [bx + 4]
        mov     di, [bx + 6]
        add     sp, 12
.sign:
        test    bp, bp
        jns     .done
        not     dx
        not     cx
        not     si
        not     di
        add     dx, 1
        adc     cx, 0
        adc     si, 0
        adc     di, 0
.done:
        pop     bp
        ret

; (CX:DX * 2^32 + DI:SI) / the divisor on the stack, for a quotient below 2^32 (CX:DX below the
; divisor): the quotient in CX:DX, the remainder in DI:SI. A divisor below 2^16 takes two DIVs,
; a wider one the schoolbook loop, 32 steps.
DivideUnsigned64By32:
        push    bp
        mov     bp, sp
        cmp     word [bp + 6], 0
        jne     .wide
        mov     ax, di
        div     word [bp + 4]
        mov     bx, ax
        mov     ax, si
        div     word [bp + 4]
        mov     si, dx
        xor     di, di
        mov     dx, ax
        mov     cx, bx
        pop     bp
        ret
.wide:
        mov     bx, 32
.step:
        shl     si, 1
        rcl     di, 1
        rcl     dx, 1
        rcl     cx, 1
        jc      .subtract
        cmp     cx, [bp + 6]
        jb      .next
        ja      .subtract
        cmp     dx, [bp + 4]
        jb      .next
.subtract:
        sub     dx, [bp + 4]
        sbb     cx, [bp + 6]
        inc     si
.next:
        dec     bx
        jnz     .step
        xchg    dx, si
        xchg    cx, di
        pop     bp
        ret
