; The coprocessor's control word, for REPORT. An 8087 stores it some time after the processor
; has moved on, hence the FWAIT before it is read.
bits 16
cpu 186
global StoreControlWord
section .text progbits alloc exec nowrite align=2
StoreControlWord:
        push    bp
        push    0
        mov     bp, sp
        fnstcw  [bp]
        fwait
        pop     dx
        pop     bp
        ret
