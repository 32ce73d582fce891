# libtiff: particle lists may carry their picture as an embedded TIFF. CMake's size check
# misreads a wasm object file, so the size of size_t (4 on wasm32) is given.
# Its codecs: none, deflate, LZW and PackBits, what picture tools write; the fax, log-luminance
# and the old scanners' codecs are left out.
package=tiff
needs=(zlib)
build() {
  cmake_build . "${small[@]}" "${zlib[@]}" -DHAVE_SIZEOF_SIZE_T=TRUE -DSIZEOF_SIZE_T=4 -Dtiff-tools=OFF \
    -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF \
    -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF -Dzlib=ON -Dccitt=OFF -Dthunder=OFF -Dnext=OFF -Dlogluv=OFF \
    -Dmdi=OFF -Dpixarlog=OFF
}
