:END
rem %PATH% %ONE%
:end
after