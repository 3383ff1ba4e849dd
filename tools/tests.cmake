# The test that the committed sounds and background match their generators.
# Included from the tests' CMakeLists.txt; paths are taken from the project
# root so that the file works wherever it is included from.
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(assets_test ${Zarkovane_SOURCE_DIR}/tests/assets_test.cpp)
target_link_libraries(assets_test PRIVATE
  zarkovane_asset_tools SDL2::SDL2 SDL2_image::SDL2_image GTest::gtest_main zarkovane_options)

# The test reads the committed files as assets/... from the source root.
set(assets_test_properties TIMEOUT 3600 LABELS unit)
if(DEFINED lsan_options)
  list(APPEND assets_test_properties ENVIRONMENT "LSAN_OPTIONS=${lsan_options}")
endif()
gtest_discover_tests(assets_test
  WORKING_DIRECTORY ${Zarkovane_SOURCE_DIR}
  DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${ZARKOVANE_TEST_LISTING_TIMEOUT}
  PROPERTIES ${assets_test_properties})
