# OpenCV for the webcam detector, found module by module: Debian's per-module
# -dev packages carry headers and libraries but no CMake package file, and the
# meta package that has one drags in every other module. Defines the target
# quorvel_opencv when all the modules the detector uses are present.
set(quorvel_opencv_modules core imgproc imgcodecs videoio objdetect dnn)

find_path(QUORVEL_OPENCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4)
set(quorvel_opencv_libraries "")
set(quorvel_opencv_missing "")
if(NOT QUORVEL_OPENCV_INCLUDE_DIR)
  list(APPEND quorvel_opencv_missing headers)
endif()
foreach(module ${quorvel_opencv_modules})
  find_library(QUORVEL_OPENCV_${module}_LIBRARY opencv_${module})
  if(QUORVEL_OPENCV_${module}_LIBRARY AND EXISTS "${QUORVEL_OPENCV_INCLUDE_DIR}/opencv2/${module}.hpp")
    list(APPEND quorvel_opencv_libraries ${QUORVEL_OPENCV_${module}_LIBRARY})
  else()
    list(APPEND quorvel_opencv_missing ${module})
  endif()
endforeach()

if(quorvel_opencv_missing)
  message(STATUS "OpenCV: missing ${quorvel_opencv_missing}; the webcam detector is not built")
else()
  message(STATUS "OpenCV: found in ${QUORVEL_OPENCV_INCLUDE_DIR}; building the webcam detector")
  add_library(quorvel_opencv INTERFACE)
  target_include_directories(quorvel_opencv SYSTEM INTERFACE ${QUORVEL_OPENCV_INCLUDE_DIR})
  target_link_libraries(quorvel_opencv INTERFACE ${quorvel_opencv_libraries})
endif()
