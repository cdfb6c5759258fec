# fish completion for kavelcalc: its options, and calculator files.

# Calculator files, and folders to look in.
function __kavelcalc_files
    set -l files (complete -C"__fish_command_without_completions "(commandline -ct))
    string match -r -- '^.*\.ca$|^.*/$' $files
end

complete -c kavelcalc -l help -d 'Show the usage'
complete -c kavelcalc -l version -d 'Show the version'
complete -c kavelcalc -f -a '(__kavelcalc_files)'
