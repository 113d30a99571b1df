# Tests of editing/ (included from tests/CMakeLists.txt).
velora_add_tests(editing LIBS editing velorafixture resources)

# --- accounts: the account dialogs by hand, and their pictures for docs/ -------------------
add_executable(velora-cuentas ${CMAKE_CURRENT_SOURCE_DIR}/editing/cuentas_demo.cpp)
target_link_libraries(velora-cuentas PRIVATE editing velorafixture resources)
set_target_properties(velora-cuentas PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# --- end accounts --------------------------------------------------------------------------

# --- HTML editor ---------------------------------------------------------------------------
# The editor's campaign body through the sending engine and the SMTP peer.
target_link_libraries(editing_tst_envioeditor PRIVATE sender)
target_include_directories(editing_tst_envioeditor PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sender)
# The editor and its dialogs on a representative document, for the pictures in docs/.
add_executable(velora-editor ${CMAKE_CURRENT_SOURCE_DIR}/editing/editor_demo.cpp)
target_link_libraries(velora-editor PRIVATE editing testsupport)
set_target_properties(velora-editor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# --- end HTML editor -----------------------------------------------------------------------

# --- campaign message window ---------------------------------------------------------------
# A campaign composed in the window, sent by the sending engine through the SMTP peer.
target_link_libraries(editing_tst_enviomensaje PRIVATE sender)
target_include_directories(editing_tst_enviomensaje PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sender)
# --- end campaign message window -----------------------------------------------------------
