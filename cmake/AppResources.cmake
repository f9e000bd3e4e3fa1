# veldra_embed_app_resources(<target>): renders the table of pictures, compiles the table of translations, and embeds both.
function(veldra_embed_app_resources target)
    set(resources "${PROJECT_SOURCE_DIR}/resources")
    set(out "${CMAKE_CURRENT_BINARY_DIR}/generated")
    file(MAKE_DIRECTORY "${out}")

    file(GLOB drawings CONFIGURE_DEPENDS "${resources}/pictures/*.svg")
    add_custom_command(OUTPUT "${out}/pictures.cpp"
        COMMAND render_pictures "${resources}/pictures.tsv" "${PROJECT_SOURCE_DIR}/.deps/lucide-static/icons"
            "${resources}/pictures" "${out}"
        COMMAND Qt6::rcc --name pictures --format-version 1 -o pictures.cpp pictures.qrc
        DEPENDS render_pictures "${resources}/pictures.tsv" ${drawings}
        WORKING_DIRECTORY "${out}"
        COMMENT "Rendering the pictures")

    file(CONFIGURE OUTPUT "${out}/translations.qrc" CONTENT
        "<RCC><qresource prefix=\"/lang/resources/lang\"><file>en_EN.qm</file><file>zh_CN.qm</file></qresource></RCC>")
    add_custom_command(OUTPUT "${out}/translations.cpp"
        COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/tools/translations.py" write "${resources}/translations.tsv" .
        COMMAND Qt6::lrelease -silent en_EN.ts zh_CN.ts
        COMMAND Qt6::rcc --name translations --format-version 1 -o translations.cpp translations.qrc
        DEPENDS "${PROJECT_SOURCE_DIR}/tools/translations.py" "${resources}/translations.tsv"
        WORKING_DIRECTORY "${out}"
        COMMENT "Compiling the translations")

    target_sources(${target} PRIVATE "${out}/pictures.cpp" "${out}/translations.cpp")
    set_source_files_properties("${out}/pictures.cpp" "${out}/translations.cpp" PROPERTIES SKIP_AUTOGEN ON)
    veldra_embed_resources(${target} "${resources}/app")
endfunction()
