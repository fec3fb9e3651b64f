; The shift helpers: 32-bit values in CX:DX shifted by SI (the MSP430 ABI's), 64-bit ones in
; DI:SI:CX:DX shifted by the word on the stack (the compiler's generic ones). Whole words move
; first, then single bits.
bits 16
cpu 186
global __mspabi_slll, __mspabi_srll, __mspabi_sral, __ashldi3, __lshrdi3, __ashrdi3
section .text progbits alloc exec nowrite align=2

__mspabi_slll:
        and     si, 31
        cmp     si, 16
        jb      .bits
        mov     cx, dx
        xor     dx, dx
        sub     si, 16
.bits:
        test    si, si
        jz      .done
.step:
        shl     dx, 1
        rcl     cx, 1
        dec     si
        jnz     .step
.done:
        ret

__mspabi_srll:
        and     si, 31
        cmp     si, 16
        jb      .bits
        mov     dx, cx
        xor     cx, cx
        sub     si, 16
.bits:
        test    si, si
        jz      .done
.step:
        shr     cx, 1
        rcr     dx, 1
        dec     si
        jnz     .step
.done:
        ret

__mspabi_sral:
        and     si, 31
        cmp     si, 16
        jb      .bits
        mov     dx, cx
        sar     cx, 15
        sub     si, 16
.bits:
        test    si, si
        jz      .done
.step:
        sar     cx, 1
        rcr     dx, 1
        dec     si
        jnz     .step
.done:
        ret

__ashldi3:
        mov     bx, sp
        mov     bx, [bx + 2]
        and     bx, 63
.words:
        cmp     bx, 16
        jb      .bits
        mov     di, si
        mov     si, cx
        mov     cx, dx
        xor     dx, dx
        sub     bx, 16
        jmp     .words
.bits:
        test    bx, bx
        jz      .done
.step:
        shl     dx, 1
        rcl     cx, 1
        rcl     si, 1
        rcl     di, 1
        dec     bx
        jnz     .step
.done:
        ret

__lshrdi3:
        mov     bx, sp
        mov     bx, [bx + 2]
        and     bx, 63
.words:
        cmp     bx, 16
        jb      .bits
        mov     dx, cx
        mov     cx, si
        mov     si, di
        xor     di, di
        sub     bx, 16
        jmp     .words
.bits:
        test    bx, bx
        jz      .done
.step:
        shr     di, 1
        rcr     si, 1
        rcr     cx, 1
        rcr     dx, 1
        dec     bx
        jnz     .step
.done:
        ret

__ashrdi3:
        mov     bx, sp
        mov     bx, [bx + 2]
        and     bx, 63
.words:
        cmp     bx, 16
        jb      .bits
        mov     dx, cx
        mov     cx, si
        mov     si, di
        sar     di, 15
        sub     bx, 16
        jmp     .words
.bits:
        test    bx, bx
        jz      .done
.step:
        sar     di, 1
        rcr     si, 1
        rcr     cx, 1
        rcr     dx, 1
        dec     bx
        jnz     .step
.done:
        ret
