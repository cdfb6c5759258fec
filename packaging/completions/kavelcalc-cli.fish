# fish completion for kavelcalc-cli
#
# Commands, options and the files each command takes come from the program's own --help, and
# the field names of a calculator from its `--json run` output, so completion follows the
# program it completes. Field names come from a file anyone may have written: they are printed
# as candidates, which fish neither expands nor runs and quotes for the line.

# The field names of calculator FILE whose kind matches the extended regex KINDS, one a line:
# JSON's \\ and \" undone, a name with any other escape (a control character) left out.
function __kavelcalc_cli_fields -a program file kinds
    test -f "$file"; or return
    $program --json run $file 2>/dev/null |
        grep -o '"kind":"[A-Za-z]*","title":"\([^"\\\\]\|\\\\.\)*","name":"\([^"\\\\]\|\\\\.\)*"' |
        sed -n -E "s/^\"kind\":\"($kinds)\".*\"name\":\"(([^\"\\\\]|\\\\.)*)\"\$/\\2/p" |
        sed -e 's/\\\\\\\\/\x01/g' -e 's/\\\\"/"/g' -e '/\\\\/d' -e 's/\x01/\\\\/g'
end

# Files ending in SUFFIX, and folders to look in.
function __kavelcalc_cli_files -a suffix
    set -l files (complete -C"__fish_command_without_completions "(commandline -ct))
    string match -r -- '^.*'(string escape --style=regex -- $suffix)'$|^.*/$' $files
end

function __kavelcalc_cli_complete
    set -l words (commandline -opc)
    set -l cur (commandline -ct)
    set -l program $words[1]
    command -q $program; or set program kavelcalc-cli
    set -l help ($program --help 2>/dev/null)
    # Options followed by a value in the usage: "--set NAME=TEXT", "--locale NAME".
    set -l valued (string match -ar -- '--[a-z-]+ [A-Z]' $help | string split -f1 ' ')

    set -l command
    set -l calculator
    set -l positionals 0
    set -l skip_value 0
    for word in $words[2..-1]
        if test $skip_value = 1
            set skip_value 0
        else if string match -q -- '-*' $word
            contains -- $word $valued; and set skip_value 1
        else if test -z "$command"
            set command $word
        else
            set positionals (math $positionals + 1)
            test -z "$calculator"; and string match -q -- '*.ca' $word; and set calculator $word
        end
    end

    # A command word that is no command's name (it goes into the patterns below) completes nothing.
    string match -qr -- '^[a-z-]*$' "$command"; or return
    set -l prev $words[-1]
    if test $skip_value = 1
        switch $prev
            case --set
                string match -q -- '*=*' $cur; and return
                __kavelcalc_cli_fields $program "$calculator" 'InputField|ComboField|TableField' |
                    string replace -r '$' '='
            case --fields
                set -l chosen (string match -r -- '^.*,' $cur)
                for name in (__kavelcalc_cli_fields $program "$calculator" '[A-Za-z]+')
                    printf '%s%s\n' "$chosen" $name
                end
            case --input --output
                if test "$command" = publish
                    __kavelcalc_cli_files .html
                else
                    __kavelcalc_cli_files .csv
                end
            case --style
                __kavelcalc_cli_files .css
        end
        return
    end

    if string match -q -- '-*' $cur
        string match -r -- '^  (--[a-z-]+)' $help | string match -r -- '^--.*'
        if test -n "$command"
            string match -r -- "^  $command .*" $help | string match -ar -- '--[a-z-]+'
        end
    else if test -z "$command"
        set -l listing 0
        for line in $help
            if test "$line" = Commands:
                set listing 1
            else if test -z "$line"
                set listing 0
            else if test $listing = 1
                string match -r -- '^  ([a-z][a-z-]*)' $line | tail -n 1
            end
        end
    else
        # The command's usage names its arguments before its options: FILE.EXT a kind of file,
        # NAME a field of the calculator; the last one repeats when it ends in "...".
        set -l usage (string match -r -- "^  $command .*" $help | string replace -r -- "^  $command " '' |
            string replace -r -- ' *(\[|--).*' '')
        set -l expected (string split -n ' ' -- $usage)
        set -l next (math $positionals + 1)
        set -l wanted
        if set -q expected[$next]
            set wanted $expected[$next]
        else if set -q expected[-1]; and string match -q -- '*...' $expected[-1]
            set wanted $expected[-1]
        end
        set wanted (string replace -r -- '\.\.\.$' '' "$wanted")
        switch "$wanted"
            case 'FILE.*'
                __kavelcalc_cli_files (string replace 'FILE' '' -- $wanted)
            case NAME
                __kavelcalc_cli_fields $program "$calculator" '[A-Za-z]+'
        end
    end
end

complete -c kavelcalc-cli -f -a '(__kavelcalc_cli_complete)'
