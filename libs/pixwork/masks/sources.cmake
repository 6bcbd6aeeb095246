# Selection models (subject, sky, text, superpixels, object brush), compiled
# into the pixwork target (included by its CMakeLists after the target
# exists). Paths are relative to libs/pixwork.
set(PIXWORK_MASKS_SOURCES
    masks/SelectionModels.h masks/SelectionModels.cpp
    masks/ColourCut.h masks/ColourCut.cpp
    masks/AreaReduce.h masks/AreaReduce.cpp
    masks/Regions.h masks/GuidedFilter.cpp masks/SlicoLabels.cpp masks/GraphSegments.cpp
)

# The colour cut's k-means comes from core; the guided filter, superpixels and graph
# segmentation are our own (Regions.h) over core and imgproc.
set(PIXWORK_MASKS_LIBS opencv_core opencv_imgproc)

if(TARGET pixwork)
    target_sources(pixwork PRIVATE ${PIXWORK_MASKS_SOURCES})
    target_link_libraries(pixwork PUBLIC ${PIXWORK_MASKS_LIBS})
endif()
