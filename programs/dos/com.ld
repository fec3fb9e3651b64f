/* A .COM program: one segment, loaded at offset 100h after the program segment prefix. The ELF
   keeps symbols for disassembly; objcopy makes the flat file from it. Gaps in the code are
   filled with the one-byte NOP every x86 has, not the linker's 386 form. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.com_entry))
    *(.text .text.*)
  } =0x90
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

/* The stack grows down from the top of the segment and needs room below it. */
ASSERT(__bss_end <= 0xF000, "the program does not leave 4 KiB of its segment for the stack")
