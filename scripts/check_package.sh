#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a user would meet it: its
# files, its control fields, the programs unpacked from it, lintian, the AppStream metainfo and
# the desktop entry, the manual pages, and Tab completion in bash, zsh and fish.
# Usage: scripts/check_package.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build/release}" && pwd)
app_id=org.kavel.KavelCalc

fail() { echo "check_package: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The package, built into the scratch folder so an older one can never be checked instead.
cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
debs=("$scratch"/out/kavelcalc_*.deb)
[ -f "${debs[0]}" ] || fail "cpack wrote no kavelcalc_*.deb"
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Every file a user relies on is in it.
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
expected=(
  usr/bin/kavelcalc usr/bin/kavelcalc-cli
  usr/share/kavelcalc/string_table.inc usr/share/kavelcalc/klernix.htm
  usr/share/kavelcalc/kavel_page.wasm.gz
  "usr/share/applications/$app_id.desktop" "usr/share/mime/packages/$app_id.xml"
  "usr/share/metainfo/$app_id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$app_id.svg"
  usr/share/man/man1/kavelcalc.1.gz usr/share/man/man1/kavelcalc-cli.1.gz
  usr/share/bash-completion/completions/kavelcalc-cli
  usr/share/zsh/vendor-completions/_kavelcalc-cli
  usr/share/fish/vendor_completions.d/kavelcalc-cli.fish
  usr/share/bash-completion/completions/kavelcalc usr/share/zsh/vendor-completions/_kavelcalc
  usr/share/fish/vendor_completions.d/kavelcalc.fish
  usr/share/doc/kavelcalc/copyright usr/share/doc/kavelcalc/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for path in "${expected[@]}"; do
  grep -qxF "./$path" <<<"$listing" || fail "the package lacks /$path"
done

# Control fields: dependencies found from the binaries, section and priority.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Depends) == *libicu* && $(field Depends) == *libqt6widgets6* &&
   $(field Depends) == *libqt6charts6* && $(field Depends) == *libqt6svg6* ]] ||
  fail "Depends lacks the libraries the programs link: $(field Depends)"
[ "$(field Section)" = math ] && [ "$(field Priority)" = optional ] || fail "section or priority"
[ -n "$(field Maintainer)" ] && [[ $(field Description) == *$'\n'* ]] ||
  fail "maintainer or long description missing"

# The programs run from the unpacked package, and all four places name one version.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
export PATH="$root/usr/bin:$PATH"
version=$(field Version)
[ "$(kavelcalc-cli --version)" = "kavelcalc-cli $version" ] || fail "kavelcalc-cli --version"
[ "$(kavelcalc --version)" = "kavelcalc $version" ] || fail "kavelcalc --version"
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks release $version"
[ "$(kavelcalc-cli eval =1+1)" = 2 ] || fail "kavelcalc-cli eval =1+1"
# A page published by the unpacked program carries the page engine the package installs.
kavelcalc-cli --locale en_US import "$source_dir/tests/web/calculators/loan.json" "$scratch/loan.ca" >/dev/null
kavelcalc-cli publish "$scratch/loan.ca" >/dev/null || fail "kavelcalc-cli publish"
printf 'id="engine">%s</script>' "$(base64 -w0 "$root/usr/share/kavelcalc/kavel_page.wasm.gz")" >"$scratch/engine"
grep -qFf "$scratch/engine" "$scratch/loan.html" || fail "the published page lacks the installed page engine"

# Debian's own checks on the package, the metainfo and the desktop entry. CI runs as root,
# which lintian only warns about.
lintian --fail-on error "$deb" || fail "lintian reports errors"
appstreamcli validate --no-net --explain "$metainfo" || fail "appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"

