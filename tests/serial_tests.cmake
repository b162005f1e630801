# The tests that change a setting of the whole host, such as
# fs.protected_hardlinks. CTest runs each with no other test beside it.
set_tests_properties(PlantedNamesTest.AnotherUsersHardLinkIsNotUsed
                     PROPERTIES RUN_SERIAL TRUE)
