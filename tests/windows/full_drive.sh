# Saving in place on a full drive under Wine: a small filesystem on the host, filled up, holds a file with a
# second link (so it is written in place). The save fails with the drive's error and the file keeps every old
# byte, under both its names. Mounting needs root.
# Usage: full_drive.sh TEMPLATE core_tests_windows.exe
source "$(dirname "$0")/wine.sh" "$1"
trap wine_cleanup EXIT
[ "$(id -u)" = 0 ] || { echo "SKIP: mounting the small drive needs root"; exit 77; }
folder=$WINE_SCRATCH/full
mkdir "$folder"
mount -t tmpfs -o size=512k nomer-full "$folder" || fail "a tmpfs can't be mounted here"
trap 'wine_cleanup_mounted' EXIT
wine_cleanup_mounted() {
  set +e # every step, whatever an earlier one did
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  umount "$folder" || umount -l "$folder"
  wine_cleanup
}
export DISPLAY=
head -c 60000 /dev/zero | tr '\0' 'Z' >"$folder/pic.jpg"
ln "$folder/pic.jpg" "$folder/second.jpg"
cp "$folder/pic.jpg" "$WINE_SCRATCH/old.jpg"
dd if=/dev/zero of="$folder/filler" bs=4k 2>/dev/null || true
NOMER_TEST_FULL_FOLDER="Z:${folder//\//\\}" "$WINE" "$2" --gtest_filter='SaveFile.OnAFullDrive*' ||
  fail "saving on the full drive"
rm "$folder/filler"
cmp -s "$folder/pic.jpg" "$WINE_SCRATCH/old.jpg" || fail "the file on the full drive changed"
cmp -s "$folder/second.jpg" "$WINE_SCRATCH/old.jpg" || fail "the file's second name shows other bytes"
pass "a save on the full drive fails and leaves the file's old bytes under both names"
