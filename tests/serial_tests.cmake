# The tests that change a setting of the whole host, such as
# fs.protected_hardlinks. CTest runs each with no other test beside it.
set_tests_properties(PlantedNamesTest.AnotherUsersHardLinkIsNotUsed
                     PROPERTIES RUN_SERIAL TRUE)

# The install tests run the build's installation, and cpack runs a build
# of the tree first (the preinstall target). The package tests keep make
# from building anything, but another build tool may build: two such builds
# at once compile and link the same files together. CTest runs the install
# tests one at a time.
set(install_tests ${orvalmere_tests_TESTS})
list(FILTER install_tests INCLUDE REGEX "^InstallTest\\.")
if(install_tests)
  set_tests_properties(${install_tests} PROPERTIES RESOURCE_LOCK build_tree)
endif()
