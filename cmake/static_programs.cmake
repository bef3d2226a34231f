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
