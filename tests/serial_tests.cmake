# The tests that change a setting of the whole host, such as
# fs.protected_hardlinks. CTest runs each with no other test beside it.
set_tests_properties(PlantedNamesTest.AnotherUsersHardLinkIsNotUsed
                     PROPERTIES RUN_SERIAL TRUE)

# The install tests run the build's installation, and cpack runs the build
# itself first (the preinstall target). In a tree that is not up to date,
# two such builds at once compile and link the same files together, and a
# link under the tests' umask 077 leaves a program that only root can run.
# CTest runs these tests one at a time.
set(install_tests ${orvalmere_tests_TESTS})
list(FILTER install_tests INCLUDE REGEX "^InstallTest\\.")
if(install_tests)
  set_tests_properties(${install_tests} PROPERTIES RESOURCE_LOCK build_tree)
endif()
