# One interface target carries the warnings and safety settings every target of ours uses.
add_library(tervane_options INTERFACE)
target_compile_options(tervane_options INTERFACE -Wall -Wextra)
target_compile_definitions(tervane_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_KEYWORDS)

if(TERVANE_SANITIZE)
  set(TERVANE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
                             -fno-sanitize-recover=undefined)
  add_compile_options(${TERVANE_SANITIZE_FLAGS})
  add_link_options(${TERVANE_SANITIZE_FLAGS})
endif()
