# cmake -DSOURCE=… -DFILES=… -DCHROMIUM=… -DFIREFOX=… -DXPI=… -P build_families.cmake
# Writes each family's folder from the one source: the files as they are and
# the manifest without what that family does not read (each warns about it).
file(READ ${SOURCE}/manifest.json manifest)

set(chromium "${manifest}")
string(JSON chromium REMOVE "${chromium}" browser_specific_settings)
string(JSON chromium REMOVE "${chromium}" background scripts)

# Firefox runs background scripts; it has no use for Chromium's key or version floor.
set(firefox "${manifest}")
string(JSON firefox REMOVE "${firefox}" key)
string(JSON firefox REMOVE "${firefox}" minimum_chrome_version)
string(JSON firefox REMOVE "${firefox}" background service_worker)

foreach(family chromium firefox)
  string(TOUPPER ${family} folder_variable)
  set(folder ${${folder_variable}})
  file(REMOVE_RECURSE ${folder})
  file(MAKE_DIRECTORY ${folder})
  foreach(name IN LISTS FILES)
    if(NOT name STREQUAL "manifest.json")
      file(COPY ${SOURCE}/${name} DESTINATION ${folder})
    endif()
  endforeach()
  file(WRITE ${folder}/manifest.json "${${family}}\n")
endforeach()

# The same timestamp for every entry, so one source always zips alike.
get_filename_component(xpi_folder ${XPI} DIRECTORY)
file(MAKE_DIRECTORY ${xpi_folder})
file(REMOVE ${XPI})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${XPI} --format=zip "--mtime=2020-01-01 00:00:00 UTC" ${FILES}
  WORKING_DIRECTORY ${FIREFOX}
  RESULT_VARIABLE zipped)
if(NOT zipped EQUAL 0)
  message(FATAL_ERROR "could not zip the Firefox add-on into ${XPI}")
endif()
