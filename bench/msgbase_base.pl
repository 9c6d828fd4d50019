#!/usr/bin/perl
# Writes a full Hudson message base into DIR for the cleanup benchmark:
# 32,767 messages (the most that 16-bit numbers allow) of about 2 KB on 200
# boards, dated evenly over the last 120 days, oldest first. FirstBlock is
# 16 bits wide, so MSGTXT.BBS holds at most 65,536 blocks: the messages share
# 8191 texts of 8 blocks, each ending in the greetings' tear line. Board 1
# holds greetings, every other one received; the rest is echomail.
#   usage: msgbase_base.pl DIR [BOARDS]   (BOARDS: the boards the messages
#   take turns on, 200 unless given)
use strict;
use warnings;
use POSIX qw(strftime);

my ($dir, $board_count) = @ARGV;
die "usage: $0 DIR [BOARDS]\n" unless defined $dir;
my $messages = 32767;
my $boards = $board_count // 200;
my $span_days = 120;
my $texts = 8191;
my $blocks_per_text = 8;

sub pascal { my ($text, $width) = @_; return pack("C a$width", length $text, $text); }

sub write_file {
  my ($name, $bytes) = @_;
  open my $fh, '>:raw', "$dir/$name" or die "$dir/$name: $!\n";
  print $fh $bytes;
  close $fh or die "$dir/$name: $!\n";
}

my $txt = '';
for my $t (0 .. $texts - 1) {
  my $text = '';
  for (my $line = 1; length($text) < 1900; ++$line) {
    $text .= sprintf("Line %2d of text %4d: the quick brown fox jumps over the lazy dog.\r\n",
                     $line, $t);
  }
  $text .= "\r\n--- Quorvane 1.0\r\n";
  for my $b (0 .. $blocks_per_text - 1) {
    my $chunk = substr($text, 255 * $b, 255);
    $txt .= pack('C a255', length $chunk, $chunk);
  }
}

my ($hdr, $idx, $toidx) = ('', '', '');
my @active = (0) x 200;  # MSGINFO.BBS counts 200 boards whatever the messages use
my $now = time;
for my $i (0 .. $messages - 1) {
  my $number = $i + 1;
  my $board = $i % $boards + 1;
  my $age = $span_days - int($i * $span_days / $messages);
  my $date = strftime('%m-%d-%y', localtime($now - $age * 86400));
  my $greeting = $board == 1;
  my $attributes = $greeting ? 8 | (int($i / $boards) % 2 == 0 ? 16 : 0) : 0;
  my $to = $greeting ? sprintf('New Caller %d', $i) : 'All';
  my $first_block = ($i % $texts) * $blocks_per_text;
  $hdr .= pack('s< s< s< s< S< s< s< s< s< s< C C s< C C C',
               $number, 0, 0, 0, $first_block, $blocks_per_text, 0, 0, 0, 0, 0, 0, 0,
               $attributes, 0, $board)
        . pascal('12:00', 5) . pascal($date, 8) . pascal($to, 35)
        . pascal('Sysop', 35) . pascal("Message $number on board $board", 72);
  $idx .= pack('s< C', $number, $board);
  $toidx .= pascal($to, 35);
  ++$active[$board - 1];
}

write_file('MSGTXT.BBS', $txt);
write_file('MSGHDR.BBS', $hdr);
write_file('MSGIDX.BBS', $idx);
write_file('MSGTOIDX.BBS', $toidx);
write_file('MSGINFO.BBS', pack('s< s< s< s<200', 1, $messages, $messages, @active));
