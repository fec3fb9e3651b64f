/* A .COM program: one segment, loaded at offset 100h after the program segment prefix. The ELF
   keeps symbols for disassembly; objcopy makes the flat file from it. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.text.com_entry))
    *(.text .text.*)
  }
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
