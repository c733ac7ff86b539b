# Word frequencies, most frequent first: many small strings and a growing hash table.
{ for (i = 1; i <= NF; i++) count[tolower($i)]++ }
END { for (w in count) print count[w], w }
