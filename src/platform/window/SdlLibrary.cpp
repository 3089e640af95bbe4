#include "platform/window/SdlLibrary.h"

#include <SDL.h>

namespace gr::sdl {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_SDL2, "the desktop window");
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::sdl

// Every SDL function the window classes call.
GR_LAZY_FUNCTION(gr::sdl::library(), SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
GR_LAZY_FUNCTION(gr::sdl::library(), SDL_bool, SDL_ResetHint, (const char* name), (name))
GR_LAZY_FUNCTION(gr::sdl::library(), SDL_Renderer*, SDL_CreateRenderer, (SDL_Window* window, int index, Uint32 flags), (window, index, flags))
GR_LAZY_FUNCTION(gr::sdl::library(), SDL_Texture*, SDL_CreateTexture, (SDL_Renderer* renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h))
GR_LAZY_FUNCTION(gr::sdl::library(), SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_DestroyRenderer, (SDL_Renderer* renderer), (renderer))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_DestroyTexture, (SDL_Texture* texture), (texture))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_DestroyWindow, (SDL_Window* window), (window))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_free, (void* mem), (mem))
GR_LAZY_FUNCTION(gr::sdl::library(), char*, SDL_GetClipboardText, (void), ())
GR_LAZY_FUNCTION(gr::sdl::library(), const char*, SDL_GetCurrentVideoDriver, (void), ())
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
GR_LAZY_FUNCTION(gr::sdl::library(), const char*, SDL_GetError, (void), ())
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_GetRendererOutputSize, (SDL_Renderer* renderer, int* w, int* h), (renderer, w, h))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_GetWindowSize, (SDL_Window* window, int* w, int* h), (window, w, h))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_InitSubSystem, (Uint32 flags), (flags))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_PollEvent, (SDL_Event* event), (event))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_QuitSubSystem, (Uint32 flags), (flags))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_RenderClear, (SDL_Renderer* renderer), (renderer))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_RenderCopy, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect), (renderer, texture, srcrect, dstrect))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_RenderCopyEx, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect, const double angle, const SDL_Point* center, const SDL_RendererFlip flip), (renderer, texture, srcrect, dstrect, angle, center, flip))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_RenderFillRect, (SDL_Renderer* renderer, const SDL_Rect* rect), (renderer, rect))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_RenderPresent, (SDL_Renderer* renderer), (renderer))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_SetClipboardText, (const char* text), (text))
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_SetRenderDrawColor, (SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_SetWindowMinimumSize, (SDL_Window* window, int min_w, int min_h), (window, min_w, min_h))
GR_LAZY_FUNCTION(gr::sdl::library(), void, SDL_StartTextInput, (void), ())
GR_LAZY_FUNCTION(gr::sdl::library(), int, SDL_UpdateTexture, (SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch), (texture, rect, pixels, pitch))
