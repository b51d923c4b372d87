# Run by CPack between staging the package's files and making the .deb: the
# launcher moves from usr/bin to usr/games, where Debian keeps the commands of
# the games section. Its paths to the program and the pictures are relative and
# both folders sit at the same depth, so it works from there unchanged.
file(GLOB launchers "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/zentrova"
     "${CPACK_TEMPORARY_DIRECTORY}/*/usr/bin/zentrova")
foreach(launcher ${launchers})
  get_filename_component(bin_dir ${launcher} DIRECTORY)
  get_filename_component(usr_dir ${bin_dir} DIRECTORY)
  file(MAKE_DIRECTORY ${usr_dir}/games)
  file(RENAME ${launcher} ${usr_dir}/games/zentrova)
  file(GLOB left ${bin_dir}/*)
  if(NOT left)
    file(REMOVE_RECURSE ${bin_dir})
  endif()
endforeach()
