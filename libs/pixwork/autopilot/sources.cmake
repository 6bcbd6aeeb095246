# Vureruviz analysis, compiled into the pixwork target (included by its
# CMakeLists after the target exists). Paths are relative to libs/pixwork.
set(PIXWORK_AUTOPILOT_SOURCES
    autopilot/AutoPilotAnalyzer.h autopilot/AutoPilotAnalyzer.cpp
    autopilot/AutoPilotPreferences.h autopilot/AutoPilotPreferences.cpp
    autopilot/ImageMeasurements.h autopilot/ImageMeasurements.cpp
    autopilot/HaarCascade.h autopilot/HaarCascade.cpp
    autopilot/StableRegions.h autopilot/StableRegions.cpp
    autopilot/AutoPilotProposal.h autopilot/AutoPilotProposal.cpp
)

# Beyond the engine's core modules the analysis needs cascades (faces) and
# spectral-residual saliency; the cascades come from opencv-data. Its text
# regions are its own.
# The including folder's own OpenCV_LIBS stays as it was.
set(_pixwork_autopilot_saved_opencv_libs "${OpenCV_LIBS}")
find_package(OpenCV 4 REQUIRED COMPONENTS core imgproc objdetect saliency)
set(OpenCV_LIBS "${_pixwork_autopilot_saved_opencv_libs}")
set(PIXWORK_AUTOPILOT_LIBS opencv_core opencv_imgproc opencv_objdetect opencv_saliency pixfacts)
find_path(PIXWORK_CASCADE_DIR haarcascade_frontalface_default.xml
    PATHS /usr/share/opencv4/haarcascades /usr/share/opencv/haarcascades /usr/local/share/opencv4/haarcascades
    NO_DEFAULT_PATH)
set(PIXWORK_AUTOPILOT_DEFINITIONS)
if(PIXWORK_CASCADE_DIR)
    set(PIXWORK_AUTOPILOT_DEFINITIONS PIXWORK_CASCADE_DIR="${PIXWORK_CASCADE_DIR}")
endif()

if(TARGET pixwork AND NOT PIXWORK_AUTOPILOT_SOURCES_ONLY)
    target_link_libraries(pixwork PUBLIC ${PIXWORK_AUTOPILOT_LIBS})
    target_compile_definitions(pixwork PRIVATE ${PIXWORK_AUTOPILOT_DEFINITIONS})
endif()
