# Everything the provider decides at build time, in one place. The values
# reach the code through the generated header korvel_config.h.

set(KORVEL_APP_VERSION "2.1.45.21" CACHE STRING "Program version compared with the configuration's \"ver\"")
set(KORVEL_ORG_DOMAIN "korvelia.example" CACHE STRING "Organisation domain")
set(KORVEL_CONFIG_BASE_URL "https://korvelia.example/dovave/" CACHE STRING
    "Default of the settings key \"host\": where config2.json is fetched from")
set(KORVEL_PROFILE_CIPHER_KEY "0x6B3F9A1D5C27E804" CACHE STRING
    "64-bit key of the profile cipher (settings key \"conns\" and export files)")

set(KORVEL_DEMO_1C_ADDRESS "demo1c.korvelia.example:9991" CACHE STRING "First demo profile: address")
set(KORVEL_DEMO_1C_LOGIN "KORVDEMO\\pilot1c" CACHE STRING "First demo profile: login")
set(KORVEL_DEMO_1C_PASSWORD "Pilot_Entry728" CACHE STRING "First demo profile: password")
set(KORVEL_DEMO_SRV_ADDRESS "demosrv.korvelia.example:9991" CACHE STRING "Second demo profile: address")
set(KORVEL_DEMO_SRV_LOGIN "KORVDEMO\\pilotsrv" CACHE STRING "Second demo profile: login")
set(KORVEL_DEMO_SRV_PASSWORD "ZUPA-Pilot_Entry728" CACHE STRING "Second demo profile: password")

set(KORVEL_SUPPORT_PHONE "8 800 000-00-00" CACHE STRING "Support telephone number shown in the side panel")
set(KORVEL_SITE_URL "https://korvelia.example/" CACHE STRING "Provider's site shown in the side panel")
set(KORVEL_PERSONA_URL "https://lk.korvelia.example/" CACHE STRING "Personal-account site of the built-in configuration")
set(KORVEL_1C_HOST "rdp.korvelia.example" CACHE STRING "1C host of the built-in templates")
set(KORVEL_SUPPORT_EMAIL "support@korvelia.example" CACHE STRING "Support e-mail of the built-in update page")
set(KORVEL_SUPPORT_TOOL_URL "https://files.korvelia.example/s/remote-support" CACHE STRING
    "Download of the remote-support program, a link of the built-in configuration")

# A C string literal needs its backslashes doubled.
foreach(_var KORVEL_DEMO_1C_LOGIN KORVEL_DEMO_SRV_LOGIN)
  string(REPLACE "\\" "\\\\" ${_var}_C "${${_var}}")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/korvel_config.h.in
               ${CMAKE_BINARY_DIR}/generated/korvel_config.h @ONLY)
add_library(korvel_config INTERFACE)
target_include_directories(korvel_config INTERFACE ${CMAKE_BINARY_DIR}/generated)
