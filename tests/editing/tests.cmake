# Tests of editing/ (included from tests/CMakeLists.txt).
velora_add_tests(editing LIBS editing velorafixture resources)

# --- accounts: the account dialogs by hand, and their pictures for docs/ -------------------
add_executable(velora-cuentas ${CMAKE_CURRENT_SOURCE_DIR}/editing/cuentas_demo.cpp)
target_link_libraries(velora-cuentas PRIVATE editing velorafixture resources)
set_target_properties(velora-cuentas PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# --- end accounts --------------------------------------------------------------------------
