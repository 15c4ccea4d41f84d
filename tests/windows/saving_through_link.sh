# Saving through a symbolic link under Wine: the file the link names gets the bytes and keeps its name, and the
# link stays a link. Wine can't make a link from inside, so it is made here on the host.
# Usage: saving_through_link.sh TEMPLATE core_tests_windows.exe
source "$(dirname "$0")/wine.sh" "$1"
trap wine_cleanup EXIT
export DISPLAY=
folder=$WINE_SCRATCH/linked
mkdir -p "$folder/real" "$folder/links"
printf 'the old picture' >"$folder/real/pic.jpg"
ln -s ../real/pic.jpg "$folder/links/pic.jpg"
NOMER_TEST_LINK_FOLDER="Z:${folder//\//\\}" "$WINE" "$2" --gtest_filter='SaveFile.ThroughASymbolicLink*' ||
  fail "saving through the link"
[ -L "$folder/links/pic.jpg" ] && [ "$(readlink "$folder/links/pic.jpg")" = ../real/pic.jpg ] ||
  fail "the link was replaced: $(ls -l "$folder/links")"
pass "the link still names ../real/pic.jpg, which holds the new bytes"
