# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Tarvenold developers
#
# `cpack -G DEB` in a build folder makes tarvenold_<version>_<arch>.deb: the program with
# its desktop entry, metainfo, icons and manual page under /usr, and the copyright file and
# changelog Debian asks of every package. Its library dependencies are read off the program
# by dpkg-shlibdeps (Debian package dpkg-dev).

set(TARVENOLD_MAINTAINER "The Tarvenold developers <developers@tarvenold.org>"
    CACHE STRING "Maintainer field of the Debian package")

if(UNIX)
    # The copyright file (machine-readable, DEP-5) and the changelog of this native package,
    # the changelog dated with the release's day and compressed as Debian policy asks.
    set(doc_dir ${PROJECT_BINARY_DIR}/debian-doc)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${doc_dir}/changelog @ONLY)
    add_custom_command(OUTPUT ${doc_dir}/changelog.gz
        COMMAND gzip -9 -n -f -k changelog
        DEPENDS ${doc_dir}/changelog
        WORKING_DIRECTORY ${doc_dir})
    add_custom_target(debian_changelog ALL DEPENDS ${doc_dir}/changelog.gz)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tarvenold)
endif()

set(CPACK_PACKAGE_NAME tarvenold)
set(CPACK_PACKAGE_VENDOR "The Tarvenold developers")
set(CPACK_PACKAGE_CONTACT "${TARVENOLD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven English vocabulary dictation drill")
# Debian shows each line of the description indented by one space: at most 79 characters,
# and none may start with a point.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tarvenold is a vocabulary dictation drill for Chinese-speaking learners of\n"
    "English. The learner imports a word list from an Excel workbook (an .xls or\n"
    "an .xlsx file: column A English, column B Chinese), picks a direction and\n"
    "drills from the keyboard; graded answers can be appended to a plain-text log.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's Kai and Song lettering; without them Chinese shows in any installed font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-arphic-ukai, fonts-arphic-uming")

include(CPack)
