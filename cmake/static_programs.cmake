# The batch programs and the VMT file's own tool use the standard library
# only. Linked statically they start without the dynamic loader, which is a
# third of a small run's time (about 1 ms of 3 ms), and analysts run them in
# loops over scenarios, seasons and years. The sanitizers need the dynamic
# runtime, so their builds link as usual.
option(INVENTORY_STATIC_PROGRAMS
  "Link netinv, emisinv, vmtfile and genregion statically (not with the sanitizers)" ON)

function(inventory_static_program target)
  if(INVENTORY_STATIC_PROGRAMS AND NOT INVENTORY_SANITIZE AND NOT INVENTORY_FUZZ)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# inventory links libcrypto statically when static programs are wanted and
# Debian's libssl-dev gives libcrypto.a; the shared one otherwise. (netCDF
# and PROJ, which are shared only, are modules loaded by the commands that
# need them: inventory/library_modules.h.)
find_library(INVENTORY_STATIC_LIBCRYPTO NAMES libcrypto.a)
function(inventory_static_libcrypto target)
  if(INVENTORY_STATIC_PROGRAMS AND NOT INVENTORY_SANITIZE AND NOT INVENTORY_FUZZ
     AND INVENTORY_STATIC_LIBCRYPTO)
    find_package(Threads REQUIRED)
    target_link_libraries(${target} PRIVATE ${INVENTORY_STATIC_LIBCRYPTO} Threads::Threads
      ${CMAKE_DL_LIBS})
  else()
    find_package(OpenSSL REQUIRED COMPONENTS Crypto)
    target_link_libraries(${target} PRIVATE OpenSSL::Crypto)
  endif()
endfunction()
