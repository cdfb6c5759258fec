# Debian's clang-19 for wasm32-wasi (packages clang-19, lld-19, libc++-19-dev-wasm32,
# libc++abi-19-dev-wasm32, libclang-rt-19-dev-wasm32, wasi-libc): the engine and the document
# without Qt and ICU. No exceptions and no threads; only the WebAssembly headers are searched, so
# no header of the host (ICU's among them) can slip into the build.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# WASI has no process ids: getpid (in the names of a save's temporary files) is emulated. No run
# time type information either: nothing built here asks for it, and every page would carry it.
# Link-time optimisation lets the linker see across the libraries what the page engine's exports
# reach: a smaller engine, a recalculation as fast.
set(CMAKE_CXX_FLAGS_INIT
    "-fno-exceptions -fno-rtti -flto -D_WASI_EMULATED_GETPID -nostdlibinc -isystem /usr/include/wasm32-wasi/c++/v1 -isystem /usr/include/wasm32-wasi")
# The default stack of 64 KiB is small for a recalculation's nested runs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -flto -Wl,-z,stack-size=1048576")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-lwasi-emulated-getpid")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(KAVEL_WASM ON)
