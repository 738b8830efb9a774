# Run by CPack after installing into its staging folder: compresses the man
# pages there (gzip -9n, reproducibly), as Debian keeps them.
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(page ${pages})
  execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -f ${page} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${page}")
  endif()
endforeach()
