# The DOS release: dotcloud-dos-VERSION.zip with the two programs for an 80186 under their own
# names, the same two for a 386 (faster there) as DOTCL386.COM and DOT87386.COM, a README.TXT
# and a FILE_ID.DIZ, the texts in code page 437 with CR LF line ends, and the two boot floppies
# holding them, every file dated the release.
set(release ${CMAKE_CURRENT_BINARY_DIR}/dos_release)
set(DOTCLOUD_DOS_ZIP ${PROJECT_BINARY_DIR}/dotcloud-dos-${PROJECT_VERSION}.zip)
# The licence goes with every copy of the programs.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE DOTCLOUD_LICENSE)
string(STRIP "${DOTCLOUD_LICENSE}" DOTCLOUD_LICENSE)
configure_file(dos/README.TXT.in dos/README.TXT.utf8 @ONLY)
configure_file(dos/FILE_ID.DIZ.in dos/FILE_ID.DIZ.utf8 @ONLY)
set(to_dos_text bash ${CMAKE_CURRENT_SOURCE_DIR}/dos/to_dos_text.sh)
set(programs ${DOTCLOUD_DOS_COM186_DIR}/DOTCLOUD.COM ${DOTCLOUD_DOS_COM186_DIR}/DOTCLD87.COM
             ${DOTCLOUD_DOS_COM_DIR}/DOTCLOUD.COM ${DOTCLOUD_DOS_COM_DIR}/DOTCLD87.COM)
set(files ${release}/DOTCLOUD.COM ${release}/DOTCLD87.COM ${release}/DOTCL386.COM
          ${release}/DOT87386.COM ${release}/README.TXT ${release}/FILE_ID.DIZ)
set(date "${DOTCLOUD_RELEASE_DATE} 12:00:00")
# The files carry the release's date, older than what they are made from; what is made from
# them depends on the stamp, which carries the time they were made.
set(made ${CMAKE_CURRENT_BINARY_DIR}/dos_release.made)
add_custom_command(
  OUTPUT ${files} ${made}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${release}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${release}
  COMMAND ${CMAKE_COMMAND} -E copy ${DOTCLOUD_DOS_COM186_DIR}/DOTCLOUD.COM
          ${DOTCLOUD_DOS_COM186_DIR}/DOTCLD87.COM ${release}
  COMMAND ${CMAKE_COMMAND} -E copy ${DOTCLOUD_DOS_COM_DIR}/DOTCLOUD.COM ${release}/DOTCL386.COM
  COMMAND ${CMAKE_COMMAND} -E copy ${DOTCLOUD_DOS_COM_DIR}/DOTCLD87.COM ${release}/DOT87386.COM
  COMMAND ${to_dos_text} ${CMAKE_CURRENT_BINARY_DIR}/dos/README.TXT.utf8 ${release}/README.TXT
  COMMAND ${to_dos_text} ${CMAKE_CURRENT_BINARY_DIR}/dos/FILE_ID.DIZ.utf8 ${release}/FILE_ID.DIZ
  COMMAND touch -d ${date} ${files}
  COMMAND touch ${made}
  DEPENDS ${programs} ${CMAKE_CURRENT_BINARY_DIR}/dos/README.TXT.utf8
          ${CMAKE_CURRENT_BINARY_DIR}/dos/FILE_ID.DIZ.utf8 dos/to_dos_text.sh
  VERBATIM)
# The same files on boot floppies, which go into the zip under DOS names.
include(${PROJECT_SOURCE_DIR}/platform/boot/floppy_images.cmake)
dotcloud_add_floppy_images(DATE ${date} FILES ${files} MADE ${made})
set(images ${release}/DOTCL144.IMG ${release}/DOTCL360.IMG)
add_custom_command(
  OUTPUT ${DOTCLOUD_DOS_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy ${DOTCLOUD_FLOPPY_1440} ${release}/DOTCL144.IMG
  COMMAND ${CMAKE_COMMAND} -E copy ${DOTCLOUD_FLOPPY_360} ${release}/DOTCL360.IMG
  COMMAND touch -d ${date} ${images}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${DOTCLOUD_DOS_ZIP}
  COMMAND zip -q -X -j ${DOTCLOUD_DOS_ZIP} ${files} ${images}
  DEPENDS ${made} ${DOTCLOUD_FLOPPY_IMAGES}
  VERBATIM)
add_custom_target(dos_release ALL DEPENDS ${DOTCLOUD_DOS_ZIP})
# Unix Makefiles know no rule for a file that another folder's tree makes: the programs are
# built first through their target.
add_dependencies(dos_release dos_programs)
