#!/usr/bin/env perl
# The invariants the kill test holds a BBS to after a killed run:
#   check.pl users DIR      no caller twice; LASTREAD.BBS record k is caller k's
#   check.pl msgbase DIR    MSGIDX.BBS marks and MSGINFO.BBS counters agree with the headers
#   check.pl areamgr DIR N  request i is marked received exactly when its join is in
#                           AREAS.BBS and its one reply is in the folder
#   check.pl greetrobot DIR as msgbase; no caller greeted twice; no flow line twice, and
#                           one notice in NET for each flow line
#   check.pl loglib DIR PRISTINE  each line of the logs in PRISTINE is in DIR's library
#                           files and what is left of its log exactly once
# Prints what is wrong and exits 1, or exits 0.
use strict;
use warnings;

my ($what, $dir, $count) = @ARGV;
my @wrong;

sub slurp {
  my ($path) = @_;
  open(my $fh, '<:raw', $path) or return undef;
  local $/;
  my $bytes = <$fh>;
  return defined $bytes ? $bytes : '';
}

if ($what eq 'users') {
  my $users = slurp("$dir/USERS.BBS") // '';
  my $lastread = slurp("$dir/LASTREAD.BBS") // '';
  push @wrong, 'USERS.BBS is not whole records' if length($users) % 158;
  push @wrong, 'LASTREAD.BBS is not whole records' if length($lastread) % 400;
  my $n = int(length($users) / 158);
  push @wrong, "USERS.BBS holds $n records, LASTREAD.BBS " . int(length($lastread) / 400)
    if $n != int(length($lastread) / 400);
  my %seen;
  $n = int(length($lastread) / 400) if int(length($lastread) / 400) < $n;
  for my $k (0 .. $n - 1) {
    my $record = substr($users, $k * 158, 158);
    my $name = substr($record, 1, ord(substr($record, 0, 1)));
    push @wrong, "$name twice" if $seen{$name}++;
    my ($caller) = $name =~ /(\d+)$/;
    my $word = unpack('v', substr($lastread, $k * 400, 2));
    push @wrong, "record $k is $name, its last-read record belongs to caller $word"
      if defined $caller && $caller != $word;
  }
} elsif ($what eq 'msgbase' || $what eq 'greetrobot') {
  my $headers = slurp("$dir/MSGHDR.BBS") // '';
  my $index = slurp("$dir/MSGIDX.BBS") // '';
  my $info = slurp("$dir/MSGINFO.BBS") // '';
  push @wrong, 'MSGINFO.BBS is not one record' if length($info) != 406;
  my $n = int(length($headers) / 187);
  push @wrong, 'MSGIDX.BBS has not one entry per header' if length($index) != 3 * $n;
  my ($total, @board) = (0);
  for my $k (0 .. $n - 1) {
    my $h = substr($headers, $k * 187, 187);
    my $number = unpack('s<', substr($h, 0, 2));
    my $deleted = ord(substr($h, 24, 1)) & 1;
    my $b = ord(substr($h, 26, 1));
    my ($inumber, $iboard) = unpack('s<C', substr($index, $k * 3, 3));
    if ($deleted) {
      push @wrong, "header $k deleted, its index entry not" if $inumber != -1;
    } else {
      push @wrong, "header $k kept, its index entry says $inumber" if $inumber != $number;
      $total++;
      $board[$b]++;
    }
    push @wrong, "header $k on board $b, its index entry on $iboard" if $iboard != $b;
  }
  if (length($info) == 406) {
    my ($low, $high, $active, @per_board) = unpack('s<s<s<s<200', $info);
    push @wrong, "TotalActive $active, $total headers kept" if $active != $total;
    for my $b (1 .. 200) {
      my $kept = $board[$b] // 0;
      push @wrong, "board $b: BoardActive $per_board[$b - 1], $kept kept"
        if $per_board[$b - 1] != $kept;
    }
  }
}
if ($what eq 'greetrobot') {
  my $headers = slurp("$dir/MSGHDR.BBS") // '';
  my %greeted;
  for my $k (0 .. int(length($headers) / 187) - 1) {
    my $to = unpack('C/a', substr($headers, $k * 187 + 42, 36));
    push @wrong, "$to greeted twice" if $greeted{$to}++;
  }
  my $lines = 0;
  opendir(my $out, "$dir/OUT") or die "no OUT folder";
  for my $file (grep { /\.[CHF]LO$/i } readdir $out) {
    my %seen;
    for my $line (split /\r\n/, slurp("$dir/OUT/$file") // '') {
      next if $line eq '';
      push @wrong, "$file: $line twice" if $seen{$line}++;
      $lines++;
    }
  }
  opendir(my $net, "$dir/NET") or die "no NET folder";
  my $notices = grep { /\.MSG$/i } readdir $net;
  push @wrong, "$notices notices for $lines flow lines" if $notices != $lines;
} elsif ($what eq 'areamgr') {
  my $areas = slurp("$dir/AREAS.BBS") // '';
  my %replies;
  opendir(my $dh, "$dir/NET") or die "no NET folder";
  for my $file (readdir $dh) {
    next unless $file =~ /^\d+\.MSG$/i;
    my $msg = slurp("$dir/NET/$file");
    next if length($msg) < 190;
    my $from = unpack('Z36', substr($msg, 0, 36));
    my $dest_node = unpack('s<', substr($msg, 166, 2));
    my $subject = unpack('Z72', substr($msg, 72, 72));
    $replies{$dest_node}++ if $from =~ /^Quorvane / && $subject eq 'Changes in the echo-mail';
  }
  for my $i (1 .. $count) {
    my $msg = slurp("$dir/NET/$i.MSG");
    if (!defined $msg) { push @wrong, "request $i.MSG is gone"; next; }
    my $received = (unpack('v', substr($msg, 186, 2)) & 4) != 0;
    my $node = 100 + $i;
    my $joined = $areas =~ /^\d+ ECHO_$i\b[^\r\n]* 2\/$node\b/m ? 1 : 0;
    my $answered = $replies{$node} // 0;
    push @wrong, "request $i answered $answered times" if $answered > 1;
    push @wrong, "request $i: received $received, joined $joined, answered $answered"
      if ($received ? 1 : 0) != $joined || $joined != $answered;
  }
} elsif ($what eq 'loglib') {
  my $pristine = $count;
  for my $log (['SYSTEM.LOG', qr/\.DAY$/], ['BINKD.LOG', qr/\.BT$/]) {
    my ($name, $library) = @$log;
    my %want;
    $want{$_}++ for split /\r?\n/, slurp("$pristine/$name") // '';
    my %got;
    opendir(my $lib, "$dir/LIB") or die "no LIB folder";
    for my $file (sort grep { $_ =~ $library } readdir $lib) {
      $got{$_}++ for split /\r?\n/, (slurp("$dir/LIB/$file") // '') =~ s/\x1a+$//r;
    }
    $got{$_}++ for split /\r?\n/, slurp("$dir/$name") // '';
    my ($lost, $twice) = (0, 0);
    for my $line (keys %want) {
      my $n = $got{$line} // 0;
      $lost++ if $n < $want{$line};
      $twice++ if $n > $want{$line};
    }
    push @wrong, "$name: $lost lines lost, $twice held twice" if $lost || $twice;
  }
} else {
  die "usage: check.pl users|msgbase|areamgr|greetrobot|loglib DIR [N|PRISTINE]\n"
    unless $what =~ /^(users|msgbase|greetrobot)$/;
}

print "  $_\n" for @wrong[0 .. ($#wrong < 9 ? $#wrong : 9)];
exit(@wrong ? 1 : 0);
