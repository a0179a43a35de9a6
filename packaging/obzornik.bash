# Bash completion of obzornik: the commands, their options and the values they take.
# Enterprise codes come from the installation itself (obzornik list).

_obzornik_options() {
  local report="--year --month --current-date --nir-months --short --code --help"
  case "$1" in
    csv | xlsx) echo "$report --holding --tick --name-period --out --by --progress" ;;
    check) echo "$report --holding --tick --missing --strict --out --progress" ;;
    word) echo "$report --holding --tick --name-period --out --split --format --replace --summary --by --progress" ;;
    totals) echo "--year --month --current-date --nir-months --code --help --holding --tick --by --out" ;;
    preview) echo "$report --out --text" ;;
    list) echo "--tick --code --holding --help" ;;
    tree) echo "--tick --filter --paths --out --help" ;;
    demo) echo "--enterprises --seed --year --last-month --force --help" ;;
    dbf | templates) echo "--help" ;;
  esac
}

# The tick paths of the installation (obzornik tree --paths) that start with what was typed
# (an opening quote or backslash escapes taken off), one level at a time, quoted for the
# shell.
_obzornik_tick_paths() {
  local typed="$1" path rest
  shift
  case "$typed" in
    \'* | \"*) typed="${typed:1}" ;;
    *) typed=$(printf '%s' "$typed" | sed 's/\\\(.\)/\1/g') ;;
  esac
  local -A seen=()
  while IFS=$'\t' read -r path _; do
    [[ "$path" == "$typed"* ]] || continue
    rest="${path:${#typed}}"
    [[ "$rest" == *\\* ]] && path="$typed${rest%%\\*}\\"
    [[ -n "${seen[$path]}" ]] && continue
    seen[$path]=1
    COMPREPLY+=("$(printf '%q' "$path")")
  done < <(obzornik "$@" tree --paths 2>/dev/null)
  if [[ "${#COMPREPLY[@]}" -eq 1 && "${COMPREPLY[0]}" == *\\ ]]; then
    compopt -o nospace 2>/dev/null
  fi
}

_obzornik() {
  local cur="${COMP_WORDS[COMP_CWORD]}" prev="${COMP_WORDS[COMP_CWORD - 1]}"
  local commands="csv word xlsx check totals preview list tree templates dbf demo"
  local command="" i=1
  local -a dir=()
  # The global options come before the command: -C DIR, repeatable.
  while [ "$i" -lt "$COMP_CWORD" ]; do
    case "${COMP_WORDS[i]}" in
      -C)
        dir+=(-C "${COMP_WORDS[i + 1]}")
        i=$((i + 2))
        continue
        ;;
      *)
        command="${COMP_WORDS[i]}"
        break
        ;;
    esac
  done
  COMPREPLY=()
  if [ "$prev" = "-C" ]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
    return
  fi
  if [ -z "$command" ]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands -C --help --version" -- "$cur")
    return
  fi
  case "$prev" in
    --holding)
      mapfile -t COMPREPLY < <(compgen -W "any vegakom ladors" -- "$cur")
      return
      ;;
    --month | --last-month)
      mapfile -t COMPREPLY < <(compgen -W "1 2 3 4 5 6 7 8 9 10 11 12" -- "$cur")
      return
      ;;
    --code)
      local codes
      codes=$(obzornik "${dir[@]}" list --tick 'Отрасль' 2>/dev/null | cut -f1)
      mapfile -t COMPREPLY < <(compgen -W "$codes" -- "$cur")
      return
      ;;
    --out)
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --split)
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --by)
      mapfile -t COMPREPLY < <(compgen -W "ownership structure activity district region" -- "$cur")
      return
      ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "rtf doc docx odt pdf" -- "$cur")
      return
      ;;
    --missing)
      mapfile -t COMPREPLY < <(compgen -W "p1 niokr niokr-prev p4 3f p3" -- "$cur")
      return
      ;;
    --tick)
      _obzornik_tick_paths "$cur" "${dir[@]}"
      return
      ;;
    --year | --filter | --enterprises | --seed)
      return
      ;;
  esac
  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_obzornik_options "$command")" -- "$cur")
  elif [ "$command" = "dbf" ]; then
    mapfile -t COMPREPLY < <(compgen -f -X '!*.[dD][bB][fF]' -- "$cur")
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$cur")
  elif [ "$command" = "demo" ]; then
    mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  fi
}

complete -F _obzornik obzornik
