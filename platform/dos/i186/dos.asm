; DOS's services for the 80186 build, as platform/dos/i186/dos.h declares them: arguments in
; DX, CX, SI, DI, the result in DX (CX:DX for 32 bits). BP, __R5-__R10 and the segment registers
; are kept; ES and DS equal the program's segment again on every return.
bits 16
cpu 186
section .text progbits alloc exec nowrite align=2

global DosWriteDollarString, DosExit, DosGetTime, DosGetVector, DosSetVector, DosPspWord
global DosPspByte, DosKeepResident, DosReturnCode, DosWriteHandle, DosOpenForWriting
global DosSeekToEnd, DosClose

DosWriteDollarString:
        mov     ah, 0x09
        int     0x21
        ret
DosExit:
        mov     al, dl
        mov     ah, 0x4C
        int     0x21
; INT 21h AH=2Ch: CH hours, CL minutes, DH seconds, DL hundredths, returned as they come.
DosGetTime:
        mov     ah, 0x2C
        int     0x21
        ret
; The vector's segment in CX, its offset in DX.
DosGetVector:
        mov     al, dl
        mov     ah, 0x35
        push    es
        int     0x21
        mov     dx, bx
        mov     cx, es
        pop     es
        ret
; DX the number, CX the offset, SI the segment.
DosSetVector:
        push    ds
        mov     al, dl
        mov     ah, 0x25
        mov     dx, cx
        mov     ds, si
        int     0x21
        pop     ds
        ret
DosPspWord:
        mov     bx, dx
        mov     dx, [bx]
        ret
DosPspByte:
        mov     bx, dx
        mov     dl, [bx]
        xor     dh, dh
        ret
; INT 21h AH=31h: DX paragraphs stay resident.
DosKeepResident:
        mov     ax, 0x3100
        int     0x21
; INT 21h AH=4Dh: the last program's exit code and termination type.
DosReturnCode:
        mov     ah, 0x4D
        int     0x21
        mov     dx, ax
        ret
; DX the handle, CX the segment, SI the offset, DI the count: CX:DX the count written or -1.
DosWriteHandle:
        push    ds
        mov     bx, dx
        mov     ds, cx
        mov     dx, si
        mov     cx, di
        mov     ah, 0x40
        int     0x21
        pop     ds
        jc      failed
        mov     dx, ax
        xor     cx, cx
        ret
failed:
        mov     dx, -1
        mov     cx, dx
        ret
; DX the name, CL true to create: CX:DX the handle or -1.
DosOpenForWriting:
        mov     ax, 0x3D01
        test    cl, cl
        jz      .open
        mov     ax, 0x3C00
.open:
        xor     cx, cx
        int     0x21
        jc      failed
        mov     dx, ax
        xor     cx, cx
        ret
DosSeekToEnd:
        mov     bx, dx
        mov     ax, 0x4202
        xor     cx, cx
        xor     dx, dx
        int     0x21
        ret
DosClose:
        mov     bx, dx
        mov     ah, 0x3E
        int     0x21
        ret
