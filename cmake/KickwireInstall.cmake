# Running from the build tree, installing (cmake --install) and the Debian packages (cpack).
#
# Installed layout, under the prefix:
#   bin/kickwire, bin/kickwire-relay
#   share/kickwire/{assets,data}           the game's data, found beside bin/ at run time
#   share/applications/kickwire.desktop, share/icons/hicolor/NxN/apps/kickwire.png
#   share/man/man6/kickwire.6, share/man/man1/kickwire-relay.1
#   share/doc/kickwire/, share/doc/kickwire-relay/  licences
#   lib/systemd/system/kickwire-relay.service, and its flags in etc/default/kickwire-relay
# Two components: "game" (package kickwire) and "relay" (package kickwire-relay, no SDL).

include(GNUInstallDirs)

set(KW_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/kickwire")
target_compile_definitions(kickwire PRIVATE
    KW_INSTALL_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/kickwire")

# In the build tree the data sits beside the program as links into the source tree, so a
# build runs from any working directory just as an install does.
get_target_property(kw_game_bin_dir kickwire BINARY_DIR)
foreach(kw_data_folder assets data)
    if(NOT EXISTS "${kw_game_bin_dir}/${kw_data_folder}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${kw_data_folder}"
             "${kw_game_bin_dir}/${kw_data_folder}" SYMBOLIC)
    endif()
endforeach()

# --- the game ---

install(TARGETS kickwire RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION "${KW_DATA_INSTALL_DIR}/assets"
        COMPONENT game PATTERN LICENSES EXCLUDE PATTERN licenses EXCLUDE)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/data/" DESTINATION "${KW_DATA_INSTALL_DIR}/data"
        COMPONENT game)
install(FILES "${PROJECT_SOURCE_DIR}/dist/kickwire.desktop"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
foreach(kw_icon_size 32 48 64 128 256)
    install(FILES "${PROJECT_SOURCE_DIR}/assets/icon/kickwire-${kw_icon_size}.png"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${kw_icon_size}x${kw_icon_size}/apps"
            RENAME kickwire.png COMPONENT game)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/assets/LICENSES" "${PROJECT_SOURCE_DIR}/dist/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kickwire" COMPONENT game)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/licenses/"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kickwire/licenses" COMPONENT game)

# --- the relay ---

install(TARGETS kickwire-relay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT relay)
install(FILES "${PROJECT_SOURCE_DIR}/dist/copyright"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/kickwire-relay" COMPONENT relay)

# The flags file belongs in /etc for a /usr install (the package), else under the prefix.
# The unit names the installed files, so it is written at install time, when the prefix
# (cmake --install --prefix, or cpack's /usr) is known.
install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(prefix STREQUAL \"/usr\")
        set(KW_RELAY_ENV_FILE /etc/default/kickwire-relay)
    else()
        set(KW_RELAY_ENV_FILE \"\${prefix}/${CMAKE_INSTALL_SYSCONFDIR}/default/kickwire-relay\")
    endif()
    set(KW_RELAY_BIN \"\${prefix}/${CMAKE_INSTALL_BINDIR}/kickwire-relay\")
    configure_file(\"${PROJECT_SOURCE_DIR}/dist/kickwire-relay.service.in\"
                   \"${PROJECT_BINARY_DIR}/dist/kickwire-relay.service\" @ONLY)
    " COMPONENT relay)
install(FILES "${PROJECT_BINARY_DIR}/dist/kickwire-relay.service"
        DESTINATION lib/systemd/system COMPONENT relay)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(kw_default_dir "/etc/default")
else()
    set(kw_default_dir "${CMAKE_INSTALL_SYSCONFDIR}/default")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/dist/kickwire-relay.default" DESTINATION "${kw_default_dir}"
        RENAME kickwire-relay COMPONENT relay)

# --- man pages, made from --help by help2man ---

option(KW_BUILD_MAN "Make the man pages from --help (needs help2man)" ON)
find_program(KW_HELP2MAN help2man)
if(KW_BUILD_MAN AND NOT KW_HELP2MAN)
    message(WARNING "help2man not found: no man pages (apt-get install help2man)")
elseif(KW_BUILD_MAN)
    set(kw_man_dir "${PROJECT_BINARY_DIR}/man")
    add_custom_command(OUTPUT "${kw_man_dir}/kickwire.6"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${kw_man_dir}"
        COMMAND ${KW_HELP2MAN} --no-info --no-discard-stderr --section 6
                --name "online top-down football game" --output "${kw_man_dir}/kickwire.6"
                $<TARGET_FILE:kickwire>
        DEPENDS kickwire VERBATIM)
    add_custom_command(OUTPUT "${kw_man_dir}/kickwire-relay.1"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${kw_man_dir}"
        COMMAND ${KW_HELP2MAN} --no-info --no-discard-stderr --section 1
                --name "WebSocket relay for Kickwire rooms" --output "${kw_man_dir}/kickwire-relay.1"
                $<TARGET_FILE:kickwire-relay>
        DEPENDS kickwire-relay VERBATIM)
    add_custom_target(man_pages ALL DEPENDS "${kw_man_dir}/kickwire.6" "${kw_man_dir}/kickwire-relay.1")
    install(FILES "${kw_man_dir}/kickwire.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6"
            COMPONENT game)
    install(FILES "${kw_man_dir}/kickwire-relay.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1"
            COMPONENT relay)
endif()

# --- Debian packages: cpack -G DEB in a build configured with -DCMAKE_INSTALL_PREFIX=/usr ---

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kickwire)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Kickwire")
set(CPACK_PACKAGE_CONTACT "Kickwire developers <maintainers@kickwire.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_FILE_NAME kickwire)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game relay)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_COMPONENT_GAME_DISPLAY_NAME "Kickwire")
set(CPACK_DEBIAN_GAME_DESCRIPTION
    "Online top-down football game\nOne player hosts a room and runs the match; the others join from the room list, pick a side and play over a WebSocket relay. Runs windowed or headless (dedicated hosts and computer players).")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME kickwire)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The game starts kickwire-relay beside itself as the shared local relay; without it the relay
# runs inside the game and ends with that copy. The relay package only installs its unit (it
# is enabled by hand), so recommending it starts no service.
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS kickwire-relay)

set(CPACK_COMPONENT_RELAY_DISPLAY_NAME "Kickwire relay")
set(CPACK_DEBIAN_RELAY_DESCRIPTION
    "WebSocket relay server for Kickwire\nKeeps rooms and forwards addressed messages between their members, over ws:// or wss://. Ships a hardened systemd unit; needs no graphics libraries.")
set(CPACK_DEBIAN_RELAY_PACKAGE_NAME kickwire-relay)
set(CPACK_DEBIAN_RELAY_PACKAGE_SECTION net)
set(CPACK_DEBIAN_RELAY_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/dist/relay-deb/conffiles;${PROJECT_SOURCE_DIR}/dist/relay-deb/postinst;${PROJECT_SOURCE_DIR}/dist/relay-deb/prerm;${PROJECT_SOURCE_DIR}/dist/relay-deb/postrm")
set(CPACK_DEBIAN_RELAY_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
