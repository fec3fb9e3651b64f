; The rotation's unscaled sums (numeric/unscaled_products.h): a in DX, x in CX, b in SI, y in DI,
; the result in DX. Each product is one IMUL; BX, CX, SI and DI are the caller's to lose, as the
; MSP430 ABI has r11-r15.
bits 16
cpu 186
global UnscaledSum, UnscaledDifference
section .text progbits alloc exec nowrite align=2

; DX = the low 16 bits of DX:AX / 1024, truncated toward zero: a negative sum is raised by 1023
; first, then bits 10-25 are taken by moving bytes and two one-bit shifts.
%macro UNSCALE_AND_RETURN 0
        test    dx, dx
        jns     %%whole
        add     ax, 1023
        adc     dx, 0
%%whole:
        mov     al, ah
        mov     ah, dl
        mov     dl, dh
        shr     dl, 1
        rcr     ax, 1
        shr     dl, 1
        rcr     ax, 1
        mov     dx, ax
        ret
%endmacro

UnscaledSum:
        mov     ax, dx
        imul    cx
        mov     bx, ax
        mov     cx, dx
        mov     ax, si
        imul    di
        add     ax, bx
        adc     dx, cx
        UNSCALE_AND_RETURN

UnscaledDifference:
        mov     bx, dx
        mov     ax, si
        imul    di
        mov     si, ax
        mov     di, dx
        mov     ax, bx
        imul    cx
        sub     ax, si
        sbb     dx, di
        UNSCALE_AND_RETURN
