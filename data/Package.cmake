# `make package`: a Debian package of the installed tree, its dependencies found by
# dpkg-shlibdeps, with no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velkora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Velkora developers <developers@velkora.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encryption workbench, RSA key manager and command line")
set(CPACK_PACKAGE_DESCRIPTION
    "Velkora encrypts and decrypts files and text: age files (version 1) under a
passphrase or to X25519 public keys, the legacy Blowfish, DES, Triple DES and
Rijndael files, and RSA key pairs. It computes and verifies digests (MD5,
SHA-1, SHA-256, SHA-512) and checks downloads against checksum lists such as
SHA256SUMS. The package holds the workbench (veldesk), the key manager
(velkeys), the tutorial viewer (velhelp) and the command line veltool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The windows draw their SVG icons through a Qt plugin, and protected SSH keys are opened by
# libssh loaded when needed (age/AgeSsh.cpp): dpkg-shlibdeps sees neither.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, libssh-4")
# The Nautilus menu needs nautilus-python; the other file managers read their actions as they are.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS python3-nautilus)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://velkora.org/)
include(CPack)
