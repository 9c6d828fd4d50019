#!/usr/bin/perl
# Writes a BBS for the area manager benchmark into DIR: AREAS.BBS of LINES
# conferences, each passed to 12 of 1,000 nodes on nets 2 to 5, and REQUESTS
# requests of 10 lines (6 joins, 4 leaves) in DIR/NET, taking turns among 200
# of those nodes (the most passwords a control file may hold). The same arguments always give the same files.
#   usage: areamgr_bbs.pl DIR LINES REQUESTS
use strict;
use warnings;

my ($dir, $lines, $requests) = @ARGV;
die "usage: $0 DIR LINES REQUESTS\n" unless defined $requests;
srand(16);
my @nodes = map { [2 + $_ % 4, 100 + int($_ / 4)] } 0 .. 999;

sub write_file {
  my ($name, $bytes) = @_;
  open my $fh, '>:raw', "$dir/$name" or die "$dir/$name: $!\n";
  print $fh $bytes;
  close $fh or die "$dir/$name: $!\n";
}

# CONFIG.BBS: this system is 2/1.
write_file('CONFIG.BBS', "\0" x 600 . pack('v v', 2, 1) . "\0" x (9711 - 604));

my $areas = '';
for my $k (1 .. $lines) {
  my %pick;
  $pick{int(rand(1000))} = 1 while keys %pick < 12;
  my %by_net;
  push @{$by_net{$nodes[$_][0]}}, $nodes[$_][1] for sort { $a <=> $b } keys %pick;
  my @words;
  for my $net (sort keys %by_net) {
    my ($first, @rest) = @{$by_net{$net}};
    push @words, "$net/$first", @rest;
  }
  $areas .= sprintf("%d ECHO%05d %s\r\n", 1 + $k % 200, $k, join(' ', @words));
}
write_file('AREAS.BBS', $areas);

my $ctl = "MAXLEVEL 10\r\nMATRIX C:\\NET\r\nAREAMAINT\r\n";
mkdir "$dir/NET";
for my $n (0 .. 199) { $ctl .= "PASSWORD $nodes[$n][0]/$nodes[$n][1] PW$n\r\n"; }
for my $r (1 .. $requests) {
  my ($net, $node) = @{$nodes[($r - 1) % 200]};
  my $password = 'PW' . ($r - 1) % 200;
  my @text = map { ($_ < 6 ? '+' : '-') . sprintf('ECHO%05d', 1 + int(rand($lines))) } 0 .. 9;
  my $header = pack('a36 a36 a72 a20 v v v v v v a8 v v v', 'Node Sysop', 'Quorvane', $password,
                    ' 3 Dec 89  22:10:00', 0, 1, $node, 0, $net, 2, '', 0, 0, 0);
  write_file("NET/$r.MSG", $header . join("\r", @text) . "\0");
}
write_file('QUORVANE.CTL', $ctl);
write_file('FLSEARCH.CTL', '');
