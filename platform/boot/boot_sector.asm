; The boot sector of the dotcloud floppies: a FAT12 boot sector whose BIOS parameter block
; mformat fills in for the disk's format, and which loads the DOS stand-in (DOTBOOT.SYS, the
; first file written to the fresh disk, so that its clusters are contiguous) and starts it.
;
; It refuses a processor older than the 80186, which the programs need: everything up to and
; including that check is 8086 code, so that an 8086 or 8088 gets to say so.
bits 16
%include "boot_layout.inc"
%include "processor_check.inc"
org BOOT_SECTOR_ADDRESS

cpu 8086
        jmp     short start
        nop
oemName                 db 'DOTCLOUD'
; The BIOS parameter block, as for a 1.44 MB disk; mformat -B writes the disk's own.
bytesPerSector          dw 512
sectorsPerCluster       db 1
reservedSectors         dw 1
fatCount                db 2
rootEntries             dw 224
totalSectors            dw 2880
mediaDescriptor         db 0xF0
sectorsPerFat           dw 9
sectorsPerTrack         dw 18
headCount               dw 2
hiddenSectors           dd 0
totalSectorsLarge       dd 0
driveNumber             db 0
                        db 0
extendedSignature       db 0x29
volumeId                dd 0
volumeLabel             db 'DOTCLOUD   '
fileSystem              db 'FAT12   '

start:
        cli
        xor     ax, ax
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, BOOT_SECTOR_ADDRESS
        sti
        cld
        ; Some BIOSes start a boot sector at 07C0:0000 rather than 0000:7C00.
        jmp     0:normalised
normalised:
        mov     [driveNumber], dl

        JUMP_IF_OLDER_THAN_80186 processorTooOld
        jmp     processorIsEnough
processorTooOld:
        mov     si, tooOldMessage

; SI a message ending in a zero byte: written, then a key restarts the machine.
failWith:
        call    writeText
        mov     si, restartMessage
        call    writeText
        xor     ah, ah
        int     BIOS_KEYBOARD
        int     BIOS_RESTART

writeText:
        lodsb
        test    al, al
        jz      .done
        mov     ah, VIDEO_TELETYPE
        mov     bx, 0x0007
        int     BIOS_VIDEO
        jmp     writeText
.done:
        ret

cpu 186
processorIsEnough:
        ; The root folder follows the reserved sectors and the copies of the FAT.
        mov     al, [fatCount]
        cbw
        mul     word [sectorsPerFat]
        add     ax, [reservedSectors]
        mov     [rootSector], ax
        mov     bx, BOOT_BUFFER
        call    readSector
        ; The stand-in's entry is in the first sector of the root folder.
        mov     di, BOOT_BUFFER
.nextEntry:
        mov     si, standinName
        mov     cx, 11
        push    di
        repe cmpsb
        pop     di
        je      .found
        add     di, DIRECTORY_ENTRY_BYTES
        cmp     di, BOOT_BUFFER + 512
        jb      .nextEntry
        jmp     damaged
.found:
        ; It must fit below its limit; the size's high word must be 0.
        cmp     word [di + 30], 0
        jne     damaged
        mov     cx, [di + 28]
        mov     [standinBytes], cx
        cmp     cx, STANDIN_LIMIT - STANDIN_ADDRESS
        ja      damaged
        add     cx, 511
        shr     cx, 9
        jz      damaged
        ; Its first sector: after the root folder, (cluster - 2) clusters into the data area.
        mov     ax, [di + 26]
        sub     ax, 2
        jb      damaged
        mov     bl, [sectorsPerCluster]
        xor     bh, bh
        mul     bx
        mov     bx, ax
        mov     ax, [rootEntries]
        shr     ax, 4
        add     ax, [rootSector]
        add     ax, bx
        mov     bx, STANDIN_ADDRESS
.nextSector:
        call    readSector
        inc     ax
        add     bx, 512
        loop    .nextSector

        cmp     word [STANDIN_ADDRESS], STANDIN_FIRST_MARK
        jne     damaged
        mov     bx, [standinBytes]
        cmp     word [bx + STANDIN_ADDRESS - 2], STANDIN_LAST_MARK
        jne     damaged
        mov     dl, [driveNumber]
        jmp     0:STANDIN_ADDRESS + 2

damaged:
        mov     si, damagedMessage
        jmp     failWith

; Reads sector AX (counted from 0) to ES:BX, trying again after a reset of the drive; keeps
; every register.
readSector:
        pusha
        mov     di, DISK_TRIES
.try:
        pusha
        xor     dx, dx
        div     word [sectorsPerTrack]
        mov     cl, dl
        inc     cl
        xor     dx, dx
        div     word [headCount]
        mov     dh, dl
        mov     ch, al
        shl     ah, 6
        or      cl, ah
        mov     dl, [driveNumber]
        mov     ax, (DISK_READ << 8) | 1
        int     BIOS_DISK
        popa
        jnc     .done
        pusha
        mov     ah, DISK_RESET
        mov     dl, [driveNumber]
        int     BIOS_DISK
        popa
        dec     di
        jnz     .try
        mov     si, readErrorMessage
        jmp     failWith
.done:
        popa
        ret

tooOldMessage           db 'dotcloud needs an 80186 or later', 0
readErrorMessage        db 'dotcloud: disk read error', 0
damagedMessage          db 'dotcloud: DOTBOOT.SYS missing or damaged', 0
restartMessage          db '; a key restarts', 13, 10, 0
standinName             db STANDIN_NAME

rootSector              equ BOOT_BUFFER + 512
standinBytes            equ BOOT_BUFFER + 514

        times 510 - ($ - $$) db 0
        dw      0xAA55
