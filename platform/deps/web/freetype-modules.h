/*
 * The FreeType modules of the browser's build, in place of FreeType's own
 * include/freetype/config/ftmodule.h: the game draws one TrueType font, with
 * its own hinting, in black and white (SDL_ttf's Solid text). Only these are
 * registered, so the rest of the library is never linked.
 *
 *   sfnt and truetype  read the font and run its hinting instructions;
 *   raster             draws a glyph in black and white (the smooth
 *                      renderer refuses that mode, so it never drew the
 *                      game's text; nor does the auto-hinter run where a
 *                      TrueType font brings its own hinting).
 */

FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )

/* EOF */
