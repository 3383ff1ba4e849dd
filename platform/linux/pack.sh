#!/bin/sh
# Packs a staged folder into a tarball that is the same, byte for byte,
# whenever the folder's contents are: entries sorted by name, owned by 0:0
# with no names, directories and programs 755 and every other file 644 (the
# umask it was staged under does not count), every time stamp that of
# SOURCE_DATE_EPOCH, and gzip without the name or time of the tar file.
#
#   SOURCE_DATE_EPOCH=<seconds> pack.sh <stage> <folder> <tarball>
#
# packs <stage>/<folder>, as <folder>/ inside, into <tarball>.
set -eu
stage=$1
folder=$2
tarball=$3
case "${SOURCE_DATE_EPOCH:-}" in
    '' | *[!0-9]*)
        echo "pack.sh: SOURCE_DATE_EPOCH must be the time of the sources, in seconds since 1970" >&2
        exit 1
        ;;
esac
[ -d "$stage/$folder" ] || { echo "pack.sh: nothing staged in $stage/$folder" >&2; exit 1; }

rm -f -- "$tarball" "$tarball.tar" "$tarball.tar.gz"
LC_ALL=C tar -C "$stage" --create --file="$tarball.tar" --format=gnu --sort=name --owner=0 --group=0 \
    --numeric-owner --mode='u=rwX,go=rX' --mtime="@$SOURCE_DATE_EPOCH" -- "$folder"
gzip -9n -- "$tarball.tar"
mv -- "$tarball.tar.gz" "$tarball"
