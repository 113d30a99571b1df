# Tests of maillib/ (included from tests/CMakeLists.txt). The library's exports are tested
# through a real dlopen of libDravikKorr.so; its windows and routines also linked in.
velora_add_tests(maillib LIBS maillib ${CMAKE_DL_LIBS})

# The demonstration host: loads libDravikKorr.so by file name and calls one export.
add_executable(dravik-host maillib/dravik_host.cpp)
target_include_directories(dravik-host PRIVATE ${PROJECT_SOURCE_DIR}/include)
# platform: only for its translation loader, as a Spanish host program has its own.
target_link_libraries(dravik-host PRIVATE platform Qt6::Widgets ${CMAKE_DL_LIBS})
target_compile_definitions(dravik-host PRIVATE DRAVIKKORR_DEFAULT="$<TARGET_FILE:DravikKorr>")
set_target_properties(dravik-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_dependencies(dravik-host DravikKorr)

file(GLOB maillib_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/maillib/tst_*.cpp)
foreach(src ${maillib_tests})
  get_filename_component(name ${src} NAME_WE)
  add_dependencies(maillib_${name} DravikKorr dravik-host)
  target_compile_definitions(maillib_${name} PRIVATE
    DRAVIKKORR_PATH="$<TARGET_FILE:DravikKorr>" DRAVIK_HOST="$<TARGET_FILE:dravik-host>")
endforeach()

# Pictures of the windows for docs/ (scripts/screenshots.d/maillib.sh).
add_executable(capturas_dravik maillib/capturas_dravik.cpp)
target_link_libraries(capturas_dravik PRIVATE testsupport maillib)
set_target_properties(capturas_dravik PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

# The password in a real desktop keyring: gnome-keyring on a private session bus.
add_executable(maillib_anillo_claves maillib/anillo_claves.cpp)
target_link_libraries(maillib_anillo_claves PRIVATE testsupport maillib Qt6::Test)
set_target_properties(maillib_anillo_claves PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME maillib_anillo_claves
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/maillib/con_anillo.sh $<TARGET_FILE:maillib_anillo_claves>)
set_tests_properties(maillib_anillo_claves PROPERTIES TIMEOUT 120)
