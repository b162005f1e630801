# The timing bench/run-bench and bench/link-bench share (sourced). Both
# set $work, a scratch directory, before they time anything.

median() {  # numbers on stdin, one a line
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# time_one RUNS WARMUP STDERR CMD: the median seconds of CMD, a command of
# words (quoted as by printf %q) run in the current directory, with standard
# input and output on /dev/null and standard error on /dev/null (STDERR
# null) or left as it is (STDERR inherit).
time_one() {
  local runs="$1" warmup="$2" stderr="$3" cmd="$4" i start
  # Where the command's standard error goes, and with it hyperfine's own
  # (which warns about the large run's exit status).
  local err=/dev/null
  [ "$stderr" = inherit ] && err=/dev/stderr
  if command -v hyperfine >/dev/null; then
    hyperfine -N --ignore-failure --style=none --output=inherit \
      --warmup "$warmup" --runs "$runs" --export-csv "$work/hf.csv" \
      -- "$cmd" >/dev/null 2>"$err"
    # command,mean,stddev,median,user,system,min,max
    awk -F, 'NR == 2 { print $(NF - 4) }' "$work/hf.csv"
    return
  fi
  for ((i = 0; i < warmup; i++)); do
    eval "$cmd" </dev/null >/dev/null 2>"$err" || true
  done
  : >"$work/samples"
  for ((i = 0; i < runs; i++)); do
    start=$EPOCHREALTIME
    eval "$cmd" </dev/null >/dev/null 2>"$err" || true
    echo "$start $EPOCHREALTIME" >>"$work/samples"
  done
  awk '{ print $2 - $1 }' "$work/samples" | median
}

# side_by_side RUNS STDERR_A CMD_A STDERR_B CMD_B: "A B", the medians of
# three rounds (ROUNDS) of time_one for each, taken in turn, so that a change
# in the machine's load weighs on both alike; on a busy machine more and
# shorter rounds let a burst of other work spoil fewer of them.
side_by_side() {
  local round a=() b=()
  for ((round = 0; round < ${ROUNDS:-3}; round++)); do
    a+=("$(time_one "$1" 2 "$2" "$3")")
    b+=("$(time_one "$1" 2 "$4" "$5")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}
