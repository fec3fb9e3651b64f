; DOTBOOT.SYS: the DOS stand-in of the dotcloud floppies. The boot sector loads it at 0000:0600
; and starts it with the boot drive in DL. It stays resident and runs the .COM programs of the
; disk as DOS would, at a program segment prefix of its own making with an empty environment,
; and gives them only the DOS services they call: INT 21h AH=09h (write a string), 2Ch (the time
; of day, from the BIOS clock), 25h and 35h (set and get a vector), 4Ch (end with an exit code),
; and INT 20h. When a program ends, the screen is text again with one line that says which
; program ended with which exit code and what a key does next: start the other program, or
; the same one again when the disk holds only one.
;
; Files are found in the root folder and read by their FAT12 cluster chains, a track at a time,
; so that a program loads in a few turns of the disk rather than one turn a sector.
bits 16
cpu 186
%include "boot_layout.inc"
org STANDIN_ADDRESS

; Where things live while a program runs, below the program's 64 KB.
STACK_TOP               equ BOOT_SECTOR_ADDRESS
FAT_BUFFER              equ 0x8000      ; the whole first FAT: 9 sectors at most on a floppy
ROOT_BUFFER             equ 0xA000      ; the whole root folder: 14 sectors at most
BOUNCE_BUFFER           equ 0xC000      ; one sector, for a read that would cross 64 KB
VECTOR_COPY             equ 0xC200      ; the interrupt vectors as they were before the program
VECTOR_BYTES            equ 1024
ENVIRONMENT_SEGMENT     equ 0x0FF0      ; an empty environment: a zero byte, then another
PROGRAM_SEGMENT         equ 0x1000      ; the program segment prefix; the program at 100h
PROGRAM_LIMIT           equ 0xF000      ; the largest program, leaving its stack 4 KB
MEMORY_NEEDED_KB        equ (PROGRAM_SEGMENT + 0x1000) / KILOBYTE_PARAGRAPHS
PARAGRAPH_BYTES         equ 16
SECTOR_PARAGRAPHS       equ 512 / PARAGRAPH_BYTES
FAT12_LAST_CLUSTER      equ 0xFF6       ; anything above is a bad cluster or the chain's end
DOS_CALL                equ 0x21
DOS_END                 equ 0x20
ANSWER_INVALID          equ 0xFF        ; the exit code of a program ended for a call not given
KILOBYTE_PARAGRAPHS     equ 64

        dw      STANDIN_FIRST_MARK
        jmp     near entry
        times STANDIN_CLOCK_RECORD - ($ - $$ + STANDIN_ADDRESS) db 0
; The last time of day given to a program: CX then DX as INT 21h AH=2Ch returned them.
clockGiven              dw 0, 0

entry:
        cli
        xor     ax, ax
        mov     ds, ax
        mov     es, ax
        mov     ss, ax
        mov     sp, STACK_TOP
        sti
        cld
        mov     [drive], dl
        call    readDiskFormat
        mov     word [DOS_CALL * 4], dosCall
        mov     [DOS_CALL * 4 + 2], cs
        mov     word [DOS_END * 4], dosEnd
        mov     [DOS_END * 4 + 2], cs
        mov     ax, VIDEO_MODE_TEXT
        int     BIOS_VIDEO
        mov     word [programName], firstProgram
        ; The program's segment must lie whole in memory.
        int     BIOS_MEMORY_SIZE
        cmp     ax, MEMORY_NEEDED_KB
        jb      memoryTooSmall

; Loads the program named at [programName] and runs it; it comes back at programEnded.
startProgram:
        mov     si, startingText
        call    writeText
        call    writeProgramName
        call    writeNewLine
        call    loadFolderAndFat
        mov     si, [programName]
        call    findFile
        jc      fileMissing
        call    loadProgram
        call    makeProgramSegment
        xor     si, si
        mov     es, si
        mov     di, VECTOR_COPY
        mov     cx, VECTOR_BYTES / 2
        rep movsw
        mov     [standinStack], sp
        mov     ax, PROGRAM_SEGMENT
        cli
        mov     ss, ax
        xor     sp, sp
        sti
        push    word 0                  ; a RET from the program goes to INT 20h at 0000h
        mov     ds, ax
        mov     es, ax
        mov     dx, ax
        xor     ax, ax
        xor     bx, bx
        mov     cx, 0x00FF
        mov     si, 0x0100
        mov     di, sp
        xor     bp, bp
        push    ds
        push    si
        retf

