#!/usr/bin/env bash
# The real morvel-tool never replaces what is not a regular file: every writing command, with
# and without --force, aimed at a character device (a copy of /dev/full made with mknod in a
# scratch folder; needs root), a FIFO or a folder, ends with status 1, names the node and what
# it is, and leaves it as it was, with nothing written beside it. A symbolic link is replaced,
# not followed. Names of 238 to 255 bytes can be written; one of 256 is refused cleanly.
# Every run is bounded by timeout: opening a FIFO for writing would wait for a reader forever.
set -u
# shellcheck source=tests/tools/morvel_tool/tool_test_lib.sh
. "$(dirname "$0")/tool_test_lib.sh"

"$tool" demo "$work/demo" >/dev/null || fail "demo"
demo=$work/demo
"$tool" export "$demo/shapes.vga" --out "$work/ex" --palette "$demo/palettes.flx" >/dev/null \
    2>&1 || fail "export"

# What a node is, as stat tells it: its type and, for a device, its numbers.
node_of() {
    stat -c '%F %t:%T' "$1"
}

# make_node KIND PATH: a character device (the numbers of /dev/full), a FIFO or a folder.
make_node() {
    case $1 in
    device) mknod "$2" c 1 7 ;;
    fifo) mkfifo "$2" ;;
    folder) mkdir "$2" ;;
    esac
}

declare -A KIND_TEXT=([device]="a character device" [fifo]="a FIFO" [folder]="a directory")

# The writing commands, each with the node it is aimed at: the name in the scratch folder S
# that the command would write.
declare -A TARGET=(
    [pack]=out.vga [sheet]=sheet.png [palette]=swatch.png [demo]=intropal.dat
    [export]=manifest.json
)
run_command() { # COMMAND SCRATCH [--force]
    local command=$1 s=$2
    shift 2
    case $command in
    pack) timeout 20 "$tool" pack "$work/ex" --out "$s/out.vga" "$@" ;;
    sheet) timeout 20 "$tool" sheet "$demo/shapes.vga" --out "$s/sheet.png" "$@" ;;
    palette) timeout 20 "$tool" palette "$demo/palettes.flx" --out "$s/swatch.png" "$@" ;;
    demo) timeout 20 "$tool" demo "$s" "$@" ;;
    export) timeout 20 "$tool" export "$demo/shapes.vga" --out "$s" --shapes 0 "$@" ;;
    esac
}

skipped=0
for kind in device fifo folder; do
    if [[ $kind == device && $(id -u) != 0 ]]; then
        echo "not root: no device node made, its cases skipped" >&2
        skipped=1
        continue
    fi
    for command in pack sheet palette demo export; do
        for force in "" --force; do
            # export without --force stops at the first name that exists, whatever it is.
            [[ $command == export && -z $force ]] && continue
            case="$command $force on $kind"
            s="$work/s-$command-$kind${force:+-force}"
            mkdir "$s"
            node="$s/${TARGET[$command]}"
            make_node "$kind" "$node"
            before=$(node_of "$node")
            run_command "$command" "$s" $force >"$work/out" 2>"$work/err"
            status=$?
            [[ $status == 1 ]] || fail "$case: status $status, not 1: $(cat "$work/err")"
            grep -qF "$node is ${KIND_TEXT[$kind]}, not a regular file (left as it is)" \
                "$work/err" || fail "$case: the node is not named: $(cat "$work/err")"
            [[ $(node_of "$node") == "$before" ]] || fail "$case: the node changed"
            # export writes its frames before its manifest; the others write nothing.
            left=$(find "$s" -mindepth 1 -maxdepth 1 ! -name 'shape*.png' -printf '%f\n')
            [[ $left == "${TARGET[$command]}" ]] || fail "$case: left beside it: $left"
            [[ $command == export ]] || [[ $(ls -A "$s") == "${TARGET[$command]}" ]] ||
                fail "$case: wrote $(ls -A "$s")"
        done
    done
done

# A symbolic link at --out is replaced by the archive; the file it pointed at is untouched.
mkdir "$work/link"
printf 'elsewhere\n' >"$work/elsewhere"
ln -s "$work/elsewhere" "$work/link/out.vga"
timeout 20 "$tool" pack "$work/ex" --out "$work/link/out.vga" --force >/dev/null 2>&1 ||
    fail "pack over a symbolic link"
[[ -f $work/link/out.vga && ! -L $work/link/out.vga ]] || fail "the link was not replaced"
[[ $(cat "$work/elsewhere") == elsewhere ]] || fail "the link was followed"

# Long names: the temporary file's name must stay within the folder's limit of 255 bytes,
# for a new archive and for one replaced.
mkdir "$work/long"
for length in 237 238 255; do
    name=$(printf 'n%.0s' $(seq "$length"))
    for force in "" --force; do
        timeout 20 "$tool" pack "$work/ex" --out "$work/long/$name" $force >/dev/null \
            2>"$work/err" || fail "a name of $length bytes ($force): $(cat "$work/err")"
        "$tool" check "$work/long/$name" >/dev/null || fail "a name of $length bytes: no archive"
        [[ $(ls -A "$work/long") == "$name" ]] || fail "a name of $length bytes: left behind"
    done
    rm "$work/long/$name"
done
name=$(printf 'n%.0s' $(seq 256))
timeout 20 "$tool" pack "$work/ex" --out "$work/long/$name" >/dev/null 2>"$work/err"
status=$?
[[ $status == 1 ]] || fail "a name of 256 bytes: status $status, not 1"
grep -q "File name too long" "$work/err" || fail "a name of 256 bytes: $(cat "$work/err")"
[[ -z $(ls -A "$work/long") ]] || fail "a name of 256 bytes: left behind: $(ls -A "$work/long")"

[[ $skipped == 1 ]] && exit 77
echo "special outputs: ok"
