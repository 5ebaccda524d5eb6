@echo off
md NEW
copy A.TXT NEW > NUL
copy B.TXT NEW\C.TXT > NUL
ren NEW\A.TXT D.TXT
type NEW\D.TXT>> LOG.TXT
del NEW\C.TXT
cd NEW
echo in NEW>> ..\LOG.TXT
cd ..
md GONE
rd GONE
copy SUB\*.* NEW > NUL
del B.TXT