; AL the exit code; reached from INT 21h AH=4Ch or INT 20h on the program's stack.
programEnded:
        cli
        xor     bx, bx
        mov     ss, bx
        mov     sp, [cs:standinStack]
        mov     ds, bx
        mov     es, bx
        ; Whatever the program left pointing into its memory goes back as it was.
        mov     si, VECTOR_COPY
        xor     di, di
        mov     cx, VECTOR_BYTES / 2
        rep movsw
        sti
        mov     [exitCode], al
        call    showTextScreen
        call    emptyKeyboard
        call    startLine
        call    writeProgramName
        mov     si, endedByKeyText
        cmp     byte [exitCode], 0
        je      .saidHow
        mov     si, endedText
        call    writeText
        mov     al, [exitCode]
        call    writeDecimal
        jmp     .said
.saidHow:
        call    writeText
.said:
        mov     si, keyStartsText
        call    writeText
        call    chooseNextProgram
        mov     si, againText
        jc      .same
        call    writeProgramName
        mov     si, fullStopText
.same:
        call    writeText
        xor     ah, ah
        int     BIOS_KEYBOARD
        call    writeNewLine
        jmp     startProgram

; The other program when the disk holds it; else carry set, and the same one again.
chooseNextProgram:
        mov     di, firstProgram
        cmp     [programName], di
        jne     .other
        mov     di, secondProgram
.other:
        mov     si, di
        call    findFile
        jc      .same
        mov     [programName], di
.same:
        ret

memoryTooSmall:
        mov     si, memoryText
        call    writeText
        xor     ah, ah
        int     BIOS_KEYBOARD
        int     BIOS_RESTART

fileMissing:
        mov     si, missingText
        jmp     failWithName
fileDamaged:
        mov     si, damagedText
        jmp     failWithName
readFailed:
        mov     si, readErrorText
; SI the text that follows the program's name: the line, then a key tries again.
failWithName:
        mov     sp, STACK_TOP
        push    si
        call    startLine
        mov     si, failPrefixText
        call    writeText
        call    writeProgramName
        pop     si
        call    writeText
        mov     si, tryAgainText
        call    writeText
        call    emptyKeyboard
        xor     ah, ah
        int     BIOS_KEYBOARD
        call    writeNewLine
        jmp     startProgram

; The sizes of the disk's parts, from the BIOS parameter block the boot sector was read with.
readDiskFormat:
        mov     si, BOOT_SECTOR_ADDRESS + 0x0B
        mov     di, diskFormat
        mov     cx, DISK_FORMAT_BYTES
        rep movsb
        mov     al, [fatCount]
        cbw
        mul     word [sectorsPerFat]
        add     ax, [reservedSectors]
        mov     [rootSector], ax
        mov     bx, [rootEntries]
        add     bx, 15
        shr     bx, 4
        mov     [rootSectors], bx
        add     ax, bx
        mov     [dataSector], ax
        ; The highest cluster the disk has room for.
        mov     ax, [totalSectors]
        sub     ax, [dataSector]
        jbe     .none
        xor     dx, dx
        mov     bl, [sectorsPerCluster]
        xor     bh, bh
        div     bx
        inc     ax
        mov     [lastCluster], ax
        ret
.none:
        mov     word [lastCluster], 1
        ret

