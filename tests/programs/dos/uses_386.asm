; USES386.COM: one instruction that only the 80386 and later have (MOVZX into a 32-bit
; register), then "ran to the end" and exit code 0. The checks of the emulated processors run it
; to see that an older processor refuses it.
        cpu     386
        org     100h

        movzx   eax, byte [value]
        mov     dx, ran
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h
        int     21h

value   db 1
ran     db 'ran to the end', 13, 10, '$'
