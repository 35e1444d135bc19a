# Every dependency comes from a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n data)
# The window, its OpenGL context and the immediate-mode interface toolkit (Debian's static
# Dear ImGui, which carries its SDL2 and OpenGL3 back ends).
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(QW_X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# Whole entries of a known size are inflated at once, about twice as fast as zlib streams them;
# zlib stays for everything that streams (writing, WOFF, entries of unknown or wrong size).
pkg_check_modules(QW_DEFLATE REQUIRED IMPORTED_TARGET libdeflate)
if(QW_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QW_BENCH)
  find_package(benchmark REQUIRED)
endif()
