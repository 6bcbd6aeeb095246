# Selection models (subject, sky, text, superpixels, object brush), compiled
# into the pixwork target (included by its CMakeLists after the target
# exists). Paths are relative to libs/pixwork.
set(PIXWORK_MASKS_SOURCES
    masks/SelectionModels.h masks/SelectionModels.cpp
)

# Superpixels, the guided filter and grabCut come from ximgproc and imgproc.
# The including folder's own OpenCV_LIBS stays as it was.
set(_pixwork_masks_saved_opencv_libs "${OpenCV_LIBS}")
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc ximgproc)
set(OpenCV_LIBS "${_pixwork_masks_saved_opencv_libs}")
set(PIXWORK_MASKS_LIBS opencv_core opencv_imgproc opencv_ximgproc)

if(TARGET pixwork)
    target_sources(pixwork PRIVATE ${PIXWORK_MASKS_SOURCES})
    target_link_libraries(pixwork PUBLIC ${PIXWORK_MASKS_LIBS})
endif()
