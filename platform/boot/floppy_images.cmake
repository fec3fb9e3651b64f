# The boot floppies: a 1.44 MB and a 360 KB FAT12 image, each holding the DOS release and
# booting into DOTCLOUD.COM through the boot sector and the DOS stand-in of this folder.
#
#   dotcloud_add_floppy_images(DATE <YYYY-MM-DD HH:MM:SS> FILES <release files...> MADE <stamp>)
#
# The files carry the release's date; MADE is the file made with them that carries the time.
# makes ${PROJECT_BINARY_DIR}/dotcloud-1.44m.img and dotcloud-360k.img (DOTCLOUD_FLOPPY_IMAGES),
# and the boot sector and DOTBOOT.SYS beside them in platform/boot/.
find_program(DOTCLOUD_BOOT_NASM nasm REQUIRED)
find_program(DOTCLOUD_MFORMAT mformat REQUIRED)
set(DOTCLOUD_BOOT_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DOTCLOUD_BOOT_BINARY_DIR ${PROJECT_BINARY_DIR}/platform/boot)
set(DOTCLOUD_FLOPPY_1440 ${PROJECT_BINARY_DIR}/dotcloud-1.44m.img)
set(DOTCLOUD_FLOPPY_360 ${PROJECT_BINARY_DIR}/dotcloud-360k.img)
set(DOTCLOUD_FLOPPY_IMAGES ${DOTCLOUD_FLOPPY_1440} ${DOTCLOUD_FLOPPY_360})
set(DOTCLOUD_BOOT_SECTOR ${DOTCLOUD_BOOT_BINARY_DIR}/boot_sector.bin)
set(DOTCLOUD_BOOT_STANDIN ${DOTCLOUD_BOOT_BINARY_DIR}/DOTBOOT.SYS)

function(dotcloud_add_floppy_images)
  cmake_parse_arguments(PARSE_ARGV 0 FLOPPY "" "DATE;MADE" "FILES")
  set(source ${DOTCLOUD_BOOT_SOURCE_DIR})
  file(MAKE_DIRECTORY ${DOTCLOUD_BOOT_BINARY_DIR})
  foreach(piece boot_sector:${DOTCLOUD_BOOT_SECTOR} dos_standin:${DOTCLOUD_BOOT_STANDIN})
    string(REPLACE ":" ";" piece ${piece})
    list(GET piece 0 name)
    list(GET piece 1 output)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${DOTCLOUD_BOOT_NASM} -f bin -Werror -I ${source}/ -MD ${output}.d
              -o ${output} ${source}/${name}.asm
      DEPENDS ${source}/${name}.asm DEPFILE ${output}.d VERBATIM)
  endforeach()
  foreach(format 1440:${DOTCLOUD_FLOPPY_1440} 360:${DOTCLOUD_FLOPPY_360})
    string(REPLACE ":" ";" format ${format})
    list(GET format 0 kilobytes)
    list(GET format 1 image)
    add_custom_command(
      OUTPUT ${image}
      COMMAND bash ${source}/make_floppy.sh ${kilobytes} ${DOTCLOUD_BOOT_SECTOR}
              ${DOTCLOUD_BOOT_STANDIN} ${FLOPPY_DATE} ${image} ${FLOPPY_FILES}
      DEPENDS ${source}/make_floppy.sh ${DOTCLOUD_BOOT_SECTOR} ${DOTCLOUD_BOOT_STANDIN}
              ${FLOPPY_MADE}
      VERBATIM)
  endforeach()
endfunction()
