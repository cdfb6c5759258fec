# bash completion for kavelcalc-cli
#
# Commands, options and the files each command takes come from the program's own --help, and
# the field names of a calculator from its `--json run` output, so completion follows the
# program it completes. Field names come from a file anyone may have written: they are offered
# by a plain prefix test and quoted for the line, never given to compgen -W, which would expand
# (and run) what they hold.

# The help text of the program being completed.
_kavelcalc_cli_help() {
  "$1" --help 2>/dev/null
}

# The field names of calculator FILE whose kind matches the extended regex KINDS, one a line:
# JSON's \\ and \" undone, a name with any other escape (a control character) left out.
_kavelcalc_cli_fields() {
  local program=$1 file=$2 kinds=$3
  [[ -f $file ]] || return
  "$program" --json run "$file" 2>/dev/null |
    grep -o '"kind":"[A-Za-z]*","title":"\([^"\\]\|\\.\)*","name":"\([^"\\]\|\\.\)*"' |
    sed -n -E "s/^\"kind\":\"($kinds)\".*\"name\":\"(([^\"\\\\]|\\\\.)*)\"\$/\\2/p" |
    sed -e 's/\\\\/\x01/g' -e 's/\\"/"/g' -e '/\\/d' -e 's/\x01/\\/g'
}

# The word as the shell reads it, its quotes and backslashes taken away, with nothing in it
# expanded: a calculator named on the line is read, never run.
_kavelcalc_cli_dequote() {
  local word=$1 text='' quote='' c i start
  for ((i = 0; i < ${#word}; i++)); do
    c=${word:i:1}
    if [[ $quote == "'" ]]; then
      if [[ $c == "'" ]]; then quote=''; else text+=$c; fi
    elif [[ $c == '\' ]]; then
      ((i++))
      # Inside double quotes a backslash escapes only $ ` " \ and stays before anything else.
      [[ $quote == '"' && ${word:i:1} != [\$\`\"\\] ]] && text+='\'
      text+=${word:i:1}
    elif [[ $c == '"' ]]; then
      if [[ -z $quote ]]; then quote='"'; else quote=''; fi
    elif [[ -z $quote && $c == "'" ]]; then
      quote="'"
    elif [[ -z $quote && $c == '$' && ${word:i+1:1} == "'" ]]; then
      # $'...': printf's %b reads the same escapes, but for the quotes, which it keeps escaped.
      start=$((i += 2))
      while ((i < ${#word})) && [[ ${word:i:1} != "'" ]]; do
        [[ ${word:i:1} == '\' ]] && ((i++))
        ((i++))
      done
      c=${word:start:i-start}
      c=${c//\\\'/\'}
      printf -v c %b "${c//\\\"/\"}"
      text+=$c
    else
      text+=$c
    fi
  done
  printf '%s' "$text"
}

# Adds to COMPREPLY each line of standard input that begins with WORD, quoted for the command
# line, with PREFIX before it and SUFFIX after it.
_kavelcalc_cli_offer() {
  local word=$1 prefix=$2 suffix=$3 line quoted
  while IFS= read -r line; do
    [[ -n $line && $line == "$word"* ]] || continue
    printf -v quoted %q "$line"
    COMPREPLY+=("$prefix$quoted$suffix")
  done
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
      word=$(_kavelcalc_cli_dequote "$word")
      [[ -z $calculator && $word == *.ca ]] && calculator=$word
    fi
  done

  # A command word that is no command's name (it goes into sed's patterns below) completes nothing.
  [[ $command =~ ^[a-z-]*$ ]] || return
  COMPREPLY=()
  case $prev in
    --set)
      [[ $cur == *=* ]] && return
      _kavelcalc_cli_offer "$(_kavelcalc_cli_dequote "$cur")" '' = \
        < <(_kavelcalc_cli_fields "$program" "$calculator" 'InputField|ComboField|TableField')
      compopt -o nospace
      return
      ;;
    --fields)
      local chosen=''
      [[ $cur == *,* ]] && chosen=${cur%,*},
      _kavelcalc_cli_offer "$(_kavelcalc_cli_dequote "${cur##*,}")" "$chosen" '' \
        < <(_kavelcalc_cli_fields "$program" "$calculator" '[A-Za-z]+')
      return
      ;;
    --input | --output)
      if [[ $command == publish ]]; then _filedir html; else _filedir csv; fi
      return
      ;;
    --style)
      _filedir css
      return
      ;;
  esac
  [[ $valued == *" $prev "* ]] && return

  if [[ $cur == -* ]]; then
    local options
    options=$(sed -n '/^Options:/,/^$/s/^  \(--[a-z-]*\).*/\1/p' <<<"$help")
    [[ -n $command ]] &&
      options+=$'\n'$(sed -n "s/^  $command //p" <<<"$help" | grep -o -- '--[a-z-]*')
    _kavelcalc_cli_offer "$cur" '' '' <<<"$options"
  elif [[ -z $command ]]; then
    _kavelcalc_cli_offer "$cur" '' '' \
      < <(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' <<<"$help")
  else
    # The command's usage names its arguments before its options: FILE.EXT a kind of file, NAME
    # a field of the calculator; the last one repeats when it ends in "...".
    local -a expected
    read -ra expected < <(sed -n "s/^  $command //p" <<<"$help" | sed -e 's/ *\[.*//' -e 's/ *--.*//')
    local wanted=${expected[positionals]}
    ((${#expected[@]})) && [[ -z $wanted && ${expected[-1]} == *... ]] && wanted=${expected[-1]}
    wanted=${wanted%...}
    case $wanted in
      FILE.*) _filedir "${wanted#FILE.}" ;;
      NAME)
        _kavelcalc_cli_offer "$(_kavelcalc_cli_dequote "$cur")" '' '' \
          < <(_kavelcalc_cli_fields "$program" "$calculator" '[A-Za-z]+')
        ;;
    esac
  fi
} &&
  complete -F _kavelcalc_cli kavelcalc-cli
