# bash completion for kavelcalc: its options, and calculator files.
_kavelcalc() {
  local cur prev words cword
  _init_completion || return
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--help --version' -- "$cur"))
  else
    _filedir ca
  fi
} &&
  complete -F _kavelcalc kavelcalc
