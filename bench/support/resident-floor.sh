# Sourced by the memory benchmarks: the resident size's trend per voice.
# Glibc's and Wine's heaps swing the resident size by megabytes as stream
# threads come and go, so two single readings say little. A sample every
# second (the low points are brief); the figure is how far the floor (the
# least resident size) of the run's second half lies above the first half's,
# per voice played between the halves' starts: a leak raises every sample,
# the floor too.
#   sample_resident PID SECONDS VOICES_COMMAND   writes $session/samples.txt,
#                                                a line a minute on stdout
#   floor_trend LABEL                            the figure, from the samples
sample_resident() {
    local pid=$1 seconds=$2 count=$3 voices0 begin elapsed report=0
    voices0=$($count) begin=$SECONDS
    : >"$session/samples.txt"
    while (( SECONDS - begin < seconds )); do
        elapsed=$(( SECONDS - begin ))
        echo "$elapsed $(( $($count) - voices0 )) $(resident_kb "$pid") $(resident_parts "$pid")" >>"$session/samples.txt"
        if (( elapsed >= report )); then
            echo "after $elapsed s: $(( $($count) - voices0 )) voices, resident $(resident_kb "$pid") kB:$(resident_split "$pid")"
            report=$(( report + 60 ))
        fi
        sleep 1
    done
    [ "$(( $($count) - voices0 ))" -gt 0 ] || fail "no voice played in $seconds s"
}

resident_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
# The same as three numbers: anon, file, shmem.
resident_parts() { awk '/^RssAnon/ { a = $2 } /^RssFile/ { f = $2 } /^RssShmem/ { s = $2 } END { print a, f, s }' "/proc/$1/status"; }
# Where the resident pages are: the heap and other private memory (anon),
# mapped files (file) and shared memory (shmem).
resident_split() {
    awk '/^Rss(Anon|File|Shmem)/ { sub(/^Rss/, "", $1); sub(/:$/, "", $1); printf " %s %s kB", tolower($1), $2 }' \
        "/proc/$1/status"
}

floor_trend() {
    awk -v label="$1" '{ t[NR] = $1; v[NR] = $2; for (k = 3; k <= 6; k++) r[NR, k] = $k }
        function floor(k, from, to,   i, m) {
            m = r[from, k]
            for (i = from; i <= to; i++) if (r[i, k] < m) m = r[i, k]
            return m
        }
        END {
            half = int(NR / 2); n = v[half + 1] - v[1]
            a = floor(3, 1, half); b = floor(3, half + 1, NR)
            printf "floor of the resident size: %d kB in the first %d s, %d kB in the last %d s; %d voices between\n",
                   a, t[half + 1], b, t[NR] - t[half + 1], n
            # Where it grew: the heap and private pages, mapped files, and
            # shared memory (the sound server'"'"'s pools, which come and go
            # with the streams and swing the total by a hundred kB and more).
            split("anon file shmem", part, " ")
            for (k = 4; k <= 6; k++)
                printf "  %s: %d kB, then %d kB: %.0f bytes per voice\n", part[k - 3], floor(k, 1, half),
                       floor(k, half + 1, NR), (floor(k, half + 1, NR) - floor(k, 1, half)) * 1024 / n
            printf "resident memory per voice%s: %.0f bytes\n", label, (b - a) * 1024 / n
        }' "$session/samples.txt"
}
