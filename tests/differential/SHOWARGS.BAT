@echo off
echo first %1>> LOG.TXT
shift
echo then %1 %2>> LOG.TXT
