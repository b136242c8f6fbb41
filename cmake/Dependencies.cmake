# All third-party packages are Debian's; scripts/setup.sh installs them. Found once here so
# that every folder links the same imported targets.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Svg)
find_package(GDAL REQUIRED)
find_package(SQLite3 REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(NETCDF REQUIRED IMPORTED_TARGET netcdf)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
find_library(TCD_LIBRARY NAMES tcd REQUIRED)
find_path(TCD_INCLUDE_DIR tcd.h REQUIRED)
add_library(tcd::tcd UNKNOWN IMPORTED)
set_target_properties(tcd::tcd PROPERTIES IMPORTED_LOCATION ${TCD_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TCD_INCLUDE_DIR})
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
