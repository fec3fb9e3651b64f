; TRAP6.COM stays resident and turns the processor's invalid-opcode interrupt (INT 6, which the
; 80186 and later raise for an instruction they lack, where their BIOS would return to it for
; ever) into a visible end of the program that ran it: "invalid opcode XX XX XX at SSSS:OOOO"
; on standard output, the first three bytes of the instruction and its address, and exit code 6.
; An 8086 raises no such interrupt, so on an 8086 the helper changes nothing.
        cpu     8086
        org     100h

InvalidOpcodeExitCode equ 6

start:
        jmp     install

; INT 6 pushes the flags, CS and the IP of the instruction that is missing.
handler:
        sti
        mov     bp, sp
        push    cs
        pop     ds
        mov     dx, opening
        mov     ah, 09h
        int     21h
        les     si, [bp]                ; ES:SI = the faulting CS:IP
        mov     cx, 3
.byte:
        mov     al, [es:si]
        call    write_byte
        mov     dl, ' '
        call    write_character
        inc     si
        loop    .byte
        mov     dx, address
        mov     ah, 09h
        int     21h
        mov     ax, [bp + 2]
        call    write_word
        mov     dl, ':'
        call    write_character
        mov     ax, [bp]
        call    write_word
        mov     dx, line_end
        mov     ah, 09h
        int     21h
        mov     ax, 4C00h | InvalidOpcodeExitCode
        int     21h

; AX as four hexadecimal digits.
write_word:
        push    ax
        mov     al, ah
        call    write_byte
        pop     ax
; AL as two hexadecimal digits.
write_byte:
        push    ax
        push    cx
        mov     cl, 4
        shr     al, cl
        call    write_digit
        pop     cx
        pop     ax
        push    ax
        and     al, 0Fh
        call    write_digit
        pop     ax
        ret

write_digit:
        add     al, '0'
        cmp     al, '9'
        jbe     .decimal
        add     al, 'A' - '9' - 1
.decimal:
        mov     dl, al
; DL to standard output.
write_character:
        push    ax
        mov     ah, 02h
        int     21h
        pop     ax
        ret

opening  db 'invalid opcode $'
address  db 'at $'
line_end db 13, 10, '$'

; Everything from here on is freed when the helper stays resident.
install:
        mov     ax, 2506h
        mov     dx, handler
        int     21h
        mov     dx, install + 15
        mov     cl, 4
        shr     dx, cl
        mov     ax, 3100h
        int     21h
