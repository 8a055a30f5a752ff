# The window's dialogs and pictures that stand on their own: bitmap drawing with the logo and
# its animation, the settings dialog, the About box and the printout of the result list. Each is
# a library that the window program links; tests/window5 tests them without the main window.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
if(NOT TARGET dolvanik_wx)
    add_library(dolvanik_wx INTERFACE)
    target_include_directories(dolvanik_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(dolvanik_wx INTERFACE ${wxWidgets_DEFINITIONS})
    target_compile_options(dolvanik_wx INTERFACE ${wxWidgets_CXX_FLAGS})
    target_link_libraries(dolvanik_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()
if(NOT TARGET dolvanik_pictures AND EXISTS ${PROJECT_SOURCE_DIR}/res/icons/CMakeLists.txt)
    add_subdirectory(${PROJECT_SOURCE_DIR}/res/icons ${CMAKE_BINARY_DIR}/res/icons)
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/res/pictures ${CMAKE_BINARY_DIR}/res/pictures)

set(src ${PROJECT_SOURCE_DIR})

add_library(dolvanik_decorations STATIC
    ${src}/frame/new_bitmap.cpp
    ${src}/frame/logo.cpp
    ${src}/frame/logo_animation.cpp)
target_include_directories(dolvanik_decorations PUBLIC ${src})
target_link_libraries(dolvanik_decorations PUBLIC dolvanik_lettered_pictures dolvanik_wx)

add_library(dolvanik_parameter_dialog STATIC
    ${src}/frame/dlg_parameter.cpp
    ${src}/frame/parameter_command.cpp)
target_include_directories(dolvanik_parameter_dialog PUBLIC ${src})
target_link_libraries(dolvanik_parameter_dialog PUBLIC dolvanik_app_core dolvanik_res dolvanik_wx)

add_library(dolvanik_about_dialog STATIC ${src}/app/about_dlg.cpp)
target_link_libraries(dolvanik_about_dialog PUBLIC dolvanik_decorations dolvanik_res)
# The program's version, from the project() call: the About box shows it.
target_compile_definitions(dolvanik_about_dialog PRIVATE
    DOLVANIK_FILE_VERSION="${PROJECT_VERSION}")
if(TARGET dolvanik_pictures)
    target_link_libraries(dolvanik_about_dialog PUBLIC dolvanik_pictures)
    target_compile_definitions(dolvanik_about_dialog PRIVATE DOLVANIK_HAVE_FLAG_ICONS=1)
endif()

add_library(dolvanik_list_printout STATIC
    ${src}/results/list_printout.cpp
    ${src}/results/list_printing.cpp)
# The names as shown (invalid bytes replaced) come with the result list's window library.
if(TARGET dolvanik_results_window)
    target_link_libraries(dolvanik_list_printout PUBLIC dolvanik_results_window)
else()
    target_sources(dolvanik_list_printout PRIVATE ${src}/results/display_text.cpp)
endif()
target_link_libraries(dolvanik_list_printout PUBLIC dolvanik_results_core dolvanik_res dolvanik_wx)

if(DOLVANIK_BUILD_TESTS)
    add_subdirectory(${src}/tests/window5 ${CMAKE_BINARY_DIR}/tests/window5)
endif()
