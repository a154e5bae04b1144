# Installs the default TALIXA.INI where GNUInstallDirs puts the system
# configuration for the prefix given at install time: `cmake --install build
# --prefix /usr` gives /etc/talixa, /usr/local gives /usr/local/etc/talixa and
# /opt/NAME gives /etc/opt/NAME/talixa. The prefix is read here, at install time,
# because --prefix may differ from the one the build was configured with; the
# program finds the directory by the same rule (src/platform/paths.cpp).
# Set by the caller: KELBRIS_SETTINGS_FILE, KELBRIS_SYSCONFDIR (relative, "etc").
if(CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
  set(settings_dir "/${KELBRIS_SYSCONFDIR}/talixa")
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/opt/(.*)$")
  set(settings_dir "/${KELBRIS_SYSCONFDIR}/opt/${CMAKE_MATCH_1}/talixa")
else()
  set(settings_dir "${CMAKE_INSTALL_PREFIX}/${KELBRIS_SYSCONFDIR}/talixa")
endif()
# file(INSTALL) adds $DESTDIR and records the file in the install manifest.
file(INSTALL DESTINATION "${settings_dir}" TYPE FILE FILES "${KELBRIS_SETTINGS_FILE}")
