; memcpy and memset as the compiler calls them (dst in DX, source or value in CX, count in SI;
; DX returned). ES equals DS throughout the program.
bits 16
cpu 186
global memcpy, memset, memmove
section .text progbits alloc exec nowrite align=2
memcpy:
        mov     ax, dx
        mov     di, dx
        mov     bx, si
        mov     si, cx
        mov     cx, bx
        rep movsb
        mov     dx, ax
        ret
memmove:
        cmp     dx, cx
        jbe     memcpy
        ; An overlapping copy upward goes from the end down.
        mov     ax, dx
        mov     di, dx
        add     di, si
        dec     di
        mov     bx, si
        add     cx, si
        dec     cx
        mov     si, cx
        mov     cx, bx
        std
        rep movsb
        cld
        mov     dx, ax
        ret
memset:
        mov     bx, dx
        mov     di, dx
        mov     al, cl
        mov     cx, si
        rep stosb
        mov     dx, bx
        ret
