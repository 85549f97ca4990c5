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
# Where the floor moved, mapping by mapping: with SAMPLE_MAPPINGS=1 each
# sample also reads /proc/PID/smaps (Linux) into $session/mappings.txt, and
# floor_trend adds the kinds of mapping whose floor moved.
sample_resident() {
    local pid=$1 seconds=$2 count=$3 voices0 begin elapsed report=0
    voices0=$($count) begin=$SECONDS
    : >"$session/samples.txt"
    while (( SECONDS - begin < seconds )); do
        elapsed=$(( SECONDS - begin ))
        echo "$elapsed $(( $($count) - voices0 )) $(resident_kb "$pid") $(resident_parts "$pid")" >>"$session/samples.txt"
        [ "${SAMPLE_MAPPINGS:-0}" = 1 ] && resident_mappings "$pid" | sed "s/^/$elapsed /" >>"$session/mappings.txt"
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

# Resident kB by kind of mapping, a line each: the heap, thread stacks (the
# anonymous mappings of 8 MB and their guards), other anonymous memory, the
# sound server's shared pools (memfd or /dev/shm), and each mapped file.
resident_mappings() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { path = $6; for (i = 7; i <= NF; i++) path = path "_" $i; next }
         /^Size:/ { size = $2; next }
         /^Rss:/ {
             kind = path
             if (path == "") kind = size == 8192 ? "anon:thread-stacks" : "anon:other"
             else if (path ~ /^\/memfd:|^\/dev\/shm\//) kind = "shm:" path
             sub(/_\(deleted\)$/, "", kind)
             rss[kind] += $2
         }
         END { for (k in rss) print k, rss[k] }' "/proc/$1/smaps" 2>/dev/null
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
    [ -s "$session/mappings.txt" ] || return 0
    # The same by kind of mapping; a kind that is missing in a sample (no
    # stream open) counts as 0 there.
    awk 'NR == FNR { t[++n] = $1; next }
         { seen[$2] = 1; rss[$1, $2] = $3; times[$1] = 1 }
         END {
             half = t[int(n / 2) + 1]  # where floor_trend splits the run
             for (k in seen) {
                 a = -1; b = -1
                 for (s in times) {
                     r = ((s, k) in rss) ? rss[s, k] : 0
                     if (s + 0 < half) { if (a < 0 || r < a) a = r } else if (b < 0 || r < b) b = r
                 }
                 if (a != b) printf "  mapping %s: %d kB, then %d kB\n", k, a, b
             }
         }' "$session/samples.txt" "$session/mappings.txt" | sort
}