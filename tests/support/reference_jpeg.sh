# reference_jpeg PICTURE.ppm OUT.jpg: what libjpeg's own encoder writes for the picture with the designed settings
# (quality 100, the floating-point DCT), which a saved file must equal byte for byte. The one place the scripts
# of both systems take these settings from.
reference_jpeg() { cjpeg -quality 100 -dct float -outfile "$2" "$1"; }
