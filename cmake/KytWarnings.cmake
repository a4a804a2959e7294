# Warning and sanitizer flags shared by every target of the project.
add_library(kyt_options INTERFACE)
target_compile_options(kyt_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual)
if(KYT_WERROR)
  target_compile_options(kyt_options INTERFACE -Werror)
endif()
target_compile_definitions(kyt_options INTERFACE QT_STRICT_ITERATORS QT_NO_FOREACH QT_USE_QSTRINGBUILDER)
if(KYT_SANITIZE)
  target_compile_options(kyt_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(kyt_options INTERFACE -fsanitize=address,undefined)
endif()