; Reads the root folder and the first FAT again, for a disk that may have been changed.
loadFolderAndFat:
        xor     bx, bx
        mov     es, bx
        mov     ax, [rootSector]
        mov     cx, [rootSectors]
        cmp     cx, (BOUNCE_BUFFER - ROOT_BUFFER) / 512
        ja      fileDamaged
        mov     bx, ROOT_BUFFER
        call    readSectors
        xor     bx, bx
        mov     es, bx
        mov     ax, [reservedSectors]
        mov     cx, [sectorsPerFat]
        cmp     cx, (ROOT_BUFFER - FAT_BUFFER) / 512
        ja      fileDamaged
        mov     bx, FAT_BUFFER
        call    readSectors
        ret

; SI the 11-character name: carry set when the root folder does not hold it, else BX its entry.
findFile:
        push    cx
        push    di
        push    ds
        pop     es
        mov     bx, ROOT_BUFFER
        mov     dx, [rootEntries]
.next:
        test    dx, dx
        jz      .missing
        cmp     byte [bx], 0            ; the folder's end
        je      .missing
        test    byte [bx + 11], 0x18    ; a volume label or a folder
        jnz     .skip
        push    si
        mov     di, bx
        mov     cx, 11
        repe cmpsb
        pop     si
        je      .found
.skip:
        add     bx, DIRECTORY_ENTRY_BYTES
        dec     dx
        jmp     .next
.missing:
        stc
        jmp     .done
.found:
        clc
.done:
        pop     di
        pop     cx
        ret

; BX the entry: the file, at PROGRAM_SEGMENT:0100h, by its cluster chain.
loadProgram:
        cmp     word [bx + 30], 0
        jne     fileDamaged
        mov     cx, [bx + 28]
        cmp     cx, PROGRAM_LIMIT
        ja      fileDamaged
        add     cx, 511
        shr     cx, 9                   ; the sectors still to read
        mov     dx, [bx + 26]           ; the cluster to read next
        mov     ax, PROGRAM_SEGMENT
        mov     es, ax
        mov     bx, 0x0100
.nextRun:
        jcxz    .done
        call    checkCluster
        ; A run of consecutive clusters reads in one go, as far as the file needs.
        push    dx
        mov     di, 1                   ; clusters in the run
.extend:
        mov     ax, di
        mul     byte [sectorsPerCluster]
        cmp     ax, cx
        jae     .runFound
        pop     ax
        push    ax
        add     ax, di
        dec     ax                      ; the run's last cluster
        push    ax
        call    nextCluster
        pop     si
        inc     si
        cmp     ax, si
        jne     .runFound
        cmp     ax, [lastCluster]
        ja      .runFound
        inc     di
        jmp     .extend
.runFound:
        pop     dx                      ; the run's first cluster
        push    dx
        add     dx, di
        dec     dx
        push    cx
        mov     ax, dx
        call    nextCluster
        pop     cx
        mov     si, ax                  ; the cluster after the run
        pop     ax
        push    si
        sub     ax, 2
        mov     si, cx
        mov     cl, [sectorsPerCluster]
        xor     ch, ch
        mul     cx
        add     ax, [dataSector]
        push    ax
        mov     ax, di
        mul     cx                      ; the run's sectors
        mov     cx, si
        cmp     ax, cx
        jbe     .whole
        mov     ax, cx
.whole:
        sub     si, ax
        mov     cx, ax
        pop     ax
        call    readSectors
        mov     cx, si
        pop     dx
        jmp     .nextRun
.done:
        ret

; DX a cluster the chain leads to: it must lie on the disk.
checkCluster:
        cmp     dx, 2
        jb      fileDamaged
        cmp     dx, [lastCluster]
        ja      fileDamaged
        cmp     dx, FAT12_LAST_CLUSTER
        ja      fileDamaged
        ret

; AX a cluster: AX the one after it in the FAT.
nextCluster:
        mov     si, ax
        shr     si, 1
        add     si, ax
        mov     si, [si + FAT_BUFFER]
        test    al, 1
        jz      .even
        shr     si, 4
.even:
        and     si, 0x0FFF
        mov     ax, si
        ret

