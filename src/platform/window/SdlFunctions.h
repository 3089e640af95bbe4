#pragma once
// Every SDL2 function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_SDL_FUNCTIONS(F, CUSTOM) \
  F(SDL_SetHint, SDL_bool, (const char* name, const char* value), (name, value)) \
  F(SDL_ResetHint, SDL_bool, (const char* name), (name)) \
  F(SDL_CreateRenderer, SDL_Renderer*, (SDL_Window* window, int index, Uint32 flags), (window, index, flags)) \
  F(SDL_CreateTexture, SDL_Texture*, (SDL_Renderer* renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h)) \
  F(SDL_CreateWindow, SDL_Window*, (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags)) \
  F(SDL_DestroyRenderer, void, (SDL_Renderer* renderer), (renderer)) \
  F(SDL_DestroyTexture, void, (SDL_Texture* texture), (texture)) \
  F(SDL_DestroyWindow, void, (SDL_Window* window), (window)) \
  F(SDL_free, void, (void* mem), (mem)) \
  F(SDL_GetClipboardText, char*, (void), ()) \
  F(SDL_GetCurrentVideoDriver, const char*, (void), ()) \
  F(SDL_GetDisplayUsableBounds, int, (int displayIndex, SDL_Rect* rect), (displayIndex, rect)) \
  F(SDL_GetError, const char*, (void), ()) \
  F(SDL_GetRendererOutputSize, int, (SDL_Renderer* renderer, int* w, int* h), (renderer, w, h)) \
  F(SDL_GetWindowSize, void, (SDL_Window* window, int* w, int* h), (window, w, h)) \
  F(SDL_InitSubSystem, int, (Uint32 flags), (flags)) \
  F(SDL_PollEvent, int, (SDL_Event* event), (event)) \
  F(SDL_QuitSubSystem, void, (Uint32 flags), (flags)) \
  F(SDL_RenderClear, int, (SDL_Renderer* renderer), (renderer)) \
  F(SDL_RenderCopy, int, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect), (renderer, texture, srcrect, dstrect)) \
  F(SDL_RenderCopyEx, int, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect, const double angle, const SDL_Point* center, const SDL_RendererFlip flip), (renderer, texture, srcrect, dstrect, angle, center, flip)) \
  F(SDL_RenderFillRect, int, (SDL_Renderer* renderer, const SDL_Rect* rect), (renderer, rect)) \
  F(SDL_RenderPresent, void, (SDL_Renderer* renderer), (renderer)) \
  F(SDL_SetClipboardText, int, (const char* text), (text)) \
  F(SDL_SetRenderDrawColor, int, (SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a)) \
  F(SDL_SetWindowMinimumSize, void, (SDL_Window* window, int min_w, int min_h), (window, min_w, min_h)) \
  F(SDL_StartTextInput, void, (void), ()) \
  F(SDL_UpdateTexture, int, (SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch), (texture, rect, pixels, pitch))
