# The Windows build's JPEG equals, byte for byte, what the Linux cjpeg writes for the same raster.
# Usage: jpeg_reference.sh TEMPLATE encode_picture.exe
source "$(dirname "$0")/wine.sh" "$1"
trap wine_cleanup EXIT
program=$2
export DISPLAY=
for text in 1234ABCD 0001FFFF E82C3301 88888888; do
  "$WINE" "$program" "$text" "Z:$WINE_SCRATCH/$text.ppm" "Z:$WINE_SCRATCH/$text.jpg" >/dev/null ||
    fail "encode_picture failed for $text"
  cjpeg -quality 100 -dct float -outfile "$WINE_SCRATCH/$text.reference.jpg" "$WINE_SCRATCH/$text.ppm"
  cmp -s "$WINE_SCRATCH/$text.jpg" "$WINE_SCRATCH/$text.reference.jpg" ||
    fail "the JPEG of $text differs from cjpeg's ($(stat -c %s "$WINE_SCRATCH/$text.jpg") vs $(stat -c %s "$WINE_SCRATCH/$text.reference.jpg") bytes)"
  # The number was drawn: navy ink on the picture, not a blank.
  python3 -c 'import sys; sys.exit(b"\x00\x00\x80" not in open(sys.argv[1], "rb").read())' "$WINE_SCRATCH/$text.ppm" ||
    fail "no navy pixel in the picture of $text"
  pass "$text: $(stat -c %s "$WINE_SCRATCH/$text.jpg") bytes, equal to cjpeg's"
done
