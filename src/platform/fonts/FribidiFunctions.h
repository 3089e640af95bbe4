#pragma once
// Every FriBidi function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_FRIBIDI_FUNCTIONS(F, CUSTOM) \
  F(fribidi_get_bidi_types, void, (const FriBidiChar *str, const FriBidiStrIndex len, FriBidiCharType *btypes), (str, len, btypes)) \
  F(fribidi_get_bracket_types, void, (const FriBidiChar *str, const FriBidiStrIndex len, const FriBidiCharType *types, FriBidiBracketType *btypes), (str, len, types, btypes)) \
  F(fribidi_get_par_embedding_levels_ex, FriBidiLevel, (const FriBidiCharType *bidi_types, const FriBidiBracketType *bracket_types, const FriBidiStrIndex len, FriBidiParType *pbase_dir, FriBidiLevel *embedding_levels), (bidi_types, bracket_types, len, pbase_dir, embedding_levels))
