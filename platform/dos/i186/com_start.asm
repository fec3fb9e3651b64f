; Entry of an 80186 .COM program: DOS loads the file at offset 100h of one segment, points CS,
; DS, ES and SS at it and SP near its top. DOS does not clear the memory past the end of the
; file, and every variable the program does not initialise must start at zero.
bits 16
cpu 186
section .text.com_entry progbits alloc exec nowrite align=1
global _start
extern DosMain, __bss_start, __bss_end
_start:
        cld
        mov     di, __bss_start
        mov     cx, __bss_end
        sub     cx, di
        xor     al, al
        rep stosb
        call    DosMain
        ; DosMain ends the program itself; this is only reached if it returns.
        mov     ax, 0x4CFF
        int     0x21
