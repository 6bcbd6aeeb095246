# One QML module per native type, named after the type.
#
# vorne_add_type_module(URI <uri> TYPE <class> HEADER <file> LIBRARY <target> [GADGET])
#
# Makes the static module <uri> 1.0 (target <uri>_qmltype) whose only element
# is <class>, declared by <file> (a header of LIBRARY, relative to its source
# folder). The library keeps the
# class; the module holds a foreign declaration of it, so a library with
# several types can give each its own module. The element takes over the
# declarations the class makes in its own header (QML_UNCREATABLE with its
# reason, QML_SINGLETON). GADGET: the class is a Q_GADGET offered for its
# enumerations only.
#
# The library should publish its meta types (qt_extract_metatypes in its own
# folder), so that the module's type description, which tools such as qmllint
# read, gives the class's properties and methods.
#
# The module has no plug-in: its type registration (generated into the target)
# registers it with the QML engine when the program starts, so `import <uri>`
# works without an import path or a qmldir. Programs link the target whole
# (vorne_link_type_modules), or the linker drops that registration. The qmldir
# written beside the type description is for the tools (qmllint) only.
# The declarations a class makes in its own header (QML_UNCREATABLE with its
# reason, QML_SINGLETON), as lines for the element template, into <out>.
function(_vorne_type_declarations header_path out)
    file(STRINGS ${header_path} declarations REGEX "^[ \t]*QML_(UNCREATABLE|SINGLETON)")
    set(lines "")
    foreach(line IN LISTS declarations)
        string(STRIP "${line}" line)
        string(APPEND lines "    ${line}\n")
    endforeach()
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The static module <uri> 1.0 (target <uri>_qmltype) over the generated
# element headers, with the qmldir the tools read.
function(_vorne_type_module_target uri library generated_dir)
    set(target ${uri}_qmltype)
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        URI ${uri}
        VERSION 1.0
        RESOURCE_PREFIX /
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri}
        NO_PLUGIN
        NO_GENERATE_QMLDIR
        NO_CACHEGEN
        NO_LINT
        NO_IMPORT_SCAN
        DEPENDENCIES QtQuick
        SOURCES ${ARGN}
    )
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/qml/${uri}/qmldir
        CONTENT "module ${uri}\ntypeinfo ${target}.qmltypes\ndepends QtQuick\n")
    target_include_directories(${target} PRIVATE ${generated_dir})
    target_link_libraries(${target} PUBLIC Qt6::Qml ${library})
endfunction()

function(vorne_add_type_module)
    cmake_parse_arguments(M "GADGET" "URI;TYPE;HEADER;LIBRARY" "" ${ARGN})
    foreach(arg IN ITEMS URI TYPE HEADER LIBRARY)
        if(NOT M_${arg})
            message(FATAL_ERROR "vorne_add_type_module: ${arg} is required")
        endif()
    endforeach()

    get_target_property(library_source_dir ${M_LIBRARY} SOURCE_DIR)
    set(header_path ${library_source_dir}/${M_HEADER})
    if(NOT EXISTS ${header_path})
        message(FATAL_ERROR "vorne_add_type_module: ${header_path} does not exist")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header_path})

    _vorne_type_declarations(${header_path} VORNE_TYPE_DECLARATIONS)

    set(VORNE_TYPE ${M_TYPE})
    set(VORNE_TYPE_HEADER ${M_HEADER})
    set(VORNE_TYPE_ELEMENT ${M_TYPE}QmlElement)
    if(M_GADGET)
        set(template ${VORNE_CMAKE_DIR}/QmlGadgetElement.h.in)
    else()
        set(template ${VORNE_CMAKE_DIR}/QmlTypeElement.h.in)
    endif()
    set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/qmltypes/${M_URI})
    set(element_header ${generated_dir}/${VORNE_TYPE_ELEMENT}.h)
    configure_file(${template} ${element_header} @ONLY)

    _vorne_type_module_target(${M_URI} ${M_LIBRARY} ${generated_dir} ${element_header})
endfunction()

# Links the modules' targets <uri>_qmltype into <target> whole, so that each
# module's registration stays in the program.
function(vorne_link_type_modules target scope)
    foreach(uri IN LISTS ARGN)
        target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${uri}_qmltype>")
    endforeach()
endfunction()

# A library's own QML module holding several of its types.
#
# vorne_add_library_module(URI <uri> LIBRARY <target> TYPES <class> <header> [<class> <header> ...])
#
# Like vorne_add_type_module, but the module <uri> 1.0 (target <uri>_qmltype)
# holds every listed class of LIBRARY, each under its own name with the
# declarations of its header. Programs link it with vorne_link_type_modules.
function(vorne_add_library_module)
    cmake_parse_arguments(M "" "URI;LIBRARY" "TYPES" ${ARGN})
    if(NOT M_URI OR NOT M_LIBRARY OR NOT M_TYPES)
        message(FATAL_ERROR "vorne_add_library_module: URI, LIBRARY and TYPES are required")
    endif()
    get_target_property(library_source_dir ${M_LIBRARY} SOURCE_DIR)
    set(generated_dir ${CMAKE_CURRENT_BINARY_DIR}/qmltypes/${M_URI})
    set(element_headers)
    set(types ${M_TYPES})
    while(types)
        list(POP_FRONT types type header)
        set(header_path ${library_source_dir}/${header})
        if(NOT EXISTS ${header_path})
            message(FATAL_ERROR "vorne_add_library_module: ${header_path} does not exist")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header_path})
        _vorne_type_declarations(${header_path} VORNE_TYPE_DECLARATIONS)
        set(VORNE_TYPE ${type})
        set(VORNE_TYPE_HEADER ${header})
        set(VORNE_TYPE_ELEMENT ${type}QmlElement)
        set(element_header ${generated_dir}/${VORNE_TYPE_ELEMENT}.h)
        configure_file(${VORNE_CMAKE_DIR}/QmlTypeElement.h.in ${element_header} @ONLY)
        list(APPEND element_headers ${element_header})
    endwhile()

    _vorne_type_module_target(${M_URI} ${M_LIBRARY} ${generated_dir} ${element_headers})
endfunction()
