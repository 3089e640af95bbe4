# cmake -DAPP=<glyphreel> -DLINKED=<tests that link such a library themselves, comma-separated>
#       -DOBJDUMP=<objdump> -P CheckLoadedOnFirstUse.cmake
#
# FFmpeg, libyuv, SDL2, libcurl, FreeType, HarfBuzz, FriBidi, libzip, libcrypto, SQLite, libpng
# and libjpeg-turbo are loaded on first use (platform/engine/SharedLibrary.h). Fails when the app's
# executable still lists one of them as NEEDED (so the dynamic loader would load them at every
# start), or when an executable exports one of their function names: our stubs are hidden, and an
# exported one would capture the libraries' own calls among themselves.
set(lazy_libraries "libavcodec|libavformat|libavutil|libswscale|libswresample|libSDL2|libcurl|libfreetype|libharfbuzz|libfribidi|libzip|libcrypto|libsqlite3|libpng|libturbojpeg|libyuv")
set(stub_names "((av_|avcodec_|avformat_|avio_|sws_|SDL_|curl_|FT_|hb_|fribidi_|zip_|EVP_|sqlite3_|png_|tj)[A-Za-z0-9_]*|ABGRToI420)")

execute_process(COMMAND ${OBJDUMP} -p ${APP} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the headers of ${APP}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry IN LISTS needed)
  if(entry MATCHES "(${lazy_libraries})")
    message(SEND_ERROR "${APP} links ${entry}: it must be loaded on first use (see SharedLibrary.h)")
  endif()
endforeach()

string(REPLACE "," ";" linked "${LINKED}")
foreach(binary IN ITEMS ${APP} ${linked})
  execute_process(COMMAND ${OBJDUMP} -T ${binary} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the dynamic symbols of ${binary}")
  endif()
  string(REGEX MATCHALL "[^\n]*\n" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\\*UND\\*" AND line MATCHES " ${stub_names}\n")
      string(STRIP "${line}" line)
      message(SEND_ERROR "${binary} exports a stub of a library loaded on first use: ${line}")
    endif()
  endforeach()
endforeach()
