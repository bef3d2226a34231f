# Writes the project version header: the project's release number, followed
# in a checkout by the git description of the source tree ("1.1.0+e6824ce"). Rewritten only
# when the text changes, so a build after no commit rebuilds nothing.
execute_process(
  COMMAND git -C "${SRC}" describe --always --dirty --tags
  OUTPUT_VARIABLE described
  RESULT_VARIABLE failed
  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(failed OR described STREQUAL "")
  set(described "${FALLBACK}")
else()
  set(described "${FALLBACK}+${described}")
endif()
set(text "// Made by the build: the version every program prints for --version.\n#pragma once\n\n#define PROJECT_VERSION \"${described}\"\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
