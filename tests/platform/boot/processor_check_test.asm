; PROCHECK.COM: the boot sector's processor test under DOS, which says what it found.
bits 16
cpu 8086
org 0x100
%include "processor_check.inc"
        JUMP_IF_OLDER_THAN_80186 older
        mov     dx, enough
        jmp     say
older:
        mov     dx, tooOld
say:
        mov     ah, 0x09
        int     0x21
        mov     ax, 0x4C00
        int     0x21
enough  db 'an 80186 or later', 13, 10, '$'
tooOld  db 'older than the 80186', 13, 10, '$'
