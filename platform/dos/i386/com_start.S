// Entry of a .COM program: DOS loads the file at offset 100h of one segment, points CS, DS, ES
// and SS at it, and sets SP near its top.
        .code16
        .section .text.com_entry, "ax"
        .globl  _start
_start:
        cld
        // GCC's 16-bit code addresses the stack through ESP, whose upper half DOS leaves as it
        // finds it.
        movzwl  %sp, %esp
        xorl    %ebp, %ebp
        // DOS does not clear the memory past the end of the file, and every variable the
        // program does not initialise must start at zero.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        calll   DosMain
        // DosMain ends the program itself; this is only reached if it returns.
        movw    $0x4CFF, %ax
        int     $0x21

        .section .note.GNU-stack, "", @progbits
