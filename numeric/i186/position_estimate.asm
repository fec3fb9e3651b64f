; The screen position's estimate (numeric/position_estimate.h) on the 80186's 16-bit MUL and
; IMUL: the multiplier in CX:DX, the coordinate in SI, the centre in DI, the position's address
; on the stack; DX = 1 with the position stored there, or 0 where the exact step must decide.
; BX, CX, SI and DI are the caller's to lose, as the MSP430 ABI has r11-r15.
bits 16
cpu 186
global EstimatePosition
section .text progbits alloc exec nowrite align=2

; The margin below 2^32 the fraction may not come within: 2^19 + 2^12.
MARGIN_HIGH equ 0x0008
MARGIN_LOW equ 0x1000

EstimatePosition:
        ; The 48-bit product Q = multiplier * coordinate in DX:CX:BX. Its low word's part, the
        ; unsigned low word times the signed coordinate, is MUL's product less 2^16 times the
        ; low word where the coordinate is negative.
        mov     bx, dx
        mov     ax, dx
        mul     si
        test    si, si
        jns     .low_part
        sub     dx, bx
.low_part:
        mov     bx, ax
        mov     ax, cx
        mov     cx, dx
        imul    si
        mov     si, cx
        shl     si, 1
        sbb     si, si
        add     cx, ax
        adc     dx, si
        ; The product with the coordinate times 16: Q shifted left by 4, the high word of the
        ; 64-bit product in DX (all the position needs of it), the low 32 bits in CX:BX.
%rep 4
        shl     bx, 1
        rcl     cx, 1
        rcl     dx, 1
%endrep
        ; The position: the high word, the centre, and 1 where adding a half carries out.
        mov     ax, cx
        shl     ax, 1
        adc     dx, di
        ; The fraction plus a half, less the margin, must not exceed 2^32 - 2 * margin.
        add     cx, 0x8000
        sub     bx, MARGIN_LOW
        sbb     cx, MARGIN_HIGH
        cmp     cx, 0xFFFF - 2 * MARGIN_HIGH
        ja      .undecided
        jb      .decided
        cmp     bx, 0x10000 - 2 * MARGIN_LOW
        ja      .undecided
.decided:
        mov     bx, sp
        mov     bx, [bx + 2]
        mov     [bx], dx
        mov     dx, 1
        ret
.undecided:
        xor     dx, dx
        ret
