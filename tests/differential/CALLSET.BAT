@echo off
set GREETING=hello
echo %GREETING% world>> LOG.TXT
set GREETING=
echo [%GREETING%]>> LOG.TXT
call SHOWARGS.BAT one two three
echo back in the caller>> LOG.TXT
