# Everything here is a Debian package that `./dev setup` installs.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Multimedia MultimediaWidgets Svg Test LinguistTools)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
# Only the modules that local models use: highgui and videoio would bring Qt 5 into the process.
find_package(OpenCV 4.6 REQUIRED COMPONENTS core imgproc dnn objdetect photo calib3d)

find_package(PkgConfig REQUIRED)
pkg_check_modules(FFmpeg REQUIRED IMPORTED_TARGET
    libavformat libavcodec libavfilter libavutil libswscale libswresample)
pkg_check_modules(FreeType REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(Fontconfig REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# Only for the tests, which listen to the keyboard of their display.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
find_library(SONIC_LIBRARY sonic REQUIRED)
# The HLSL compiler of the Direct3D 11 layer: glslang reads HLSL into SPIR-V, SPIRV-Tools legalises it (inlining the
# textures handed to functions), SPIRV-Cross writes that as GLSL.
find_package(glslang 12 REQUIRED CONFIG)
find_package(SPIRV-Tools-opt REQUIRED CONFIG)
find_package(spirv_cross_core REQUIRED CONFIG)
find_package(spirv_cross_glsl REQUIRED CONFIG)

# The system's interpreter, not whichever one a version manager has put first on the path.
set(Python3_ROOT_DIR /usr CACHE PATH "Where Python 3.11 is installed")
find_package(Python3 3.11 EXACT REQUIRED COMPONENTS Interpreter Development.Module)
