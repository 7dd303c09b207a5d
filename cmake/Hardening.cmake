# The hardening every Debian package build applies (what dpkg-buildflags gives with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all): checked string and memory functions, stack
# protector, format checks, and a read-only relocation table resolved at start-up (relro,
# bind-now). Position-independent executables are the compiler's default on Debian.
# Release builds only, from which the package is made; the sanitizer, fuzzing and coverage
# builds instrument the code their own way. Not for Windows, where MinGW would need libssp.
option(TRIVERT_HARDENING "Build Release binaries with Debian's hardening flags" ON)
if(TRIVERT_HARDENING AND NOT WIN32 AND NOT (TRIVERT_SANITIZE OR TRIVERT_TSAN OR TRIVERT_FUZZ OR TRIVERT_COVERAGE))
  add_compile_options(
    "$<$<CONFIG:Release>:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<$<CONFIG:Release>:LINKER:-z,relro;LINKER:-z,now>")
endif()
