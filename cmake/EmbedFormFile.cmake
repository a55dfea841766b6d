# Writes a source file that builds a form file into its library (see corvalt_form_files).
# -DINPUT=<file.vfm> -DOUTPUT=<file.cpp> -DNAME=<file name the form reads it by>
file(READ ${INPUT} text)
string(FIND "${text}" ")corvalt_form\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT}: the text cannot hold )corvalt_form\"")
endif()
# the object's name is the form's own, so that several forms compile together in one unity batch
string(MAKE_C_IDENTIFIER "${NAME}" id)
file(WRITE ${OUTPUT} "// Generated from ${NAME} by corvalt_form_files; edit the form file instead.\n"
    "#include \"vcl/FormFile.h\"\n\n"
    "namespace {\n"
    "const vcl::TFormFileResource form_${id}(\"${NAME}\", R\"corvalt_form(${text})corvalt_form\");\n"
    "} // namespace\n")
