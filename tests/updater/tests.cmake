# Tests of updater/ (included from tests/CMakeLists.txt).
# Helpers: test code-signing certificates, zip archives, folder checksums, file reads, program copies,
# the peers of a test and console runs.
file(GLOB updater_apoyo CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/updater/support/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/updater/support/*.h)
add_library(updatersupport STATIC ${updater_apoyo})
target_include_directories(updatersupport PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/updater/support)
target_link_libraries(updatersupport PUBLIC Qt6::Core PkgConfig::LIBZIP testsupport)

velora_add_tests(updater LIBS updater updatersupport resources) # resources: the window's pictures

# Small programs the tests start: a process to end by name, a stand-in product window.
add_executable(updater_dormilon updater/programas/dormilon.c)
add_executable(updater_ventana_producto updater/programas/ventana_producto.cpp)
target_link_libraries(updater_ventana_producto PRIVATE Qt6::Widgets)
set_target_properties(updater_dormilon updater_ventana_producto PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/programas)
add_dependencies(updater_tst_terminarproceso updater_dormilon)
target_compile_definitions(updater_tst_terminarproceso PRIVATE DORMILON="$<TARGET_FILE:updater_dormilon>")
add_dependencies(updater_tst_cierre updater_ventana_producto)
target_compile_definitions(updater_tst_cierre PRIVATE VENTANA_PRODUCTO="$<TARGET_FILE:updater_ventana_producto>")
add_dependencies(updater_tst_renup renup updater_dormilon)
target_compile_definitions(updater_tst_renup PRIVATE RENUP_BIN="$<TARGET_FILE:renup>" DORMILON="$<TARGET_FILE:updater_dormilon>")
# One update in a process of its own, which the swap test ends at each record of its journal.
add_executable(updater_actualizar_cortado updater/programas/actualizar_cortado.cpp)
target_link_libraries(updater_actualizar_cortado PRIVATE updater resources)
set_target_properties(updater_actualizar_cortado PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/programas)
add_dependencies(updater_tst_intercambio updater_actualizar_cortado renup)
target_compile_definitions(updater_tst_intercambio PRIVATE
  ACTUALIZAR_CORTADO="$<TARGET_FILE:updater_actualizar_cortado>" RENUP_BIN="$<TARGET_FILE:renup>")
# These end whatever runs as "tesdra" or "reneva" of this user: never side by side.
set_tests_properties(updater_tst_cierre updater_tst_reneva updater_tst_renup updater_tst_intercambio
  PROPERTIES RESOURCE_LOCK updater_procesos)

# Pictures of the window for docs/ (scripts/screenshots.d/updater.sh).
add_executable(capturas_reneva updater/programas/capturas_reneva.cpp)
target_link_libraries(capturas_reneva PRIVATE updater updatersupport testsupport resources)
velora_stamp_version(capturas_reneva) # the window shows the program's version
set_target_properties(capturas_reneva PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/programas)
