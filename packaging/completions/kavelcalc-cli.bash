# bash completion for kavelcalc-cli
#
# Commands, options and the files each command takes come from the program's own --help, and
# the field names of a calculator from its `--json run` output, so completion follows the
# program it completes.

# The help text of the program being completed.
_kavelcalc_cli_help() {
  "$1" --help 2>/dev/null
}

# The field names of calculator FILE whose kind matches the extended regex KINDS.
_kavelcalc_cli_fields() {
  local program=$1 file=$2 kinds=$3
  [[ -f $file ]] || return
  "$program" --json run "$file" 2>/dev/null |
    grep -o '"kind":"[A-Za-z]*","title":"\([^"\\]\|\\.\)*","name":"[^"]*"' |
    sed -n -E "s/^\"kind\":\"($kinds)\".*\"name\":\"([^\"]*)\"\$/\\2/p"
}

_kavelcalc_cli() {
  local cur prev words cword
  _init_completion -n =, || return

  local program=${words[0]}
  [[ -x $program ]] || type -P "$program" >/dev/null || program=kavelcalc-cli
  local help
  help=$(_kavelcalc_cli_help "$program")
  # Options followed by a value in the usage: "--set NAME=TEXT", "--locale NAME".
  local valued
  valued=" $(grep -o -- '--[a-z-]* [A-Z]' <<<"$help" | cut -d' ' -f1 | sort -u | tr '\n' ' ')"

  local command='' calculator='' positionals=0 i word
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [[ $word == -* ]]; then
      [[ $valued == *" $word "* ]] && ((i++))
    elif [[ -z $command ]]; then
      command=$word
    else
      ((positionals++))
      [[ -z $calculator && $word == *.ca ]] && calculator=$word
    fi
  done

  case $prev in
    --set)
      [[ $cur == *=* ]] && return
      COMPREPLY=($(compgen -S = -W "$(_kavelcalc_cli_fields "$program" "$calculator" \
                   'InputField|ComboField')" -- "$cur"))
      compopt -o nospace
      return
      ;;
    --fields)
      local chosen=''
      [[ $cur == *,* ]] && chosen=${cur%,*},
      COMPREPLY=($(compgen -P "$chosen" -W "$(_kavelcalc_cli_fields "$program" "$calculator" \
                   '[A-Za-z]+')" -- "${cur##*,}"))
      return
      ;;
    --input | --output)
      if [[ $command == publish ]]; then _filedir html; else _filedir csv; fi
      return
      ;;
  esac
  [[ $valued == *" $prev "* ]] && return

  if [[ $cur == -* ]]; then
    local options
    options=$(sed -n '/^Options:/,/^$/s/^  \(--[a-z-]*\).*/\1/p' <<<"$help")
    [[ -n $command ]] &&
      options+=" $(sed -n "s/^  $command //p" <<<"$help" | grep -o -- '--[a-z-]*')"
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' \
                 <<<"$help")" -- "$cur"))
  else
    # The next FILE.EXT of the command's usage line names the kind of file.
    local extension
    extension=$(sed -n "s/^  $command //p" <<<"$help" | grep -o 'FILE\.[a-z]*' |
                sed -n "$((positionals + 1))s/^FILE\.//p")
    [[ -n $extension ]] && _filedir "$extension"
  fi
} &&
  complete -F _kavelcalc_cli kavelcalc-cli