; Reads CX sectors from sector AX on to ES:BX, a track at a time and never across a 64 KB
; boundary (the floppy's DMA cannot cross one); ES moves on past what was read, BX stays.
readSectors:
        test    cx, cx
        jnz     .some
        ret
.some:
        pusha
        ; The sector's place on the disk: cylinder, head, sector from 1.
        xor     dx, dx
        div     word [sectorsPerTrack]
        mov     di, [sectorsPerTrack]
        sub     di, dx                  ; sectors left on this track
        inc     dl
        mov     [chsSector], dl
        xor     dx, dx
        div     word [headCount]
        mov     [chsHead], dl
        mov     [chsCylinder], ax
        cmp     cx, di
        jae     .trackEnd
        mov     di, cx
.trackEnd:
        ; The bytes left before the next 64 KB boundary, in sectors.
        mov     ax, es
        shl     ax, 4
        add     ax, bx
        neg     ax
        shr     ax, 9
        mov     dx, bx
        jnz     .someFit
        mov     ax, es
        shl     ax, 4
        add     ax, bx
        jnz     .bounce
        mov     ax, 128                 ; on the boundary itself
.someFit:
        cmp     di, ax
        jbe     .direct
        mov     di, ax
.direct:
        call    readRun
        jmp     .advance
.bounce:
        mov     di, 1
        push    es
        xor     ax, ax
        mov     es, ax
        mov     bx, BOUNCE_BUFFER
        call    readRun
        pop     es
        mov     si, BOUNCE_BUFFER
        mov     di, dx
        mov     cx, 256
        rep movsw
        mov     di, 1
.advance:
        mov     ax, es
        mov     cx, di
        shl     cx, 5                   ; SECTOR_PARAGRAPHS
        add     ax, cx
        mov     [readPosition], ax
        mov     [readCount], di
        popa
        mov     es, [readPosition]
        add     ax, [readCount]
        sub     cx, [readCount]
        jmp     readSectors

; DI sectors at the place chsCylinder, chsHead, chsSector to ES:BX, with retries.
readRun:
        mov     si, DISK_TRIES
.try:
        mov     ax, di
        mov     ah, DISK_READ
        mov     cx, [chsCylinder]
        xchg    cl, ch
        shl     cl, 6
        or      cl, [chsSector]
        mov     dh, [chsHead]
        mov     dl, [drive]
        push    si
        push    di
        push    bx
        int     BIOS_DISK
        pop     bx
        pop     di
        pop     si
        jnc     .done
        xor     ah, ah
        mov     dl, [drive]
        int     BIOS_DISK
        dec     si
        jnz     .try
        jmp     readFailed
.done:
        ret

; The program segment prefix as DOS makes it, and the empty environment it names.
makeProgramSegment:
        mov     ax, ENVIRONMENT_SEGMENT
        mov     es, ax
        xor     di, di
        xor     ax, ax
        stosw
        mov     ax, PROGRAM_SEGMENT
        mov     es, ax
        xor     di, di
        xor     ax, ax
        mov     cx, 0x80
        rep stosw
        mov     word [es:0x00], 0x20CD          ; INT 20h
        int     BIOS_MEMORY_SIZE
        mov     cl, 6
        shl     ax, cl
        mov     [es:0x02], ax                   ; the first paragraph past the program's memory
        mov     word [es:0x16], PROGRAM_SEGMENT ; its parent: itself, as for a shell
        mov     word [es:0x2C], ENVIRONMENT_SEGMENT
        mov     word [es:0x50], 0x21CD          ; INT 21h, RETF
        mov     byte [es:0x52], 0xCB
        ; Two unopened file control blocks with blank names, and an empty command line.
        mov     di, 0x5D
        mov     al, ' '
        mov     cx, 11
        rep stosb
        mov     di, 0x6D
        mov     cx, 11
        rep stosb
        mov     byte [es:0x81], 13
        ret

; INT 20h: the program ends with exit code 0.
dosEnd:
        xor     al, al
        jmp     programEnded

; INT 21h: the calls the programs make.
dosCall:
        sti
        cmp     ah, 0x09
        je      writeDollarString
        cmp     ah, 0x2C
        je      giveTime
        cmp     ah, 0x25
        je      setVector
        cmp     ah, 0x35
        je      getVector
        cmp     ah, 0x4C
        je      programEnded
        ; Any other call: the program needs DOS after all, and ends here, saying so.
        push    ax
        push    cs
        pop     ds
        call    startLine
        mov     si, notGivenText
        call    writeText
        pop     ax
        mov     al, ah
        call    writeHexByte
        mov     si, notGivenEndText
        call    writeText
        mov     al, ANSWER_INVALID
        jmp     programEnded

; DS:DX a text ending in '$'.
writeDollarString:
        push    si
        push    ax
        mov     si, dx
.next:
        lodsb
        cmp     al, '$'
        je      .done
        call    writeCharacter
        jmp     .next
.done:
        pop     ax
        mov     al, '$'
        pop     si
        iret

; CH hours, CL minutes, DH seconds, DL hundredths, from the BIOS's timer ticks since midnight
; (18.2065 a second: 1193182 Hz over 65536), as DOS's clock device reckons them.
giveTime:
        push    ax
        push    bx
        push    si
        push    di
        xor     ah, ah
        int     BIOS_CLOCK
        ; Hundredths = ticks * 5 + ticks * 32279 / 65536 (100 * 65536 / 1193182 = 5.49254).
        mov     si, cx
        mov     di, dx
        mov     ax, dx
        mov     bx, 32279
        mul     bx
        mov     cx, dx                  ; (low ticks * 32279) >> 16
        mov     ax, si
        mul     bx
        add     ax, cx
        adc     dx, 0
        mov     bx, ax                  ; DX:BX = ticks * 32279 >> 16
        mov     cx, dx
        mov     ax, di
        mov     dx, si
        shl     ax, 1
        rcl     dx, 1
        shl     ax, 1
        rcl     dx, 1
        add     ax, di
        adc     dx, si                  ; DX:AX = ticks * 5
        add     ax, bx
        adc     dx, cx
        mov     bx, 100
        call    divideLong
        mov     di, cx                  ; hundredths
        mov     bx, 60
        call    divideLong
        mov     si, cx                  ; seconds
        call    divideLong              ; AX hours, CX minutes
        mov     dl, 24
        div     dl                      ; hours past the BIOS's midnight wrap, if it is late
        mov     ch, ah
        mov     dx, si
        mov     dh, dl
        mov     ax, di
        mov     dl, al
        mov     [cs:clockGiven], cx
        mov     [cs:clockGiven + 2], dx
        pop     di
        pop     si
        pop     bx
        pop     ax
        iret

; DX:AX divided by BX: DX:AX the quotient, CX the remainder.
divideLong:
        mov     cx, ax
        mov     ax, dx
        xor     dx, dx
        div     bx
        xchg    ax, cx
        div     bx
        xchg    cx, dx
        ret

; AL the vector, DS:DX its new address.
setVector:
        push    bx
        push    es
        xor     bx, bx
        mov     es, bx
        mov     bl, al
        shl     bx, 2
        cli
        mov     [es:bx], dx
        mov     [es:bx + 2], ds
        sti
        pop     es
        pop     bx
        iret

; AL the vector: ES:BX its address.
getVector:
        push    ax
        xor     bx, bx
        mov     es, bx
        mov     bl, al
        shl     bx, 2
        les     bx, [es:bx]
        pop     ax
        iret

; The screen in a text mode for the line that follows the program.
showTextScreen:
        mov     ah, VIDEO_GET_MODE
        int     BIOS_VIDEO
        cmp     al, VIDEO_MODE_MONOCHROME
        je      .text
        cmp     al, VIDEO_MODE_TEXT
        jbe     .text
        mov     ax, VIDEO_MODE_TEXT
        int     BIOS_VIDEO
.text:
        ret

; The key that ended the program is left waiting for whatever runs next: here it is not
; the answer to the question that follows.
emptyKeyboard:
        mov     ah, 0x01
        int     BIOS_KEYBOARD
        jz      .empty
        xor     ah, ah
        int     BIOS_KEYBOARD
        jmp     emptyKeyboard
.empty:
        ret

; A new line unless the cursor is at the start of one.
startLine:
        mov     ah, VIDEO_GET_MODE
        int     BIOS_VIDEO              ; BH the page
        mov     ah, 0x03
        int     BIOS_VIDEO              ; DL the column
        test    dl, dl
        jz      .atStart
        call    writeNewLine
.atStart:
        ret

writeNewLine:
        mov     al, 13
        call    writeCharacter
        mov     al, 10
        jmp     writeCharacter

; The program's name as it is shown: its 8.3 name without the blanks.
writeProgramName:
        mov     si, [cs:programName]
        mov     cx, 8
.name:
        lodsb
        cmp     al, ' '
        je      .skipped
        call    writeCharacter
.skipped:
        loop    .name
        mov     al, '.'
        call    writeCharacter
        mov     cx, 3
.extension:
        lodsb
        call    writeCharacter
        loop    .extension
        ret

; AL from 0 to 255 in decimal.
writeDecimal:
        xor     ah, ah
        mov     bl, 10
        xor     cx, cx
.digit:
        div     bl
        push    ax
        inc     cx
        xor     ah, ah
        test    al, al
        jnz     .digit
.write:
        pop     ax
        mov     al, ah
        add     al, '0'
        call    writeCharacter
        loop    .write
        ret

writeHexByte:
        push    ax
        shr     al, 4
        call    .digit
        pop     ax
        and     al, 0x0F
.digit:
        add     al, '0'
        cmp     al, '9'
        jbe     .write
        add     al, 'A' - '0' - 10
.write:
        jmp     writeCharacter

; CS:SI a text ending in a zero byte.
writeText:
        cs lodsb
        test    al, al
        jz      .done
        call    writeCharacter
        jmp     writeText
.done:
        ret

; AL through the BIOS's teletype, which knows CR, LF, backspace and bell in any mode.
writeCharacter:
        pusha
        push    ax
        mov     ah, VIDEO_GET_MODE
        int     BIOS_VIDEO              ; BH the page
        pop     ax
        mov     ah, VIDEO_TELETYPE
        mov     bl, 0x07
        int     BIOS_VIDEO
        popa
        ret

firstProgram            db 'DOTCLOUDCOM'
secondProgram           db 'DOTCLD87COM'
startingText            db 'Starting ', 0
endedByKeyText          db ' ended by a key (exit code 0)', 0
endedText               db ' ended with exit code ', 0
keyStartsText           db '. A key starts ', 0
fullStopText            db '.', 0
againText               db 'it again.', 0
failPrefixText          db 'dotcloud: ', 0
missingText             db ' is not on this disk', 0
damagedText             db ' is damaged on this disk', 0
readErrorText           db ': disk read error', 0
tryAgainText            db '; a key tries again', 0
memoryText              db 'dotcloud needs 128 KB of memory; a key restarts', 0
%if MEMORY_NEEDED_KB != 128
%error "memoryText names the memory needed"
%endif
notGivenText            db 'dotcloud: without DOS there is no INT 21h AH=', 0
notGivenEndText         db 'h', 0

        align 2
drive                   db 0
exitCode                db 0
programName             dw 0
standinStack            dw 0
readPosition            dw 0
readCount               dw 0
chsCylinder             dw 0
chsHead                 db 0
chsSector               db 0
rootSector              dw 0
rootSectors             dw 0
dataSector              dw 0
lastCluster             dw 0
; A copy of the BIOS parameter block from offset 0Bh of the boot sector.
diskFormat:
bytesPerSector          dw 0
sectorsPerCluster       db 0
reservedSectors         dw 0
fatCount                db 0
rootEntries             dw 0
totalSectors            dw 0
mediaDescriptor         db 0
sectorsPerFat           dw 0
sectorsPerTrack         dw 0
headCount               dw 0
DISK_FORMAT_BYTES       equ $ - diskFormat

        dw      STANDIN_LAST_MARK
