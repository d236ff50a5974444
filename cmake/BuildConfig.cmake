# Deployment settings compiled into every binary. Each one is a cache variable so a release
# build sets its own values with -D; the defaults point at the local development service.
set(SAVORLANE_API_BASE "https://127.0.0.1:8443/api/" CACHE STRING "Service API base address (HTTPS, ends in /)")
set(SAVORLANE_CONTENT_BASE "http://127.0.0.1:8080/content/" CACHE STRING "Content server base address (ends in /)")
set(SAVORLANE_BG_SESSION_ID "app.savorlane.background-downloads" CACHE STRING "Background download session identifier")
set(SAVORLANE_ANALYTICS_KEY "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d-6e7f8a9b-0c1d2e3f4a5b6c" CACHE STRING "Analytics recorder key (60 hex digits and hyphens)")
set(SAVORLANE_CRASH_KEY "0123456789abcdef0123456789abcdef01234567" CACHE STRING "Crash reporter key (40 hex digits)")
set(SAVORLANE_TERMS_DATE "2014-06-01" CACHE STRING "Date of the current terms and conditions (yyyy-MM-dd)")
set(SAVORLANE_ERROR_DOMAIN "app.savorlane.error" CACHE STRING "Domain of the application's error records")
set(SAVORLANE_SHORT_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}" CACHE STRING "Short version string")

foreach(base SAVORLANE_API_BASE SAVORLANE_CONTENT_BASE)
  if(NOT ${base} MATCHES "/$")
    message(FATAL_ERROR "${base} must end in /: ${${base}}")
  endif()
endforeach()
if(NOT SAVORLANE_API_BASE MATCHES "^https://")
  message(FATAL_ERROR "SAVORLANE_API_BASE must be an https address: ${SAVORLANE_API_BASE}")
endif()
if(NOT SAVORLANE_TERMS_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
  message(FATAL_ERROR "SAVORLANE_TERMS_DATE must read yyyy-MM-dd: ${SAVORLANE_TERMS_DATE}")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/config.h.in ${CMAKE_BINARY_DIR}/generated/config.h @ONLY)
