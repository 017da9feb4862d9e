# Run by CPack between staging the files and archiving them, for the Debian
# package only: `cmake --install` keeps the settings beside the program.
# Debian keeps configuration under /etc, where administrators, their tools
# and their backups look for it, so the program's folder gets a link
# dossava.INI to /etc/dossava/dossava.INI (the program follows links) and the
# example moves to /etc/dossava/. The package never ships dossava.INI itself:
# until the administrator writes it, the link leads nowhere, which the
# program takes as no settings file.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
set(program_dir "${staged}${CPACK_DOSSAVA_PROGRAM_DIR}")
set(settings_dir "${staged}${CPACK_DOSSAVA_SETTINGS_DIR}")

if(NOT EXISTS "${program_dir}/dossava.INI.example")
  message(FATAL_ERROR "no staged ${program_dir}/dossava.INI.example to move to ${CPACK_DOSSAVA_SETTINGS_DIR}")
endif()
file(MAKE_DIRECTORY "${settings_dir}")
file(RENAME "${program_dir}/dossava.INI.example" "${settings_dir}/dossava.INI.example")
file(CREATE_LINK "${CPACK_DOSSAVA_SETTINGS_DIR}/dossava.INI" "${program_dir}/dossava.INI" SYMBOLIC)
