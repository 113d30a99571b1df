# Tests of editing/ (included from tests/CMakeLists.txt).
velora_add_tests(editing LIBS editing velorafixture resources)
# The editor's campaign body through the sending engine and the SMTP peer.
target_link_libraries(editing_tst_envioeditor PRIVATE sender)
target_include_directories(editing_tst_envioeditor PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sender)
