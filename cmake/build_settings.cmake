# Endpoints are settings of the build: set them at configure time with -D, and
# they reach the services through their constructors via one generated header.
set(QUORVEL_RELEASE_BASE "https://quorvel.app/" CACHE STRING "Release site base address (ends with /)")
set(QUORVEL_RELEASE_HOSTS "quorvel.app;www.quorvel.app;downloads.quorvel.app" CACHE STRING "The three release hosts; the first is the site's own")
set(QUORVEL_FEEDBACK_FORM "https://forms.quorvel.app/feedback" CACHE STRING "Feedback form address")
set(QUORVEL_FIRESTORE_ENDPOINT "https://firestore.googleapis.com" CACHE STRING "Firestore REST endpoint")
set(QUORVEL_FIRESTORE_PROJECT "quorvel-phone" CACHE STRING "Firestore project id")
set(QUORVEL_FIRESTORE_DATABASE "(default)" CACHE STRING "Firestore database id")

list(LENGTH QUORVEL_RELEASE_HOSTS _host_count)
if(NOT _host_count EQUAL 3)
  message(FATAL_ERROR "QUORVEL_RELEASE_HOSTS must name exactly three hosts")
endif()
list(GET QUORVEL_RELEASE_HOSTS 0 QUORVEL_RELEASE_HOST_1)
list(GET QUORVEL_RELEASE_HOSTS 1 QUORVEL_RELEASE_HOST_2)
list(GET QUORVEL_RELEASE_HOSTS 2 QUORVEL_RELEASE_HOST_3)
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${PROJECT_BINARY_DIR}/generated/build_settings.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/test_hooks.h.in ${PROJECT_BINARY_DIR}/generated/test_hooks.h @ONLY)
