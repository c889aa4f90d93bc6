# The counting allocator as an object library, for the test and bench programs (see
# AllocationCounter.h). Included from tests/ and bench/, whichever comes first defines it.
if(NOT TARGET allocation_counter)
  add_library(allocation_counter OBJECT ${CMAKE_CURRENT_LIST_DIR}/AllocationCounter.cpp)
  target_include_directories(allocation_counter PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
endif()
