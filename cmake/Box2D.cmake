# Box2D 2.4.1 with our engine changes, built as the static library box2d_patched.
# scripts/fetch-box2d.sh fetches Debian's source and applies third_party/box2d/*.patch
# into a tree named after the patches' hash; we compute the same name here, and run
# the script when that tree is not there yet (a checkout whose patches changed).

file(GLOB TARNWING_BOX2D_PATCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/third_party/box2d/*.patch)
list(SORT TARNWING_BOX2D_PATCHES)
set(_patch_text "")
foreach(_patch ${TARNWING_BOX2D_PATCHES})
  file(READ ${_patch} _one)
  string(APPEND _patch_text "${_one}")
endforeach()
string(SHA256 _patch_hash "${_patch_text}")
string(SUBSTRING ${_patch_hash} 0 16 _patch_hash)

if(DEFINED ENV{TARNWING_DEPS_DIR})
  set(_deps_dir $ENV{TARNWING_DEPS_DIR})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(_deps_dir $ENV{XDG_CACHE_HOME}/tarnwing)
else()
  set(_deps_dir $ENV{HOME}/.cache/tarnwing)
endif()
set(TARNWING_BOX2D_DIR ${_deps_dir}/box2d/patched-${_patch_hash})

if(NOT EXISTS ${TARNWING_BOX2D_DIR}/.complete)
  message(STATUS "Box2D: patching into ${TARNWING_BOX2D_DIR}")
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/fetch-box2d.sh RESULT_VARIABLE _fetch_rc)
  if(NOT _fetch_rc EQUAL 0 OR NOT EXISTS ${TARNWING_BOX2D_DIR}/.complete)
    message(FATAL_ERROR "Box2D: no patched source in ${TARNWING_BOX2D_DIR}; run scripts/install-deps.sh")
  endif()
endif()

file(GLOB_RECURSE TARNWING_BOX2D_SOURCES ${TARNWING_BOX2D_DIR}/src/*.cpp)
add_library(box2d_patched STATIC ${TARNWING_BOX2D_SOURCES})
# SYSTEM: the engine's own -Werror must not judge Box2D's headers.
target_include_directories(box2d_patched SYSTEM PUBLIC ${TARNWING_BOX2D_DIR}/include)
target_include_directories(box2d_patched PRIVATE ${TARNWING_BOX2D_DIR}/src)
set_target_properties(box2d_patched PROPERTIES POSITION_INDEPENDENT_CODE ON)
# Rebuild when the patches change: the tree's name changes with them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TARNWING_BOX2D_PATCHES})
# Box2D 2.4.1 reads a joint's type after running its destructor (b2Joint::Destroy),
# which the sanitizer's vptr check rejects; the read is of plain memory the
# block allocator still owns, so only that check is left out for Box2D.
if(TARNWING_SANITIZE)
  target_compile_options(box2d_patched PRIVATE -fno-sanitize=vptr)
endif()
