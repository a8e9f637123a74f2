# `cpack -G DEB` in a build folder makes tarvenold_<version>_<arch>.deb: the program with
# its desktop entry, metainfo and icons under /usr. Its library dependencies are read off
# the program by dpkg-shlibdeps (Debian package dpkg-dev).

set(TARVENOLD_MAINTAINER "The Tarvenold developers <developers@tarvenold.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tarvenold)
set(CPACK_PACKAGE_VENDOR "The Tarvenold developers")
set(CPACK_PACKAGE_CONTACT "${TARVENOLD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven English vocabulary dictation drill")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarvenold is a vocabulary dictation drill for Chinese-speaking learners of English.\n"
    "The learner imports a word list from an Excel workbook (.xls or .xlsx: column A\n"
    "English, column B Chinese), picks a direction and drills from the keyboard; graded\n"
    "answers can be appended to a plain-text log.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Kai and Song lettering; without them Chinese shows in any installed font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-ukai, fonts-arphic-uming")

include(CPack)
