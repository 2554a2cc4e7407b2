# Fails when a source file of a portable layer includes a header of the POSIX
# host's own: terminal settings, signals and child processes belong to
# src/console/posix/ alone. Run as `cmake -DSOURCES=a;b -DSTAMP=file -P` by the build.
foreach(source ${SOURCES})
  file(STRINGS ${source} includes REGEX "^#include <(termios|signal|sys/wait|spawn)\\.h>")
  if(includes)
    message(FATAL_ERROR "${source}: ${includes}: a portable layer reaches the POSIX host only through its seams")
  endif()
endforeach()
file(TOUCH ${STAMP})
