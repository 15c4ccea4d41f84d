# The Windows build's JPEG equals, byte for byte, what the Linux cjpeg writes for the same raster, whatever
# the environment says.
# Usage: jpeg_reference.sh TEMPLATE encode_picture.exe
source "$(dirname "$0")/wine.sh" "$1"
source "$(dirname "$0")/../support/reference_jpeg.sh"
trap wine_cleanup EXIT
program=$2
export DISPLAY=
for text in 1234ABCD 0001FFFF E82C3301 88888888; do
  "$WINE" "$program" "$text" "Z:$WINE_SCRATCH/$text.ppm" "Z:$WINE_SCRATCH/$text.jpg" >/dev/null ||
    fail "encode_picture failed for $text"
  reference_jpeg "$WINE_SCRATCH/$text.ppm" "$WINE_SCRATCH/$text.reference.jpg"
  cmp -s "$WINE_SCRATCH/$text.jpg" "$WINE_SCRATCH/$text.reference.jpg" ||
    fail "the JPEG of $text differs from cjpeg's ($(stat -c %s "$WINE_SCRATCH/$text.jpg") vs $(stat -c %s "$WINE_SCRATCH/$text.reference.jpg") bytes)"
  # The library reads no environment: the variables libjpeg-turbo knows change nothing.
  JSIMD_FORCENONE=1 JSIMD_FORCESSE2=1 JSIMD_NOHUFFENC=1 JPEGMEM=1 "$WINE" "$program" "$text" \
    "Z:$WINE_SCRATCH/$text.environment.ppm" "Z:$WINE_SCRATCH/$text.environment.jpg" >/dev/null ||
    fail "encode_picture failed for $text with libjpeg-turbo's environment variables set"
  cmp -s "$WINE_SCRATCH/$text.environment.jpg" "$WINE_SCRATCH/$text.jpg" ||
    fail "libjpeg-turbo's environment variables change the JPEG of $text ($(stat -c %s "$WINE_SCRATCH/$text.environment.jpg") bytes)"
  # The number was drawn: navy ink on the picture, not a blank.
  python3 -c 'import sys; sys.exit(b"\x00\x00\x80" not in open(sys.argv[1], "rb").read())' "$WINE_SCRATCH/$text.ppm" ||
    fail "no navy pixel in the picture of $text"
  pass "$text: $(stat -c %s "$WINE_SCRATCH/$text.jpg") bytes, equal to cjpeg's"
done
