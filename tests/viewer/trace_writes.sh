# shellcheck shell=bash
# What a strace of the viewer shows about files: the calls that open a file for writing,
# create, truncate, rename or remove one, or make or remove a directory, outside the few
# places allowed. Shared by tests/viewer/writes_nothing_test.sh (the window) and
# tests/displays/terminal/writes_nothing.sh (the terminal). Set $cache (the private cache directory the
# graphics stack may write) before calling tw_violations.

TW_CALLS=open,openat,openat2,creat,rename,renameat,renameat2,unlink,unlinkat,truncate,ftruncate
TW_CALLS=$TW_CALLS,mkdir,mkdirat,rmdir,link,linkat,symlink,symlinkat

# The caches the graphics stack may write, each by name: Mesa's shader caches (one directory
# per kind), and fontconfig's cache.
allowed_cache() {
    case "$1" in
    "$cache" | "$cache"/mesa_shader_cache | "$cache"/mesa_shader_cache/*) return 0 ;;
    "$cache"/mesa_shader_cache_db | "$cache"/mesa_shader_cache_db/*) return 0 ;;
    "$cache"/fontconfig | "$cache"/fontconfig/*) return 0 ;;
    esac
    return 1
}
# Devices and shared memory: terminals, the null device, render nodes, /dev/shm segments,
# and memory files (memfd), which are no files on any disk.
allowed_device() {
    case "$1" in
    /dev/null | /dev/tty | /dev/tty[0-9]* | /dev/pts/* | /dev/dri/* | /dev/shm/*) return 0 ;;
    /memfd:*) return 0 ;;
    esac
    return 1
}
allowed() { allowed_cache "$1" || allowed_device "$1"; }

# tw_violations TRACE OUT: the lines of TRACE (strace -f -y) that write files, into OUT.
tw_violations() {
    local trace=$1 violations=$2 line call path from to
    : >"$violations"
    first_path() { sed -n 's/^[^"]*"\([^"]*\)".*/\1/p' <<<"$1"; }
    second_path() { sed -n 's/^[^"]*"[^"]*"[^"]*"\([^"]*\)".*/\1/p' <<<"$1"; }
    while IFS= read -r line; do
        call=$(sed -n 's/^[0-9]* *\([a-z0-9_]*\)(.*/\1/p' <<<"$line")
        case "$call" in
        open | openat | openat2)
            grep -Eq 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|O_TMPFILE' <<<"$line" || continue
            path=$(first_path "$line")
            allowed "$path" || echo "$line" >>"$violations"
            ;;
        ftruncate)
            path=$(sed -n 's/^[^<]*<\([^>]*\)>.*/\1/p' <<<"$line")
            allowed "$path" || echo "$line" >>"$violations"
            ;;
        creat | truncate | unlink | unlinkat | mkdir | mkdirat | rmdir)
            path=$(first_path "$line")
            allowed_cache "$path" || echo "$line" >>"$violations"
            ;;
        rename | renameat | renameat2 | link | linkat | symlink | symlinkat)
            from=$(first_path "$line")
            to=$(second_path "$line")
            { allowed_cache "$from" && allowed_cache "$to"; } || echo "$line" >>"$violations"
            ;;
        esac
    done <"$trace"
}
