# Hashes, arrays and strings that grow, shrink and die in every size class.
my %h;
for my $i (1 .. 60000) { $h{"k$i"} = "v" x ($i % 700); }
delete $h{"k$_"} for grep { $_ % 3 } 1 .. 60000;
my @a = map { [ ($_) x ($_ % 50) ] } 1 .. 20000;
my $s = '';
$s .= chr(65 + $_ % 26) for 1 .. 3_000_000;
print scalar(keys %h), " ", scalar(@a), " ", length($s), " ", substr($s, 123456, 10), "\n";
