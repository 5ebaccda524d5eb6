# The DOS programs the machine puts into DOSBox's work folder, assembled
# from platform/dosbox/dos/ and compiled in as byte arrays
# (platform/dosbox/guest_programs.h).
function(roamer_assemble_guest_programs root out_dir sources_var)
  find_program(NASM nasm)
  if(NOT NASM)
    message(FATAL_ERROR "nasm is missing: it is a build dependency, it assembles the machine's DOS programs (install the package nasm)")
  endif()
  set(sources)
  file(MAKE_DIRECTORY "${out_dir}")
  foreach(program before after wait)
    string(TOUPPER "${program}" upper)
    set(assembly "${root}/platform/dosbox/dos/${program}.asm")
    set(binary "${out_dir}/${upper}.COM")
    set(source "${out_dir}/${program}_com.cpp")
    add_custom_command(OUTPUT "${binary}" "${source}"
      COMMAND "${NASM}" -f bin "${assembly}" -o "${binary}"
      COMMAND "${CMAKE_COMMAND}" -DINPUT=${binary} -DNAME=${program}_com -DOUTPUT=${source}
              -P "${root}/cmake/embed_bytes.cmake"
      DEPENDS "${assembly}" "${root}/cmake/embed_bytes.cmake"
      COMMENT "Assembling ${upper}.COM" VERBATIM)
    list(APPEND sources "${source}")
  endforeach()
  set(${sources_var} ${sources} PARENT_SCOPE)
endfunction()
