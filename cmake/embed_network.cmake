# Writes the C++ source that carries the built-in network: the bytes of
# NETWORK (none when it is empty) as an array, with its name.
#   cmake -DNETWORK=<file or empty> -DNAME=<name> -DOUTPUT=<source> -P embed_network.cmake
if(NETWORK)
  file(READ "${NETWORK}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
else()
  set(size 0)
  set(bytes "0")
  set(NAME "none")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Made by the build from the network file: do not edit.\n"
  "#include <cstddef>\n"
  "extern const unsigned char trevlin_embedded_network[];\n"
  "extern const size_t trevlin_embedded_network_size;\n"
  "extern const char trevlin_embedded_network_name[];\n"
  "alignas(64) const unsigned char trevlin_embedded_network[] = {\n${bytes}};\n"
  "const size_t trevlin_embedded_network_size = ${size};\n"
  "const char trevlin_embedded_network_name[] = \"${NAME}\";\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
