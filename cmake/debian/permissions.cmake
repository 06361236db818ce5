# SPDX-License-Identifier: MIT
# Run by cpack once it has installed the packages' files into its staging
# tree, before it makes the archives: every directory rwxr-xr-x. cpack and
# install make directories through mkdir, which takes the umask of the
# build; under umask 077 /usr/share/doc/ctof would be packaged unreadable to
# all but root, and the packages would differ from a build under umask 022.
# (Installed files get their modes set explicitly; only directories need it.)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
