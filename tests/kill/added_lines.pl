#!/usr/bin/perl
# Looks for the lines a writer added to a binkd log in a BBS after its cut.
#   added_lines.pl WRITTEN DIR
# WRITTEN holds the added lines as "[pid] text", one per line, as written.
# Prints "LOST EXTRA IN_LIBRARY DIGEST": how many of them are missing, how
# many more were found than written (doubled or changed), how many went into
# a library file, and an MD5 digest of the library files and of the rest of
# BINKD.LOG (without the added lines, and without empty lines and CRs), to
# compare with a cut with nobody writing.
use strict;
use warnings;
use Digest::MD5;

my ($written, $dir) = @ARGV;
die "usage: $0 WRITTEN DIR\n" unless defined $dir;
my %want;
open(my $w, '<', $written) or die "$written: $!\n";
while (<$w>) {
  chomp;
  $want{$_}++;
}
close $w;
my %found;
my $in_library = 0;
my $digest = Digest::MD5->new;
# A log that is gone and one that holds only added lines look the same.
for my $file ((sort glob("$dir/LIB/*")), "$dir/BINKD.LOG") {
  my $library = $file !~ m{/BINKD\.LOG$};
  (my $name = $file) =~ s{^\Q$dir\E/}{};
  $digest->add("== $name\n");
  open(my $f, '<', $file) or next;
  while (my $line = <$f>) {
    $line =~ s/\r?\n\z//;
    $line =~ s/\r//g;
    if ($line =~ /^.{0,2}\d\d [A-Z][a-z][a-z] [\d:]{8} (\[\d+\] .*)$/ && exists $want{$1}) {
      $found{$1}++;
      $in_library++ if $library;
      next;
    }
    # binkd starts the first write of each of its processes with an empty
    # line: caught half done as the cut starts, it goes with the day before.
    next if $line eq '';
    $digest->add("$line\n");
  }
  close $f;
}
my ($lost, $extra) = (0, 0);
for my $key (sort keys %want) {
  my $got = $found{$key} // 0;
  print STDERR "lost: $key\n" if $got < $want{$key} && $lost < 5;
  $lost += $want{$key} - $got if $got < $want{$key};
  $extra += $got - $want{$key} if $got > $want{$key};
}
print "$lost $extra $in_library ", $digest->hexdigest, "\n";
