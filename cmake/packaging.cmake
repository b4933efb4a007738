# The Debian package: `cpack -G DEB` in the build directory makes
# ashfly_<version>_<arch>.deb of everything `cmake --install` puts under /usr,
# with the programs stripped and the dependencies found by dpkg-shlibdeps.
set(ASHFLY_PACKAGE_MAINTAINER "ashfly developers <ashfly@users.noreply.github.com>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ashfly)
set(CPACK_PACKAGE_VENDOR "the ashfly developers")
set(CPACK_PACKAGE_CONTACT "${ASHFLY_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "particle screen saver")
set(CPACK_PACKAGE_DESCRIPTION "Two turning clouds of 8000 particles each, drawn one pixel per particle
into a 512 x 384 frame, with or without fading box-blurred trails, shown
full screen or in a screen-saver host's window (XScreenSaver,
xsecurelock). A setup dialog chooses the systems, their colours and the
trail style, ashfly-idle starts the saver when the session is idle (GNOME,
KDE, sway, X) and stays away while a video plays, and ashfly-frames renders
the same frames without a screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock, swaylock")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
