#!/usr/bin/perl
# Writes the BBS of the greetings benchmark into DIR: USERS.BBS of USERS
# records, an empty Hudson message base, CONFIG.BBS naming the SysOp, the two
# templates, and a SYSTEM.LOG whose visits make POSTS greetings: new callers
# and uploaders, every one of them a record near the end of USERS.BBS.
#   greetings_data.pl DIR USERS POSTS
use strict;
use warnings;

my ($dir, $users, $posts) = @ARGV;
die "usage: $0 DIR USERS POSTS\n" unless defined $posts;
sub put { my ($name, $bytes) = @_; open(my $f, '>:raw', "$dir/$name") or die "$name: $!\n"; print $f $bytes; close $f; }
sub pascal { my ($text, $width) = @_; return chr(length $text) . $text . ("\0" x ($width - length $text)); }

# The callers greeted are the last POSTS records, so that a search from the
# start of the file passes every other caller first.
my $users_bbs = '';
for my $n (0 .. $users - 1) {
  my $name = $n >= $users - $posts ? sprintf('Greeted Caller%d', $n) : sprintf('Other Caller%d', $n);
  my $r = pascal($name, 35) . pascal('Oslo', 25) . ("\0" x 16) . pascal('22-222222', 12) .
          pascal('22-111111', 12) . ("\0" x 6) . pascal('12-01-26', 8) . "\0" . ("\0" x 12) .
          pack('v', 20) . ("\0" x 2) . pack('vvvv', 3, 7, 120, 450) . ("\0" x 14);
  die "record size\n" unless length $r == 158;
  $users_bbs .= $r;
}
put('USERS.BBS', $users_bbs);
put('MSGINFO.BBS', "\0" x 406);
put($_, '') for qw(MSGIDX.BBS MSGTOIDX.BBS MSGHDR.BBS MSGTXT.BBS);
my $config = "\0" x 9711;
substr($config, 766, 36) = pascal('Sam Sysop', 35);
put('CONFIG.BBS', $config);
put('WELCOME.TXT', "Dear \$u,\r\nwelcome to \$s, you are level \$us in \$uc.\r\nRegards, \$sf\r\n");
put('THANKS.TXT', "Thanks \$uf for \$fl.\r\n");
# Two thirds new callers, one third uploaders with two files each.
my $log = '';
my $new = int($posts * 2 / 3);
for my $i (0 .. $posts - 1) {
  my $name = sprintf('Greeted Caller%d', $users - $posts + $i);
  my $m = sprintf('%02d:%02d', 10 + int($i / 60) % 12, $i % 60);
  $log .= "24-Dec-26 $m  $name on-line at 2400 baud\r\n";
  if ($i < $new) {
    $log .= "24-Dec-26 $m  Name not in user file!\r\n";
  } else {
    $log .= "24-Dec-26 $m  Uploaded C:\\UPLOAD\\A$i.ZIP\r\n24-Dec-26 $m  Uploaded C:\\UPLOAD\\B$i.ARJ\r\n";
  }
  $log .= "24-Dec-26 $m  $name off-line\r\n";
}
put('SYSTEM.LOG', $log);
put('QUORVANE.CTL', "MAXLEVEL 10\r\nOUTPUTFILE FILES.TXT\r\nFOLDER 1\r\nWELCOMEMSG WELCOME.TXT\r\nUPLOADMSG THANKS.TXT\r\n");
put('FLSEARCH.CTL', '');
