; The PC's own facts for the 80186 build, as platform/pc/i186/pc.h declares them: arguments in
; DX, CX, SI, DI, the result in DX. BP, __R5-__R10 and the segment registers are kept; ES and DS
; equal the program's segment again on every return.
bits 16
cpu 186
%include "platform/pc/i186/pc.mac"
section .text progbits alloc exec nowrite align=2

global PcInPort, PcOutPort, PcDisableInterrupts, PcEnableInterrupts, PcProgramSegment, PcPeekFar
global PcPokeFar, PcCopyFar

PcInPort:
        in      al, dx
        xor     ah, ah
        mov     dx, ax
        ret
PcOutPort:
        mov     al, cl
        out     dx, al
        ret
PcDisableInterrupts:
        cli
        ret
PcEnableInterrupts:
        sti
        ret
PcProgramSegment:
        mov     dx, cs
        ret
PcPeekFar:
        push    es
        mov     es, dx
        mov     bx, cx
        mov     dl, [es:bx]
        xor     dh, dh
        pop     es
        ret
; DX the segment, CX the offset, SI the byte.
PcPokeFar:
        POKE_FAR
        ret
; DX the destination in the program's segment, CX the source segment (from offset 0), SI the
; byte count.
PcCopyFar:
        push    ds
        mov     di, dx
        mov     ds, cx
        mov     cx, si
        xor     si, si
        rep movsb
        pop     ds
        ret
