; The video and keyboard BIOS for the 80186 build, as platform/pc/i186/bios.h declares them:
; arguments in DX, CX, the result in DX (CX:DX for 32 bits). BP, __R5-__R10 and the segment
; registers are kept.
bits 16
cpu 186
section .text progbits alloc exec nowrite align=2

global BiosGetVideoMode, BiosSetVideoMode, BiosKeyWaiting, BiosPeekKey, BiosTakeKey, BiosStoreKey

; Some BIOSes change BP in INT 10h.
BiosGetVideoMode:
        push    bp
        mov     ah, 0x0F
        int     0x10
        pop     bp
        xor     ah, ah
        mov     dx, ax
        ret
BiosSetVideoMode:
        push    bp
        mov     al, dl
        xor     ah, ah
        int     0x10
        pop     bp
        ret
BiosKeyWaiting:
        mov     ah, 0x01
        int     0x16
        mov     dx, 0
        jz      .none
        inc     dx
.none:
        ret
; CX:DX the waiting keystroke (left in the buffer) with CX 1, or CX 0 when none waits.
BiosPeekKey:
        mov     ah, 0x01
        int     0x16
        mov     dx, ax
        mov     cx, 0
        jz      .none
        inc     cx
.none:
        ret
BiosTakeKey:
        xor     ah, ah
        int     0x16
        mov     dx, ax
        ret
; INT 16h AH=05h: true when the keystroke in DX went into the buffer.
BiosStoreKey:
        mov     cx, dx
        mov     ah, 0x05
        int     0x16
        xor     dx, dx
        test    al, al
        jnz     .full
        inc     dx
.full:
        ret
