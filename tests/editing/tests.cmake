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

# --- campaign-dialog binding ---------------------------------------------------------------
# The test program is the host: it sits in a folder of its own beside a copy of the dialog
# library and the files shipped beside programs, as a program folder holds them. A library without the export lies beside it too.
set(anfitrion_campaign_dir ${CMAKE_BINARY_DIR}/tests/anfitrion-campaign)
add_library(sin_editarcampaign SHARED ${CMAKE_CURRENT_SOURCE_DIR}/editing/sin_editarcampaign.c)
set_target_properties(sin_editarcampaign PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${anfitrion_campaign_dir}/otra)
set_target_properties(editing_tst_dialogocampaign PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${anfitrion_campaign_dir})
target_include_directories(editing_tst_dialogocampaign PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/dialogs)
target_compile_definitions(editing_tst_dialogocampaign PRIVATE
  SIN_EDITARCAMPAIGN="$<TARGET_FILE:sin_editarcampaign>")
set(shipped ${PROJECT_SOURCE_DIR}/resources/shipped)
add_custom_command(OUTPUT ${anfitrion_campaign_dir}/libVelora01.so ${anfitrion_campaign_dir}/cxsp.ini
                          ${anfitrion_campaign_dir}/campaigns.sql
  COMMAND ${CMAKE_COMMAND} -E make_directory ${anfitrion_campaign_dir}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Velora01> ${anfitrion_campaign_dir}/libVelora01.so
  COMMAND ${CMAKE_COMMAND} -E copy ${shipped}/cxsp.ini ${shipped}/campaigns.sql ${anfitrion_campaign_dir}/
  DEPENDS Velora01 ${shipped}/cxsp.ini ${shipped}/campaigns.sql)
add_custom_target(anfitrion_campaign DEPENDS ${anfitrion_campaign_dir}/libVelora01.so ${anfitrion_campaign_dir}/cxsp.ini
                                             ${anfitrion_campaign_dir}/campaigns.sql)
add_dependencies(editing_tst_dialogocampaign anfitrion_campaign sin_editarcampaign)
# --- end campaign-dialog binding -----------------------------------------------------------

# --- campaign message window by hand, and its pictures for docs/ ---------------------------
add_executable(velora-mensaje ${CMAKE_CURRENT_SOURCE_DIR}/editing/mensaje_demo.cpp)
target_link_libraries(velora-mensaje PRIVATE editing velorafixture resources)
set_target_properties(velora-mensaje PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
# --- end campaign message window by hand ---------------------------------------------------

# --- what a recipient sees: saved bodies, merged by the sending engine, rendered by chromium --
target_link_libraries(editing_tst_vistadestinatario PRIVATE sender)
target_include_directories(editing_tst_vistadestinatario PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/sender)
# --- end what a recipient sees -------------------------------------------------------------
