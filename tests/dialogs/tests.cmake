# Tests of the dialog library (included from tests/CMakeLists.txt). The library is reached
# only through dlopen, as a host program reaches it; the test programs are such hosts.
set(velora01_tests_dir ${CMAKE_BINARY_DIR}/tests/dialogs)
add_library(velora01host STATIC ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/Velora01Biblioteca.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/Velora01Biblioteca.h)
target_include_directories(velora01host PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/dialogs ${PROJECT_SOURCE_DIR}/include)
target_compile_definitions(velora01host PRIVATE VELORA01_LIB_PATH="$<TARGET_FILE:Velora01>")
target_link_libraries(velora01host PUBLIC Qt6::Core ${CMAKE_DL_LIBS})
add_dependencies(velora01host Velora01)

add_executable(velora01-demo dialogs/velora01_demo.cpp)
target_link_libraries(velora01-demo PRIVATE velora01host Qt6::Widgets)

velora_add_tests(dialogs LIBS velora01host velorafixture)
file(GLOB velora01_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dialogs/tst_*.cpp)
foreach(src ${velora01_tests})
  get_filename_component(name ${src} NAME_WE)
  add_dependencies(dialogs_${name} velora01-demo)
  target_compile_definitions(dialogs_${name} PRIVATE VELORA01_DEMO="$<TARGET_FILE:velora01-demo>")
  set_target_properties(dialogs_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${velora01_tests_dir})
endforeach()
# The hosts' folder is where the library looks for the translation file.
set_target_properties(velora01-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${velora01_tests_dir})
configure_file(${PROJECT_SOURCE_DIR}/resources/shipped/cxsp.ini ${velora01_tests_dir}/cxsp.ini COPYONLY)

# Pictures of the library's windows (scripts/screenshots.d/dialogs.sh).
add_executable(velora01-fotos dialogs/velora01_fotos.cpp)
target_link_libraries(velora01-fotos PRIVATE velora01host velorafixture Qt6::Widgets)
set_target_properties(velora01-fotos PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${velora01_tests_dir})

# Only the exports leave the library.
add_test(NAME dialogs_exportaciones
         COMMAND sh -c "nm -D --defined-only \"$1\" | awk '{print $3}' | sort | tr '\\n' ' '; echo fin" sh $<TARGET_FILE:Velora01>)
set_tests_properties(dialogs_exportaciones PROPERTIES
  PASS_REGULAR_EXPRESSION "^CambiarEmailStatus EditarCampaign EditarEmpresa EditarFirma EditarPlantilla SeleccionarPersonas fin")
