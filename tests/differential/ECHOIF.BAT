@echo off
echo plain text>> LOG.TXT
echo.>> LOG.TXT
if exist A.TXT echo A is there>> LOG.TXT
if not exist NOPE.TXT echo no NOPE>> LOG.TXT
if exist SUB\NUL echo SUB is a directory>> LOG.TXT
if exist NOSUCH\NUL echo wrong>> LOG.TXT
if abc==abc echo same>> LOG.TXT
if not abc==abd echo differ>> LOG.TXT
goto later
echo skipped>> LOG.TXT
:later
echo after the label>> LOG.TXT
