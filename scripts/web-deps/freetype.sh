# FreeType. The fonts are TrueType outlines (assets/*.ttf): its TrueType driver with the hinting
# interpreter, the auto-hinter, the SFNT tables and glyph names, and the anti-aliasing renderer
# that the labels are drawn with. The drivers of the other font formats are left out.
package=freetype
needs=(zlib)
build() {
  cat >include/freetype/config/ftmodule.h <<'MODULES'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  cmake_build . "${small[@]}" "${zlib[@]}" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON
}
