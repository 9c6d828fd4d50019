#!/usr/bin/perl
# Writes the logs of the log benchmarks, quickly: one day of lines is made
# once with a placeholder date and written again for every day.
#   log_bench_data.pl system FILE MEGABYTES DAYS LAST_DAY(YYYY-MM-DD)
#     SYSTEM.LOG lines (CR LF) of the BBS: visits with log-ons, reads,
#     downloads, uploads and now and then a caller new to the BBS.
#   log_bench_data.pl binkd FILE MEGABYTES DAYS LAST_DAY
#     a binkd log (LF): sessions with calls, files and the ends of sessions.
# The days run up to LAST_DAY, whose lines are the log's last.
use strict;
use warnings;
use Time::Local qw(timegm);

my ($kind, $file, $megabytes, $days, $last) = @ARGV;
die "usage: $0 system|binkd FILE MEGABYTES DAYS LAST_DAY\n" unless defined $last;
my @mon = qw(Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec);
my $per_day = int($megabytes * 1024 * 1024 / $days);
my ($ly, $lm, $ld) = split /-/, $last;
my $last_t = timegm(0, 0, 12, $ld, $lm - 1, $ly);

# One day of lines, "@@@@@@@@@" standing for the date, about $per_day bytes.
my $day = '';
my $visit = 0;
if ($kind eq 'system') {
  my $lines_per_minute = 1;
  while (1) {
    $day = '';
    for my $minute (0 .. 1439) {
      my $hm = sprintf('%02d:%02d', $minute / 60, $minute % 60);
      for (1 .. $lines_per_minute) {
        my $n = $visit++;
        my $who = sprintf('Caller%d Surname%d', $n % 39989, $n % 7);
        my $p = "@@@@@@@@@ $hm  ";
        if ($n % 6 == 0) {
          $day .= "$p$who on-line at 2400 baud\r\n";
          $day .= "${p}Name not in user file!\r\n" if $n % 1200 == 0;
        } elsif ($n % 6 == 1) {
          $day .= "${p}Read message " . ($n % 5000) . " in area " . ($n % 40) . "\r\n";
        } elsif ($n % 6 == 2) {
          $day .= "${p}Downloaded C:\\FILES\\AREA" . ($n % 20) . "\\FILE" . ($n % 997) . ".ZIP\r\n";
        } elsif ($n % 6 == 3 && $n % 300 == 3) {
          $day .= "${p}Uploaded C:\\UPLOAD\\NEW" . ($n % 9973) . ".ARJ\r\n";
        } elsif ($n % 6 == 4) {
          $day .= "${p}Time left 42 minutes, transferred 128 Kb\r\n";
        } else {
          $day .= "$p$who off-line\r\n";
        }
      }
    }
    last if length($day) >= $per_day * 0.9 || $lines_per_minute > 4000;
    $lines_per_minute = int($lines_per_minute * $per_day / length($day)) + 1;
  }
} elsif ($kind eq 'binkd') {
  my $lines_per_minute = 1;
  while (1) {
    $day = '';
    for my $minute (0 .. 1439) {
      my $hm = sprintf('%02d:%02d', $minute / 60, $minute % 60);
      for my $k (1 .. $lines_per_minute) {
        my $n = $visit++;
        my $t = sprintf('%s:%02d [%d]', $hm, $k % 60, 20000 + $n % 9000);
        my $c = ('+', ' ', ' ', '?', '-', ' ')[$n % 6];
        my $node = '2:' . (200 + $n % 50) . '/' . ($n % 300);
        $day .= ("$c @@@@@@ $t call to $node\@fidonet\n",
                 "$c @@@@@@ $t trying 192.0.2.1 [192.0.2.1]:24554...\n",
                 "$c @@@@@@ $t sending /srv/bbs/out/0002012c.clo as NODELIST.Z" . ($n % 99) . " (47110)\n",
                 "$c @@@@@@ $t sent: /srv/bbs/out/0002012c.clo (47110, 23555.00 CPS, $node\@fidonet)\n",
                 "$c @@@@@@ $t done (to $node\@fidonet, OK, S/R: 1/0 (47110/0 bytes))\n",
                 "$c @@@@@@ $t session closed, quitting...\n")[$n % 6];
      }
    }
    last if length($day) >= $per_day * 0.9 || $lines_per_minute > 4000;
    $lines_per_minute = int($lines_per_minute * $per_day / length($day)) + 1;
  }
} else {
  die "unknown log kind $kind\n";
}

open(my $out, '>:raw', $file) or die "$file: $!\n";
for (my $d = $days - 1; $d >= 0; --$d) {
  my @t = gmtime($last_t - $d * 86400);
  my $date = $kind eq 'system'
      ? sprintf('%02d-%s-%02d', $t[3], $mon[$t[4]], $t[5] % 100)
      : sprintf('%02d %s', $t[3], $mon[$t[4]]);
  my $text = $day;
  if ($kind eq 'system') { $text =~ s/\@{9}/$date/g } else { $text =~ s/\@{6}/$date/g }
  print $out $text;
}
close($out) or die "$file: $!\n";
