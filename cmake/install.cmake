# Installation: the library with its public headers (the C API's among
# them), the Fortran module, a CMake package (vanta::vanta,
# vanta::vanta_fortran) and pkg-config files, the three programs with their
# manual pages, the README, the user guide and the C and Fortran examples;
# and the Debian package (cpack, scripts/package).
include(CMakePackageConfigHelpers)

set(VANTA_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vanta)

# Public headers: every header of lib/vanta outside an internal/ folder (the
# C API's vanta.h among them), and the generated version header.
# The MPI entries' headers only with the library's MPI part.
if(VANTA_MPI)
  set(mpi_headers)
else()
  set(mpi_headers PATTERN "vanta_mpi.h" EXCLUDE PATTERN "store/mpi.hpp" EXCLUDE)
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lib/vanta/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vanta
        FILES_MATCHING PATTERN "*.hpp" PATTERN "*.h" PATTERN "internal" EXCLUDE ${mpi_headers})
install(FILES ${PROJECT_BINARY_DIR}/lib/generated/vanta/version.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vanta)

install(TARGETS vanta EXPORT vantaTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The Fortran module: libvanta_fortran, and vanta.mod beside the headers.
if(VANTA_FORTRAN)
  install(TARGETS vanta_fortran EXPORT vantaTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${VANTA_FORTRAN_MODULE_DIR}/vanta.mod DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vanta)
endif()
# The C and Fortran examples, to be built against this installation.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/c ${PROJECT_SOURCE_DIR}/examples/fortran
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
if(VANTA_MPI)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/mpi DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# The programs find a shared libvanta next to them wherever the prefix is
# moved; a library directory the system searches needs no such path.
file(RELATIVE_PATH bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} system_libdir)
foreach(program firegrid trackprobe vanta_cli)
  if(BUILD_SHARED_LIBS AND system_libdir EQUAL -1)
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
# The same for libvanta_fortran, which needs libvanta: a program that links
# both finds the first through its own run path, and the second only
# through the first's (a run path serves only the object that holds it).
if(VANTA_FORTRAN AND BUILD_SHARED_LIBS AND system_libdir EQUAL -1)
  set_target_properties(vanta_fortran PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The user guide with its example files.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/guide/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/guide)

# CMake package: find_package(vanta 0.2 CONFIG REQUIRED), target vanta::vanta.
# Every minor release of a 0.x version may change the interface, as the
# soname says.
install(EXPORT vantaTargets NAMESPACE vanta:: DESTINATION ${VANTA_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vantaConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/vantaConfig.cmake INSTALL_DESTINATION ${VANTA_CMAKE_DIR})
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(compatibility SameMinorVersion)
else()
  set(compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vantaConfigVersion.cmake
                                 COMPATIBILITY ${compatibility})
install(FILES ${PROJECT_BINARY_DIR}/vantaConfig.cmake ${PROJECT_BINARY_DIR}/vantaConfigVersion.cmake
        DESTINATION ${VANTA_CMAKE_DIR})

# pkg-config: paths relative to the file's own folder, so that a moved prefix
# still works.  An archive needs netCDF (and PnetCDF) on every link line; a
# shared library needs them only for a static link (--static).  With the MPI
# part, MPI's C library is always required: the MPI entries' headers include
# mpi.h.  A static link from C or Fortran needs the C++ run time too
# (--static: the private libraries).
file(RELATIVE_PATH VANTA_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VANTA_PC_PREFIX "${VANTA_PC_PREFIX}")
set(pc_own netcdf)
set(pc_public)
if(VANTA_MPI)
  set(pc_own "netcdf, pnetcdf")
  set(pc_public "mpi-c")
endif()
if(BUILD_SHARED_LIBS)
  set(VANTA_PC_REQUIRES "Requires.private: ${pc_own}")
  if(pc_public)
    set(VANTA_PC_REQUIRES "Requires: ${pc_public}\n${VANTA_PC_REQUIRES}")
  endif()
else()
  set(VANTA_PC_REQUIRES "Requires: ${pc_own}")
  if(pc_public)
    set(VANTA_PC_REQUIRES "Requires: ${pc_public}, ${pc_own}")
  endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/vanta.pc.in ${PROJECT_BINARY_DIR}/vanta.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vanta.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(VANTA_FORTRAN)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vanta-fortran.pc.in ${PROJECT_BINARY_DIR}/vanta-fortran.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/vanta-fortran.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

# Debian package vanta_<version>_amd64.deb (scripts/package configures a
# build with the prefix /usr for it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vanta)
set(CPACK_PACKAGE_VENDOR "vanta")
set(CPACK_PACKAGE_CONTACT "vanta developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "gridded environmental data files for air-quality modelling: library and programs")
set(CPACK_PACKAGE_DESCRIPTION
    "The vanta library (gridded netCDF files addressed by logical names, the modelling
calendar, grid descriptions and map projections) with its C++ and C headers, the
Fortran module vanta, CMake package and pkg-config files, the programs firegrid,
trackprobe and vanta, and the Python package vanta with its xarray backend.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# The headers and package files make callers build against netCDF too; the
# Fortran module file is read by the gfortran that made it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libnetcdf-dev")
if(VANTA_MPI)
  # The MPI entries' headers include mpi.h; vanta.pc names PnetCDF's
  # package file for static links.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libnetcdf-dev, libopenmpi-dev, libpnetcdf-dev")
endif()
# The Python package needs Debian's interpreter and numpy; xarray, pyproj and
# pandas serve the backend and the tables when they are there.
if(VANTA_PYTHON)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", python3, python3-numpy")
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-xarray, python3-pyproj, python3-pandas")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gfortran")
include(CPack)
