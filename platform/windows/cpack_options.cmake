# Read by CPack once per package it makes: the installer is named
# zarkovane-<version>-win64-setup.exe beside the zip of the same name.
if(CPACK_GENERATOR STREQUAL "NSIS64")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