# The manual pages render without a warning.
for page in kavelcalc kavelcalc-cli; do
  rendered=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$scratch/man.err")
  [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err" >&2; fail "man warns on $page(1)"; }
  [[ $rendered == *SYNOPSIS*EXIT\ STATUS*ENVIRONMENT*FILES*EXAMPLES* ]] ||
    fail "$page(1) lacks a section"
done
# Every command and option the program's help names has its entry in the manual page.
help=$(kavelcalc-cli --help)
manual=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/kavelcalc-cli.1.gz" 2>/dev/null)
described=$(sed -n '/^COMMANDS/,/^OPTIONS/p' <<<"$manual")
for command in $(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' <<<"$help"); do
  grep -qE "^ {7}$command( |$)" <<<"$described" || fail "kavelcalc-cli(1) does not describe $command"
done
for option in $(grep -o -- '--[a-z-]*' <<<"$help" | sort -u); do
  grep -qF -- "$option" <<<"$manual" || fail "kavelcalc-cli(1) does not mention $option"
done
# Each command's own help: its options are in its entry of the manual page, and the page's
# synopsis has a line for it.
synopsis=$(sed -n '/^SYNOPSIS/,/^DESCRIPTION/p' <<<"$manual")
for command in $(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' <<<"$help"); do
  entry=$(sed -n "/^ \{7\}$command\( \|\$\)/,/^ \{7\}[a-z]/p" <<<"$described")
  own=$(kavelcalc-cli "$command" --help | sed -n '/^Options:/,/^$/p')
  for option in $(grep -o -- '--[a-z-]*' <<<"$own" | sort -u); do
    grep -qF -- "$option" <<<"$entry" ||
      fail "kavelcalc-cli(1) does not mention $option under $command"
  done
  grep -qE "^ +kavelcalc-cli (\[[^]]*\] )*$command( |$)" <<<"$synopsis" ||
    fail "the synopsis of kavelcalc-cli(1) lacks $command"
done

# Completion in each shell: a command name, and a field name of the calculator given, also when
# names and file names are made to be run.
cd "$scratch"
kavelcalc-cli import "$source_dir/tests/package/loan.json" loan.ca >/dev/null
printf 'annual\n0.04\n' >quotes.csv
completions=$root/usr/share
expect() {  # SHELL OUTPUT WORD...
  local shell=$1 output=$2 word
  shift 2
  for word; do
    grep -qxF -- "$word" <<<"$output" ||
      fail "$shell completion lacks \"$word\"; it offered: $(tr '\n' ' ' <<<"$output")"
  done
}

bash_completes() {  # WORD...: the line's words as bash splits them, the last one being completed
  bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/$2"
    shift
    compopt() { :; }  # only meaningful inside a real completion
    COMP_WORDS=("$@")
    COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$(complete -p "${COMP_WORDS[0]}" | awk "{print \$3}")"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$completions/bash-completion/completions" "$@"
}
expect bash "$(bash_completes kavelcalc-cli ru)" run
expect bash "$(bash_completes kavelcalc-cli run loan.ca --set a)" annual= amount=
expect bash "$(bash_completes kavelcalc-cli table loan.ca --fields annual,p)" annual,payment
expect bash "$(bash_completes kavelcalc-cli explain loan.ca p)" payment
expect bash "$(bash_completes kavelcalc-cli test loan.ca lo)" loan.ca
offered=$(bash_completes kavelcalc-cli table loan.ca --input '')
expect bash "$offered" quotes.csv
! grep -qx loan.ca <<<"$offered" || fail "bash completion of --input offers a calculator"
offered=$(bash_completes kavelcalc '')
expect bash "$offered" loan.ca
! grep -qx quotes.csv <<<"$offered" || fail "bash completion of kavelcalc offers a CSV file"

# A calculator anyone may have written, with field names a shell would run, in a file whose name
# holds spaces, quotes, a newline and a command substitution: each shell reads the file by its
# name, offers the names quoted for the line and runs none of them.
cat >hostile.json <<'EOF_JSON'
{"fields": [
  {"kind": "InputField", "title": "A:", "name": "$(touch planted-dollar)"},
  {"kind": "InputField", "title": "B:", "name": "`touch planted-tick`"},
  {"kind": "InputField", "title": "C:", "name": "${IFS}$(touch planted-ifs)"},
  {"kind": "InputField", "title": "D:", "name": "{a,b}$(touch planted-brace)"},
  {"kind": "ComputedField", "title": "E:", "name": "shown", "formula": "=1"}]}
EOF_JSON
kavelcalc-cli import hostile.json hostile.ca >/dev/null
kavelcalc-cli import hostile.json $'odd "name" \'s $(touch planted-file)\n.ca' >/dev/null
nothing_planted() {  # SHELL
  local planted
  planted=$(find . -name 'planted-*' -printf '%f ')
  [ -z "$planted" ] || fail "$1 completion ran what a field or file name holds: $planted"
}
# The file name as it is typed: in $'...', and in double quotes around the newline.
ansi_name=$(cat <<'EOF_NAME'
$'odd "name" \'s $(touch planted-file)\n.ca'
EOF_NAME
)
quoted_name=$(cat <<'EOF_NAME'
"odd \"name\" 's \$(touch planted-file)
.ca"
EOF_NAME
)
offered=$(bash_completes kavelcalc-cli run hostile.ca --set '')
nothing_planted bash
expect bash "$offered" '\$\(touch\ planted-dollar\)=' '\`touch\ planted-tick\`=' \
  '\$\{IFS\}\$\(touch\ planted-ifs\)=' '\{a\,b\}\$\(touch\ planted-brace\)='
expect bash "$(bash_completes kavelcalc-cli run "$ansi_name" --set '\$\(')" \
  '\$\(touch\ planted-dollar\)='
expect bash "$(bash_completes kavelcalc-cli table "$quoted_name" --fields 'shown,')" \
  'shown,\$\(touch\ planted-dollar\)' 'shown,shown'
nothing_planted bash

# zsh: an interactive zsh on a pseudo-terminal, with compinit finding the function by its
# #compdef line, is given the line and Tab, and a key that shows the line completion left.
cat >"$scratch/complete.zsh" <<'EOF_ZSH'
folder=$1 line=$2
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z 'show-buffer() { print -rn -- "<<""BUFFER:$BUFFER>>" >/dev/tty }
           zle -N show-buffer; bindkey "^B" show-buffer'
zpty -w -n z "$line"$'\t\C-b'
output=
integer tries
for ((tries = 0; tries < 100; tries++)); do
  zpty -r -t z chunk && output+=$chunk
  [[ $output == *'<<BUFFER:'*'>>'* ]] && break
  sleep 0.1
done
zpty -d z
print -r -- ${${output##*<<BUFFER:}%%>>*}
EOF_ZSH
zsh_completes() {
  zsh -f "$scratch/complete.zsh" "$completions/zsh/vendor-completions" "$1"
}
expect zsh "$(zsh_completes 'kavelcalc-cli ru')" 'kavelcalc-cli run '
expect zsh "$(zsh_completes 'kavelcalc-cli run loan.ca --set am')" \
  'kavelcalc-cli run loan.ca --set amount='
expect zsh "$(zsh_completes 'kavelcalc lo')" 'kavelcalc loan.ca '
expect zsh "$(zsh_completes 'kavelcalc-cli explain loan.ca p')" 'kavelcalc-cli explain loan.ca payment '
# The file name typed with backslashes, its newline in $'...'. One field name each, by a prefix
# only it has, so that zsh puts it in the line.
escaped_name=$(cat <<'EOF_NAME'
odd\ \"name\"\ \'s\ \$\(touch\ planted-file\)$'\n'.ca
EOF_NAME
)
typed="kavelcalc-cli run $ansi_name --set "
expect zsh "$(zsh_completes "$typed"'\$\(')" "$typed"'\$\(touch\ planted-dollar\)='
typed="kavelcalc-cli table $escaped_name --fields shown,"
expect zsh "$(zsh_completes "$typed"'\`')" "$typed"'\`touch\ planted-tick\` '
nothing_planted zsh

fish_completes() {  # LINE, whose first word names the completion file
  fish --no-config -c 'source $argv[1]; complete -C$argv[2]' \
    "$completions/fish/vendor_completions.d/${1%% *}.fish" "$1" | cut -f1
}
expect fish "$(fish_completes 'kavelcalc-cli ru')" run
expect fish "$(fish_completes 'kavelcalc-cli run loan.ca --set a')" annual= amount=
expect fish "$(fish_completes 'kavelcalc-cli table loan.ca --fields annual,p')" annual,payment
expect fish "$(fish_completes 'kavelcalc-cli explain loan.ca p')" payment
offered=$(fish_completes 'kavelcalc-cli run ')
expect fish "$offered" loan.ca
! grep -qx quotes.csv <<<"$offered" || fail "fish completion of run's file offers a CSV file"
offered=$(fish_completes 'kavelcalc ')
expect fish "$offered" loan.ca
! grep -qx quotes.csv <<<"$offered" || fail "fish completion of kavelcalc offers a CSV file"
# fish's own quoting; its tokens of the line come one a line, so the name here has no newline.
kavelcalc-cli import hostile.json "odd \"name\" 's \$(touch planted-file).ca" >/dev/null
fish_escaped_name=$(cat <<'EOF_NAME'
odd\ \"name\"\ \'s\ \$\(touch\ planted-file\).ca
EOF_NAME
)
fish_quoted_name=$(cat <<'EOF_NAME'
"odd \"name\" 's \$(touch planted-file).ca"
EOF_NAME
)
offered=$(fish_completes "kavelcalc-cli run $fish_escaped_name --set ")
expect fish "$offered" '$(touch planted-dollar)=' '`touch planted-tick`=' \
  '${IFS}$(touch planted-ifs)=' '{a,b}$(touch planted-brace)='
expect fish "$(fish_completes "kavelcalc-cli table $fish_quoted_name --fields shown,")" \
  'shown,$(touch planted-dollar)' 'shown,shown'
nothing_planted fish

echo "check_package: all checks passed"
