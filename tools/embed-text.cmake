# Writes a C++ source holding the bytes of INPUT as `const char SYMBOL[]` and
# its length, in namespace korva::embedded.
file(READ ${INPUT} content HEX)
string(LENGTH "${content}" hexlen)
math(EXPR len "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
file(WRITE ${OUTPUT} "#include <cstddef>\nnamespace korva::embedded {\nextern const char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}Size;\nconst char ${SYMBOL}[] = {${bytes} 0};\nconst std::size_t ${SYMBOL}Size = ${len};\n}\n")
